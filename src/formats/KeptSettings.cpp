// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/KeptSettings.h"

#include "formats/PdfSettingsModule.h"
#include "formats/PictureReaders.h"
#include "formats/PngChunks.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <vector>

#include <dlfcn.h>
#include <png.h>
#include <webp/demux.h>

namespace rovedaru {

namespace {

// A picture given for its look is read whole up to this, as large as a
// picture file the window opens can be.
constexpr qint64 kMaxLookPictureBytes = qint64(1) << 30;

enum class Kind { Other, Png, Webp, Svg, Pdf, WithoutLook };

// A kept text cut one byte past what a preset can be.
QByteArray Bounded(const char* text, size_t size) {
    return QByteArray(text, qsizetype(std::min<size_t>(size, kKeptSettingsMaxBytes + 1)));
}

QByteArray Bounded(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    utf8.truncate(kKeptSettingsMaxBytes + 1);
    return utf8;
}

// XML's first markup, after a byte order mark and white space: a preset
// never starts with "<".
bool StartsAsXml(const QByteArray& file) {
    QByteArrayView rest(file);
    if (rest.startsWith("\xEF\xBB\xBF")) rest = rest.sliced(3);
    const auto* first = std::find_if(rest.begin(), rest.end(), [](char c) {
        return c != ' ' && c != '\t' && c != '\n' && c != '\r';
    });
    return first != rest.end() && *first == '<';
}

// An XML document whose root is an SVG element.
bool IsSvg(const QByteArray& file) {
    if (!StartsAsXml(file)) return false;
    QXmlStreamReader xml(file);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement) return xml.name() == u"svg";
    return false;
}

Kind KindOf(const QByteArray& file) {
    if (file.startsWith("\x89PNG\r\n\x1A\n")) return Kind::Png;
    if (file.size() >= 12 && file.startsWith("RIFF") && file.mid(8, 4) == "WEBP") return Kind::Webp;
    if (file.startsWith("%PDF-")) return Kind::Pdf;
    if (file.startsWith("\xFF\xD8\xFF") || file.startsWith("GIF87a") || file.startsWith("GIF89a") ||
        file.startsWith("BM"))
        return Kind::WithoutLook;
    if (IsSvg(file)) return Kind::Svg;
    return Kind::Other;
}

// The first element "settings" of the look's namespace, read as text; for an
// XMP packet also the same property written as an attribute, as RDF allows.
// QXmlStreamReader resolves no external entity, and bounds what internal ones
// expand to.
std::optional<QByteArray> SettingsInXml(const QByteArray& document) {
    QXmlStreamReader xml(document);
    const QString ns = QString::fromLatin1(kSettingsNamespace);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.namespaceUri() == ns && xml.name() == u"settings") {
            const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (xml.hasError()) return std::nullopt;
            return Bounded(text);
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.hasAttribute(ns, QStringLiteral("settings")))
            return Bounded(attributes.value(ns, QStringLiteral("settings")).toString());
    }
    return std::nullopt;
}

// What the libpng calls share. Plain data only: the frames that call setjmp
// hold nothing else, so a longjmp skips no destructor.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    png_uint_32 height = 0;
    int passes = 1;
    size_t rowBytes = 0;
};

void ReadPngBytes(png_structp png, png_bytep out, size_t length) {
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (length > r->size - r->at) png_error(png, "file is cut short");
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// The chunks up to the pixels, where this program writes the look.
bool ReadPngHeader(PngRead* r) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_set_user_limits(r->png, kMaxSide, kMaxSide);
    // A text that grows past this is dropped with a warning.
    png_set_chunk_malloc_max(r->png, 2 * size_t(kKeptSettingsMaxBytes) + (1 << 16));
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    png_set_crc_action(r->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(r->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(r->png, r->info);
    r->passes = png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    r->height = png_get_image_height(r->png, r->info);
    r->rowBytes = png_get_rowbytes(r->png, r->info);
    return true;
}

// The pixels, each row into the same buffer, and the chunks after them,
// where another program may have moved the look.
bool ReadPngRest(PngRead* r, png_bytep row) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    for (int pass = 0; pass < r->passes; ++pass)
        for (png_uint_32 y = 0; y < r->height; ++y) png_read_row(r->png, row, nullptr);
    png_read_end(r->png, r->info);
    return true;
}

std::optional<QByteArray> PngText(png_structp png, png_infop info) {
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i)
        if (texts[i].compression >= PNG_ITXT_COMPRESSION_NONE &&
            std::strcmp(texts[i].key, kPngSettingsKeyword) == 0)
            return Bounded(texts[i].text, texts[i].itxt_length);
    return std::nullopt;
}

std::optional<QByteArray> SettingsInPng(const QByteArray& file) {
    if (!PngChunksFit(file)) return std::nullopt;
    PngRead r;
    r.data = reinterpret_cast<const unsigned char*>(file.constData());
    r.size = size_t(file.size());
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!r.png) return std::nullopt;
    r.info = png_create_info_struct(r.png);
    if (!r.info) {
        png_destroy_read_struct(&r.png, nullptr, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(r.png, &r, ReadPngBytes);
    std::optional<QByteArray> settings;
    if (ReadPngHeader(&r)) {
        settings = PngText(r.png, r.info);
        // The rows are decoded only to reach the chunks after them, and only
        // for as many pixels as the file's bytes can hold.
        if (!settings && ClaimFitsData(png_get_image_width(r.png, r.info), r.height, file.size())) {
            std::vector<png_byte> row(std::max<size_t>(r.rowBytes, 1));
            if (ReadPngRest(&r, row.data())) settings = PngText(r.png, r.info);
        }
    }
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    return settings;
}

std::optional<QByteArray> SettingsInWebp(const QByteArray& file) {
    const WebPData data{reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size())};
    WebPDemuxer* demux = WebPDemux(&data);
    if (!demux) return std::nullopt;
    std::optional<QByteArray> settings;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux, "XMP ", 1, &chunk)) {
        settings = SettingsInXml(QByteArray::fromRawData(
            reinterpret_cast<const char*>(chunk.chunk.bytes), qsizetype(chunk.chunk.size)));
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
    return settings;
}

// The PDF module's entries, loaded once; null, with the reason, when it
// cannot be.
struct PdfModule {
    PdfInfoValueEntry entry = nullptr;
    PdfWithInfoValueEntry with = nullptr;
    QString fault;
};

PdfModule LoadPdfModule() {
    std::vector<std::filesystem::path> places;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) places.push_back(program.parent_path() / ROVEDARU_PDF_MODULE);
    places.emplace_back(ROVEDARU_PDF_MODULE_BUILT);
    PdfModule loaded;
    for (const std::filesystem::path& place : places) {
        if (!std::filesystem::exists(place, error)) continue;
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module) {
            loaded.entry = reinterpret_cast<PdfInfoValueEntry>(dlsym(module, kPdfInfoValueEntry));
            loaded.with =
                reinterpret_cast<PdfWithInfoValueEntry>(dlsym(module, kPdfWithInfoValueEntry));
        }
        if (loaded.entry && loaded.with) return loaded;
        loaded.entry = nullptr;
        loaded.with = nullptr;
        loaded.fault = QString::fromLocal8Bit(dlerror());
    }
    if (loaded.fault.isEmpty())
        loaded.fault = QStringLiteral("%1 is missing").arg(QLatin1String(ROVEDARU_PDF_MODULE));
    return loaded;
}

const PdfModule& Pdf() {
    static const PdfModule module = LoadPdfModule();
    return module;
}

void TakeText(void* to, const char* text, size_t size) {
    *static_cast<QByteArray*>(to) = Bounded(text, size);
}

std::optional<QByteArray> SettingsInPdf(const QByteArray& file) {
    if (!Pdf().entry) return std::nullopt;
    QByteArray settings;
    if (!Pdf().entry(file.constData(), size_t(file.size()), kPdfSettingsKey, TakeText, &settings))
        return std::nullopt;
    return settings;
}

void TakeAll(void* to, const char* bytes, size_t size) {
    *static_cast<QByteArray*>(to) = QByteArray(bytes, qsizetype(size));
}

}  // namespace

QByteArray PdfWithSettings(const QByteArray& pdf, const QByteArray& settings) {
    if (!Pdf().with)
        throw PlatformError(QStringLiteral("Cannot write the PDF picture: %1").arg(Pdf().fault));
    QByteArray out;
    if (!Pdf().with(pdf.constData(), size_t(pdf.size()), kPdfSettingsKey, settings.constData(),
                    size_t(settings.size()), TakeAll, &out))
        throw PlatformError(
            QStringLiteral("Cannot write the PDF picture: %1").arg(QString::fromUtf8(out)));
    return out;
}

std::optional<QByteArray> SettingsInPicture(const QByteArray& file) {
    switch (KindOf(file)) {
        case Kind::Png: return SettingsInPng(file);
        case Kind::Webp: return SettingsInWebp(file);
        case Kind::Svg: return SettingsInXml(file);
        case Kind::Pdf: return SettingsInPdf(file);
        case Kind::WithoutLook:
        case Kind::Other: break;
    }
    return std::nullopt;
}

bool IsPicture(const QByteArray& file) { return KindOf(file) != Kind::Other; }

QByteArray ReadLookFile(const QString& path) {
    QFile file(path);
    const auto failed = [&] {
        return PlatformError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly)) throw failed();
    QByteArray bytes = file.read(kKeptSettingsMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) throw failed();
    // A picture is read whole; a preset's parser refuses more than it has.
    const bool picture = IsPicture(bytes) || StartsAsXml(bytes);
    if (picture && !file.atEnd()) {
        if (file.size() > kMaxLookPictureBytes)
            throw PlatformError(QStringLiteral("%1: the picture is larger than 1 GB").arg(path));
        bytes += file.readAll();
        if (file.error() != QFileDevice::NoError) throw failed();
    }
    if (!picture || !IsPicture(bytes)) return bytes;
    if (KindOf(bytes) == Kind::Pdf && !Pdf().entry)
        throw PlatformError(QStringLiteral("%1: a PDF cannot be read: %2").arg(path, Pdf().fault));
    if (std::optional<QByteArray> settings = SettingsInPicture(bytes)) return *settings;
    throw PictureWithoutSettings(path);
}

}  // namespace rovedaru
