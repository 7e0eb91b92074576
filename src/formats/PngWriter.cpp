// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/PngWriter.h"

#include "formats/KeptSettings.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <csetjmp>
#include <vector>

#include <png.h>

namespace rovedaru {

namespace {

// What the libpng calls need. Plain data only, for the frame that calls
// setjmp.
struct Job {
    int width = 0, height = 0;
    int depth = 0, colour = 0;
    png_bytepp rows = nullptr;
    QByteArray* out = nullptr;
    // The look, as an iTXt chunk before the pixels; none when null.
    png_textp settings = nullptr;
};

// libpng hands over the compressed stream in pieces, and each is appended to the array that
// Compress registered as the io pointer. An exception must not unwind through libpng's C frames,
// so a failed append becomes a flag and then a libpng error.
void WriteBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        out->append(reinterpret_cast<const char*>(data), qsizetype(length));
    } catch (...) {
        stored = false;
    }
    // Outside the handler: libpng's longjmp must not leave a catch block.
    if (!stored) png_error(png, "out of memory");
}

// The output is in memory, so there is nothing to flush. A null function would select libpng's
// own, which takes the io pointer for a FILE.
void Flush(png_structp) {}

// libpng requires that an error handler does not return. The jump lands at the setjmp in Compress,
// which then returns false; libpng's message is dropped.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Only plain data lives in this frame, so the longjmp of an error skips no
// destructor.
bool Compress(const Job& job) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, job.out, WriteBytes, Flush);
    png_set_IHDR(png, info, png_uint_32(job.width), png_uint_32(job.height), job.depth, job.colour,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);  // 96 dpi, as BMP files get
    if (job.settings) png_set_text(png, info, job.settings, 1);
    png_write_info(png, info);
    png_write_image(png, job.rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

[[noreturn]] void Failed() { throw PlatformError(QStringLiteral("Cannot write the PNG picture")); }

}  // namespace

QByteArray EncodePng(const Bitmap& picture, const QByteArray& settings) {
    const int w = picture.width(), h = picture.height();
    Job job;
    job.width = w;
    job.height = h;
    // Rows in PNG order: from a converted image, or built bit by bit.
    QImage converted;
    std::vector<uchar> bits;
    std::vector<png_bytep> rows(size_t(std::max(h, 0)));
    if (picture.pixelFormat() == PixelFormat::Mono) {
        job.depth = 1;
        job.colour = PNG_COLOR_TYPE_GRAY;
        const size_t rowBytes = (size_t(std::max(w, 0)) + 7) / 8;
        bits.assign(rowBytes * rows.size(), 0);
        for (int y = 0; y < h; ++y) {
            uchar* row = bits.data() + size_t(y) * rowBytes;
            for (int x = 0; x < w; ++x)
                if (picture.pixel(x, y) == clWhite) row[x / 8] |= uchar(0x80 >> (x % 8));
            rows[size_t(y)] = row;
        }
    } else {
        const bool alpha = picture.image().hasAlphaChannel();
        job.depth = 8;
        job.colour = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
        converted = picture.image().convertToFormat(alpha ? QImage::Format_RGBA8888
                                                          : QImage::Format_RGB888);
        if (converted.isNull() && !picture.isEmpty()) Failed();
        for (int y = 0; y < converted.height(); ++y) rows[size_t(y)] = converted.scanLine(y);
    }
    job.rows = rows.data();
    // Compressed: a preset is some thousands of bytes of repeated words.
    // libpng takes the text up to its first null byte: there is none.
    QByteArray text = settings;
    text.removeIf([](char c) { return c == '\0'; });
    png_text chunk{};
    if (!settings.isEmpty()) {
        chunk.compression = PNG_ITXT_COMPRESSION_zTXt;
        chunk.key = const_cast<char*>(kPngSettingsKeyword);
        chunk.text = text.data();
        chunk.itxt_length = size_t(text.size());
        job.settings = &chunk;
    }
    QByteArray out;
    job.out = &out;
    if (!Compress(job)) Failed();
    return out;
}

}  // namespace rovedaru
