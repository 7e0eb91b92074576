// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/FaceSubstitutes.h"

namespace rovedaru {

// Pairs each name in the face list with an installable substitute and hands the pairs to the font
// layer. FaceChoices builds the table once and returns the same one each time;
// RegisterFaceSubstitutes turns it into name pairs and adds two font files by path. The package
// name and the Cyrillic flag stay in the table for its readers and are not passed on when
// registering.
const std::vector<FaceChoice>& FaceChoices() {
    // Each of the 40 names in FaceNames has an entry here, plus MS Sans Serif, which that list
    // does not hold. The two tables are tied by spelling alone, so a face added or renamed there
    // needs the same text here. Several names may share a substitute: Mistral, ScriptC and ScriptS
    // all become Z003.
    static const std::vector<FaceChoice> choices = {
        // Metric-compatible clones first.
        {"Arial", "Liberation Sans", "fonts-liberation2", true},
        {"Arial Narrow", "Liberation Sans Narrow", "fonts-liberation", true},
        {"Times New Roman", "Liberation Serif", "fonts-liberation2", true},
        {"Courier New", "Liberation Mono", "fonts-liberation2", true},
        {"Century Gothic", "URW Gothic", "fonts-urw-base35", true},
        {"Monotype Corsiva", "Z003", "fonts-urw-base35", true},
        {"Comic Sans MS", "Comic Neue", "fonts-comic-neue", false},
        // Wine's Tahoma has a bold style no heavier than its regular one; the
        // condensed Verdana-like face has a real bold.
        {"Tahoma", "DejaVu Sans Condensed", "fonts-dejavu-extra", true},
        {"Webdings", "Webdings", "fonts-wine", false},
        {"Wingdings", "Wingdings", "fonts-wine", false},
        {"MS Sans Serif", "DejaVu Sans Condensed", "fonts-dejavu-extra", true},
        // Faces of the same character.
        {"Arial Black", "Lato Black", "fonts-lato", true},
        {"Haettenschweiler", "Yanone Kaffeesatz", "fonts-yanone-kaffeesatz", true},
        {"DS Zombie Cyr", "Bebas Neue", "fonts-bebas-neue", true},
        {"Airport Cyr", "URW Gothic", "fonts-urw-base35", true},
        {"Ds Hiline", "Yanone Kaffeesatz", "fonts-yanone-kaffeesatz", true},
        {"OzHandicraftCyrillic BT Roman", "URW Gothic", "fonts-urw-base35", true},
        {"GothicI", "URW Gothic", "fonts-urw-base35", true},
        {"Mistral", "Z003", "fonts-urw-base35", true},
        {"SkazkaForSerge", "Old Standard TT", "fonts-oldstandard", true},
        {"Ds Note", "Z003", "fonts-urw-base35", true},
        {"ScriptC", "Z003", "fonts-urw-base35", true},
        {"ScriptS", "Z003", "fonts-urw-base35", true},
        {"a_BodoniOrtoTitulSpup Black", "Old Standard TT", "fonts-oldstandard", true},
        {"DeF Writer | BASE Cyr", "Nimbus Mono PS", "fonts-urw-base35", true},
        {"Txt", "Nimbus Mono PS", "fonts-urw-base35", true},
        {"Ds Dots Medium", "DejaVu Sans Mono", "fonts-dejavu-core", true},
        {"Consolas Bold Italic", "DejaVu Sans Mono", "fonts-dejavu-core", true},
        // Picture fonts: dingbats and symbols.
        {"Wingdings 2", "D050000L", "fonts-urw-base35", false},
        {"Wingdings 3", "Symbola", "fonts-symbola", true},
        {"ANIMALS 1", "Symbola", "fonts-symbola", true},
        {"ANIMALS 2", "Symbola", "fonts-symbola", true},
        {"ARROWS1", "Symbola", "fonts-symbola", true},
        {"ARROWS2", "D050000L", "fonts-urw-base35", false},
        {"DF Calligraphic Ornaments LET", "D050000L", "fonts-urw-base35", false},
        {"Bullets 4(Japanese)", "Symbola", "fonts-symbola", true},
        {"DF Diversions LET", "Wingdings", "fonts-wine", false},
        {"DF Diversities LET", "Webdings", "fonts-wine", false},
        {"ELECTRONics", "Symbola", "fonts-symbola", true},
        {"MILITARY", "Symbola", "fonts-symbola", true},
        {"MUSICALSymbols", "Symbola", "fonts-symbola", true},
    };
    return choices;
}

void RegisterFaceSubstitutes() {
    std::vector<FaceSubstitute> table;
    // Webdings and Wingdings name themselves as substitutes, so they are left out and 39 of the 41
    // entries become pairs. Their glyphs come from the two files registered below, which the DF
    // Diversions and DF Diversities entries rely on as well, since they point to those same
    // families.
    for (const FaceChoice& c : FaceChoices())
        if (QString::fromUtf8(c.name) != QString::fromUtf8(c.substitute))
            table.push_back({QString::fromUtf8(c.name), QString::fromUtf8(c.substitute)});
    // Only the two picture fonts of Wine's package: its folder also holds a
    // Tahoma and an MS Sans Serif that would hide the better choices above.
    SetFaceSubstitutes(table, {QStringLiteral("/usr/share/wine/fonts/webdings.ttf"),
                               QStringLiteral("/usr/share/wine/fonts/wingding.ttf")});
}

}  // namespace rovedaru
