// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimateCommand.h"

#include "AnimationWriter.h"
#include "Backdrop.h"
#include "PictureReaders.h"
#include "PlatformError.h"
#include "RenderCommand.h"
#include "SaveFile.h"

#include <QRegularExpression>

#include <cmath>
#include <deque>
#include <future>

namespace rovedaru::cli {

namespace {

int Between(int a, int b, double t) { return int(std::lround(a + (b - a) * t)); }

TColor Between(TColor a, TColor b, double t) {
    return RGB(Between(GetRValue(a), GetRValue(b), t), Between(GetGValue(a), GetGValue(b), t),
               Between(GetBValue(a), GetBValue(b), t));
}

}  // namespace

RenderRequest FrameRequest(const ParsedCommand& command, int index) {
    const RenderRequest& a = command.start;
    const RenderRequest& b = *command.end;
    const double t = command.frames > 1 ? double(index) / (command.frames - 1) : 0.0;
    const bool late = t >= 0.5;
    RenderRequest r = late ? b : a;
    LetteringSettings& s = r.settings;
    const LetteringSettings &from = a.settings, &to = b.settings;
    s.size = Between(from.size, to.size, t);
    s.height = Between(from.height, to.height, t);
    s.width = Between(from.width, to.width, t);
    s.slope = Between(from.slope, to.slope, t);
    s.trail = Between(from.trail, to.trail, t);
    s.intensity = Between(from.intensity, to.intensity, t);
    s.shiftX = Between(from.shiftX, to.shiftX, t);
    s.shiftY = Between(from.shiftY, to.shiftY, t);
    s.trailColour = Between(from.trailColour, to.trailColour, t);
    s.faceColour = Between(from.faceColour, to.faceColour, t);
    if (a.background && b.background) r.background = Between(*a.background, *b.background, t);
    return r;
}

QString FrameFileName(const QString& pattern, int number) {
    static const QRegularExpression field(QStringLiteral("%(0?)([0-9]?)d"));
    const QRegularExpressionMatch m = field.match(pattern);
    if (!m.hasMatch()) return pattern;
    const int width = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const QChar fill = m.captured(1).isEmpty() ? u' ' : u'0';
    QString name = pattern;
    return name.replace(m.capturedStart(), m.capturedLength(),
                        QString::number(number).rightJustified(width, fill));
}

void RunAnimate(const ParsedCommand& command, const std::function<void(int, int)>& progress) {
    const QString& out = command.start.output;
    const bool perFrame = out.contains(u'%');
    const OutputFormat format = *OutputFormatOf(out);

    // Frames cut to the lettering share one box that holds every frame's ink.
    std::optional<CutPlacement> cut;
    if (!command.start.picture && !command.start.backdrop) {
        std::vector<LetteringSettings> frames;
        for (int i = 0; i < command.frames; ++i)
            frames.push_back(FrameRequest(command, i).settings);
        cut = PlaceCut(frames, command.start.margin);
    }
    auto draw = [&](int i) {
        const RenderRequest r = FrameRequest(command, i);
        return cut ? DrawPlaced(r, *cut) : DrawRequest(r);
    };

    std::optional<WebpAnimation> webp;
    std::optional<GifAnimation> gif;
    // Two frames are drawn ahead on other threads while one is encoded here.
    std::deque<std::future<Bitmap>> ahead;
    int queued = 0;
    auto queue = [&] {
        while (queued < command.frames && ahead.size() < 2)
            ahead.push_back(std::async(std::launch::async, draw, queued++));
    };
    queue();
    for (int i = 0; i < command.frames; ++i) {
        const Bitmap frame = ahead.front().get();
        ahead.pop_front();
        queue();
        if (perFrame) {
            WriteFileSafely(FrameFileName(out, i + 1),
                            EncodeFor(format, frame, command.start.quality));
        } else if (format == OutputFormat::Webp) {
            if (!webp) webp.emplace(frame.size(), command.fps, command.start.quality);
            webp->add(frame);
        } else {
            if (!gif) gif.emplace(frame.size(), command.fps);
            gif->add(frame);
        }
        progress(i + 1, command.frames);
    }
    if (webp) WriteFileSafely(out, webp->finish());
    if (gif) WriteFileSafely(out, gif->finish());
}

}  // namespace rovedaru::cli
