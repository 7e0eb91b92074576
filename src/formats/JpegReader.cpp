// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/JpegErrors.h"
#include "formats/PictureReaders.h"
#include "platform/PlatformError.h"

#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace rovedaru {

namespace {

// Receives the decoded rows; lives in the caller's frame, out of the
// longjmp's way.
struct Sink {
    int width = 0, height = 0, components = 0;
    qint64 dataBytes = 0;
    bool tooLarge = false;
    bool adobe = false;                // Adobe files store CMYK inverted
    char error[JMSG_LENGTH_MAX] = {};  // libjpeg's words for a failure
    std::vector<unsigned char> pixels;

    // Called from Decompress while libjpeg's setjmp is armed, so nothing may throw out of it.
    // False has two meanings that DecodeJpeg separates later: tooLarge set means the size was
    // refused, tooLarge clear means the pixel buffer could not be allocated.
    bool begin(JDIMENSION w, JDIMENSION h, int c) noexcept {
        if (w > JDIMENSION(kMaxSide) || h > JDIMENSION(kMaxSide) ||
            qint64(w) * qint64(h) > kMaxPixels || !ClaimFitsData(w, h, dataBytes)) {
            tooLarge = true;
            // JDIMENSION is unsigned, so the cap keeps the value positive once it becomes an int.
            width = int(std::min<JDIMENSION>(w, 1u << 30));
            height = int(std::min<JDIMENSION>(h, 1u << 30));
            return false;
        }
        width = int(w);
        height = int(h);
        components = c;
        try {
            // Each factor is widened first, so the product is not computed in 32 bits.
            pixels.resize(size_t(w) * size_t(h) * size_t(c));
        } catch (...) {
            return false;
        }
        return true;
    }
    // Rows are packed without padding: at width 100 with 3 components, row 2 starts at byte 600.
    // Valid only after begin has returned true.
    unsigned char* row(JDIMENSION y) noexcept {
        return pixels.data() + size_t(y) * size_t(width) * size_t(components);
    }
};

// Negative, so it cannot be mistaken for 0 or for one of libjpeg's positive message codes; -1 is
// taken by the error path below.
constexpr int kStopped = -2;

// Only plain data lives in this frame, so an error's longjmp skips no
// destructor. Returns 0, kStopped when the sink refused the size, or
// libjpeg's message code.
int Decompress(const unsigned char* data, unsigned long size, Sink* sink) {
    jpeg_decompress_struct cinfo;
    jpeg::ErrorManager errors;
    // Must precede jpeg_create_decompress, which can already report errors through this field.
    cinfo.err = jpeg::Install(errors);
    if (setjmp(errors.jump)) {
        const int code = errors.base.msg_code;
        // The manager dies with this frame, so its text is copied out to the caller's sink.
        std::memcpy(sink->error, errors.text, sizeof sink->error);
        jpeg_destroy_decompress(&cinfo);
        return code > 0 ? code : -1;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg turns YCCK into CMYK but neither into RGB, so DecodeJpeg does that last step itself.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
        cinfo.out_color_space = JCS_CMYK;
    else if (cinfo.jpeg_color_space == JCS_GRAYSCALE)
        cinfo.out_color_space = JCS_GRAYSCALE;
    else
        cinfo.out_color_space = JCS_RGB;
    // Best quality: accurate integer DCT and smooth chroma upsampling.
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.scale_num = cinfo.scale_denom = 1;
    // Gives the output size and component count before decoding starts, so the sink can refuse or
    // allocate first. It depends on the colour space and scale set above.
    jpeg_calc_output_dimensions(&cinfo);
    sink->adobe = cinfo.saw_Adobe_marker;
    if (!sink->begin(cinfo.output_width, cinfo.output_height, cinfo.output_components)) {
        jpeg_destroy_decompress(&cinfo);
        return kStopped;
    }
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = sink->row(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

}  // namespace

Bitmap DecodeJpeg(const QByteArray& file) {
    Sink sink;
    sink.dataBytes = file.size();
    const int code = Decompress(reinterpret_cast<const unsigned char*>(file.constData()),
                                static_cast<unsigned long>(file.size()), &sink);
    if (sink.tooLarge) {
        // The checks are repeated in this frame because an exception can be raised here.
        CheckPictureSize(sink.width, sink.height);
        CheckClaimAgainstData(sink.width, sink.height, sink.dataBytes);
    }
    if (code == kStopped) throw jpeg::Error(JERR_OUT_OF_MEMORY, "Insufficient memory");
    if (code != 0) throw jpeg::Error(code, sink.error);

    Bitmap picture(sink.width, sink.height);
    QImage& image = picture.image();
    for (int y = 0; y < sink.height; ++y) {
        const unsigned char* src = sink.row(JDIMENSION(y));
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < sink.width; ++x) {
            const unsigned char* p = src + size_t(x) * size_t(sink.components);
            switch (sink.components) {
                case 1: dst[x] = qRgb(p[0], p[0], p[0]); break;
                case 3: dst[x] = qRgb(p[0], p[1], p[2]); break;
                // Four components, CMYK: each colour is scaled by black. Adobe bytes 200 and K 128
                // give 200 * 128 / 255 = 100; otherwise ink 55 and K 0 give 200 * 255 / 255 = 200.
                default: {
                    // Inverted (Adobe) values are already 255 - ink.
                    const auto paper = [&](int i) { return sink.adobe ? p[i] : 255 - p[i]; };
                    const int k = paper(3);
                    dst[x] = qRgb(paper(0) * k / 255, paper(1) * k / 255, paper(2) * k / 255);
                }
            }
        }
    }
    return picture;
}

}  // namespace rovedaru
