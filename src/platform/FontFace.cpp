// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <hb.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace rovedaru {

// Opens font files through FreeType and answers for each glyph its index, hinted advance, outline
// and colour picture, with a HarfBuzz font over the same file for shaping. FontFace::Open settles
// the face-wide measures once; the other methods load glyphs when first asked and keep the results
// in caches on the face. These methods share one FT_Face, whose glyph slot, current size and
// selected charmap change as they run, so calls from several threads need the font layer's lock. A
// method that changes the size or the charmap has to leave currentPpem_ or the charmap right for
// the next one.
struct FaceRec {
    FT_Face face = nullptr;
};

namespace {

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        // A failed start is kept in the static as null and not tried again; Open then returns
        // null.
        if (FT_Init_FreeType(&lib) != 0) return FT_Library(nullptr);
        // NOTE: the advances of this interpreter version reproduce the
        // platform's text measurement to the pixel; the classic version 35
        // widens glyphs at small sizes. Set explicitly so that the
        // FREETYPE_PROPERTIES environment variable cannot change it.
        FT_UInt version = TT_INTERPRETER_VERSION_40;
        FT_Property_Set(lib, "truetype", "interpreter-version", &version);
        return lib;
    }();
    return library;
}

// Code page 1251 places of the Cyrillic letters, used to reach the glyphs of
// symbol fonts, whose map covers byte codes only.
unsigned SymbolCode(char32_t ch) {
    // The 64 letters lie in the same order in both sets, so one offset serves: U+0430 is 0x20 past
    // U+0410 and gives 0xE0.
    if (ch >= 0x410 && ch <= 0x44F) return 0xC0 + unsigned(ch - 0x410);
    if (ch == 0x401) return 0xA8;
    if (ch == 0x451) return 0xB8;
    // Other characters keep their low byte, so U+0041 and U+F041 both give 0x41.
    return unsigned(ch) & 0xFF;
}

struct PathSink {
    QPainterPath* path;
};

// FreeType announces the start of a contour but not its end, so each start closes the contour
// before it; outline() closes the last. Like the other callbacks it returns 0, as any other value
// would stop the decomposition.
int MoveTo(const FT_Vector* to, void* user) {
    auto* p = static_cast<PathSink*>(user)->path;
    p->closeSubpath();
    p->moveTo(double(to->x), double(to->y));
    return 0;
}
int LineTo(const FT_Vector* to, void* user) {
    static_cast<PathSink*>(user)->path->lineTo(double(to->x), double(to->y));
    return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    static_cast<PathSink*>(user)->path->quadTo(double(c->x), double(c->y), double(to->x),
                                               double(to->y));
    return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<PathSink*>(user)->path->cubicTo(double(c1->x), double(c1->y), double(c2->x),
                                                double(c2->y), double(to->x), double(to->y));
    return 0;
}

}  // namespace

// The table holds weak pointers: callers share one face per file and index, and it closes when the
// last of them lets go. An expired entry is opened afresh and overwritten.
std::shared_ptr<FontFace> FontFace::Open(const QString& file, int index) {
    static std::map<std::pair<QString, int>, std::weak_ptr<FontFace>> open;
    const auto key = std::make_pair(file, index);
    if (auto it = open.find(key); it != open.end())
        if (auto face = it->second.lock()) return face;

    FT_Library lib = Library();
    if (!lib || file.isEmpty()) return nullptr;
    FT_Face ftFace = nullptr;
    if (FT_New_Face(lib, file.toLocal8Bit().constData(), index, &ftFace) != 0) return nullptr;
    // A face of colour pictures (emoji) has fixed sizes only, and is scaled
    // as a picture.
    const bool pictures = !FT_IS_SCALABLE(ftFace) && FT_HAS_COLOR(ftFace) &&
                          FT_HAS_FIXED_SIZES(ftFace) && FT_IS_SFNT(ftFace);
    // FreeType gives a face without outlines no units per em; its head table has them.
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_HEAD));
    const int upem = ftFace->units_per_EM != 0 ? ftFace->units_per_EM
                     : pictures && head        ? head->Units_Per_EM
                                               : 0;
    // Sizes and advances are divided by the units per em, so a face with none is refused. No
    // FontFace owns ftFace yet, hence the release by hand.
    if ((!FT_IS_SCALABLE(ftFace) && !pictures) || upem == 0) {
        FT_Done_Face(ftFace);
        return nullptr;
    }

    static std::uint64_t opened = 0;
    std::shared_ptr<FontFace> face(new FontFace);
    face->rec_ = new FaceRec{ftFace};
    // A face opened again after closing gets a new number, even for the same file.
    face->serial_ = ++opened;
    face->file_ = file;
    face->index_ = index;
    face->colour_ = FT_HAS_COLOR(ftFace);
    face->picturesOnly_ = pictures;
    face->upem_ = upem;
    // With several byte-coded maps the last one wins.
    for (int i = 0; i < ftFace->num_charmaps; ++i) {
        const FT_Encoding e = ftFace->charmaps[i]->encoding;
        if (e == FT_ENCODING_MS_SYMBOL || e == FT_ENCODING_ADOBE_CUSTOM ||
            e == FT_ENCODING_ADOBE_STANDARD)
            face->byteCmap_ = i;
    }
    if (FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE) != 0)
        face->symbolCmap_ = FT_Select_Charmap(ftFace, FT_ENCODING_MS_SYMBOL) == 0;

    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_HHEA));
    // FreeType marks a missing OS/2 table with version 0xFFFF.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        face->winAscent_ = os2->usWinAscent;
        face->winDescent_ = os2->usWinDescent;
    } else if (hhea) {
        face->winAscent_ = hhea->Ascender;
        // Descender is negative below the base line, while winDescent_ counts downward as
        // positive.
        face->winDescent_ = -hhea->Descender;
    } else {
        face->winAscent_ = ftFace->ascender;
        face->winDescent_ = -ftFace->descender;
    }
    if (face->winAscent_ + face->winDescent_ <= 0) {
        face->winAscent_ = face->upem_ * 4 / 5;
        face->winDescent_ = face->upem_ / 5;
    }
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) {
        face->avgCharWidth_ = os2->xAvgCharWidth;
    } else {
        // No OS/2 average: take the width of the lower-case x as GDI does.
        FT_UInt x = face->glyphIndex(U'x');
        // Unscaled loading gives the advance in font units, the unit of xAvgCharWidth.
        if (x != 0 && FT_Load_Glyph(ftFace, x, FT_LOAD_NO_SCALE) == 0)
            face->avgCharWidth_ = int(ftFace->glyph->metrics.horiAdvance);
        if (face->avgCharWidth_ <= 0) face->avgCharWidth_ = face->upem_ / 2;
    }
    face->underlinePosition_ = ftFace->underline_position;
    face->underlineThickness_ =
        ftFace->underline_thickness > 0 ? ftFace->underline_thickness : face->upem_ / 20;
    // Entered only once the face is complete, so a file that failed to open is tried again next
    // time.
    open[key] = face;
    return face;
}

FontFace::~FontFace() {
    if (shaper_) hb_font_destroy(shaper_);
    if (rec_) FT_Done_Face(rec_->face);
    delete rec_;
}

unsigned FontFace::glyphIndex(char32_t ch) const {
    // Symbol maps usually hold the byte codes at 0xF000 and up, so 'A' is sought at 0xF041 first
    // and then at 0x41.
    if (symbolCmap_) {
        const unsigned code = SymbolCode(ch);
        if (unsigned g = FT_Get_Char_Index(rec_->face, 0xF000 | code)) return g;
        return FT_Get_Char_Index(rec_->face, code);
    }
    if (unsigned g = FT_Get_Char_Index(rec_->face, ch); g != 0 || byteCmap_ < 0) return g;
    // A picture font reached through its byte codes, as the text's code page
    // would have given them.
    FT_Face f = rec_->face;
    // The selected charmap belongs to the shared FT_Face. Unless it is put back, later Unicode
    // lookups would go through the byte map.
    FT_CharMap unicode = f->charmap;
    FT_Set_Charmap(f, f->charmaps[byteCmap_]);
    const unsigned code = SymbolCode(ch);
    unsigned g = FT_Get_Char_Index(f, code);
    if (g == 0) g = FT_Get_Char_Index(f, 0xF000 | code);
    FT_Set_Charmap(f, unicode);
    return g;
}

int FontFace::hintedAdvance(unsigned glyph, int ppem) {
    const auto key = (static_cast<unsigned long long>(ppem) << 32) | glyph;
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    FT_Face f = rec_->face;
    int advance = 0;
    if (picturesOnly_) {
        // No hinting without outlines: the design advance at this size.
        const std::int64_t units = hb_font_get_glyph_h_advance(shaper(), glyph);
        // Rounds to the nearest pixel: 2550 units at 16 ppem and 2048 per em are 19.92, and (40800
        // + 1024) / 2048 gives 20.
        advance = int((units * ppem + upem_ / 2) / upem_);
        return advances_.emplace(key, advance).first->second;
    }
    // The size is set only when it differs from the last one. If setting it fails, currentPpem_
    // stays different from ppem and the unhinted branch below scales the design advance instead.
    if (currentPpem_ != ppem && FT_Set_Pixel_Sizes(f, 0, FT_UInt(ppem)) == 0) currentPpem_ = ppem;
    if (currentPpem_ == ppem && FT_Load_Glyph(f, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
        // The advance is in 1/64 pixel: 622 is 9.72 pixels, and (622 + 32) >> 6 gives 10.
        advance = int((f->glyph->metrics.horiAdvance + 32) >> 6);
    } else if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE) == 0) {
        advance = int((f->glyph->metrics.horiAdvance * ppem + upem_ / 2) / upem_);
    }
    // A glyph that fails to load is kept too, with advance 0.
    advances_.emplace(key, advance);
    return advance;
}

const QPainterPath& FontFace::outline(unsigned glyph, bool embolden) {
    // Plain and emboldened outlines of a glyph are kept apart by bit 32.
    const auto key = (static_cast<unsigned long long>(embolden) << 32) | glyph;
    if (auto it = outlines_.find(key); it != outlines_.end()) return it->second;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    FT_Face f = rec_->face;
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
        f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* ol = &f->glyph->outline;
        // The strength is in font units, as the outline is unscaled: 85 for 2048 per em. It alters
        // only the glyph slot, which the next load overwrites.
        if (embolden) FT_Outline_Embolden(ol, upem_ / 24);
        static const FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
        PathSink sink{&path};
        FT_Outline_Decompose(ol, &funcs, &sink);
        path.closeSubpath();
    }
    // A glyph that does not load or has no outline is kept as an empty path. Coordinates are font
    // units with y upward.
    return outlines_.emplace(key, std::move(path)).first->second;
}

hb_font_t* FontFace::shaper() {
    if (shaper_) return shaper_;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file_.toLocal8Bit().constData());
    // An unreadable file yields an empty blob, and so a font without glyphs rather than a null
    // pointer.
    if (!blob) blob = hb_blob_get_empty();
    hb_face_t* face = hb_face_create(blob, unsigned(index_));
    // The face holds its own reference to the blob, and the font to the face, so destroying
    // shaper_ releases all three.
    hb_blob_destroy(blob);
    shaper_ = hb_font_create(face);
    hb_face_destroy(face);
    // Positions come back in font units; the layout scales them as it
    // scales the outlines.
    hb_font_set_scale(shaper_, upem_, upem_);
    return shaper_;
}

const ColourGlyph* FontFace::colourGlyph(unsigned glyph, int ppem) {
    if (!colour_ || ppem <= 0) return nullptr;
    FT_Face f = rec_->face;
    // Sizes outside 8 to 512 share the picture at the nearer limit; the caller's transform makes
    // up the difference.
    int size = std::clamp(ppem, 8, 512);
    int strike = -1;
    if (picturesOnly_) {
        // The smallest size at least as large as asked for, or the largest.
        int best = 0;
        for (int i = 0; i < f->num_fixed_sizes; ++i) {
            const int px = int((f->available_sizes[i].y_ppem + 32) >> 6);
            // For size 40 with strikes of 32, 64 and 128, 32 is taken first, 64 replaces it as
            // larger, and 128 is passed over because 64 already suffices.
            if (strike < 0 || (best < size ? px > best : px >= size && px < best)) {
                strike = i;
                best = px;
            }
        }
        if (strike < 0) return nullptr;
        // The key takes the strike's own size, so requests served by the same strike share one
        // picture.
        size = best;
    }
    const auto key = (static_cast<unsigned long long>(size) << 32) | glyph;
    if (auto it = colourGlyphs_.find(key); it != colourGlyphs_.end()) return it->second.get();

    std::unique_ptr<ColourGlyph> out;
    const bool sized = picturesOnly_ ? FT_Select_Size(f, strike) == 0
                                     : FT_Set_Pixel_Sizes(f, 0, FT_UInt(size)) == 0;
    // Zero makes hintedAdvance set its size again; otherwise it would measure at the size chosen
    // here.
    currentPpem_ = 0;  // the size the advances were measured at is gone
    if (sized && FT_Load_Glyph(f, glyph, FT_LOAD_COLOR | FT_LOAD_RENDER) == 0 &&
        f->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA && f->glyph->bitmap.width > 0 &&
        f->glyph->bitmap.rows > 0) {
        const FT_Bitmap& b = f->glyph->bitmap;
        // FreeType's colour pixels are premultiplied BGRA, as the image's
        // words are on a little-endian machine.
        QImage image(int(b.width), int(b.rows), QImage::Format_ARGB32_Premultiplied);
        // Copied row by row, since the bitmap's pitch and the image's line length may differ.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), b.buffer + std::ptrdiff_t(y) * b.pitch,
                        size_t(image.width()) * 4);
        // At 2048 units per em and size 128 a pixel spans 16 units. The transform flips y, as
        // picture rows run downward and font units upward, and puts the top-left corner at the
        // bitmap's offset from the glyph's origin.
        const double k = double(upem_) / size;  // font units per pixel at this size
        out = std::make_unique<ColourGlyph>(ColourGlyph{
            std::move(image),
            QTransform(k, 0, 0, -k, f->glyph->bitmap_left * k, f->glyph->bitmap_top * k)});
    }
    // A null is kept as well, so a glyph without a colour picture is not rendered again at this
    // size. The picture belongs to the face, and the returned pointer must not outlive it.
    return colourGlyphs_.emplace(key, std::move(out)).first->second.get();
}

}  // namespace rovedaru
