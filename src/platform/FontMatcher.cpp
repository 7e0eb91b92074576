// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FontMatcher.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace rovedaru {

namespace {

// With `ch` above 0 only faces that have that character match; with `colour`
// only faces of colour glyphs, which may be pictures without outlines.
FontMatch Match(const QString& faceName, bool bold, bool italic, char32_t ch = 0,
                bool colour = false) {
    FontMatch result;
    FcPattern* pattern = FcPatternCreate();
    if (!faceName.isEmpty()) {
        const QByteArray name = faceName.toUtf8();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    }
    if (ch) {
        FcCharSet* set = FcCharSetCreate();
        FcCharSetAddChar(set, ch);
        FcPatternAddCharSet(pattern, FC_CHARSET, set);
        FcCharSetDestroy(set);
    }
    // The heaviest style of the family: fontconfig picks the nearest weight.
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BLACK : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (colour)
        FcPatternAddBool(pattern, FC_COLOR, FcTrue);
    else
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &res);
    FcCharSet* has = nullptr;
    if (match && ch &&
        (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) != FcResultMatch ||
         !FcCharSetHasChar(has, ch))) {
        FcPatternDestroy(match);  // the nearest face, but it lacks the character too
        match = nullptr;
    }
    FcBool isColour = FcFalse;
    if (match && colour &&
        (FcPatternGetBool(match, FC_COLOR, 0, &isColour) != FcResultMatch || !isColour)) {
        FcPatternDestroy(match);
        match = nullptr;
    }
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            result.file = QString::fromUtf8(reinterpret_cast<const char*>(file));
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
            result.families << QString::fromUtf8(reinterpret_cast<const char*>(family));
        if (!result.families.isEmpty()) result.family = result.families.front();
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        result.index = index;
        // fontconfig's own rules may already have marked the face for
        // emboldening or slanting (and then report the asked-for style).
        FcBool embolden = FcFalse;
        FcMatrix* matrix = nullptr;
        FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
        const bool slanted = FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch &&
                             matrix && matrix->xy != 0;
        result.weight = weight;
        result.italicFace = slant != FC_SLANT_ROMAN && !slanted;
        result.syntheticBold = bold && (embolden || weight < FC_WEIGHT_DEMIBOLD);
        result.syntheticItalic = italic && (slanted || slant == FC_SLANT_ROMAN);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

// Answers by face name, bold and italic, kept until SetFaceSubstitutes clears them. Like CharCache
// it has no lock of its own; Font calls in with the font layer's lock held.
std::map<std::tuple<QString, bool, bool>, FontMatch>& Cache() {
    static std::map<std::tuple<QString, bool, bool>, FontMatch> cache;
    return cache;
}

std::map<std::tuple<char32_t, QString, bool, bool, bool>, FontMatch>& CharCache() {
    static std::map<std::tuple<char32_t, QString, bool, bool, bool>, FontMatch> cache;
    return cache;
}

}  // namespace

namespace {

// fontconfig tells what it finds wrong in its configuration on standard error
// as it reads it. Held back in memory while a configuration is read, those
// lines are told once: after the reading, or not at all when FcInit reads
// the same files again and tells them itself.
class HeldBackErrors {
public:
    HeldBackErrors() {
        held_ = memfd_create("fontconfig-messages", MFD_CLOEXEC);
        if (held_ < 0) return;
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ >= 0 && dup2(held_, STDERR_FILENO) >= 0) return;
        if (saved_ >= 0) close(saved_);
        close(held_);
        held_ = saved_ = -1;
    }
    ~HeldBackErrors() { Release(false); }
    HeldBackErrors(const HeldBackErrors&) = delete;
    HeldBackErrors& operator=(const HeldBackErrors&) = delete;

    [[nodiscard]] bool holding() const { return held_ >= 0; }

    // Standard error back as it was, with the held lines when `tell`.
    void Release(bool tell) {
        if (held_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        char buffer[4096];
        ssize_t n = 0;
        if (tell && lseek(held_, 0, SEEK_SET) == 0)
            while ((n = read(held_, buffer, sizeof buffer)) > 0)
                if (write(STDERR_FILENO, buffer, size_t(n)) != n) break;
        close(held_);
        held_ = saved_ = -1;
    }

private:
    int held_ = -1, saved_ = -1;
};

}  // namespace

void LoadFontConfiguration() {
    // FcInit reads the configuration, then every file of fontconfig's folder
    // of configuration templates, for tools that list them: half as much XML
    // again, of which nothing is used. This reads the configuration alone.
    // A set-up that FcInit would mend (no configuration file, no cache folder,
    // a file it cannot parse) and a debugging run (FC_DEBUG) are left to it.
    if (qEnvironmentVariableIsSet("FC_DEBUG")) return;
    std::fflush(stderr);
    HeldBackErrors errors;
    if (!errors.holding()) return;
    FcConfig* config = FcConfigCreate();
    if (!config) return;
    bool usable = FcConfigParseAndLoad(config, nullptr, FcFalse);
    if (usable) {
        FcStrList* cacheFolders = FcConfigGetCacheDirs(config);
        usable = cacheFolders && FcStrListNext(cacheFolders);
        if (cacheFolders) FcStrListDone(cacheFolders);
    }
    usable = usable && FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    FcConfigDestroy(config);  // the current configuration holds its own reference
    errors.Release(usable);
}

void SetFaceSubstitutes(const std::vector<FaceSubstitute>& table, const QStringList& fontFiles) {
    FcInit();  // nothing to do when LoadFontConfiguration has set a configuration
    for (const QString& file : fontFiles)
        FcConfigAppFontAddFile(nullptr,
                               reinterpret_cast<const FcChar8*>(file.toUtf8().constData()));
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><fontconfig>");
    for (const FaceSubstitute& s : table)
        // "accept" puts the substitute after the name itself, so the original
        // face wins where it is installed.
        xml += QStringLiteral(
                   "<alias binding=\"same\"><family>%1</family><accept><family>%2</family>"
                   "</accept></alias>")
                   .arg(s.name.toHtmlEscaped(), s.substitute.toHtmlEscaped());
    xml += QStringLiteral("</fontconfig>");
    FcConfigParseAndLoadFromMemory(
        FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(xml.toUtf8().constData()), FcTrue);
    Cache().clear();
    CharCache().clear();
}

// Lists the families with outline faces, sorted and without repeats, leaving out empty names and
// those that begin with a dot.
QStringList InstalledFamilies() {
    QStringList families;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Only the family is asked for, so styles of one family need not come back as separate
    // entries.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            // The string belongs to the font set and is copied before the set is destroyed below.
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
                continue;
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
            if (!name.isEmpty() && !name.startsWith(u'.')) families << name;
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // Names equal but for case are ordered by a second, exact comparison. Identical names
    // therefore end up side by side, which std::unique needs; "Arial" and "arial" both stay.
    std::sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

FontMatch MatchFontFor(char32_t ch, const QString& family, bool bold, bool italic, bool colour) {
    auto& cache = CharCache();
    const auto key = std::make_tuple(ch, family, bold, italic, colour);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    return cache.emplace(key, Match(family, bold, italic, ch, colour)).first->second;
}

FontMatch MatchFont(const QString& faceName, bool bold, bool italic) {
    // Matching walks the whole font set; one render pass asks for the same
    // face again and again, so answers are kept for the process's life.
    auto& cache = Cache();
    // The name is compared exactly as given, so spellings that differ in case are matched and kept
    // separately.
    const auto key = std::make_tuple(faceName, bold, italic);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    return cache.emplace(key, Match(faceName, bold, italic)).first->second;
}

}  // namespace rovedaru
