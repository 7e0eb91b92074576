#include "FontMatcher.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <tuple>

namespace rovedaru {

namespace {

FontMatch Match(const QString& faceName, bool bold, bool italic) {
    FontMatch result;
    FcPattern* pattern = FcPatternCreate();
    if (!faceName.isEmpty()) {
        const QByteArray name = faceName.toUtf8();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    }
    // The heaviest style of the family: fontconfig picks the nearest weight.
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BLACK : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &res);
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            result.file = QString::fromUtf8(reinterpret_cast<const char*>(file));
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
            result.family = QString::fromUtf8(reinterpret_cast<const char*>(family));
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        result.index = index;
        result.syntheticBold = bold && weight < FC_WEIGHT_DEMIBOLD;
        result.syntheticItalic = italic && slant == FC_SLANT_ROMAN;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

}  // namespace

FontMatch MatchFont(const QString& faceName, bool bold, bool italic) {
    // Matching walks the whole font set; one render pass asks for the same
    // face again and again, so answers are kept for the process's life.
    static std::map<std::tuple<QString, bool, bool>, FontMatch> cache;
    const auto key = std::make_tuple(faceName, bold, italic);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    return cache.emplace(key, Match(faceName, bold, italic)).first->second;
}

}  // namespace rovedaru
