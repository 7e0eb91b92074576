// The open and save dialogs offer the same picture filter list.
#pragma once

#include "PictureFilter.h"

namespace rovedaru {

// `request` (an open or a save request) with the filter list's labels and
// patterns added.
template <class Request>
[[nodiscard]] Request WithPictureFilters(Request request) {
    for (const FilterEntry& e : PictureFilterList()) {
        request.labels << e.label;
        request.patterns << e.patterns;
    }
    return request;
}

}  // namespace rovedaru
