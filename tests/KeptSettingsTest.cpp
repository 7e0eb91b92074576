// SPDX-License-Identifier: GPL-3.0-or-later
// The look a picture keeps: each format written with it gives the same
// settings back, one without it is refused naming the file, the command line
// draws a picture's look as it draws the preset, and the SVG's lettering is
// one group that other programs draw as before.
#include "cli/Options.h"
#include "cli/UsageError.h"
#include "formats/KeptSettings.h"
#include "formats/PictureWriters.h"
#include "render/Preset.h"
#include "render/SettingsPass.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace rovedaru {
namespace {

// A look whose text a writer could spoil: markup, quotes, a line break,
// Cyrillic and a glyph in colour.
LetteringSettings Look() {
    LetteringSettings s;
    s.text = QStringLiteral("A&B <c> \"Д\"\nвторая 😀");
    s.face = QStringLiteral("Liberation Sans");
    s.size = 10;
    s.outline = 2;
    s.glow = 4;
    s.faceGradientColour = RGB(200, 0, 0);
    return s;
}

// The raster cases and the vector ones in kWriters share this size, 400 by 160, and the
// command-line test asks for the same with --picture.
Bitmap Drawn(const LetteringSettings& s) { return RenderSettings(s, Bitmap(400, 160)); }

// Another program's PNG: the look uncompressed, after the pixels.
void AppendPng(png_structp png, png_bytep data, size_t length) {
    // libpng hands the file over in pieces through this callback, so each piece is added to the
    // end. The io pointer is the QByteArray that was given to png_set_write_fn.
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// Calls libpng directly, not Encode, to make a 2 by 2 grey picture whose text chunk follows the
// pixel data. Empty settings give the same picture without the chunk, which the refusal test
// relies on.
QByteArray PngWithTextAfterPixels(const QByteArray& settings) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPng, nullptr);
    // With Adam7 the pixels are stored in several passes; png_write_image runs through them
    // itself, so the rows are handed over once.
    png_set_IHDR(png, info, 2, 2, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The text must not be set before this call: png_write_info would then write it ahead of the
    // pixels. Set later, it is left for png_write_end.
    png_write_info(png, info);
    png_byte pixels[2][2] = {{0, 255}, {255, 0}};
    png_bytep rows[2] = {pixels[0], pixels[1]};
    png_write_image(png, rows);
    // png_text takes a pointer to non-const chars, so the text is copied into an array of its own.
    // libpng makes its own copy in png_set_text.
    QByteArray text = settings;
    png_text chunk{};
    // This value selects an iTXt chunk, whose text is UTF-8, and leaves it uncompressed. The
    // zeroed fields stand for no language tag and no translated keyword, and libpng measures the
    // text up to its closing zero.
    chunk.compression = PNG_ITXT_COMPRESSION_NONE;
    chunk.key = const_cast<char*>(kPngSettingsKeyword);
    chunk.text = text.data();
    if (!settings.isEmpty()) png_set_text(png, info, &chunk, 1);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// One way of making a picture file with a look in it. The second argument of write is the preset's
// bytes; empty bytes ask for a file without a look. The name also becomes a file name in the
// refusal test, so it has to be unique and fit for one.
struct Writer {
    const char* name;
    const char* extension;
    std::function<QByteArray(const LetteringSettings&, const QByteArray&)> write;
};

// Both the test that reads looks back and the one that expects a refusal run through this table,
// so a format added here is covered by both.
const Writer kWriters[] = {
    {"PNG", "png",
     [](const LetteringSettings& s, const QByteArray& look) {
         return Encode(PictureFormat::Png, Drawn(s), std::nullopt, look);
     }},
    {"PNG from elsewhere", "png",
     [](const LetteringSettings&, const QByteArray& look) { return PngWithTextAfterPixels(look); }},
    {"WebP lossless", "webp",
     [](const LetteringSettings& s, const QByteArray& look) {
         return Encode(PictureFormat::Webp, Drawn(s), std::nullopt, look);
     }},
    {"WebP lossy", "webp",
     [](const LetteringSettings& s, const QByteArray& look) {
         // The two WebP rows differ in this argument alone: no value for the lossless one, 80 for
         // the lossy one.
         return Encode(PictureFormat::Webp, Drawn(s), 80, look);
     }},
    {"SVG", "svg",
     [](const LetteringSettings& s, const QByteArray& look) {
         // The vector formats take the look as a member of the scene, not as an argument of the
         // encoder.
         VectorScene scene = VectorSettings(s, Bitmap(400, 160));
         scene.settings = look;
         return EncodeShapes(PictureFormat::Svg, scene);
     }},
    {"PDF", "pdf",
     [](const LetteringSettings& s, const QByteArray& look) {
         VectorScene scene = VectorSettings(s, Bitmap(400, 160));
         scene.settings = look;
         return EncodeShapes(PictureFormat::Pdf, scene);
     }},
};

// The file is closed when the function returns, so its bytes are on disk before another reader or
// process opens the path. A name used twice overwrites the earlier file. A failed write is
// recorded, but the path is still returned.
QString Written(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}

// The look is read back by two routes, from the bytes in memory and from a file by its path. It
// has to match byte for byte and also as parsed settings.
TEST(KeptSettings, EachFormatGivesTheLookBack) {
    const LetteringSettings look = Look();
    const QByteArray preset = WritePreset(look);
    QTemporaryDir dir;
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        const QByteArray file = w.write(look, preset);
        const std::optional<QByteArray> kept = SettingsInPicture(file);
        // An assertion, since the value is dereferenced below; a miss here ends the test before
        // the remaining writers are tried.
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, preset);
        EXPECT_TRUE(ParsePreset(*kept) == look);
        // Writers with the same extension share one file name, so look.png and look.webp are each
        // written twice. That works because every file is read back before the next is written.
        const QString path = Written(dir, QStringLiteral("look.") + w.extension, file);
        EXPECT_EQ(ReadLookFile(path), preset);
    }
}

// The PDF's key is a text string: ASCII as it is, any other text UTF-16BE
// after its byte order mark.
TEST(KeptSettings, APdfKeepsTextOfAnyScript) {
    for (const QString& text : {QStringLiteral("Plain"), QStringLiteral("Привет, мир"),
                                QStringLiteral("مرحبا بالعالم"), QStringLiteral("Ёж и قلم\nдва")}) {
        SCOPED_TRACE(text.toStdString());
        LetteringSettings look = Look();
        look.text = text;
        const QByteArray preset = WritePreset(look);
        VectorScene scene = VectorSettings(look, Bitmap(400, 160));
        scene.settings = preset;
        const QByteArray pdf = EncodeShapes(PictureFormat::Pdf, scene);
        const std::optional<QByteArray> kept = SettingsInPicture(pdf);
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, preset);
        EXPECT_TRUE(ParsePreset(*kept) == look);
        // The whole preset decides, not just its text. UTF-8 writes characters beyond ASCII with
        // bytes from 0x80 up; without the cast, a signed char would make those bytes negative and
        // they would pass as ASCII.
        const bool ascii = std::all_of(preset.begin(), preset.end(),
                                       [](char c) { return (unsigned char)c < 0x80; });
        // The key is looked for in the raw bytes, so this holds only while the writer leaves the
        // object that carries it uncompressed.
        const qsizetype key = pdf.indexOf(QByteArray("/") + kPdfSettingsKey);
        ASSERT_GE(key, 0);
        // For a key declared as a char array, sizeof counts the closing zero, which makes up for
        // the slash in front, so the cut starts right after the key. Trimming drops the space
        // before the value.
        const QByteArray value = pdf.mid(key + qsizetype(sizeof kPdfSettingsKey), 16).trimmed();
        // The byte order mark FE FF may appear as octal escapes in a literal string or as hex
        // digits of either case. It has to be there exactly when the preset is not ASCII.
        EXPECT_EQ(value.startsWith("(\\376\\377") || value.startsWith("<feff") ||
                      value.startsWith("<FEFF"),
                  !ascii)
            << value.toStdString();
    }
}

// A document qpdf cannot read is refused, saying why.
TEST(KeptSettings, ADamagedPdfTakesNoLook) {
    // The input has a PDF header but no objects and no trailer.
    try {
        (void)PdfWithSettings("%PDF-1.5\nnothing more", WritePreset(Look()));
        ADD_FAILURE() << "taken";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.message().startsWith("Cannot write the PDF picture: "))
            << e.message().toStdString();
        // The fixed beginning checked above is 30 characters long, so a longer message means that
        // a reason follows it.
        EXPECT_GT(e.message().size(), 30);
    }
}

// The files are checked three ways: their bytes hold no trace of a look, SettingsInPicture returns
// no value, and ReadLookFile throws with the path in its message.
TEST(KeptSettings, APictureWithoutALookIsRefusedNamingTheFile) {
    const LetteringSettings look = Look();
    QTemporaryDir dir;
    std::vector<std::pair<QString, QByteArray>> files;
    for (const Writer& w : kWriters)
        files.emplace_back(QStringLiteral("%1.%2").arg(QString::fromLatin1(w.name).toLower(),
                                                       QLatin1String(w.extension)),
                           w.write(look, {}));
    // JPEG has no row in kWriters, so it is added here by hand. The command-line check at the end
    // uses this file again.
    files.emplace_back("photo.jpg", Encode(PictureFormat::Jpeg, Drawn(look)));
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(file.contains("rovedaru-settings") || file.contains(kSettingsNamespace) ||
                     file.contains(kPdfSettingsKey));
        EXPECT_FALSE(SettingsInPicture(file));
        const QString path = Written(dir, name, file);
        try {
            (void)ReadLookFile(path);
            ADD_FAILURE() << "taken";
        } catch (const PictureWithoutSettings& e) {
            EXPECT_EQ(e.message(), path + ": this picture holds no lettering settings");
        }
    }
    // The command line says so of its option.
    const QString photo = dir.filePath("photo.jpg");
    // The same refusal, reached through the option parser, comes as a UsageError with the option's
    // name put before the path.
    try {
        (void)cli::ParseOptions(cli::Command::Render,
                                {QStringLiteral("--settings"), photo, "-o", "a.png"});
        ADD_FAILURE() << "taken";
    } catch (const cli::UsageError& e) {
        EXPECT_EQ(e.message(),
                  "--settings: " + photo + ": this picture holds no lettering settings");
    }
}

TEST(KeptSettings, APresetFileIsReadAsItIs) {
    QTemporaryDir dir;
    // SettingsInPicture has no value for a preset, yet ReadLookFile returns the text unchanged
    // instead of refusing it. That includes an empty file, which is an empty preset and not a
    // picture without a look.
    for (const QByteArray& text : {WritePreset(Look()), QByteArray("slope = 10\n"), QByteArray()}) {
        EXPECT_FALSE(SettingsInPicture(text));
        EXPECT_EQ(ReadLookFile(Written(dir, "look.rovedaru", text)), text);
    }
}

// An SVG's external entity is never read: the look is what the file itself
// says, and an internal entity that grows without bound is refused.
TEST(KeptSettings, AnSvgReadsNothingFromOutside) {
    QTemporaryDir dir;
    // The word slope serves as a marker: it would turn up in the kept look if the entity were
    // replaced by this file's contents.
    const QString outside = Written(dir, "outside.txt", "slope = 40\n");
    // The document type is left open after the first entity, so that each document below can add
    // entities of its own before closing it.
    const QByteArray start = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY x SYSTEM \"" +
                             QUrl::fromLocalFile(outside).toEncoded() + "\">";
    const QByteArray element =
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><metadata><k:settings "
        "xmlns:k=\"https://rovedaru.org/ns/settings/1.0/\">";
    const QByteArray external = start + "]>" + element + "&x;</k:settings></metadata></svg>";
    // Two outcomes pass: the file gives no look, or it gives one without the outside text.
    EXPECT_FALSE(SettingsInPicture(external).value_or(QByteArray()).contains("slope"));
    QByteArray laughs = start;
    laughs += "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    // Each entity from b to j is ten references to the one before it. That is nine levels of ten,
    // so expanding j would give 1,000,000,000 copies of the text of a.
    for (char e = 'b'; e <= 'j'; ++e)
        laughs += QByteArray("<!ENTITY ") + e + " \"" +
                  QByteArray(10, '&').replace("&", QByteArray("&") + char(e - 1) + ";") + "\">";
    laughs += "]>" + element + "&j;</k:settings></metadata></svg>";
    EXPECT_FALSE(SettingsInPicture(laughs));
}

// Returns what the program printed to standard output, waiting at most 60 seconds. Its error
// messages go to the test's own error stream, so they can't mix with the picture bytes being
// compared. A failed run is recorded, and the caller still gets whatever was printed.
QByteArray Program(const QStringList& arguments) {
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(ROVEDARU_PROGRAM, arguments);
    EXPECT_TRUE(program.waitForFinished(60000) && program.exitCode() == 0)
        << arguments.join(' ').toStdString();
    return program.readAllStandardOutput();
}

// Every file `render` writes keeps the look, which draws the same picture
// as the preset it came from.
TEST(KeptSettings, TheCommandLineDrawsAPicturesLookAsThePreset) {
    QTemporaryDir dir;
    const QString preset = Written(dir, "look.rovedaru", WritePreset(Look()));
    const QStringList render = {"render", "--picture", "400x160", "-o", "-"};
    const QByteArray fromPreset = Program(render + QStringList{"--settings", preset});
    // Two empty outputs would compare equal below, so the first one has to hold something.
    ASSERT_FALSE(fromPreset.isEmpty());
    for (const char* extension : {"png", "webp", "svg", "pdf"}) {
        SCOPED_TRACE(extension);
        // No picture size is given here: only the look kept in this file matters, and the render
        // below sets the size again.
        const QString made = dir.filePath(QStringLiteral("made.") + extension);
        (void)Program({"render", "--settings", preset, "-o", made});
        EXPECT_EQ(Program(render + QStringList{"--settings", made}), fromPreset);
    }
}

// The SVG's top-level elements after the backdrop, its lettering group's
// first children and the title's text, and every id the group refers to
// that it does not define.
struct SvgShape {
    // Names at depth 2, where the svg element itself is depth 1; a backdrop's rect or image is
    // included.
    QStringList top;
    QStringList first;
    QString title;
    // One entry per reference, so an undefined id used twice is listed twice.
    QStringList undefined;
};

// Reads the document once from start to end. groupDepth is 0 outside the lettering group and 2
// inside it, and it decides which elements are looked at.
SvgShape ShapeOf(const QByteArray& svg) {
    SvgShape shape;
    QXmlStreamReader xml(svg);
    QStringList defined, used;
    int depth = 0, groupDepth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // The depth is compared before it is lowered, so the end tag of the group, at depth 2,
        // closes it, while that of a child at depth 3 does not.
        if (token == QXmlStreamReader::EndElement && depth-- == groupDepth) groupDepth = 0;
        if (token != QXmlStreamReader::StartElement) continue;
        ++depth;
        const QString name = xml.name().toString();
        const QXmlStreamAttributes a = xml.attributes();
        if (depth == 2) shape.top << name;
        if (depth == 2 && a.value("id") == u"rovedaru-lettering") groupDepth = 2;
        // Ids defined outside the group are passed over, so a reference from the group to one of
        // them counts as undefined.
        if (groupDepth == 0) continue;
        if (depth == 3 && shape.first.size() < 3) shape.first << name;
        // readElementText reads past the title's end tag, so the loop doesn't see it and the depth
        // has to be lowered here.
        if (depth == 3 && name == u"title") shape.title = xml.readElementText(), --depth;
        if (a.hasAttribute("id")) defined << a.value("id").toString();
        for (const auto& attribute : a) {
            const QString value = attribute.value().toString();
            // name() leaves out the prefix, so both href and xlink:href match.
            if (attribute.name() == u"href" && value.startsWith('#')) used << value.mid(1);
            // From "url(#glow)", mid(5) leaves "glow)" and chopped(1) leaves "glow".
            if (value.startsWith("url(#")) used << value.mid(5).chopped(1);
        }
    }
    // A parse error also ends the loop above, so without this check a broken document could pass
    // for a short one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Compared after the whole document is read, because a reference may stand before its
    // definition.
    for (const QString& id : used)
        if (!defined.contains(id)) shape.undefined << id;
    return shape;
}

// The document as it was before its lettering was one group: the group's
// tags, title and metadata taken out.
QByteArray Ungrouped(QByteArray svg) {
    // Relies on the writer's exact spelling and on the title and metadata standing between the
    // group's tag and its defs.
    const qsizetype open = svg.indexOf("<g id=\"rovedaru-lettering\">");
    const qsizetype defs = svg.indexOf("<defs>", open);
    svg.remove(open, defs - open);
    // Searched for after the removal above, which shifts the positions. The four characters
    // removed are the closing tag; the line break stays.
    const qsizetype close = svg.lastIndexOf("</g>\n</svg>");
    return svg.remove(close, 4);
}

// Needs rsvg-convert on the search path. Each call reuses in.svg and out.png, so the picture is
// loaded before the next call overwrites them.
QImage Rsvg(const QTemporaryDir& dir, const QByteArray& svg) {
    const QString in = Written(dir, "in.svg", svg), out = dir.filePath("out.png");
    QProcess p;
    p.start("rsvg-convert", {"-o", out, in});
    EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
    return QImage(out).convertToFormat(QImage::Format_ARGB32);
}

TEST(KeptSettings, TheSvgsLetteringIsOneGroupDrawnAsBefore) {
    QTemporaryDir dir;
    // Glyphs in colour take rsvg-convert most of a second: only one case
    // has them.
    LetteringSettings plain = Look();
    plain.text = QStringLiteral("A&B <c>\n\"Д\"");
    LetteringSettings fades = plain;
    fades.fade = 50;
    fades.shadowBlur = 5;
    fades.slope = 20;
    struct Case {
        const char* name;
        LetteringSettings settings;
        Bitmap backdrop;
        QStringList top;
    };
    QImage photo(400, 160, QImage::Format_RGB32);
    photo.fill(Qt::white);
    // The row wraps at 160, so the line runs down the picture from x = 0, 160 and 320.
    for (int x = 0; x < 400; ++x) photo.setPixel(x, x % 160, qRgb(x % 256, 90, 200));
    Bitmap picture(400, 160);
    picture.image() = photo;
    const Case cases[] = {
        {"over white, in colour", Look(), Bitmap(400, 160), {"rect", "g"}},
        {"fading, blurred, sloped, over nothing",
         fades,
         Bitmap(400, 160, PixelFormat::Transparent),
         {"g"}},
        {"over a picture", plain, picture, {"image", "g"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray svg =
            EncodeShapes(PictureFormat::Svg, VectorSettings(c.settings, c.backdrop));
        const SvgShape shape = ShapeOf(svg);
        EXPECT_EQ(shape.top, c.top);
        EXPECT_EQ(shape.first, (QStringList{"title", "metadata", "defs"}));
        // replace changes the string in place, hence the copy. The title shows the lettering's
        // line breaks as spaces.
        QString title = c.settings.text;
        EXPECT_EQ(shape.title, title.replace('\n', ' '));
        EXPECT_TRUE(shape.undefined.isEmpty()) << shape.undefined.join(' ').toStdString();
        const QImage grouped = Rsvg(dir, svg), before = Rsvg(dir, Ungrouped(svg));
        // If rsvg-convert failed both times, two null images would compare equal.
        ASSERT_FALSE(grouped.isNull());
        EXPECT_TRUE(grouped == before);
    }
}

}  // namespace
}  // namespace rovedaru
