// SPDX-License-Identifier: GPL-3.0-or-later
// How the JPEG reader and writer take libjpeg's errors: libjpeg would end the
// process, so its error exit jumps back to a setjmp in a frame that holds only
// plain data, where no C++ object can be skipped.
#pragma once

#include "platform/PlatformError.h"

#include <QString>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace rovedaru::jpeg {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];  // libjpeg's words for the error, taken before the jump
};

[[noreturn]] inline void ErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    errors->base.format_message(cinfo, errors->text);
    std::longjmp(errors->jump, 1);
}

// Warnings are not shown: a damaged file is decoded as far as it goes.
inline void Silent(j_common_ptr) {}

// Sets the manager up on a libjpeg object's error field.
inline jpeg_error_mgr* Install(ErrorManager& errors) {
    jpeg_error_mgr* base = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = Silent;
    errors.text[0] = '\0';
    return base;
}

// "JPEG error #N", the error box's text, with libjpeg's words as the reason
// the command line gives: "Not a JPEG file: starts with 0x89 0x50 (JPEG error #53)".
[[nodiscard]] inline PlatformError Error(int code, const char* text) {
    const QString box = QStringLiteral("JPEG error #%1").arg(code);
    if (!*text) return PlatformError(box);
    return PlatformError(box, QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(text), box));
}

}  // namespace rovedaru::jpeg
