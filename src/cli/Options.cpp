// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Options.h"

#include "cli/UsageError.h"
#include "formats/KeptSettings.h"
#include "formats/PictureReaders.h"
#include "formats/PictureWriters.h"
#include "platform/PlatformError.h"
#include "render/Preset.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <map>
#include <mutex>

#include <unistd.h>

namespace rovedaru::cli {

namespace {

// One bit for each command, so that a row can belong to several; kAll is 1 + 2 + 4. ParseOptions
// tests a row against the bit from BitOf.
enum Commands : unsigned { kRender = 1, kBatchLine = 2, kAnimate = 4, kAll = 7 };

// Which settings an option touches: after --to only the lettering and the
// background change; the rest is one for all frames.
enum class Scope { Lettering, Fixed, Command };

// Where an option's apply function writes. `request` moves on with each new keyframe, while
// `command` stays the same and takes what exists once for the whole command.
struct Target {
    RenderRequest* request;  // the start, or after --to the end
    ParsedCommand* command;
    // A batch line, which has no line feed of its own: a text of several
    // lines writes them as "\n".
    bool escapedLines = false;
    // False for render and for batch lines, where --settings then refuses a file with more than
    // one look.
    bool animate = false;  // keyframes are taken
};

// One row serves the parser, the help text and OptionNames alike. An empty `value` is what makes
// an option a switch: ParseOptions then takes no word after it.
struct Option {
    QString name;   // "--slope"
    QString value;  // the value's name in the help; empty for a switch
    QString help;
    QString range;  // "-90..90, default 0"; empty when none applies
    unsigned commands;
    Scope scope;
    // Receives the option's name so that a refusal can begin with it. Any refusal is a UsageError,
    // which ends the whole parse, so a half-changed request is never used.
    std::function<void(Target&, const QString& name, const QString& value)> apply;
};

// Being noreturn, it can close a function that returns a value, as Checked and Backdrop do.
[[noreturn]] void Refuse(const QString& name, const QString& why) {
    throw UsageError(QStringLiteral("%1: %2").arg(name, why));
}

// A value read from an option's word, or its refusal. An option names a
// number out of range as read ("+200" as 200) and says what a colour is.
std::variant<int, QString> Checked(const QString& name, const SettingValue& read, SettingKind kind,
                                   int min = 0, int max = 0) {
    // Tested ahead of `problem`, so the range message wins. The value is expected to hold the
    // number as read, which std::get relies on.
    if (read.outOfRange)
        Refuse(name, OutOfRange(QString::number(std::get<int>(read.value)), min, max));
    // An empty problem means that the value was read.
    if (read.problem.isEmpty()) return read.value;
    if (kind == SettingKind::Colour)
        Refuse(name, read.problem + QStringLiteral(" (#rrggbb or a colour name)"));
    Refuse(name, read.problem);
}

// std::get<int> fits because a number is asked for; the limits go in twice, once for the check and
// once for the wording of the refusal.
int WholeNumber(const QString& name, const QString& value, int min, int max) {
    return std::get<int>(
        Checked(name, ParseWholeNumber(value, min, max), SettingKind::Number, min, max));
}

// A file's name as given. Words come decoded from UTF-8, with U+FFFD for
// bytes that are not; such a name would be read or written as another name.
const QString& FileName(const QString& name, const QString& value) {
    // Refusing here keeps a damaged name from opening or creating some other file.
    if (value.contains(QChar::ReplacementCharacter))
        Refuse(name, QStringLiteral("\"%1\" is not valid UTF-8 (%2 stands for the bytes that are "
                                    "not): file names are taken in UTF-8")
                         .arg(value, QChar(QChar::ReplacementCharacter)));
    // This is the caller's own string, not a copy, so the result must not outlive the argument.
    return value;
}

// A decimal number; `range` says min..max as the help writes it.
double Number(const QString& name, const QString& value, double min, double max,
              const char* range) {
    bool ok = false;
    const double n = value.toDouble(&ok);
    if (!ok) Refuse(name, QStringLiteral("\"%1\" is not a number").arg(value));
    // Written as a negated "within" so that NaN is refused too: each comparison with it is false,
    // and a test for n < min or n > max would let it pass.
    if (!(n >= min && n <= max))
        Refuse(name, QStringLiteral("%1 is out of range (%2)").arg(value, QLatin1String(range)));
    return n;
}

// A size such as 1280x720, each side within the pictures' limits; with
// `square`, a single number N stands for NxN too.
QSize PictureSize(const QString& name, const QString& value, bool square = false) {
    // Nine digits at most keep toInt from overflowing, since 999999999 fits an int. Larger or
    // signed numbers do not match and are refused as not being a size.
    static const QRegularExpression size(QStringLiteral("^(\\d{1,9})x(\\d{1,9})$"));
    static const QRegularExpression side(QStringLiteral("^(\\d{1,9})$"));
    QRegularExpressionMatch m = size.match(value);
    if (!m.hasMatch() && square) m = side.match(value);
    if (!m.hasMatch())
        Refuse(name, QStringLiteral("\"%1\" is not a size such as 1280x720%2")
                         .arg(value, square ? QStringLiteral(" or 256") : QString()));
    // "1280x720" captures two groups and gives 1280 by 720. "256" matches `side`, which has one
    // group, so the height repeats the width: 256 by 256.
    const int w = m.captured(1).toInt(), h = m.lastCapturedIndex() > 1 ? m.captured(2).toInt() : w;
    // The patterns accept 0, so the lower limit has to be tested here as well.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        Refuse(name,
               QStringLiteral("%1 is out of range (1..%2 on each side)").arg(value).arg(kMaxSide));
    return QSize(w, h);
}

TColor Colour(const QString& name, const QString& value) {
    return TColor(std::get<int>(Checked(name, ParseColour(value), SettingKind::Colour)));
}

// Pictures read once per process: a batch often lays many lines over one.
// A refused picture is named by its file, then the reason.
std::shared_ptr<const Bitmap> Backdrop(const QString& path) {
    // A batch parses its lines on several drawing threads at once, so the shared map is touched
    // only under this lock. The pictures are const and stay in the map until the process ends.
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<const Bitmap>> read;
    // The absolute path lets a relative name and its full form share one entry.
    const QString key = QFileInfo(path).absoluteFilePath();
    {
        // The lock ends with this block and is not held while a file is loaded, so a slow picture
        // does not hold up lines that use another.
        const std::lock_guard lock(mutex);
        if (auto it = read.find(key); it != read.end()) return it->second;
    }
    try {
        auto picture = std::make_shared<const Bitmap>(LoadPictureFile(path));
        const std::lock_guard lock(mutex);
        // Two threads may have loaded the same file meanwhile. emplace keeps the entry that came
        // first and returns it, so both lines use one picture and the second copy is dropped.
        return read.emplace(key, std::move(picture)).first->second;
    } catch (const PlatformError& e) {
        Refuse(path, e.reason());
    }
}

// The options of one row of the settings table: a switch has two, the one
// that turns it on and the one that turns it off again.
void AddSettingOptions(std::vector<Option>& table, const Setting& row) {
    // The functions made below keep a reference to the row, not a copy, so the settings table must
    // live as long as the options do.
    const QString name = QStringLiteral("--") + QLatin1String(row.key);
    // Besides storing the value, this records the key in `given`, which tells a setting named by
    // an option from one that came as a default. --settings does not add to `given`.
    auto set = [&row](Target& t, const std::variant<int, QString>& value) {
        SetValue(t.request->settings, row, value);
        t.request->given.insert(QLatin1String(row.key));
    };
    Option option{name,
                  QString::fromLatin1(row.valueName),
                  QString::fromUtf8(row.help),
                  DefaultDescription(row),
                  kAll,
                  Scope::Lettering,
                  [&row, set](Target& t, const QString& n, const QString& v) {
                      // In a batch line, a row that takes several lines has its text unescaped
                      // before it is read, so Grand\nOpening becomes two lines. Elsewhere the word
                      // is used as given, as a real line feed can be passed.
                      const QString word = row.lines && t.escapedLines ? LinesUnescaped(v) : v;
                      set(t, Checked(n, ParseSettingValue(row, word), row.kind, row.min, row.max));
                  }};
    // A switch is pushed once in its "on" form. The same object is then renamed and given the
    // "off" help and function, and the push at the end adds it as the second option.
    if (row.kind == SettingKind::Switch) {
        option.apply = [set](Target& t, const QString&, const QString&) { set(t, 1); };
        table.push_back(option);
        option.name = QStringLiteral("--") + QLatin1String(row.offKey);
        option.help = QString::fromUtf8(row.offHelp);
        option.apply = [set](Target& t, const QString&, const QString&) { set(t, 0); };
    }
    table.push_back(std::move(option));
}

static_assert(kKeptSettingsMaxBytes == kPresetMaxBytes, "a picture keeps a preset");

// The keyframes of a preset or keyframe file, or the look a picture keeps;
// its errors name the file and the line.
std::vector<WrittenKeyframe> PresetKeyframes(const QString& name, const QString& path) {
    try {
        // Reading stands outside the inner try, so only errors in the text are wrapped with the
        // path and its line; a file that cannot be read goes straight to the outer handler.
        const QByteArray text = ReadLookFile(path);
        try {
            return ParseKeyframes(text);
        } catch (const PresetError& e) {
            throw PresetFileError(path, e);
        }
    } catch (const PlatformError& e) {
        Refuse(name, e.message());
    }
}

// A keyframe after the current look: a --to, or a keyframe file's section.
// Returns its request, which later options change.
KeyframeRequest& AddKeyframe(Target& t) {
    RenderRequest look = *t.request;  // the vector may move what t.request points to
    // The time, easing and origin start out unset. An origin left empty later marks the keyframe
    // as coming from a --to, not from a file.
    t.command->keyframes.push_back({std::move(look), {}, {}, {}});
    // push_back may have moved the vector's elements, so the pointer is taken afresh. References
    // to earlier keyframes do not survive this call.
    t.request = &t.command->keyframes.back().request;
    return t.command->keyframes.back();
}

// The keyframe the options stand in; --at and --ease need one.
KeyframeRequest& CurrentKeyframe(const Target& t, const QString& name) {
    // Either test means that no --to has been met yet, so the options still stand in the start,
    // which has no time or easing of its own.
    if (t.command->keyframes.empty() || t.request == &t.command->start)
        Refuse(name, QStringLiteral("goes after a --to: the first look is at the start"));
    return t.command->keyframes.back();
}

std::vector<Option> MakeTable() {
    // The order of the rows is the order of the help: --settings first, then the settings table,
    // then the rest.
    std::vector<Option> table;
    // Options after it change what the preset set: the words go in order.
    table.push_back({"--settings",
                     "FILE",
                     "the lettering's settings from a preset file (.rovedaru) or from a PNG, "
                     "WebP, SVG or PDF this program wrote, every setting it "
                     "lacks at its default; the options after it change them. For animate the "
                     "file may hold keyframes ([keyframe at = TIME ease = EASING] sections), "
                     "which follow the look as --to groups do",
                     {},
                     kAll,
                     Scope::Lettering,
                     [](Target& t, const QString& n, const QString& v) {
                         // The first entry is the plain look and the rest are keyframes; front()
                         // relies on the parsed list never being empty.
                         const std::vector<WrittenKeyframe> file =
                             PresetKeyframes(n, FileName(n, v));
                         // Replaces all the settings at once, so lettering options given earlier
                         // in the same look are lost. The background is not among them and stays.
                         t.request->settings = file.front().settings;
                         if (file.size() > 1 && !t.animate)
                             Refuse(n, QStringLiteral("\"%1\" holds keyframes: they are for "
                                                      "animate")
                                           .arg(v));
                         // A file with three looks adds two keyframes. Each AddKeyframe moves
                         // t.request on, so lettering options after such a file change its last
                         // keyframe, not the first look.
                         for (std::size_t i = 1; i < file.size(); ++i) {
                             // Valid only until the next AddKeyframe, hence taken anew in each
                             // round.
                             KeyframeRequest& k = AddKeyframe(t);
                             k.request.settings = file[i].settings;
                             k.at = file[i].at;
                             k.ease = file[i].ease;
                             // "FILE:LINE", by which PlaceKeyframes names the place when the
                             // keyframe's time turns out wrong.
                             k.origin = QStringLiteral("%1:%2").arg(v).arg(file[i].line);
                         }
                     }});
    for (const Setting& row : SettingsTable()) AddSettingOptions(table, row);
    std::vector<Option> rest = {
        {"--background", "COLOUR|transparent", "what the lettering lies on", "default white", kAll,
         Scope::Lettering,
         [](Target& t, const QString& n, const QString& v) {
             // Transparency is the absence of a colour, which CheckOutput later tests against the
             // output format.
             if (v == QLatin1String("transparent"))
                 t.request->background.reset();
             else
                 t.request->background = Colour(n, v);
         }},
        {"--picture", "WxH",
         "the picture's size, the lettering placed as the window places it; without it the "
         "picture is cut to the lettering",
         "1..16384 each", kAll, Scope::Fixed,
         [](Target& t, const QString& n, const QString& v) {
             t.request->picture = PictureSize(n, v);
         }},
        {"--margin", "N", "space around the lettering's ink when the picture is cut to it",
         QStringLiteral("0..1000, default %1").arg(kLetteringMargin), kAll, Scope::Fixed,
         [](Target& t, const QString& n, const QString& v) {
             t.request->margin = WholeNumber(n, v, 0, 1000);
         }},
        {"--scale", "F",
         "output pixels per picture pixel: the lettering drawn at that resolution (for print); "
         "the size, the margin and the backdrop are scaled with it",
         "0.25..8, default 1", kRender | kBatchLine, Scope::Fixed,
         [](Target& t, const QString& n, const QString& v) {
             // The limits appear three times, in the help, in the check and in the message, and
             // have to be changed together.
             t.request->scale = Number(n, v, 0.25, 8, "0.25..8");
         }},
        {"--fit", "WxH|N",
         "the picture shrunk, its proportions kept, to fit within that size (N: NxN), as a "
         "thumbnail; one that fits already stays as drawn. Not for SVG or PDF",
         "1..16384 each", kRender | kBatchLine, Scope::Fixed,
         [](Target& t, const QString& n, const QString& v) {
             t.request->fit = PictureSize(n, v, true);
         }},
        {"--backdrop",
         "FILE",
         "a picture to letter over (BMP, ICO, JPEG, WMF, EMF, PNG, WebP, GIF), stretched to the "
         "picture; without --picture the picture is its size",
         {},
         kAll,
         Scope::Fixed,
         [](Target& t, const QString& n, const QString& v) {
             // The picture is loaded during parsing, so one that cannot be read is refused as a
             // usage error before anything is drawn. The name is kept beside it as it was given.
             t.request->backdrop = Backdrop(FileName(n, v));
             t.request->backdropFile = v;
         }},
        {"--own-scale",
         {},
         "the backdrop at its own size from the top left corner",
         {},
         kAll,
         Scope::Fixed,
         [](Target& t, const QString&, const QString&) { t.request->ownScale = true; }},
        {"--black-and-white",
         {},
         "everything in two colours, as the window's black-and-white mode",
         {},
         kAll,
         Scope::Fixed,
         [](Target& t, const QString&, const QString&) { t.request->blackAndWhite = true; }},
        {"-o",
         "FILE",
         "the output: .png, .bmp, .jpg, .jpeg, .webp, .svg, .pdf, or - for standard output; for "
         "animate .webm (VP9) or .mov (ProRes 4444), video with alpha for video editors, .apng "
         "or .webp for browsers, .mp4 (H.264) without alpha, .gif, or a pattern such as "
         "frames/%03d.png",
         {},
         kRender | kBatchLine | kAnimate,
         Scope::Command,
         [](Target& t, const QString& n, const QString& v) {
             // Written to the command's start even after a --to, since there is one output for all
             // keyframes. --format and --quality do the same.
             t.command->start.output = FileName(n, v);
         }},
        {"--format", "png|bmp|jpg|webp|svg|pdf",
         "the format of a picture written to standard output (-o -)", "default png", kRender,
         Scope::Command,
         [](Target& t, const QString& n, const QString& v) {
             static const std::pair<const char*, PictureFormat> formats[] = {
                 {"png", PictureFormat::Png},   {"bmp", PictureFormat::Bmp},
                 {"jpg", PictureFormat::Jpeg},  {"jpeg", PictureFormat::Jpeg},
                 {"webp", PictureFormat::Webp}, {"svg", PictureFormat::Svg},
                 {"pdf", PictureFormat::Pdf}};
             // `return void(...)` stores the format and leaves the function in one statement, so
             // the refusal below is reached only when no word matched.
             for (const auto& [word, format] : formats)
                 if (v == QLatin1String(word)) return void(t.command->start.format = format);
             Refuse(n, QStringLiteral("\"%1\" is not one of png, bmp, jpg, webp, svg, pdf").arg(v));
         }},
        {"--quality", "N", "JPEG, lossy WebP or video quality",
         "0..100, default 85 for JPEG, lossless WebP, 75 for WebM and MP4, ProRes's own for MOV",
         kAll, Scope::Command,
         [](Target& t, const QString& n, const QString& v) {
             t.command->start.quality = WholeNumber(n, v, 0, 100);
         }},
        {"--quiet",
         {},
         "no notices on standard error (a face drawn with another, the progress); errors are "
         "still told",
         {},
         kAll,
         Scope::Fixed,
         [](Target& t, const QString&, const QString&) { t.request->quiet = true; }},
        {"--batch",
         "FILE|-",
         "render one picture per line of FILE (- reads standard input); each line holds options "
         "as shell words with its own -o, the options before --batch apply to every line",
         {},
         kRender,
         Scope::Command,
         [](Target& t, const QString& n, const QString& v) { t.command->batch = FileName(n, v); }},
        {"--jobs", "N",
         "render --batch: how many pictures are drawn at once; without it, one for each "
         "processor the program may run on",
         "1..256", kRender, Scope::Command,
         [](Target& t, const QString& n, const QString& v) {
             // 0 is refused as a word; leaving the option out is the way to ask for one picture
             // per processor.
             t.command->jobs = WholeNumber(n, v, 1, 256);
         }},
        {"--to",
         {},
         "animate: a keyframe; the options after it change the look from the keyframe before",
         {},
         kAnimate,
         Scope::Command,
         [](Target& t, const QString&, const QString&) { (void)AddKeyframe(t); }},
        {"--at",
         "TIME",
         "animate: when the keyframe of this --to is reached: seconds (1.5 or 1.5s) or a part of "
         "the whole (50%); without it, keyframes are spread evenly between their neighbours and "
         "the last is at the end",
         {},
         kAnimate,
         Scope::Command,
         [](Target& t, const QString& n, const QString& v) {
             KeyframeRequest& k = CurrentKeyframe(t, n);
             k.at = ParseKeyTime(v);
             // ParseKeyTime checks only the form of the time. Whether it fits the length and the
             // neighbouring keyframes is settled in PlaceKeyframes, once the length is known.
             if (!k.at)
                 Refuse(n, QStringLiteral("\"%1\" is not a time (seconds as 1.5 or 1.5s, or a "
                                          "part of the whole as 50%)")
                               .arg(v));
         }},
        {"--ease", "EASING",
         "animate: how the look moves into this --to's keyframe: linear, in, out, in-out, "
         "cubic-bezier(x1,y1,x2,y2) as CSS has them, or hold (the look before until the "
         "keyframe, then a jump)",
         "default linear", kAnimate, Scope::Command,
         [](Target& t, const QString& n, const QString& v) {
             KeyframeRequest& k = CurrentKeyframe(t, n);
             const std::optional<Easing> ease = ParseEasing(v);
             if (!ease)
                 Refuse(n, QStringLiteral("\"%1\" is not linear, in, out, in-out, hold or "
                                          "cubic-bezier(x1,y1,x2,y2) with x1 and x2 in 0..1")
                               .arg(v));
             k.ease = *ease;
         }},
        {"--frames", "N", "animate: the number of frames from the start to the end", "1..10000",
         kAnimate, Scope::Command,
         [](Target& t, const QString& n, const QString& v) {
             // Starts at 1 because PlaceKeyframes reads 0 frames as "not given".
             t.command->frames = WholeNumber(n, v, 1, 10000);
         }},
        {"--duration", "S",
         "animate: seconds from the start to the end, in place of --frames: a frame every 1/F "
         "s from 0 to S; without either, the last keyframe's time in seconds",
         "0..3600", kAnimate, Scope::Command,
         [](Target& t, const QString& n, const QString& v) {
             // 0 is allowed and differs from leaving the option out, because the duration is an
             // optional: it makes an animation of a single frame.
             t.command->duration = Number(n, v, 0, 3600, "0..3600");
         }},
        {"--fps", "F", "animate: frames per second", "0.1..100, default 25", kAnimate,
         Scope::Command,
         [](Target& t, const QString& n, const QString& v) {
             // The lower limit also keeps PlaceKeyframes from dividing by zero.
             t.command->fps = Number(n, v, 0.1, 100, "0.1..100");
         }},
        {"--loop", "N", "animate: how many times a .webp or .gif plays; 0 for ever",
         "0..65535, default 0", kAnimate, Scope::Command,
         [](Target& t, const QString& n, const QString& v) {
             t.command->loops = WholeNumber(n, v, 0, 65535);
         }},
        {"--bounce",
         {},
         "animate: forward, then back to the start; neither end is shown twice, so a loop runs "
         "on smoothly",
         {},
         kAnimate,
         Scope::Command,
         [](Target& t, const QString&, const QString&) { t.command->bounce = true; }},
    };
    table.insert(table.end(), rest.begin(), rest.end());
    return table;
}

const std::vector<Option>& Table() {
    // Built on first use and only read afterwards. C++ makes that first use thread-safe, which the
    // drawing threads of a batch need, and iterators into the table stay valid.
    static const std::vector<Option> table = MakeTable();
    return table;
}

unsigned BitOf(Command c) {
    switch (c) {
        case Command::Render: return kRender;
        case Command::BatchLine: return kBatchLine;
        case Command::Animate: return kAnimate;
    }
    // No bit set matches no option, so a command without a case above would have each of its words
    // refused.
    return 0;
}

// Any percent sign counts, so a name such as 100%.gif is taken for a pattern and then refused by
// CheckFramePattern.
bool IsFramePattern(const QString& path) { return path.contains(u'%'); }

// A pattern holds one %d with optional zero padding and width, as %03d.
void CheckFramePattern(const QString& path) {
    // Accepts %d, %3d and %03d. A second percent sign, another letter or a width of two digits, as
    // in %12d, does not match.
    static const QRegularExpression one(QStringLiteral("^[^%]*%0?[0-9]?d[^%]*$"));
    if (!one.match(path).hasMatch())
        Refuse(QStringLiteral("-o"),
               QStringLiteral("\"%1\" must hold exactly one %d, as frames/%03d.png").arg(path));
}

void CheckOutput(Command command, const ParsedCommand& parsed) {
    const QString& out = parsed.start.output;
    const QString o = QStringLiteral("-o");
    // With --batch there is no output to check yet. Each line is parsed with these options as its
    // defaults and goes through the checks below with its own output.
    if (command == Command::Render && !parsed.batch.isEmpty()) {
        if (!out.isEmpty()) Refuse(o, QStringLiteral("each line of a batch gives its own output"));
        return;
    }
    if (out.isEmpty())
        throw UsageError(command == Command::Render
                             ? QStringLiteral("an output is needed: -o FILE, or --batch FILE")
                             : QStringLiteral("an output is needed: -o FILE"));
    const bool standardOutput = out == QLatin1String("-");
    // Tested before the format is worked out, because for a named file --format would otherwise be
    // passed over silently.
    if (parsed.start.format && !standardOutput)
        Refuse(QStringLiteral("--format"), QStringLiteral("goes with -o - only: a file's name "
                                                          "gives its format"));
    if (standardOutput) {
        // Refuses "-" for batch lines too, so a line's output is always a file name once this
        // function has passed it.
        if (command != Command::Render)
            Refuse(o, QStringLiteral("standard output takes a single picture from render"));
        if (isatty(STDOUT_FILENO))
            Refuse(o, QStringLiteral("standard output is a terminal: send it to a file or a "
                                     "pipe"));
    }
    // Empty when the name's ending is not known, so the tests below look at `format` before using
    // it.
    const std::optional<PictureFormat> format =
        standardOutput ? parsed.start.format.value_or(PictureFormat::Png) : FormatOfFileName(out);
    // A name with a percent sign makes animate write separate pictures, which then follow the
    // rules for pictures instead of those for animations.
    const bool animation = command == Command::Animate && !IsFramePattern(out);
    if (animation) {
        if (!format || !SaveFormatOf(*format).animation)
            Refuse(o, QStringLiteral("\"%1\": an animation is written as .webm, .mov, .apng, "
                                     ".mp4, .webp or .gif, or as a pattern such as "
                                     "frames/%03d.png")
                          .arg(out));
    } else {
        if (command == Command::Animate) {
            CheckFramePattern(out);
            // Comes before the general test because SVG and PDF would pass that one: they are fine
            // for a single picture but not for frames.
            if (format && IsVector(*format))
                Refuse(o, QStringLiteral("\"%1\": frames are written as .png, .bmp, .jpg or "
                                         ".webp")
                              .arg(out));
        }
        // EncodeLine dereferences the result of FormatOfFileName without a test of its own and
        // relies on this refusal.
        if (!standardOutput && (!format || !SaveFormatOf(*format).commandLine))
            Refuse(o, QStringLiteral("\"%1\": the name must end in .png, .bmp, .jpg, .jpeg, "
                                     ".webp, .svg or .pdf")
                          .arg(out));
    }
    if (parsed.start.fit && format && IsVector(*format))
        Refuse(QStringLiteral("--fit"),
               QStringLiteral("goes with a picture (.png, .bmp, .jpg, .webp): SVG and PDF are "
                              "shapes of any size"));
    // The background may change from one keyframe to the next, so a single transparent look is
    // enough to rule out a format without alpha.
    std::vector<const RenderRequest*> looks = {&parsed.start};
    for (const KeyframeRequest& k : parsed.keyframes) looks.push_back(&k.request);
    for (const RenderRequest* r : looks) {
        if (r->background) continue;
        if (format && !SaveFormatOf(*format).transparent)
            Refuse(QStringLiteral("--background"),
                   QStringLiteral("a transparent background needs a .png, .webp, .gif, .svg, "
                                  ".pdf, .webm, .mov or .apng output"));
        // Sees the start's switch in each look, because ParseOptions has copied it into the
        // keyframes before this runs.
        if (r->blackAndWhite)
            Refuse(QStringLiteral("--black-and-white"),
                   QStringLiteral("cannot be used with a transparent background"));
    }
}

// The animation's length and frames, and each keyframe's place in it.
void PlaceKeyframes(ParsedCommand& parsed) {
    if (parsed.keyframes.empty())
        throw UsageError(QStringLiteral("--to is needed: a keyframe after the start"));
    const QString durationName = QStringLiteral("--duration");
    // A frame count of 0 means that --frames was not given. The duration needs an optional, since
    // 0 seconds is a valid answer.
    if (parsed.frames && parsed.duration)
        Refuse(durationName, QStringLiteral("goes without --frames: each gives the other"));
    double duration = 0;
    if (parsed.frames) {
        // The frames include both ends, so there is one interval fewer: 51 frames at 25 a second
        // last 50 / 25 = 2 s. A single frame gives 0, which the last loop handles without
        // dividing.
        duration = (parsed.frames - 1) / parsed.fps;
    } else {
        // Without either option, the last keyframe's time sets the length, but only when it is in
        // seconds: a percentage is a part of a whole that is not known yet.
        const std::optional<KeyTime>& last = parsed.keyframes.back().at;
        if (parsed.duration)
            duration = *parsed.duration;
        else if (last && !last->percent)
            duration = last->value;
        else
            throw UsageError(QStringLiteral("--frames or --duration is needed"));
        // The reverse of the sum above: 2 s at 25 a second gives 50 intervals and so 51 frames.
        const double frames = std::round(duration * parsed.fps) + 1;
        // Compared while still a double, since a long time at a high rate could exceed what an int
        // holds; 3600 s at 100 a second is already 360001 frames.
        if (frames > 10000)
            Refuse(durationName, QStringLiteral("%1 s at %2 frames a second is %3 frames, at most "
                                                "10000")
                                     .arg(duration)
                                     .arg(parsed.fps)
                                     .arg(frames));
        parsed.frames = int(frames);
    }
    // The start goes in front as entry 0 without a time, so entry i here is parsed.keyframes[i -
    // 1].
    std::vector<WrittenKeyframe> written = {{{}, {}, parsed.start.settings, 0}};
    for (const KeyframeRequest& k : parsed.keyframes)
        written.push_back({k.at, k.ease, k.request.settings, 0});
    try {
        parsed.timeline = Timed(written, duration);
    } catch (const KeyTimeError& e) {
        // Undoes that shift. It needs an index of at least 1, that is, an error about a keyframe
        // and not about the start.
        const QString& origin = parsed.keyframes[e.index() - 1].origin;
        // A keyframe from a --to is blamed on --at; one from a file is blamed on --settings, with
        // the file and line kept in its origin.
        if (origin.isEmpty()) Refuse(QStringLiteral("--at"), e.reason());
        Refuse(QStringLiteral("--settings"), QStringLiteral("%1: at: %2").arg(origin, e.reason()));
    }
    // NOTE: frames are sampled at i / (frames - 1) of the whole, so times
    // become fractions, the ends exactly 0 and 1: two looks then move as
    // they did before there were keyframes.
    for (Keyframe& k : parsed.timeline)
        k.at = duration <= 0 ? 0 : k.at >= duration ? 1 : k.at / duration;
}

}  // namespace

// Works in a fixed order: the words from left to right, then the shared values into the keyframes,
// then their times, then the output. The first problem met raises a UsageError, so a returned
// result has passed every check.
ParsedCommand ParseOptions(Command command, const QStringList& words,
                           const RenderRequest& defaults) {
    ParsedCommand parsed;
    // For a batch line these are the options given before --batch, which the line's own words then
    // override.
    parsed.start = defaults;
    const bool batchLine = command == Command::BatchLine;
    Target target{&parsed.start, &parsed, batchLine, command == Command::Animate};
    const unsigned bit = BitOf(command);
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString word = words[i];
        // Being optional, it tells "--text=", an empty value, from "--text", whose value is the
        // next word.
        std::optional<QString> attached;  // --name=value
        if (word.startsWith(QLatin1String("--")) && word.contains(u'=')) {
            // Cut at the first equals sign, so "--text=a=b" gives the value "a=b". The value is
            // taken before the word is shortened, which would lose it.
            attached = word.mid(word.indexOf(u'=') + 1);
            word.truncate(word.indexOf(u'='));
        }
        const auto it = std::find_if(Table().begin(), Table().end(), [&](const Option& o) {
            return o.name == word || (word == QLatin1String("--output") && o.name == "-o");
        });
        // An option of another command counts as unknown here, just like a misspelled one. The
        // message quotes the word as typed, not the shortened one.
        if (it == Table().end() || !(it->commands & bit)) {
            if (word.startsWith(u'-'))
                throw UsageError(
                    QStringLiteral("unknown option \"%1\"; see rovedaru --help").arg(words[i]));
            throw UsageError(
                QStringLiteral("unexpected word \"%1\"; see rovedaru --help").arg(words[i]));
        }
        const Option& option = *it;
        QString value;
        if (option.value.isEmpty()) {
            if (attached) Refuse(option.name, QStringLiteral("takes no value"));
        } else if (attached) {
            value = *attached;
        } else {
            if (i + 1 == words.size())
                Refuse(option.name, QStringLiteral("a value is needed: %1").arg(option.value));
            // The next word is taken whatever it looks like, so a negative number such as -10
            // works as a value. Moving `i` on keeps it from being read as an option itself.
            value = words[++i];
        }
        // What every frame shares goes to the start, wherever it is given.
        Target shared{&parsed.start, &parsed, batchLine, command == Command::Animate};
        // Only Fixed options are sent to the start. Lettering options go to the look that `target`
        // points to at the time, and Command options mostly write through `command`, which both
        // targets share.
        option.apply(option.scope == Scope::Fixed ? shared : target, option.name, value);
    }
    // A keyframe was copied from the look before it when it was met, so a shared option given
    // later, as in "--to --margin 5", is missing from it. Rebuilding each one from the finished
    // start brings them level.
    for (KeyframeRequest& k : parsed.keyframes) {
        // A keyframe shares everything with the start but the lettering.
        RenderRequest look = parsed.start;
        look.settings = k.request.settings;
        look.given = k.request.given;
        look.background = k.request.background;
        k.request = std::move(look);
    }
    // Runs before the output check, so a missing --to is reported ahead of a wrong file name.
    if (command == Command::Animate) PlaceKeyframes(parsed);
    CheckOutput(command, parsed);
    return parsed;
}

QString OptionsHelp() {
    // Names in a column of 30, descriptions wrapped at 79 columns.
    constexpr int kColumn = 30, kLine = 79;
    QString text;
    for (const Option& o : Table()) {
        QString head = QStringLiteral("  ") + o.name;
        if (o.name == QLatin1String("-o")) head = QStringLiteral("  -o, --output");
        if (!o.value.isEmpty()) head += u' ' + o.value;
        QString help = o.help;
        if (!o.range.isEmpty()) help += QStringLiteral(" (%1)").arg(o.range);
        // A head of 30 characters or more would leave no gap before the description, so it gets a
        // line to itself and the description starts on the next.
        QString line = head.size() < kColumn ? head.leftJustified(kColumn)
                                             : head + u'\n' + QString(kColumn, u' ');
        int used = kColumn;
        for (const QString& word : help.split(u' ')) {
            // The extra 1 is the space before the word. The first test is true once the line holds
            // a word, so one too long for the column is still placed, alone, instead of leaving an
            // empty line.
            if (used > kColumn && used + 1 + word.size() > kLine) {
                line += u'\n' + QString(kColumn, u' ');
                used = kColumn;
            }
            if (used > kColumn) {
                line += u' ';
                ++used;
            }
            line += word;
            used += int(word.size());
        }
        text += line + u'\n';
    }
    return text;
}

std::vector<OptionName> OptionNames() {
    std::vector<OptionName> names;
    // The flag says whether the option takes a value. --output is not listed, because the table
    // knows it only as -o.
    for (const Option& o : Table()) names.push_back({o.name, !o.value.isEmpty()});
    return names;
}

}  // namespace rovedaru::cli
