// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/PictureReaders.h"
#include "formats/PngChunks.h"
#include "platform/PlatformError.h"

#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace rovedaru {

namespace {

// What the libpng calls share. Plain data only: the frames that call setjmp
// hold nothing else, so a longjmp skips no destructor.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    char reason[64] = {};
};

void ReadBytes(png_structp png, png_bytep out, size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (length > r->size - r->at) png_error(png, "file is cut short");
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* r = static_cast<Reader*>(png_get_error_ptr(png));
    std::strncpy(r->reason, message ? message : "", sizeof r->reason - 1);
    png_longjmp(png, 1);
}

// Warnings concern ancillary chunks, which libpng drops, or data past the
// last row; the picture stands.
void OnWarning(png_structp, png_const_charp) {}

// The picture after libpng's transformations: a palette picture gives one
// index a byte, any other four bytes a pixel, red, green, blue and alpha.
struct Layout {
    png_uint_32 width = 0, height = 0;
    bool palette = false;
    size_t rowBytes = 0;
};

// Reads the chunks up to the pixels and sets the transformations. False on a
// libpng error, with its reason in the reader.
bool ReadHeader(Reader* r, Layout* out) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_set_user_limits(r->png, kMaxSide, kMaxSide);
    // Bounds what compressed text and profiles may grow to; past it they are
    // dropped with a warning.
    png_set_chunk_malloc_max(r->png, std::clamp<size_t>(r->size, 1 << 16, 1 << 23));
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Mutated files seldom keep their checksums; ignoring them takes the
    // fuzzer past the chunk reader to the pixels.
    png_set_crc_action(r->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(r->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#else
    png_set_crc_action(r->png, PNG_CRC_ERROR_QUIT, PNG_CRC_WARN_DISCARD);
#endif
    png_read_info(r->png, r->info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(r->png, r->info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
    out->width = width;
    out->height = height;
    out->palette = colour == PNG_COLOR_TYPE_PALETTE;
    if (out->palette) {
        // Indices are mapped here, not by libpng, which lets one past the
        // palette through.
        png_set_packing(r->png);
    } else {
        png_set_expand(r->png);  // grey below 8 bits to 8, tRNS to alpha
        png_set_strip_16(r->png);
        png_set_gray_to_rgb(r->png);
        if ((colour & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(r->png, r->info, PNG_INFO_tRNS))
            png_set_filler(r->png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    out->rowBytes = png_get_rowbytes(r->png, r->info);
    return true;
}

// Reads every pass of the pixels and the chunks after them.
bool ReadPixels(Reader* r, png_bytepp rows) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_read_image(r->png, rows);
    png_read_end(r->png, nullptr);
    return true;
}

// Owns libpng's structures for the reading function, which calls no setjmp.
class ReadStructs {
public:
    explicit ReadStructs(Reader& r) : r_(r) {
        r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
        if (r.png) r.info = png_create_info_struct(r.png);
        if (r.info) png_set_read_fn(r.png, &r, ReadBytes);
    }
    ~ReadStructs() { png_destroy_read_struct(&r_.png, &r_.info, nullptr); }
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;

private:
    Reader& r_;
};

[[noreturn]] void Invalid(const char* reason = "") {
    QString message = QStringLiteral("PNG image is not valid");
    if (*reason) message += QStringLiteral(": ") + QString::fromLatin1(reason);
    throw PlatformError(message);
}

// Maps the indices at the start of each row, in place, right to left: pixel
// x's four bytes cover only indices at x and beyond, already read.
void MapPalette(const Reader& r, const Layout& layout, QImage& image) {
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(r.png, r.info, &palette, &colours);
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_valid(r.png, r.info, PNG_INFO_tRNS))
        png_get_tRNS(r.png, r.info, &alpha, &alphas, nullptr);
    QRgb table[256];
    colours = std::min(colours, 256);
    for (int i = 0; i < colours; ++i) {
        const png_color& c = palette[i];
        table[i] = OverWhite(c.red, c.green, c.blue, i < alphas ? alpha[i] : 255);
    }
    for (png_uint_32 y = 0; y < layout.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        const auto* index = reinterpret_cast<const uchar*>(line);
        for (png_uint_32 x = layout.width; x-- > 0;) {
            const int i = index[x];
            if (i >= colours) Invalid("palette index out of range");
            line[x] = table[i];
        }
    }
}

void BlendRows(const Layout& layout, QImage& image) {
    for (png_uint_32 y = 0; y < layout.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (png_uint_32 x = 0; x < layout.width; ++x) {
            const auto* p = reinterpret_cast<const uchar*>(line + x);
            line[x] = OverWhite(p[0], p[1], p[2], p[3]);
        }
    }
}

}  // namespace

Bitmap DecodePng(const QByteArray& file) {
    constexpr size_t kSignature = 8;
    if (size_t(file.size()) < kSignature ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(file.constData()), 0, kSignature) != 0)
        Invalid();
    if (!PngChunksFit(file)) Invalid("a chunk runs past the end of the file");

    Reader r;
    r.data = reinterpret_cast<const unsigned char*>(file.constData());
    r.size = size_t(file.size());
    const ReadStructs structs(r);
    if (!r.info) Invalid("out of memory");

    Layout layout;
    if (!ReadHeader(&r, &layout)) {
        // libpng refuses a side past the limit itself; the size is still the
        // better reason. The header chunk comes first, its size at 16.
        if (size_t(file.size()) >= 24 && std::memcmp(file.constData() + 12, "IHDR", 4) == 0)
            CheckPictureSize(qFromBigEndian<quint32>(file.constData() + 16),
                             qFromBigEndian<quint32>(file.constData() + 20));
        Invalid(r.reason);
    }
    CheckPictureSize(layout.width, layout.height);
    CheckClaimAgainstData(layout.width, layout.height, file.size());
    if (layout.rowBytes != (layout.palette ? 1 : 4) * size_t(layout.width))
        Invalid("unexpected row layout");

    // libpng writes straight into the picture's rows, which are wide enough
    // for four bytes a pixel; the pixels are then made display colours.
    Bitmap picture(int(layout.width), int(layout.height));
    QImage& image = picture.image();
    if (image.isNull()) Invalid("out of memory");
    std::vector<png_bytep> rows(layout.height);
    for (png_uint_32 y = 0; y < layout.height; ++y) rows[y] = image.scanLine(int(y));
    if (!ReadPixels(&r, rows.data())) Invalid(r.reason);

    if (layout.palette)
        MapPalette(r, layout, image);
    else
        BlendRows(layout, image);
    return picture;
}

}  // namespace rovedaru
