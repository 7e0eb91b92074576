// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/AnimateCommand.h"

#include "cli/RenderCommand.h"
#include "formats/AnimationWriter.h"
#include "formats/PictureReaders.h"
#include "formats/PictureWriters.h"
#include "formats/SaveFile.h"
#include "picture/Backdrop.h"
#include "platform/PlatformError.h"
#include "render/SettingsTable.h"

#include <QRegularExpression>

#include <cmath>
#include <deque>
#include <future>

namespace rovedaru::cli {

// Turns a timeline of keyframes into frames and writes them as one animation or as numbered files.
// RunAnimate takes the number of frames from FrameCount, has FrameRequest blend the two looks
// around each frame's time, and passes the drawn bitmaps in order to an AnimationWriter or to
// files named by FrameFileName. With bounce, 5 frames become 2 * 5 - 2 = 8: 0 to 4, then 3, 2, 1.
int FrameCount(const ParsedCommand& command) {
    return command.bounce && command.frames > 1 ? 2 * command.frames - 2 : command.frames;
}

RenderRequest FrameRequest(const ParsedCommand& command, int index) {
    const int last = command.frames - 1;
    // Past the last frame the index is mirrored: with 5 frames last is 4, so index 5 gives 3 and
    // index 7 gives 1. A single frame has last 0 and stays at time 0 instead of dividing by zero.
    const int forward = index <= last ? index : 2 * last - index;
    const double t = last > 0 ? double(forward) / last : 0.0;
    const KeyframePosition p = PositionAt(command.timeline, t);
    auto look = [&](std::size_t i) -> const RenderRequest& {
        return i == 0 ? command.start : command.keyframes[i - 1].request;
    };
    const RenderRequest& a = look(p.from);
    const RenderRequest& b = look(p.to);
    // What isn't blended below comes whole from one look, chosen by p.late; so does the background
    // when only one of the two has a colour.
    RenderRequest r = p.late ? b : a;
    r.settings = Interpolate(a.settings, b.settings, p.progress, p.late);
    if (a.background && b.background)
        r.background = InterpolateColour(*a.background, *b.background, p.progress, p.late);
    return r;
}

QString FrameFileName(const QString& pattern, int number) {
    static const QRegularExpression field(QStringLiteral("%(0?)([0-9]?)d"));
    const QRegularExpressionMatch m = field.match(pattern);
    if (!m.hasMatch()) return pattern;
    const int width = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const QChar fill = m.captured(1).isEmpty() ? u' ' : u'0';
    QString name = pattern;
    // For 7, "%03d" gives 007, "%3d" pads with spaces and "%d" adds nothing; a number wider than
    // the field keeps all its digits.
    return name.replace(m.capturedStart(), m.capturedLength(),
                        QString::number(number).rightJustified(width, fill));
}

void RunAnimate(const ParsedCommand& command, const std::function<void(int, int)>& progress) {
    const QString& out = command.start.output;
    const bool perFrame = out.contains(u'%');
    const PictureFormat format = *FormatOfFileName(out);

    // Frames cut to the lettering share one box that holds every frame's ink.
    std::optional<CutPlacement> cut;
    if (!command.start.picture && !command.start.backdrop) {
        std::vector<LetteringSettings> frames;
        for (int i = 0; i < command.frames; ++i)
            frames.push_back(FrameRequest(command, i).settings);  // back again adds no ink
        cut = PlaceCut(frames, command.start.margin);
    }
    auto draw = [&](int i) {
        const RenderRequest r = FrameRequest(command, i);
        return cut ? DrawPlaced(r, *cut) : DrawRequest(r);
    };

    std::unique_ptr<AnimationWriter> writer;
    // Two frames are drawn ahead on other threads while one is encoded here.
    std::deque<std::future<Bitmap>> ahead;
    int queued = 0;
    auto queue = [&] {
        while (queued < FrameCount(command) && ahead.size() < 2)
            ahead.push_back(std::async(std::launch::async, draw, queued++));
    };
    queue();
    for (int i = 0; i < FrameCount(command); ++i) {
        // Taking the front future keeps the frames in order whichever finishes first. An error
        // raised while drawing comes out here; unwinding then waits for the draws still running,
        // since futures from std::async block when destroyed, so `cut` and `draw` outlive them.
        const Bitmap frame = ahead.front().get();
        ahead.pop_front();
        queue();
        if (perFrame) {
            WriteFileSafely(FrameFileName(out, i + 1),
                            Encode(format, frame, command.start.quality));
        } else {
            // Opened only now because the frame's size is known once the first one is drawn.
            if (!writer)
                writer = OpenAnimation(format, out, frame.size(), command.fps,
                                       command.start.quality, command.loops);
            writer->add(frame);
        }
        progress(i + 1, FrameCount(command));
    }
    if (writer) WriteFileSafely(out, writer->finish());
}

}  // namespace rovedaru::cli
