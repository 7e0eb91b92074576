// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Blur.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rovedaru {

namespace {

// The widths of the three boxes whose blur has the deviation of a Gaussian
// of `sigma`: odd widths w and w + 2, as many of each as come closest.
std::array<int, 3> BoxWidths(double sigma) {
    constexpr int n = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) /
                     (-4.0 * lower - 4.0);
    const int narrow = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i) widths[size_t(i)] = i < narrow ? lower : upper;
    return widths;
}

// Values are kept to sixteen bits between the passes, coverage times 257,
// so that six roundings do not add up to a visible step.
using Plane = std::vector<std::uint16_t>;

// One box of width `width` (odd) along a row of `count` values, nothing
// beyond either end; `from` and `to` must not overlap.
void BoxRow(const std::uint16_t* from, std::uint16_t* to, int count, int width) {
    const int r = width / 2;
    // (sum * scale) >> 32 rounds sum / width; sums stay below 2^24.
    const std::uint64_t scale = ((std::uint64_t(1) << 32) + std::uint64_t(width) - 1) / width;
    const std::uint64_t half = std::uint64_t(width / 2) * scale;
    std::uint32_t sum = 0;
    for (int i = 0; i < std::min(r, count); ++i) sum += from[i];
    for (int i = 0; i < count; ++i) {
        if (i + r < count) sum += from[i + r];
        to[i] = std::uint16_t((sum * scale + half) >> 32);
        if (i - r >= 0) sum -= from[i - r];
    }
}

// One box of width `width` down columns [first, last) of a plane `width`
// wide and `height` high, at most kBlock of them: row by row, all the
// columns' sums together, so that each row's memory is read once for all.
constexpr int kBlock = 64;

void BoxColumns(const std::uint16_t* from, std::uint16_t* to, int stride, int height, int first,
                int last, int width) {
    const int r = width / 2;
    const std::uint64_t scale = ((std::uint64_t(1) << 32) + std::uint64_t(width) - 1) / width;
    const std::uint64_t half = std::uint64_t(width / 2) * scale;
    const int n = last - first;
    std::array<std::uint32_t, kBlock> sums{};
    const auto row = [&](const std::uint16_t* plane, int y) {
        return plane + std::ptrdiff_t(y) * stride + first;
    };
    for (int y = 0; y < std::min(r, height); ++y)
        for (int k = 0; k < n; ++k) sums[size_t(k)] += row(from, y)[k];
    for (int y = 0; y < height; ++y) {
        if (y + r < height)
            for (int k = 0; k < n; ++k) sums[size_t(k)] += row(from, y + r)[k];
        std::uint16_t* out = to + std::ptrdiff_t(y) * stride + first;
        for (int k = 0; k < n; ++k) out[k] = std::uint16_t((sums[size_t(k)] * scale + half) >> 32);
        if (y - r >= 0)
            for (int k = 0; k < n; ++k) sums[size_t(k)] -= row(from, y - r)[k];
    }
}

// The three boxes across every row, then down every column, from `a` into
// `a` again by way of `b`.
void BlurPlane(Plane& a, Plane& b, int width, int height, const std::array<int, 3>& widths) {
    const unsigned threads = std::int64_t(width) * height < 100000 ? 1u : UsableProcessors(4);
    Plane* from = &a;
    Plane* to = &b;
    for (int w : widths) {
        ForEachBandOfRows(0, height, threads, [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y)
                BoxRow(from->data() + std::ptrdiff_t(y) * width,
                       to->data() + std::ptrdiff_t(y) * width, width, w);
        });
        std::swap(from, to);
    }
    const int blocks = (width + kBlock - 1) / kBlock;
    for (int w : widths) {
        ForEachInParallel(std::size_t(blocks), threads, [&](std::size_t block) {
            const int first = int(block) * kBlock;
            BoxColumns(from->data(), to->data(), width, height, first,
                       std::min(first + kBlock, width), w);
        });
        std::swap(from, to);
    }
    if (from != &a) a.swap(*from);
}

}  // namespace

void BlurCoverage(QImage& coverage, double sigma) {
    if (coverage.isNull() || sigma <= 0) return;
    const int width = coverage.width(), height = coverage.height();
    Plane a(std::size_t(width) * std::size_t(height)), b(a.size());
    const unsigned threads = std::int64_t(width) * height < 100000 ? 1u : UsableProcessors(4);
    // Scan lines are asked for before the rows are shared out: the image
    // must not detach on several threads at once.
    uchar* const bits = coverage.bits();
    const qsizetype stride = coverage.bytesPerLine();
    ForEachBandOfRows(0, height, threads, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            const uchar* line = bits + y * stride;
            std::uint16_t* to = a.data() + std::ptrdiff_t(y) * width;
            for (int x = 0; x < width; ++x) to[x] = std::uint16_t(line[x] * 257);
        }
    });
    BlurPlane(a, b, width, height, BoxWidths(sigma));
    ForEachBandOfRows(0, height, threads, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            uchar* line = bits + y * stride;
            const std::uint16_t* from = a.data() + std::ptrdiff_t(y) * width;
            for (int x = 0; x < width; ++x) line[x] = uchar((from[x] + 128) / 257);
        }
    });
}

void SpreadCoverage(QImage& coverage, int percent) {
    if (coverage.isNull() || percent <= 0) return;
    std::array<uchar, 256> spread{};
    for (int v = 0; v < 256; ++v)
        spread[size_t(v)] = percent >= 100
                                ? (v > 0 ? 255 : 0)
                                : uchar(std::min(255L, std::lround(v * 100.0 / (100 - percent))));
    for (int y = 0; y < coverage.height(); ++y) {
        uchar* line = coverage.scanLine(y);
        for (int x = 0; x < coverage.width(); ++x) line[x] = spread[line[x]];
    }
}

}  // namespace rovedaru
