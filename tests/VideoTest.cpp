// SPDX-License-Identifier: GPL-3.0-or-later
// The videos `animate` writes, read back by FFmpeg's own programs: what
// ffprobe says of them, and their decoded frames against the numbered PNGs
// the same command writes.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>

namespace {

// Runs the animate command as a child process, has ffprobe describe the video it wrote and ffmpeg
// decode it to PNG files, then compares these with the numbered PNGs of a second run given the
// same lettering words. Each process's exit status and output come back in a Ran. Lettering builds
// the words from kFrames and kFps, and the probe checks derive the expected count, rate and length
// from the same two constants. One parameterized test covers the formats; two more cover writes
// that must fail and a browser drawing the WebM. Each test works in its own temporary folder.
struct Ran {
    int status = -1;
    QString out, err;
};

Ran RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    Ran run;
    // False also when the program could not be started, so a missing ffprobe or ffmpeg and a run
    // longer than two minutes both come back as status -1 with empty output.
    if (!process.waitForFinished(120000)) return run;
    // After a crash exitCode() has no meaning, so the crash is mapped to -1, which no check here
    // accepts.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Nothing but the output name differs between a video run and a PNG run: the words carry no
// format.
Ran Animate(const QStringList& lettering, const QString& output) {
    return RunProgram(QStringLiteral(ROVEDARU_PROGRAM),
                      QStringList{QStringLiteral("animate")} + lettering +
                          QStringList{QStringLiteral("-o"), output});
}

constexpr int kFrames = 12;
constexpr int kFps = 24;

QStringList Lettering(bool transparent) {
    // Splitting at single spaces works only while no value in this string holds a space.
    QStringList words =
        QStringLiteral("--picture 320x180 --trail 0 --slope 0 --to --trail 40 --slope 45")
            .split(u' ');
    words << QStringLiteral("--frames") << QString::number(kFrames) << QStringLiteral("--fps")
          << QString::number(kFps);
    if (transparent) words << QStringLiteral("--background") << QStringLiteral("transparent");
    return words;
}

// ffprobe's "key=value" lines of the first video stream and the container.
std::map<QString, QString> Probe(const QString& file) {
    // With -count_frames ffprobe decodes the stream, so nb_read_frames is a count of frames really
    // read and not a number copied from the header. The packet entries are asked for only to work
    // out a length below.
    const Ran run = RunProgram(
        QStringLiteral("ffprobe"),
        {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,profile,pix_fmt,nb_read_frames,r_frame_rate:stream_tags=alpha_mode:"
         "format=duration:packet=pts_time,duration_time",
         "-of", "default=noprint_wrappers=1", file});
    std::map<QString, QString> found;
    double end = 0;
    double pts = 0;
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        // ffprobe prints tags with an upper-case TAG: prefix; lower-casing lets the test look up
        // tag:alpha_mode however the container spells the name.
        const QString key = line.section(u'=', 0, 0).toLower();
        const QString value = line.section(u'=', 1);
        // The packets' end gives the length where the container keeps none.
        if (key == QLatin1String("pts_time")) pts = value.toDouble();
        // A packet's pts_time is printed before its duration_time, so pts is this packet's own.
        // The last of 12 frames at 24 fps starts at 11/24 s and lasts 1/24 s, giving 0.5. The
        // maximum is kept because packets come in decoding order, where the last one need not end
        // last.
        if (key == QLatin1String("duration_time")) end = std::max(end, pts + value.toDouble());
        found[key] = value;
    }
    // Indexing the map adds an empty value for an absent key, so a length that was never printed
    // takes the same path as N/A.
    if (found[QStringLiteral("duration")] == QLatin1String("N/A") ||
        found[QStringLiteral("duration")].isEmpty())
        found[QStringLiteral("duration")] = QString::number(end);
    return found;
}

struct VideoCase {
    const char* extension;
    const char* codec;
    const char* profile;  // empty: not checked
    const char* pixels;   // as ffprobe's own decoder gives them
    const char* decoder;  // the one that keeps the alpha, or empty
    bool transparent;
    double minPsnr;      // dB, over the colour times alpha and the alpha; 0 for exact
    int alphaTolerance;  // largest difference of alpha allowed; -1 not checked
};

// GoogleTest finds this through the parameter's namespace, so it must stay beside VideoCase;
// without it a failure would show the struct as raw bytes.
void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.extension; }

class Videos : public testing::TestWithParam<VideoCase> {};

// The mean squared difference of two frames, over red, green and blue
// multiplied by alpha, and alpha: colour where nothing shows does not count.
double MeanSquaredDifference(const QImage& a, const QImage& b, int* alphaDifference) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Reading a line as QRgb needs 32-bit pixels, and b is read over a's width and height: the
        // caller must convert both images to ARGB32 and check that their sizes match.
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int pa = qAlpha(p[x]), qa = qAlpha(q[x]);
            *alphaDifference = std::max(*alphaDifference, std::abs(pa - qa));
            // Dividing by 255 brings the products back to the 0 to 255 scale of alpha. White at
            // alpha 128 against white at 127 gives 1 in all four terms, so that pixel adds 4 to
            // the sum and 1 to the mean.
            const double d[] = {(qRed(p[x]) * pa - qRed(q[x]) * qa) / 255.0,
                                (qGreen(p[x]) * pa - qGreen(q[x]) * qa) / 255.0,
                                (qBlue(p[x]) * pa - qBlue(q[x]) * qa) / 255.0, double(pa - qa)};
            for (const double v : d) sum += v * v;
        }
    }
    return sum / (4.0 * a.width() * a.height());
}

TEST_P(Videos, ReadBackAsWrittenAndDecodeToTheFramesWithinTheCodecsLoss) {
    const VideoCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString video = dir.filePath(QStringLiteral("v.") + QLatin1String(c.extension));
    const Ran made = Animate(Lettering(c.transparent), video);
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_TRUE(made.err.isEmpty()) << made.err.toStdString();
    const Ran frames = Animate(Lettering(c.transparent), dir.filePath(QStringLiteral("r%03d.png")));
    ASSERT_EQ(frames.status, 0) << frames.err.toStdString();

    std::map<QString, QString> probe = Probe(video);
    EXPECT_EQ(probe["codec_name"], QLatin1String(c.codec));
    // An empty string, not a null pointer, marks an unchecked field; the pointer is dereferenced
    // here and for the decoder below.
    if (*c.profile) {
        EXPECT_EQ(probe["profile"], QLatin1String(c.profile));
    }
    EXPECT_EQ(probe["pix_fmt"], QLatin1String(c.pixels));
    // The pixel format cannot show this alpha: WebM stores it apart from the yuv420p picture, so
    // the tag is checked instead.
    if (QLatin1String(c.codec) == QLatin1String("vp9")) {
        EXPECT_EQ(probe["tag:alpha_mode"], "1");  // the mark of WebM's alpha track
    }
    EXPECT_EQ(probe["nb_read_frames"].toInt(), kFrames);
    EXPECT_EQ(probe["r_frame_rate"], QStringLiteral("%1/1").arg(kFps));
    // 12 frames at 24 fps last 0.5 s; the 2 ms leave room for containers that round times to
    // milliseconds.
    EXPECT_NEAR(probe["duration"].toDouble(), double(kFrames) / kFps, 0.002);

    QStringList decode{"-v", "error"};
    // The decoder must be named before -i, since ffmpeg applies a codec option to the file that
    // follows it.
    if (*c.decoder) decode << "-c:v" << c.decoder;
    decode << "-i" << video << "-pix_fmt"
           << "rgba" << dir.filePath(QStringLiteral("d%03d.png"));
    const Ran decoded = RunProgram(QStringLiteral("ffmpeg"), decode);
    ASSERT_EQ(decoded.status, 0) << decoded.err.toStdString();

    double worst = INFINITY;
    int alphaDifference = 0;
    // Goes one past the last frame: d013.png must not exist, so a video with a frame too many
    // fails as surely as one with a frame too few.
    for (int i = 1; i <= kFrames + 1; ++i) {
        const QString number = QString::number(i).rightJustified(3, u'0');
        const QString d = dir.filePath(QStringLiteral("d%1.png").arg(number));
        const QString r = dir.filePath(QStringLiteral("r%1.png").arg(number));
        ASSERT_EQ(QFile::exists(d), i <= kFrames) << d.toStdString();
        if (i > kFrames) break;
        // Both sides take one unpremultiplied format, which the exact comparison and the scan line
        // reads rely on.
        const QImage got = QImage(d).convertToFormat(QImage::Format_ARGB32);
        const QImage want = QImage(r).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(got.size(), want.size()) << number.toStdString();
        if (c.minPsnr == 0) {
            EXPECT_TRUE(got == want) << "frame " << i << " differs";
            // Exact formats skip the measuring: worst stays infinite and alphaDifference 0, as the
            // comparison above has covered alpha already.
            continue;
        }
        const double mse = MeanSquaredDifference(got, want, &alphaDifference);
        // Peak 255 squared over the mean squared difference, in decibels: a difference of 6.5025
        // gives 65025 / 6.5025 = 10000, which is 40 dB. Equal frames would divide by zero and
        // count as infinite.
        worst = std::min(worst, mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : INFINITY);
    }
    if (c.minPsnr > 0) {
        EXPECT_GE(worst, c.minPsnr) << "the worst frame's PSNR in dB";
    }
    // For mp4 the tolerance of 0 also requires opaque reference PNGs, because yuv420p carries no
    // alpha and decodes to 255 everywhere.
    if (c.alphaTolerance >= 0) {
        EXPECT_LE(alphaDifference, c.alphaTolerance);
    }
    std::printf("%s: worst frame %.2f dB, alpha within %d\n", c.extension, worst, alphaDifference);
}

INSTANTIATE_TEST_SUITE_P(
    Animate, Videos,
    testing::Values(VideoCase{"webm", "vp9", "", "yuv420p", "libvpx-vp9", true, 40, -1},
                    VideoCase{"mov", "prores", "4444", "yuva444p12le", "", true, 40, 2},
                    VideoCase{"apng", "apng", "", "rgba", "", true, 0, 0},
                    VideoCase{"mp4", "h264", "High", "yuv420p", "", false, 40, 0}),
    [](const testing::TestParamInfo<VideoCase>& info) {
        // Becomes the end of the test's name, so extensions must be unique among the cases and
        // hold only letters, digits or underscores.
        return std::string(info.param.extension);
    });

TEST(Videos, AFailedWriteLeavesNoFileAndToldItsNameAndTheReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList lettering = Lettering(true);
    const QString missing = dir.filePath(QStringLiteral("missing/v.webm"));
    Ran run = Animate(lettering, missing);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(missing)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("No such file or directory")))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(missing));

    // A folder in the file's place: the folder stays, and nothing is left beside it.
    const QString folder = dir.filePath(QStringLiteral("v.mov"));
    ASSERT_TRUE(QDir().mkdir(folder));
    run = Animate(lettering, folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("Is a directory"))) << run.err.toStdString();
    // The exact listing also shows that the first attempt did not create the missing folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("v.mov")});
}

// A web page shows through the WebM where the lettering is transparent:
// headless Chromium draws a frame of it over a red page.
TEST(Videos, ChromiumShowsThePageThroughTheWebmsTransparentParts) {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    // A machine without Chromium fails this test; it is not skipped.
    ASSERT_FALSE(chromium.isEmpty()) << "chromium is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString video = dir.filePath(QStringLiteral("v.webm"));
    const Ran made = Animate(Lettering(true), video);
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    const QString page = dir.filePath(QStringLiteral("page.html"));
    {
        // The inner block closes the file, so the page is fully on disk before Chromium opens it.
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The frame halfway, once it is shown.
        f.write(
            "<html><body style=\"margin:0;background:#ff0000\">"
            "<video id=\"v\" src=\"v.webm\" muted style=\"display:block\"></video>"
            "<script>const v = document.getElementById('v');"
            "v.addEventListener('loadeddata', () => { v.currentTime = 0.25; });"
            "</script></body></html>");
    }
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    const Ran shown = RunProgram(
        chromium,
        {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
         "--user-data-dir=" + dir.filePath(QStringLiteral("profile")), "--virtual-time-budget=5000",
         "--window-size=320,180", "--screenshot=" + shot, QUrl::fromLocalFile(page).toString()});
    ASSERT_EQ(shown.status, 0) << shown.err.toStdString();
    const QImage drawn = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), QSize(320, 180));
    // Most of the picture is the page's red; the lettering is the rest.
    int red = 0, lettering = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb p = drawn.pixel(x, y);
            // A backdrop painted black, white or grey would count as lettering and leave too
            // little red. Half-covered edges, such as (128, 0, 0), fall in neither count.
            if (qRed(p) > 240 && qGreen(p) < 15 && qBlue(p) < 15)
                ++red;
            else if (std::abs(qRed(p) - qGreen(p)) < 40)
                ++lettering;  // black face, grey trail
        }
    const int all = drawn.width() * drawn.height();
    // Of 57600 pixels, more than 28800 must be red and more than 1152 lettering, so a video that
    // never showed fails too.
    EXPECT_GT(red, all / 2);
    EXPECT_GT(lettering, all / 50);
}

}  // namespace
