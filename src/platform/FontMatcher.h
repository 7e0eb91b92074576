// Finds the font file for a face name through fontconfig.
#pragma once

#include <QString>

namespace rovedaru {

struct FontMatch {
    QString file;
    int index = 0;
    QString family;
    // The matched style lacks what was asked for; the outlines are made
    // heavier or slanted by the font layer instead.
    bool syntheticBold = false;
    bool syntheticItalic = false;

    friend bool operator==(const FontMatch&, const FontMatch&) = default;
};

// An empty or unknown name falls to fontconfig's own matching, so the result
// always names an outline font when one is installed; an empty file means none is.
[[nodiscard]] FontMatch MatchFont(const QString& faceName, bool bold, bool italic);

}  // namespace rovedaru
