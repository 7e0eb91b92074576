// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/LetteringEffects.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rovedaru {

namespace {

using Lab = std::array<double, 3>;

double ToLinear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int FromLinear(double c) {
    // A mix made in OKLab can fall slightly outside what sRGB can show, so each channel is cut to
    // the range first.
    c = std::clamp(c, 0.0, 1.0);
    const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return int(std::lround(v * 255.0));
}

// sRGB to OKLab and back, by the published matrices.
Lab ToOklab(TColor c) {
    const double r = ToLinear(GetRValue(c)), g = ToLinear(GetGValue(c)), b = ToLinear(GetBValue(c));
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

TColor FromOklab(const Lab& lab) {
    // Cubing undoes the cube roots taken in ToOklab.
    const double l = std::pow(lab[0] + 0.3963377774 * lab[1] + 0.2158037573 * lab[2], 3);
    const double m = std::pow(lab[0] - 0.1055613458 * lab[1] - 0.0638541728 * lab[2], 3);
    const double s = std::pow(lab[0] - 0.0894841775 * lab[1] - 1.2914855480 * lab[2], 3);
    return RGB(FromLinear(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
               FromLinear(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
               FromLinear(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s));
}

}  // namespace

TColor MixOklab(TColor a, TColor b, double t) {
    // The early returns keep the ends exact, without a rounding trip through OKLab.
    if (t <= 0) return a;
    if (t >= 1) return b;
    const Lab p = ToOklab(a), q = ToOklab(b);
    return FromOklab(
        {p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, p[2] + (q[2] - p[2]) * t});
}

// With count 4, layer 4 gives 0/5 = 0, layer 1 gives 3/5 and layer -1 gives 5/5 = 1. Count must
// not be -1, which would divide by zero.
double TrailFraction(int layer, int count) { return double(count - layer) / double(count + 1); }

int TrailOpacity(int fade, int layer, int count) {
    if (fade <= 0) return 255;
    // With fade 50 and count 4, layer 4 stays at 255 and layer -1 gets 127.5, rounded to 128. Fade
    // has to stay within 100 for the result to stay within 0..255.
    return int(std::lround(255.0 * (1.0 - fade / 100.0 * TrailFraction(layer, count))));
}

}  // namespace rovedaru
