// SPDX-License-Identifier: GPL-3.0-or-later
// Where the command line's time goes, step by step: drawing a picture,
// encoding it and writing it to disk, for the default picture cut to the
// lettering (one line of a batch) and for a frame of a 1280 x 720 animation.
// scripts/bench-cli.sh times the whole program beside these.
//   rovedaru_cli_bench --benchmark_repetitions=5
// The write cases go into ROVEDARU_BENCH_DIR (a folder on the real disk;
// by default cli-bench-write beside this program) and into /dev/shm.
#include "cli/AnimateCommand.h"
#include "cli/Options.h"
#include "cli/RenderCommand.h"
#include "formats/AnimationWriter.h"
#include "formats/PngWriter.h"
#include "formats/SaveFile.h"
#include "render/FaceSubstitutes.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace rovedaru;
using namespace rovedaru::cli;

namespace {

// The animation the script exports: trail 0 to 100, slope 0 to 45.
const QStringList kAnimationWords = {
    QStringLiteral("--picture"), QStringLiteral("1280x720"), QStringLiteral("--trail"),
    QStringLiteral("0"),         QStringLiteral("--slope"),  QStringLiteral("0"),
    QStringLiteral("--to"),      QStringLiteral("--trail"),  QStringLiteral("100"),
    QStringLiteral("--slope"),   QStringLiteral("45"),       QStringLiteral("--frames"),
    QStringLiteral("60"),        QStringLiteral("-o"),       QStringLiteral("bench.webp")};

// As many names as the batch writes, so that files are created and replaced
// as in a batch run again over the same folder.
constexpr int kWriteNames = 1000;

RenderRequest DefaultRequest() {
    return ParseOptions(Command::Render, {QStringLiteral("-o"), QStringLiteral("bench.png")}).start;
}

const ParsedCommand& Animation() {
    static const ParsedCommand command = ParseOptions(Command::Animate, kAnimationWords);
    return command;
}

// Frame `index` of the animation, drawn as the export draws it.
Bitmap AnimationFrame(int index) { return DrawRequest(FrameRequest(Animation(), index)); }

void DrawDefault(benchmark::State& bs) {
    const RenderRequest request = DefaultRequest();
    for (auto _ : bs) {
        Bitmap picture = DrawRequest(request);
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}

void EncodePngDefault(benchmark::State& bs) {
    const Bitmap picture = DrawRequest(DefaultRequest());
    qsizetype bytes = 0;
    for (auto _ : bs) {
        const QByteArray png = EncodePng(picture);
        bytes = png.size();
        benchmark::DoNotOptimize(png.constData());
    }
    bs.counters["bytes"] = double(bytes);
    bs.SetLabel(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height()).toStdString());
}

void WriteDefault(benchmark::State& bs, const QString& folder) {
    QDir().mkpath(folder);
    const QByteArray png = EncodePng(DrawRequest(DefaultRequest()));
    std::vector<QString> names;
    for (int i = 0; i < kWriteNames; ++i)
        names.push_back(folder + QStringLiteral("/%1.png").arg(i + 1));
    size_t next = 0;
    for (auto _ : bs) {
        WriteFileSafely(names[next], png);
        next = (next + 1) % names.size();
    }
    bs.counters["bytes"] = double(png.size());
}

QString DiskFolder() {
    const char* dir = std::getenv("ROVEDARU_BENCH_DIR");
    if (dir && *dir) return QString::fromLocal8Bit(dir);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/cli-bench-write");
}

void DrawAnimationFrame(benchmark::State& bs) {
    const RenderRequest request = FrameRequest(Animation(), Animation().frames / 2);
    for (auto _ : bs) {
        Bitmap frame = DrawRequest(request);
        benchmark::DoNotOptimize(frame.image().constBits());
    }
}

// One animation takes two neighbouring middle frames in turn, so every frame
// after the first is the changed rectangle between two frames of the export,
// as it is there. The first, whole frame is added before the timing.
template <typename Writer>
void EncodeFrames(benchmark::State& bs, Writer& animation) {
    const int middle = Animation().frames / 2;
    const Bitmap frames[2] = {AnimationFrame(middle - 1), AnimationFrame(middle)};
    animation.add(frames[0]);
    int next = 1;
    for (auto _ : bs) {
        animation.add(frames[next]);
        next ^= 1;
    }
}

void EncodeWebpFrame(benchmark::State& bs) {
    const ParsedCommand& c = Animation();
    WebpAnimation webp(*c.start.picture, c.fps, c.start.quality);
    EncodeFrames(bs, webp);
}

void EncodeGifFrame(benchmark::State& bs) {
    const ParsedCommand& c = Animation();
    GifAnimation gif(*c.start.picture, c.fps);
    EncodeFrames(bs, gif);
}

// Collects the medians (or the single runs) and prints them at the end in
// milliseconds, one "median NAME REAL CPU" line each, for the script's summary:
// on a loaded machine the real time holds the waits for a core, the CPU time not.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name;
            const bool median = r.aggregate_name == "median";
            if (!median && !(r.run_type == Run::RT_Iteration && !medians_.count(name))) continue;
            double scale = 1;
            switch (r.time_unit) {
                case benchmark::kNanosecond: scale = 1e-6; break;
                case benchmark::kMicrosecond: scale = 1e-3; break;
                case benchmark::kSecond: scale = 1e3; break;
                default: break;
            }
            medians_[name] = {r.GetAdjustedRealTime() * scale, r.GetAdjustedCPUTime() * scale};
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n");
        for (const auto& [name, ms] : medians_)
            std::printf("median %s %.4f %.4f\n", name.c_str(), ms.first, ms.second);
        std::fflush(stdout);
    }

private:
    std::map<std::string, std::pair<double, double>> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // As the program runs its command line: no display, the same faces.
    QCoreApplication app(argc, argv);
    RegisterFaceSubstitutes();
    const QString disk = DiskFolder();
    const QString shm =
        QStringLiteral("/dev/shm/rovedaru-cli-bench-%1").arg(QCoreApplication::applicationPid());

    benchmark::RegisterBenchmark("Cli/Draw/default_cut", DrawDefault)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Cli/EncodePng/default_cut", EncodePngDefault)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Cli/Write/default_cut", [disk](benchmark::State& s) {
        WriteDefault(s, disk);
    })->Unit(benchmark::kMicrosecond);
    // The same write without the flush to a disk: the cost of the flush is the difference.
    benchmark::RegisterBenchmark("Cli/Write/default_cut_shm", [shm](benchmark::State& s) {
        WriteDefault(s, shm);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Cli/Draw/anim_1280x720", DrawAnimationFrame)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Cli/EncodeWebpFrame", EncodeWebpFrame)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Cli/EncodeGifFrame", EncodeGifFrame)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    QDir(shm).removeRecursively();
    return 0;
}
