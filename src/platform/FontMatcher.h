// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the font file for a face name through fontconfig.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace rovedaru {

struct FontMatch {
    QString file;
    int index = 0;
    QString family;        // the face's first family name
    QStringList families;  // all the names the face answers to
    // The matched style lacks what was asked for; the outlines are made
    // heavier or slanted by the font layer instead.
    bool syntheticBold = false;
    bool syntheticItalic = false;
    // The matched face's own weight (fontconfig's scale) and slant.
    int weight = 80;
    bool italicFace = false;

    friend bool operator==(const FontMatch&, const FontMatch&) = default;
};

// Loads fontconfig's configuration and font set as FcInit does, but without
// reading its configuration templates, which no match uses. Only for a process
// that has not used fontconfig yet (the command line calls it first); where it
// cannot do that, the first use of fontconfig starts it as usual.
void LoadFontConfiguration();

// Registers substitutes for face names: each name, when no face of that name
// is installed, matches its substitute first; an installed original still
// wins. Extra font files join the program's own font set. Nothing on the
// user's system changes. Call before the first match.
struct FaceSubstitute {
    QString name;
    QString substitute;
};
void SetFaceSubstitutes(const std::vector<FaceSubstitute>& table, const QStringList& fontFiles);

// An empty or unknown name falls to fontconfig's own matching, so the result
// always names an outline font when one is installed; an empty file means none is.
[[nodiscard]] FontMatch MatchFont(const QString& faceName, bool bold, bool italic);

// Every installed family of outline fonts, by its first name, once each,
// sorted without regard to case; hidden families (a leading dot) left out.
[[nodiscard]] QStringList InstalledFamilies();

// The installed face fontconfig chooses to draw `ch` in place of a face that
// lacks it, near `family` and the style asked for; an empty file when no
// installed face has the character. With `colour` only a face of colour
// glyphs (emoji) is taken.
[[nodiscard]] FontMatch MatchFontFor(char32_t ch, const QString& family, bool bold, bool italic,
                                     bool colour = false);

}  // namespace rovedaru
