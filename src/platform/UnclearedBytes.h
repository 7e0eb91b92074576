// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes sized without being cleared, for coverage written whole right after
// it is sized: clearing it first took one more pass over it, and its first
// touch of every page, often on one thread where the writing is shared out.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace rovedaru {

template <typename T>
struct UnclearedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using UnclearedBytes = std::vector<std::uint8_t, UnclearedAllocator<std::uint8_t>>;

}  // namespace rovedaru
