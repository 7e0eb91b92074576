// SPDX-License-Identifier: GPL-3.0-or-later
// A list of render options, through the parser, a small pass and the vector
// writers: any list gives a picture and its shapes, or raises UsageError or
// PlatformError; nothing else. Each line of the input is one option: a line
// that starts with "-" is taken as written ("--fade 60"), any other line's
// first byte picks an option of the whole table and the rest is its value.
// A line that starts with "~" is a text of UTF-16 code units as they come,
// lone surrogates and bidi controls included, U+0001 for a line feed.
// Files are left to the reader and preset targets: options that name one
// are not followed. A list that holds --to is an animate line: its keyframes
// placed, the first frame the start's look and the last forward frame the
// last keyframe's, and one small frame drawn.
#include "cli/AnimateCommand.h"
#include "cli/Options.h"
#include "cli/RenderCommand.h"
#include "cli/UsageError.h"
#include "formats/PictureWriters.h"
#include "platform/PlatformError.h"
#include "render/RenderPass.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using namespace rovedaru;
    static const std::vector<cli::OptionName> names = cli::OptionNames();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList words;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty()) continue;
        if (line.startsWith('~')) {
            const QByteArray units = line.mid(1);
            // U+0001 stands for the line feed that ends an input line.
            words << QStringLiteral("--text")
                  << QString(reinterpret_cast<const QChar*>(units.constData()), units.size() / 2)
                         .replace(QChar(1), QChar(u'\n'));
            continue;
        }
        if (line.startsWith('-')) {
            const qsizetype space = line.indexOf(' ');
            words << QString::fromUtf8(line.left(space));
            if (space >= 0) words << QString::fromUtf8(line.mid(space + 1));
            continue;
        }
        const cli::OptionName& o = names[std::uint8_t(line[0]) % names.size()];
        words << o.name;
        if (o.takesValue) words << QString::fromUtf8(line.mid(1));
    }
    for (const char* file : {"--backdrop", "--settings", "--batch", "-o", "--output"})
        if (words.contains(QLatin1String(file))) return 0;
    if (words.contains(QLatin1String("--to"))) {
        try {
            const cli::ParsedCommand c =
                cli::ParseOptions(cli::Command::Animate, words + QStringList{"-o", "out.gif"});
            const int count = cli::FrameCount(c);
            if (c.frames < 1 || count < c.frames || c.timeline.size() != c.keyframes.size() + 1)
                std::abort();
            if (!(cli::FrameRequest(c, 0).settings == c.start.settings)) std::abort();
            if (c.frames > 1 && !(cli::FrameRequest(c, c.frames - 1).settings ==
                                  c.keyframes.back().request.settings))
                std::abort();
            cli::RenderRequest r = cli::FrameRequest(c, count / 2);
            (void)cli::FrameRequest(c, count - 1);
            r.picture = QSize(48, 32);
            r.scale = 1;
            if (r.settings.text.size() <= 64 && cli::DrawRequest(r).size() != QSize(48, 32))
                std::abort();
        } catch (const cli::UsageError&) {
        } catch (const PlatformError&) {
        }
        return 0;
    }
    try {
        cli::ParsedCommand parsed =
            cli::ParseOptions(cli::Command::Render, words + QStringList{"-o", "out.png"});
        cli::RenderRequest& r = parsed.start;
        // A small pass: a picture of its own size, a fine grid no finer than
        // twice. Any text is drawn; a long one is not written as shapes,
        // where every layer repeats every glyph.
        if (!r.picture) r.picture = QSize(96, 64);
        if (r.picture->width() * r.picture->height() > 256 * 256 || r.scale > 2) return 0;
        const Bitmap picture = cli::DrawRequest(r);
        if (picture.size() != ScaledSize(*r.picture, r.scale)) std::abort();
        if (r.settings.text.size() > 64) return 0;
        const QByteArray svg = cli::EncodeRequest(r, PictureFormat::Svg);
        const QByteArray pdf = cli::EncodeRequest(r, PictureFormat::Pdf);
        if (!svg.startsWith("<?xml") || !pdf.startsWith("%PDF")) std::abort();
    } catch (const cli::UsageError&) {
    } catch (const PlatformError&) {
    }
    return 0;
}
