// SPDX-License-Identifier: GPL-3.0-or-later
// Soft edges for coverage: a Gaussian blur, as three box blurs each way,
// and the spread that makes part of a blurred edge solid.
#pragma once

#include <QImage>

namespace rovedaru {

// Blurs an 8-bit coverage image (QImage::Format_Alpha8) in place about as a
// Gaussian of standard deviation `sigma` pixels does: three box blurs of the
// widths that give that deviation, across and then down, each on up to four
// threads. Nothing lies outside the image: give it room for the blur to
// spread into, about three deviations all round, and the total coverage is
// kept.
void BlurCoverage(QImage& coverage, double sigma);

// Makes the inner `percent` of a blurred edge solid: coverage is scaled by
// 100 / (100 - percent) and held at full, so the edge grows outward and
// keeps its soft fall. At 100 every covered pixel becomes full.
void SpreadCoverage(QImage& coverage, int percent);

}  // namespace rovedaru
