/*
 * Gives callers one shared render state, built on the first call.
 */
#include "RenderState.h"

namespace rovedaru {

RenderState& State() {
    static RenderState state;
    return state;
}

}  // namespace rovedaru
