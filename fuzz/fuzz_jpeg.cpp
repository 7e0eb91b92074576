// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // Returns 0 even when DecodeJpeg raises PlatformError, which FuzzOne catches.
    return rovedaru::FuzzOne(data, size, rovedaru::DecodeJpeg);
}
