// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/FaceNames.h"

namespace rovedaru {

// Keeps the ordered list of face names and turns an index into a name. The list is built at the
// first call and shared by reference from then on. Order matters: the font builder picks a face by
// its index, so inserting or moving an entry changes which face an index means.
const QStringList& FaceNames() {
    static const QStringList names = {
        "Arial",
        "Comic Sans MS",
        "DS Zombie Cyr",
        "Haettenschweiler",
        "Mistral",
        "SkazkaForSerge",
        "Arial Narrow",
        "Arial Black",
        "Courier New",
        "Times New Roman",
        "Century Gothic",
        "Monotype Corsiva",
        "Tahoma",
        "Airport Cyr",
        "DeF Writer | BASE Cyr",
        "Ds Dots Medium",
        "Ds Note",
        "Ds Hiline",
        "OzHandicraftCyrillic BT Roman",
        "a_BodoniOrtoTitulSpup Black",
        "Consolas Bold Italic",
        "GothicI",
        "ScriptC",
        "ScriptS",
        "Txt",
        "Webdings",
        "Wingdings",
        "Wingdings 2",
        "Wingdings 3",
        "ANIMALS 1",
        "ANIMALS 2",
        "ARROWS1",
        "ARROWS2",
        "DF Calligraphic Ornaments LET",
        "Bullets 4(Japanese)",
        "DF Diversions LET",
        "DF Diversities LET",
        "ELECTRONics",
        "MILITARY",
        "MUSICALSymbols",
    };
    return names;
}

QString FaceNameAt(int index) {
    const QStringList& names = FaceNames();
    // Index 0 gives Arial and 39 the last entry; -1 and 40 give empty text.
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

}  // namespace rovedaru
