// SPDX-License-Identifier: GPL-3.0-or-later
// The render pass at the window's full size: the batched pass against
// drawing each layer with TextOut and against filling the outline through
// the toolkit per layer, and the batched pass onto a transparent backdrop
// against the same pass onto white, and the pass a screen of twice the pixel
// density shows (the same pass at ratio 2 over the backdrop scaled), in one run.
// New angles are timed at ratio 2 as well, as a step there draws them: the
// screen's pass alone, the picture's own put off until the steps pause.
// Shaped text (an Arabic line, two lines of Latin) is timed warm and as the
// first pass of a text, against a Latin line at the same large setting.
// A cold pass (a new angle or size, a new angle with every effect on, a
// letter typed) finds none of its text's masks and layouts made: they are
// cleared before it, outside the time taken, which is the pass's alone.
//   rovedaru_bench --benchmark_repetitions=9
#include "platform/Blur.h"
#include "platform/Font.h"
#include "platform/TextMask.h"
#include "render/RenderPass.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

using namespace rovedaru;

namespace {

const QSize kPicture(1916, 1040);

struct Case {
    const char* name;
    int size, height, width, slope, trail, intensity;
    bool empty;
};

// clang-format off
const Case kCases[] = {
    {"default", 25, 70, 5, 0, 33, 5, false},
    {"large0", 200, 400, 400, 0, 100, 5, false},
    {"large45", 200, 400, 400, 45, 100, 5, false},
    {"inkheavy", 200, 400, 5, 28, 100, 2, false},
    {"empty", 25, 70, 5, 0, 33, 5, true},
};
// clang-format on

struct Setup {
    LetteringSettings settings;
    PassCarry carry;
    std::unique_ptr<Bitmap> backdrop;
    Bitmap picture;
    Bitmap scaledBackdrop;  // for the pass at ratio 2
    Bitmap display;         // what the window shows at ratio 2, reused as it does
};

QString Pass(Setup& s) {
    return RenderPass(s.settings, s.carry, {kPicture}, s.backdrop.get(), s.picture);
}

void Prepare(Setup& s, const Case& c, PixelFormat format = PixelFormat::Device) {
    s.settings.direction = TrailDirection::Right;
    s.settings.trailColour = clGray;
    s.settings.faceColour = clBlack;
    s.settings.face = QStringLiteral("Arial");
    s.backdrop = std::make_unique<Bitmap>(kPicture.width(), kPicture.height(), format);
    s.settings.text = c.empty ? QString() : QStringLiteral("Введите текст");
    s.settings.trail = c.trail;
    s.settings.intensity = c.intensity;
    s.settings.size = c.size;
    s.settings.height = c.height;
    s.settings.width = c.width;
    s.settings.slope = c.slope;
    (void)Pass(s);  // halfLayer as in use
    s.scaledBackdrop = ScaledBackdrop(*s.backdrop, 2.0);
}

enum class Path {
    Fast,
    TextOut,
    Painter,
    Transparent,
    Ratio2,
    Window2,
    NewAngle,
    NewSize,
    NewAngle2,
    EffectsNewAngle2,
    Effects,
    EffectsNewAngle,
    OneEffect
};

// One effect at a time, at the large settings' scale, timed against the
// plain pass: what each costs alone.
struct Effect {
    const char* name;
    void (*set)(LetteringSettings&);
};

const Effect kOneEffects[] = {
    {"arc", [](LetteringSettings& s) { s.arc = 180; }},
    {"perspective", [](LetteringSettings& s) { s.trailScale = 50; }},
    {"shadow",
     [](LetteringSettings& s) {
         s.shadowBlur = 24;
         s.shadowX = s.shadowY = 12;
     }},
    {"glow", [](LetteringSettings& s) { s.glow = 20; }},
    {"gradient", [](LetteringSettings& s) { s.faceGradientColour = RGB(0, 90, 255); }},
    // The parts of "every effect on", one at a time.
    {"outline",
     [](LetteringSettings& s) {
         s.outline = 6;
         s.outlineColour = clBlack;
         s.outlineAround = OutlineAround::Lettering;
     }},
    {"endcolour", [](LetteringSettings& s) { s.trailEndColour = RGB(0, 0, 255); }},
    {"fade", [](LetteringSettings& s) { s.fade = 60; }},
    {"spacing", [](LetteringSettings& s) { s.spacing = 10; }},
};

bool Cold(Path path) {
    return path == Path::NewAngle || path == Path::NewSize || path == Path::NewAngle2 ||
           path == Path::EffectsNewAngle || path == Path::EffectsNewAngle2;
}

// What a pass at a new angle, size or text finds: none of the text's masks
// or layouts, nor a font made for it, but the faces open, the fonts matched
// and the mask canvas as large as the last ones needed, as in use. The masks
// of the pass before go here too, outside the time; in use a full cache lets
// older ones go within the pass, which the time leaves out.
void ClearTextCaches() {
    TextMask::ClearCache();
    Font::ClearCaches();
}

// The toolkit's own way: fill the outline of every layer through QPainter.
void PainterPass(Setup& s) {
    Bitmap& picture = s.picture;
    picture = *s.backdrop;
    ApplyTextFont(picture.canvas(), s.settings);
    const auto& font = picture.canvas().font();
    const QPainterPath path = font->TextPath(s.settings.text);
    QPainter p(&picture.image());
    p.setRenderHint(QPainter::Antialiasing);
    const QSize extent = picture.canvas().TextExtent(s.settings.text);
    const int n = std::abs(s.carry.trail);
    for (s.carry.layer = -1; s.carry.layer <= n + 1; ++s.carry.layer) {
        const TColor colour = s.carry.layer > n ? s.settings.faceColour
                                                : LayerColorOf(s.settings.trailColour,
                                                               s.carry.layer, s.carry.intensity);
        const QPoint at = TextPosition(s.settings, s.carry, kPicture, extent);
        p.save();
        p.translate(at);
        p.rotate(-font->escapementDegrees());
        p.fillPath(path, ToQColor(colour));
        p.restore();
    }
}

void RunPass(benchmark::State& bs, const Case& c, Path path, const Effect* effect = nullptr) {
    Setup s;
    Prepare(s, c, path == Path::Transparent ? PixelFormat::Transparent : PixelFormat::Device);
    // Every effect on: an outline around the lettering, a ramp to an end
    // colour that fades, and spacing.
    if (path == Path::Effects || path == Path::EffectsNewAngle || path == Path::EffectsNewAngle2) {
        s.settings.outline = 6;
        s.settings.outlineColour = clBlack;
        s.settings.outlineAround = OutlineAround::Lettering;
        s.settings.trailEndColour = RGB(0, 0, 255);
        s.settings.fade = 60;
        s.settings.spacing = 10;
    }
    // The warm pass of one effect: its masks made, as after a slider's first step.
    if (effect) {
        effect->set(s.settings);
        (void)Pass(s);
    }
    // The warm cases time the steps after the first: a first pass at ratio 2
    // makes that ratio's masks, which cold cases time.
    if (path == Path::Ratio2 || path == Path::Window2)
        RenderPassAtScale(s.settings, s.carry, {kPicture}, 2.0, s.scaledBackdrop, s.picture);
    const bool cold = Cold(path);
    int step = 0;
    for (auto _ : bs) {
        ++step;
        if (cold) ClearTextCaches();
        const auto start = std::chrono::steady_clock::now();
        switch (path) {
            // Each pass at another slope or height, nothing of the text
            // cached, as when a slider steps to a value not drawn before.
            // The steps go round the ranges (37 and 101 are prime to their
            // 181 and 396 positions), so that the time is taken over them all.
            case Path::NewAngle:
            case Path::EffectsNewAngle:
            case Path::NewAngle2:
            case Path::EffectsNewAngle2: {
                const int slope = -90 + (c.slope + 90 + 37 * step) % 181;
                s.settings.slope = slope;
                if (path == Path::NewAngle2 || path == Path::EffectsNewAngle2) {
                    RenderPassAtScale(s.settings, s.carry, {kPicture}, 2.0, s.scaledBackdrop,
                                      s.display);
                    benchmark::DoNotOptimize(s.display.image().constBits());
                } else {
                    (void)Pass(s);
                }
                break;
            }
            case Path::NewSize:
                s.settings.height = 5 + (c.height - 5 + 101 * step) % 396;
                (void)Pass(s);
                break;
            // A step as the window takes it on a screen of ratio 2: the pass,
            // then the same pass at the ratio for the screen.
            case Path::Window2: {
                const PassCarry before = s.carry;
                (void)Pass(s);
                RenderPassAtScale(s.settings, before, {kPicture}, 2.0, s.scaledBackdrop, s.display);
                benchmark::DoNotOptimize(s.display.image().constBits());
                break;
            }
            case Path::Fast:
            case Path::OneEffect:
            case Path::Effects:
            case Path::Transparent: (void)Pass(s); break;
            case Path::TextOut:
                (void)RenderPass(s.settings, s.carry, {kPicture}, s.backdrop.get(), s.picture,
                                 nullptr, PassDrawing::LayerByLayer);
                break;
            case Path::Painter: PainterPass(s); break;
            case Path::Ratio2:
                // As the window runs it after each pass: the values before the
                // pass, which the logical pass leaves at a fixed point.
                RenderPassAtScale(s.settings, s.carry, {kPicture}, 2.0, s.scaledBackdrop,
                                  s.picture);
                break;
        }
        benchmark::DoNotOptimize(s.picture.image().constBits());
        if (cold)
            bs.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// Texts timed at the large setting: warm, or each pass a text not drawn before.
// Typing adds one of `letters` to the text.
struct TextCase {
    const char* name;
    const char* text;
    const char* letters;
};
const TextCase kTexts[] = {
    {"latin", "Введите текст", "абвгдеёжзийклмнопрстуфхцчшщъыьэюя"},
    {"arabic", "مرحبا بالعالم", "ابتثجحخدذرزسشصضطظعغفقكلمنهوي"},
    {"two_lines", "Введите\nтекст", "абвгдеёжзийклмнопрстуфхцчшщъыьэюя"},
};

// The pixels a pass of each text inks: the lettering's area, which the warm
// pass's cost follows.
std::map<std::string, long>& InkedPixels() {
    static std::map<std::string, long> inked;
    return inked;
}

enum class Typing { Warm, First, Letter };

void RunText(benchmark::State& bs, const TextCase& t, Typing typing) {
    Setup s;
    Prepare(s, kCases[1]);
    const QString text = QString::fromUtf8(t.text);
    s.settings.text = text;
    (void)Pass(s);
    long& inked = InkedPixels()[t.name];
    inked = 0;
    for (int y = 0; y < s.picture.height(); ++y)
        for (int x = 0; x < s.picture.width(); ++x) inked += s.picture.pixel(x, y) != clWhite;
    const QList<uint> letters = QString::fromUtf8(t.letters).toUcs4();
    int step = 0;
    for (auto _ : bs) {
        // A new text each pass: a digit more or less, as typing gives.
        if (typing == Typing::First) s.settings.text = text + QString::number(++step);
        if (typing == Typing::Letter) {
            // A letter typed at the end. The letters come round again, but
            // the caches are cleared before each pass, which so draws a text
            // not drawn before; the faces keep the outlines of glyphs they
            // have drawn, as they would of a letter typed before.
            const char32_t letter = letters[qsizetype(step++ % letters.size())];
            s.settings.text = text + QString::fromUcs4(&letter, 1);
            ClearTextCaches();
            const auto start = std::chrono::steady_clock::now();
            (void)Pass(s);
            benchmark::DoNotOptimize(s.picture.image().constBits());
            bs.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            continue;
        }
        (void)Pass(s);
        benchmark::DoNotOptimize(s.picture.image().constBits());
    }
}

// The cost the empty case is held against.
void CopyBackdrop(benchmark::State& bs) {
    Bitmap backdrop(kPicture.width(), kPicture.height()), picture;
    for (auto _ : bs) {
        picture = backdrop;
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}

// A shadow blurred 100 pixels over a whole full-HD picture: the blur's cost
// alone, the coverage a band of ink across the middle.
void Blur100(benchmark::State& bs) {
    QImage coverage(1920, 1080, QImage::Format_Alpha8);
    for (auto _ : bs) {
        bs.PauseTiming();
        coverage.fill(0);
        for (int y = 400; y < 680; ++y) std::fill_n(coverage.scanLine(y) + 200, 1520, uchar(255));
        bs.ResumeTiming();
        BlurCoverage(coverage, 50.0);  // a blur's radius is two deviations
        benchmark::DoNotOptimize(coverage.constBits());
    }
}

long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Collects the medians and prints the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            const bool median = r.aggregate_name == "median";
            if (median || (r.run_type == Run::RT_Iteration && !medians_.count(name)))
                medians_[r.run_name.function_name] =
                    r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1e-3 : 1);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-10s %12s %12s %12s %10s %10s\n", "case", "fast ms", "TextOut ms",
                    "painter ms", "x TextOut", "x painter");
        for (const Case& c : kCases) {
            const double fast = medians_["RenderPass/Fast/" + std::string(c.name)];
            const double text = medians_["RenderPass/TextOut/" + std::string(c.name)];
            const double painter = medians_["RenderPass/Painter/" + std::string(c.name)];
            std::printf("%-10s %12.3f %12.3f %12.3f %10.1f %10.1f\n", c.name, fast, text, painter,
                        fast > 0 ? text / fast : 0, fast > 0 ? painter / fast : 0);
        }
        std::printf("\n%-10s %12s %16s %10s\n", "case", "fast ms", "transparent ms", "x fast");
        for (const Case& c : kCases) {
            if (c.empty) continue;
            const double fast = medians_["RenderPass/Fast/" + std::string(c.name)];
            const double clear = medians_["RenderPass/Fast/transparent_" + std::string(c.name)];
            std::printf("%-10s %12.3f %16.3f %10.2f\n", c.name, fast, clear,
                        fast > 0 ? clear / fast : 0);
        }
        std::printf("\n%-10s %12s %14s %14s %16s %14s\n", "case", "warm ms", "window x2 ms",
                    "new angle ms", "new angle x2 ms", "new size ms");
        for (const Case& c : kCases) {
            if (c.empty) continue;
            const std::string n(c.name);
            std::printf("%-10s %12.3f %14.3f %14.3f %16.3f %14.3f\n", c.name,
                        medians_["RenderPass/Fast/" + n],
                        medians_["RenderPass/Window/" + n + "_x2"],
                        medians_["RenderPass/Cold/" + n + "_new_angle"],
                        medians_["RenderPass/Cold/" + n + "_new_angle_x2"],
                        medians_["RenderPass/Cold/" + n + "_new_size"]);
        }
        std::printf("\n%-10s %12s %12s %12s %14s %16s\n", "case", "fast ms", "effects ms", "x fast",
                    "new angle ms", "new angle x2 ms");
        for (const Case& c : kCases) {
            if (c.empty) continue;
            const double fast = medians_["RenderPass/Fast/" + std::string(c.name)];
            const double effects = medians_["RenderPass/Fast/effects_" + std::string(c.name)];
            const double angle =
                medians_["RenderPass/Cold/" + std::string(c.name) + "_effects_new_angle"];
            const double angle2 =
                medians_["RenderPass/Cold/" + std::string(c.name) + "_effects_new_angle_x2"];
            std::printf("%-10s %12.3f %12.3f %12.2f %14.3f %16.3f%s\n", c.name, fast, effects,
                        fast > 0 ? effects / fast : 0, angle, angle2,
                        effects > 1000.0 / 60                   ? "  over one 60 Hz frame"
                        : std::max(angle, angle2) > 1000.0 / 60 ? "  new angle over one 60 Hz frame"
                                                                : "");
        }
        std::printf("\n%-10s %12s", "case", "fast ms");
        for (const Effect& e : kOneEffects) std::printf(" %12s", e.name);
        std::printf("   (each ms, x fast)\n");
        for (const Case& c : kCases) {
            if (c.empty) continue;
            const double fast = medians_["RenderPass/Fast/" + std::string(c.name)];
            std::printf("%-10s %12.3f", c.name, fast);
            for (const Effect& e : kOneEffects) {
                const double ms =
                    medians_["RenderPass/Fast/" + std::string(e.name) + "_" + std::string(c.name)];
                std::printf(" %6.2f %4.1fx%s", ms, fast > 0 ? ms / fast : 0,
                            ms > 1000.0 / 60 ? "!" : " ");
            }
            std::printf("\n");
        }
        std::printf("(! over one 60 Hz frame)\n");
        std::printf("\n%-10s %12s %12s %10s\n", "case", "x1 ms", "x2 ms", "x2 / x1");
        for (const Case& c : kCases) {
            const double one = medians_["RenderPass/Fast/" + std::string(c.name)];
            const double two = medians_["RenderPass/Fast/" + std::string(c.name) + "_x2"];
            std::printf("%-10s %12.3f %12.3f %10.2f%s\n", c.name, one, two, one > 0 ? two / one : 0,
                        two > 1000.0 / 60 ? "  over one 60 Hz frame" : "");
        }
        // The warm pass per inked pixel against the Latin line's: the same
        // ink costs the same whichever way it was set.
        std::printf("\n%-10s %12s %12s %12s %12s %14s\n", "text", "warm ms", "first ms", "typed ms",
                    "inked px", "x latin / px");
        const double latin = medians_["RenderPass/Text/latin_warm"] / InkedPixels()["latin"];
        for (const TextCase& t : kTexts) {
            const std::string n(t.name);
            const double warm = medians_["RenderPass/Text/" + n + "_warm"];
            const double first = medians_["RenderPass/Text/" + n + "_first"];
            const double typed = medians_["RenderPass/Cold/" + n + "_typed_letter"];
            const long inked = InkedPixels()[n];
            std::printf("%-10s %12.3f %12.3f %12.3f %12ld %14.2f%s\n", t.name, warm, first, typed,
                        inked, latin > 0 && inked > 0 ? warm / inked / latin : 0,
                        std::max(first, typed) > 1000.0 / 60 ? "  first over one 60 Hz frame" : "");
        }
        const double copy = medians_["RenderPass/CopyBackdrop"];
        const double empty = medians_["RenderPass/Fast/empty"];
        if (copy > 0) std::printf("empty pass / backdrop copy: %.2f\n", empty / copy);
    }

private:
    std::map<std::string, double> medians_;
};

// A cold case, each pass timed alone. At ratio 2 the canvas memory the
// largest angles need is made once in a session: a warm-up takes it out of
// the figure.
void RegisterCold(const std::string& name, const Case& c, Path path) {
    auto* registered =
        benchmark::RegisterBenchmark(("RenderPass/Cold/" + name).c_str(),
                                     [c, path](benchmark::State& s) { RunPass(s, c, path); });
    if (path == Path::NewAngle2 || path == Path::EffectsNewAngle2) registered->MinWarmUpTime(2.0);
    registered->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    for (const Case& c : kCases) {
        const std::string name(c.name);
        benchmark::RegisterBenchmark(("RenderPass/Fast/" + name).c_str(), [c](benchmark::State& s) {
            RunPass(s, c, Path::Fast);
        })->Unit(benchmark::kMillisecond);
        // At twice the pixel density, as the window shows the picture there.
        benchmark::RegisterBenchmark(("RenderPass/Fast/" + name + "_x2").c_str(),
                                     [c](benchmark::State& s) { RunPass(s, c, Path::Ratio2); })
            ->Unit(benchmark::kMillisecond);
        if (!c.empty) {
            benchmark::RegisterBenchmark(("RenderPass/Fast/effects_" + name).c_str(),
                                         [c](benchmark::State& s) { RunPass(s, c, Path::Effects); })
                ->Unit(benchmark::kMillisecond);
            for (const Effect& e : kOneEffects)
                benchmark::RegisterBenchmark(
                    ("RenderPass/Fast/" + std::string(e.name) + "_" + name).c_str(),
                    [c, &e](benchmark::State& s) { RunPass(s, c, Path::OneEffect, &e); })
                    ->Unit(benchmark::kMillisecond);
            RegisterCold(name + "_effects_new_angle", c, Path::EffectsNewAngle);
            RegisterCold(name + "_effects_new_angle_x2", c, Path::EffectsNewAngle2);
        }
        // Right after its opaque twin, so that both see the same load.
        if (!c.empty)
            benchmark::RegisterBenchmark(
                ("RenderPass/Fast/transparent_" + name).c_str(),
                [c](benchmark::State& s) { RunPass(s, c, Path::Transparent); })
                ->Unit(benchmark::kMillisecond);
        if (!c.empty) {
            benchmark::RegisterBenchmark(("RenderPass/Window/" + name + "_x2").c_str(),
                                         [c](benchmark::State& s) { RunPass(s, c, Path::Window2); })
                ->Unit(benchmark::kMillisecond);
            RegisterCold(name + "_new_angle", c, Path::NewAngle);
            // The same step as the window takes it on a screen of ratio 2.
            RegisterCold(name + "_new_angle_x2", c, Path::NewAngle2);
            RegisterCold(name + "_new_size", c, Path::NewSize);
        }
        benchmark::RegisterBenchmark(("RenderPass/TextOut/" + name).c_str(),
                                     [c](benchmark::State& s) { RunPass(s, c, Path::TextOut); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RenderPass/Painter/" + name).c_str(),
                                     [c](benchmark::State& s) { RunPass(s, c, Path::Painter); })
            ->Unit(benchmark::kMillisecond);
    }
    for (const TextCase& t : kTexts) {
        const std::string name(t.name);
        benchmark::RegisterBenchmark(("RenderPass/Text/" + name + "_warm").c_str(),
                                     [t](benchmark::State& s) { RunText(s, t, Typing::Warm); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RenderPass/Text/" + name + "_first").c_str(),
                                     [t](benchmark::State& s) { RunText(s, t, Typing::First); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RenderPass/Cold/" + name + "_typed_letter").c_str(),
                                     [t](benchmark::State& s) { RunText(s, t, Typing::Letter); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("RenderPass/CopyBackdrop", CopyBackdrop)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RenderPass/Blur/100px_1920x1080", Blur100)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);

    // Memory: after start, and after 100 passes of the large case.
    {
        Setup s;
        Prepare(s, kCases[1]);
        const long start = ResidentKiB();
        for (int i = 0; i < 10; ++i) (void)Pass(s);
        const long after10 = ResidentKiB();
        for (int i = 0; i < 90; ++i) (void)Pass(s);
        std::printf(
            "resident after start and first pass: %ld KiB; after 10 passes: %ld KiB; "
            "after 100 passes: %ld KiB; peak %ld KiB\n",
            start, after10, ResidentKiB(), PeakResidentKiB());
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
