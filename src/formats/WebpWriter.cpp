// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/WebpWriter.h"

#include "formats/KeptSettings.h"
#include "formats/WebpPicture.h"
#include "formats/XmlText.h"
#include "platform/PlatformError.h"

#include <algorithm>

#include <webp/encode.h>
#include <webp/mux.h>

namespace rovedaru {

namespace {

[[noreturn]] void Failed() { throw PlatformError(QStringLiteral("Cannot write the WebP picture")); }

// NOTE: lossless effort 1 of libwebp's 0 to 9 (method 1, quality 20). On
// lettering of 1280 x 720, over white or over a photo, it takes a third to a
// half of the time of libwebp's default effort (6) for files some 15% larger;
// effort 0 makes files of lettering over white ten times larger.
constexpr int kLosslessLevel = 1;

int WriteBytes(const uint8_t* data, size_t size, const WebPPicture* picture) {
    auto* out = static_cast<QByteArray*>(picture->custom_ptr);
    try {
        out->append(reinterpret_cast<const char*>(data), qsizetype(size));
        return 1;
    } catch (...) {
        return 0;  // libwebp reports the failure
    }
}

// The smallest XMP packet that holds the look: one property of its own
// namespace, the preset's text as the element's content.
QByteArray XmpPacket(const QByteArray& settings) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:rovedaru=\"" +
           QByteArray(kSettingsNamespace) + "\"><rovedaru:settings>" +
           XmlText(QString::fromUtf8(settings)) +
           "</rovedaru:settings></rdf:Description></rdf:RDF></x:xmpmeta>\n"
           "<?xpacket end=\"r\"?>";
}

// The encoded picture with the packet in an XMP chunk, which turns the file
// into the extended form that has room for one.
QByteArray WithXmp(const QByteArray& picture, const QByteArray& settings) {
    const QByteArray packet = XmpPacket(settings);
    const WebPData image{reinterpret_cast<const uint8_t*>(picture.constData()),
                         size_t(picture.size())};
    const WebPData xmp{reinterpret_cast<const uint8_t*>(packet.constData()), size_t(packet.size())};
    WebPMux* mux = WebPMuxCreate(&image, 0);
    if (!mux) Failed();
    WebPData assembled{};
    const bool made = WebPMuxSetChunk(mux, "XMP ", &xmp, 0) == WEBP_MUX_OK &&
                      WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
    WebPMuxDelete(mux);
    QByteArray out;
    if (made) {
        try {
            out = QByteArray(reinterpret_cast<const char*>(assembled.bytes),
                             qsizetype(assembled.size));
        } catch (...) {
            WebPDataClear(&assembled);
            throw;
        }
    }
    WebPDataClear(&assembled);
    if (!made) Failed();
    return out;
}

}  // namespace

QByteArray EncodeWebp(const Bitmap& picture, std::optional<int> quality,
                      const QByteArray& settings) {
    if (picture.isEmpty()) Failed();
    // Qt unpremultiplies with rounding, so premultiplying the stored colour
    // again gives back every pixel of the bitmap. A two-colour bitmap turns
    // black and white through its colour table.
    QImage argb = picture.image().convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) Failed();

    WebPConfig config;
    if (!WebPConfigInit(&config)) Failed();
    if (quality) {
        // Lettering is flat colour with sharp edges, what the drawing preset
        // is tuned for.
        if (!WebPConfigPreset(&config, WEBP_PRESET_DRAWING, float(std::clamp(*quality, 0, 100))))
            Failed();
        config.thread_level = 1;
    } else if (!WebPConfigLosslessPreset(&config, kLosslessLevel)) {
        Failed();
    }
    if (!WebPValidateConfig(&config)) Failed();

    // The encoder may rewrite the colour of transparent pixels in the view,
    // which is why it views a copy of the bitmap's image and not the image.
    WebPPicture view;
    if (!ViewOfArgb(argb, view)) Failed();
    QByteArray out;
    view.writer = WriteBytes;
    view.custom_ptr = &out;
    const bool encoded = WebPEncode(&config, &view);
    WebPPictureFree(&view);  // what the lossy conversion allocated; not the view's pixels
    if (!encoded) Failed();
    return settings.isEmpty() ? out : WithXmp(out, settings);
}

}  // namespace rovedaru
