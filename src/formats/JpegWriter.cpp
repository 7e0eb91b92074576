// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/JpegWriter.h"

#include "formats/JpegErrors.h"
#include "platform/PlatformError.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace rovedaru {

namespace {

// Only plain data lives in this frame, so the longjmp of an error skips no
// destructor. Returns 0, or libjpeg's message code with its words in `error`.
int Compress(const unsigned char* rgb, int width, int height, int quality, unsigned char** out,
             unsigned long* outSize, char (&error)[JMSG_LENGTH_MAX]) {
    jpeg_compress_struct cinfo;
    jpeg::ErrorManager errors;
    cinfo.err = jpeg::Install(errors);
    // Set before the first libjpeg call, so a failure in any of the calls below lands here.
    if (setjmp(errors.jump)) {
        const int code = errors.base.msg_code;
        std::memcpy(error, errors.text, sizeof error);
        jpeg_destroy_compress(&cinfo);
        // EncodeJpeg takes 0 for success, so a failure whose code is 0 becomes -1.
        return code != 0 ? code : -1;
    }
    jpeg_create_compress(&cinfo);
    // `*out` comes in null, so libjpeg allocates the buffer; its final address and size are
    // settled only by jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Reads in_color_space, so that is set first; it also resets the quantisation tables, so the
    // quality comes after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are packed without padding: at width 100, row 2 starts at byte 600.
        auto* row = const_cast<JSAMPROW>(rgb + size_t(cinfo.next_scanline) * size_t(width) * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 0;
}

}  // namespace

QByteArray EncodeJpeg(const Bitmap& bitmap, int quality) {
    const int w = bitmap.width(), h = bitmap.height();
    // An empty bitmap leaves this empty, and libjpeg then refuses the zero side, so the caller
    // gets an error, not empty bytes.
    std::vector<unsigned char> rgb(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor c = bitmap.pixel(x, y);
            unsigned char* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            p[0] = uchar(GetRValue(c));
            p[1] = uchar(GetGValue(c));
            p[2] = uchar(GetBValue(c));
        }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    char error[JMSG_LENGTH_MAX] = {};
    const int code = Compress(rgb.data(), w, h, quality, &buffer, &size, error);
    QByteArray out;
    if (code == 0) out = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    // Thrown here, not in Compress, so no exception crosses libjpeg's C frames.
    if (code != 0) throw jpeg::Error(code, error);
    return out;
}

}  // namespace rovedaru
