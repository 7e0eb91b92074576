// SPDX-License-Identifier: GPL-3.0-or-later
// The open and save dialogs offer the picture filter list, each extended.
#pragma once

#include "app/PictureFilter.h"

namespace rovedaru {

// `request` (an open or a save request) with the labels and patterns of a
// filter list added.
template <class Request>
[[nodiscard]] Request WithFilters(Request request, const std::vector<FilterEntry>& list) {
    for (const FilterEntry& e : list) {
        request.labels << e.label;
        request.patterns << e.patterns;
    }
    return request;
}

}  // namespace rovedaru
