// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/CairoLibrary.h"

#include "platform/PlatformError.h"

#include <QString>

#include <array>

#include <dlfcn.h>

namespace rovedaru::cairo_library {

namespace {

constexpr const char* kNames[] = {
#define ROVEDARU_CAIRO_NAME(name) #name,
    ROVEDARU_CAIRO_FUNCTIONS(ROVEDARU_CAIRO_NAME)
#undef ROVEDARU_CAIRO_NAME
};
constexpr std::size_t kCount = std::size_t(Index::Count);
static_assert(std::size(kNames) == kCount);

struct Loaded {
    void* library = nullptr;
    std::array<void*, kCount> functions{};
};

// The library and its functions; kept for the process's life once loaded.
Loaded Load() {
    void* library = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw PlatformError(
            QStringLiteral("cairo cannot be loaded: %1").arg(QString::fromLocal8Bit(dlerror())));
    Loaded loaded{library, {}};
    for (std::size_t i = 0; i < kCount; ++i) {
        loaded.functions[i] = dlsym(library, kNames[i]);
        if (!loaded.functions[i])
            throw PlatformError(QStringLiteral("cairo lacks %1").arg(QLatin1String(kNames[i])));
    }
    return loaded;
}

const Loaded& Library() {
    // A failed load raises from the initialisation, which the next call tries again.
    static const Loaded loaded = Load();
    return loaded;
}

}  // namespace

void* const* Functions() { return Library().functions.data(); }

}  // namespace rovedaru::cairo_library
