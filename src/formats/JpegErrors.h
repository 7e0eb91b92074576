// SPDX-License-Identifier: GPL-3.0-or-later
// How the JPEG reader and writer take libjpeg's errors: libjpeg would end the
// process, so its error exit jumps back to a setjmp in a frame that holds only
// plain data, where no C++ object can be skipped.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace rovedaru::jpeg {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] inline void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are not shown: a damaged file is decoded as far as it goes.
inline void Silent(j_common_ptr) {}

// Sets the manager up on a libjpeg object's error field.
inline jpeg_error_mgr* Install(ErrorManager& errors) {
    jpeg_error_mgr* base = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = Silent;
    return base;
}

}  // namespace rovedaru::jpeg
