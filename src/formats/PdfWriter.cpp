// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/PdfWriter.h"

#include "formats/CairoLibrary.h"
#include "formats/KeptSettings.h"
#include "platform/OutlineRing.h"
#include "platform/PlatformError.h"
#include "platform/TextMask.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>

#include <fontconfig/fontconfig.h>

namespace rovedaru {

// cairo's functions by their own names, from the library loaded on first use.
using namespace cairo_library;

namespace {

constexpr double kPointsPerPixel = 72.0 / 96.0;

// The document's font: its glyphs' outlines in pixels about their origins;
// the first half the line's glyphs, the second (with an outline) the same
// grown by the outline's width, in the same order.
struct Shapes {
    std::vector<QPainterPath> glyphs;
};

const cairo_user_data_key_t kShapesKey{};

void AppendPath(cairo_t* cr, const QPainterPath& path) {
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement: cairo_move_to(cr, e.x, e.y); break;
            case QPainterPath::LineToElement: cairo_line_to(cr, e.x, e.y); break;
            case QPainterPath::CurveToElement: {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element to = path.elementAt(i + 2);
                cairo_curve_to(cr, e.x, e.y, c2.x, c2.y, to.x, to.y);
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement: break;
        }
    }
}

cairo_status_t RenderGlyph(cairo_scaled_font_t* font, unsigned long glyph, cairo_t* cr,
                           cairo_text_extents_t* extents) {
    const auto* shapes = static_cast<const Shapes*>(
        cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &kShapesKey));
    extents->x_advance = 0;
    if (!shapes || glyph >= shapes->glyphs.size()) return CAIRO_STATUS_SUCCESS;
    // The glyph's box: cairo bounds the glyph by it.
    const QPainterPath& shape = shapes->glyphs[glyph];
    const QRectF box = shape.boundingRect();
    extents->x_bearing = box.x();
    extents->y_bearing = box.y();
    extents->width = box.width();
    extents->height = box.height();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    AppendPath(cr, shape);
    cairo_fill(cr);
    return CAIRO_STATUS_SUCCESS;
}

// The font's extents: cairo pads each line of glyphs by the larger of the
// height and the widest advance to bound what it can cover, and clips the
// line there. A glyph reaches no farther from its origin than its box's
// farthest side, so twice that is always enough.
cairo_status_t InitFont(cairo_scaled_font_t* font, cairo_t*, cairo_font_extents_t* extents) {
    const auto* shapes = static_cast<const Shapes*>(
        cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &kShapesKey));
    double reach = 1;
    if (shapes)
        for (const QPainterPath& shape : shapes->glyphs) {
            const QRectF b = shape.boundingRect();
            reach = std::max({reach, -b.left(), b.right(), -b.top(), b.bottom()});
        }
    extents->ascent = reach;
    extents->descent = reach;
    extents->height = 2 * reach;
    extents->max_x_advance = 2 * reach;
    extents->max_y_advance = 0;
    return CAIRO_STATUS_SUCCESS;
}

template <typename T, const auto& Free>
struct Freed {
    void operator()(T* p) const { Free(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, Freed<cairo_surface_t, cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Freed<cairo_t, cairo_destroy>>;
using Pattern = std::unique_ptr<cairo_pattern_t, Freed<cairo_pattern_t, cairo_pattern_destroy>>;
using CairoFace =
    std::unique_ptr<cairo_font_face_t, Freed<cairo_font_face_t, cairo_font_face_destroy>>;
using ScaledFont =
    std::unique_ptr<cairo_scaled_font_t, Freed<cairo_scaled_font_t, cairo_scaled_font_destroy>>;

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data),
                                              qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

void SetColour(cairo_t* cr, TColor colour) {
    const TColor c = ColorToRGB(colour);
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// The line's glyphs as the document sets them. Each glyph of a face cairo
// can embed is that face's own glyph, at its place and in its own matrix:
// the document holds the face's glyphs once, and a reader finds the text.
// The others, and the grown glyphs, are the shapes' font: each at a whole
// pixel of the layer, the shape taking the fraction.
struct Line {
    std::vector<cairo_glyph_t> shaped;  // in the shapes' font
    std::vector<cairo_glyph_t> real;    // in the face's font, where `font` is set
    unsigned long grownBase = 0;        // the grown glyphs' first index in the shapes' font
    struct Font {
        cairo_font_face_t* face = nullptr;  // of `faces`
        cairo_matrix_t matrix{};
    };
    std::vector<Font> fonts;
    std::vector<CairoFace> faces;
    // Glyphs in a row of one font (-1: the shapes' font), in the line's
    // order; as every copy has them, and as the copy the text is read from.
    struct Run {
        int font = -1;
        std::vector<size_t> glyphs;
    };
    std::vector<Run> runs, reading;
    cairo_font_face_t* shapes = nullptr;
};

void SetFont(cairo_t* cr, cairo_font_face_t* face, const cairo_matrix_t& matrix) {
    cairo_set_font_face(cr, face);
    cairo_set_font_matrix(cr, &matrix);
}

QByteArray Utf8(const std::u32string& text, int from, int count) {
    return QString::fromUcs4(text.data() + from, count).toUtf8();
}

// Shows a run of the line's glyphs, or all the grown glyphs. The text is
// read from one copy, the face: `given` marks the characters shown so far
// in it, and null, as for every other copy, shows glyphs that stand for no
// characters. cairo leaves out a glyph whose origin lies more than ten font
// units beyond the page, however far its outline reaches into it: such a
// glyph is filled as a path of its own instead.
void ShowRun(cairo_t* cr, const VectorScene& scene, const Shapes& shapes, const Line& line,
             const Line::Run& run, bool grown, std::vector<char>* given, QSizeF page) {
    constexpr double kMargin = 4;  // points, well inside cairo's ten pixels
    const bool own = !grown && run.font >= 0;
    std::vector<cairo_glyph_t> shown;
    std::vector<size_t> of;  // the line's glyph of each shown
    for (const size_t i : run.glyphs) {
        cairo_glyph_t g = own ? line.real[i] : line.shaped[i];
        if (grown) g.index += line.grownBase;
        double x = g.x, y = g.y;
        cairo_user_to_device(cr, &x, &y);
        if (x >= -kMargin && y >= -kMargin && x <= page.width() + kMargin &&
            y <= page.height() + kMargin) {
            shown.push_back(g);
            of.push_back(i);
            continue;
        }
        const cairo_glyph_t& s = line.shaped[i];
        cairo_save(cr);
        cairo_translate(cr, s.x, s.y);
        cairo_new_path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        AppendPath(cr, shapes.glyphs[s.index + (grown ? line.grownBase : 0)]);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (shown.empty()) return;
    // Each cluster of glyphs with its characters, the first time they show.
    QByteArray utf8;
    std::vector<cairo_text_cluster_t> clusters;
    for (size_t k = 0; k < shown.size(); ++k) {
        const TextGlyphs::Placed& p = scene.text.glyphs[of[k]];
        if (k > 0 && (!given || p.character == scene.text.glyphs[of[k - 1]].character)) {
            ++clusters.back().num_glyphs;
            continue;
        }
        // A cluster of as many glyphs as characters (a letter and its marks)
        // is read glyph by glyph, as the face's own glyphs stand for them.
        int next = int(k) + 1;
        while (given && size_t(next) < shown.size() &&
               scene.text.glyphs[of[size_t(next)]].character == p.character)
            ++next;
        if (given && next - int(k) > 1 && next - int(k) == p.characters && p.character >= 0 &&
            !(*given)[size_t(p.character)]) {
            (*given)[size_t(p.character)] = 1;
            for (int n = 0; n < p.characters; ++n) {
                const QByteArray character = Utf8(scene.text.text, p.character + n, 1);
                utf8 += character;
                clusters.push_back({int(character.size()), 1});
            }
            k = size_t(next) - 1;
            continue;
        }
        int bytes = 0;
        if (given && p.character >= 0 && !(*given)[size_t(p.character)]) {
            (*given)[size_t(p.character)] = 1;
            const QByteArray characters = Utf8(scene.text.text, p.character, p.characters);
            utf8 += characters;
            bytes = int(characters.size());
        }
        clusters.push_back({bytes, 1});
    }
    const auto show = [&](const cairo_glyph_t* glyphs, int count, const char* text, int bytes,
                          const cairo_text_cluster_t* of, int n) {
        cairo_show_text_glyphs(cr, text, bytes, glyphs, count, of, n,
                               cairo_text_cluster_flags_t(0));
    };
    if (!own) {
        cairo_matrix_t identity;
        cairo_matrix_init_identity(&identity);
        SetFont(cr, line.shapes, identity);
        show(shown.data(), int(shown.size()), utf8.constData(), int(utf8.size()), clusters.data(),
             int(clusters.size()));
        return;
    }
    // cairo places a glyph after the one before it by its advance in the
    // document, which it writes rounded, and by a move it rounds too: along
    // a line the glyphs drift by a fraction of a pixel. A text matrix of
    // its own places a glyph exactly, and cairo starts one where the font's
    // scale changes: the scale alternates, by a part in a billion.
    const Line::Font& f = line.fonts[size_t(run.font)];
    cairo_matrix_t other = f.matrix;
    cairo_matrix_scale(&other, 1 + 1e-9, 1 + 1e-9);
    size_t glyph = 0, byte = 0;
    for (size_t k = 0; k < clusters.size(); ++k) {
        const cairo_text_cluster_t& c = clusters[k];
        SetFont(cr, f.face, k % 2 ? other : f.matrix);
        show(shown.data() + glyph, c.num_glyphs, utf8.constData() + byte, c.num_bytes, &c, 1);
        glyph += size_t(c.num_glyphs);
        byte += size_t(c.num_bytes);
    }
}

// Sets the line's glyphs in the faces cairo can embed, and makes the
// line's runs. cairo opens a face from its file when it first scales it:
// one it cannot use, like a glyph whose matrix has no inverse, stays in the
// shapes' font.
void SetFaces(const VectorScene& scene, const QTransform& turn, const cairo_font_options_t* options,
              Line& line) {
    struct Opened {
        QString file;
        int index = 0;
        bool embolden = false;
        cairo_font_face_t* face = nullptr;  // null for one cairo cannot use
    };
    std::vector<Opened> opened;
    cairo_matrix_t identity, probe;
    cairo_matrix_init_identity(&identity);
    cairo_matrix_init_scale(&probe, 16, 16);
    const auto faceOf = [&](const TextGlyphs::Source& s) -> cairo_font_face_t* {
        for (const Opened& o : opened)
            if (o.file == s.file && o.index == s.index && o.embolden == s.embolden) return o.face;
        FcPattern* pattern = FcPatternCreate();
        const QByteArray file = QFile::encodeName(s.file);
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.constData()));
        FcPatternAddInteger(pattern, FC_INDEX, s.index);
        FcPatternAddBool(pattern, FC_HINTING, FcFalse);
        CairoFace face(cairo_ft_font_face_create_for_pattern(pattern));
        FcPatternDestroy(pattern);
        // cairo's emboldening is the face's own: by a 24th of the em.
        if (s.embolden) cairo_ft_font_face_set_synthesize(face.get(), CAIRO_FT_SYNTHESIZE_BOLD);
        const ScaledFont scaled(cairo_scaled_font_create(face.get(), &probe, &identity, options));
        Opened o{s.file, s.index, s.embolden, nullptr};
        if (cairo_font_face_status(face.get()) == CAIRO_STATUS_SUCCESS &&
            cairo_scaled_font_status(scaled.get()) == CAIRO_STATUS_SUCCESS) {
            o.face = face.get();
            line.faces.push_back(std::move(face));
        }
        opened.push_back(o);
        return o.face;
    };
    const QTransform turned(turn.m11(), turn.m12(), turn.m21(), turn.m22(), 0, 0);
    for (size_t i = 0; i < scene.text.glyphs.size(); ++i) {
        const TextGlyphs::Placed& g = scene.text.glyphs[i];
        const TextGlyphs::Source& s = scene.text.sources[size_t(g.shape)];
        // pdftoppm draws a large glyph of a font at the whole pixel before
        // its place, as readers that keep drawn glyphs may: a glyph placed
        // between pixels (on a turned or bent line, or shaped) stays the
        // shapes' own, which take the fraction, but in the copy the text is
        // read from on a level line, where a reader needs the face's glyphs
        // to join marks to their letters.
        const QPointF place = turn.map(g.at);
        const bool whole = std::abs(place.x() - std::round(place.x())) < 1e-6 &&
                           std::abs(place.y() - std::round(place.y())) < 1e-6;
        int font = -1;
        cairo_font_face_t* face = nullptr;
        if (!s.file.isEmpty() && s.unitsPerEm > 0) face = faceOf(s);
        // cairo's glyph space is the em, y downward.
        const QTransform m = QTransform::fromScale(s.unitsPerEm, -s.unitsPerEm) * s.shape * turned;
        if (face && std::abs(m.determinant()) > 1e-9) {
            cairo_matrix_t matrix;
            cairo_matrix_init(&matrix, m.m11(), m.m12(), m.m21(), m.m22(), 0, 0);
            const auto same = [&](const Line::Font& f) {
                return f.face == face && f.matrix.xx == matrix.xx && f.matrix.yx == matrix.yx &&
                       f.matrix.xy == matrix.xy && f.matrix.yy == matrix.yy;
            };
            auto it = std::find_if(line.fonts.rbegin(), line.fonts.rend(), same);
            if (it == line.fonts.rend()) {
                line.fonts.push_back({face, matrix});
                font = int(line.fonts.size()) - 1;
            } else {
                font = int(line.fonts.rend() - it) - 1;
            }
        }
        // pdftoppm draws a large glyph at the whole pixel before its place:
        // a 16th of a pixel more keeps a glyph meant for a whole pixel from
        // landing a pixel short when the page's arithmetic rounds it down.
        const QPointF at = place + QPointF(1.0 / 16, 1.0 / 16);
        line.real.push_back({s.glyph, at.x(), at.y()});
        // On a turned or bent line pdftoppm would move the face's glyphs
        // by up to a pixel, and pdftotext reads them no better than the
        // shapes' own.
        const bool straight = scene.turn == 0 && std::abs(s.shape.m12()) < 1e-9;
        for (auto* runs : {&line.runs, &line.reading}) {
            const int in = whole || (runs == &line.reading && straight) ? font : -1;
            if (runs->empty() || runs->back().font != in) runs->push_back({in, {}});
            runs->back().glyphs.push_back(i);
        }
    }
}

// The text's pictures as cairo images: each distinct image once, and for
// grown layers each distinct image at each distinct scale once more, its
// silhouette grown by the outline as the pass grows it. A layer in a flat
// colour is filled through one drawing of all the silhouettes: one mask a
// layer, however many pictures.
struct Pictures {
    struct Grown {
        Surface mask;  // A8
        int margin = 0;
    };
    struct Placed {
        size_t image = 0, grown = 0;
        cairo_matrix_t place{};
    };
    std::vector<Surface> images;
    std::vector<Grown> grown;
    std::vector<Placed> placed;
    Surface silhouettes, grownSilhouettes;  // recordings, in the text's frame
};

Surface CairoImage(const QImage& image, cairo_format_t format) {
    Surface out(cairo_image_surface_create(format, image.width(), image.height()));
    cairo_surface_flush(out.get());
    unsigned char* data = cairo_image_surface_get_data(out.get());
    if (!data) return out;
    const int stride = cairo_image_surface_get_stride(out.get());
    const size_t row = size_t(image.width()) * (format == CAIRO_FORMAT_A8 ? 1 : 4);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(data + size_t(y) * size_t(stride), image.constScanLine(y), row);
    cairo_surface_mark_dirty(out.get());
    return out;
}

// The silhouette of `image` placed by the linear part `linear`, stamped
// where the pass stamps it: around circles of the outline and half of it,
// in the text's frame. In the image's pixels, `margin` more all round.
Pictures::Grown GrownSilhouette(const QImage& image, const QTransform& linear, int outline) {
    std::vector<QPointF> stamps = SilhouetteStamps(outline);
    const QTransform back = linear.inverted();
    double reach = 0;
    for (QPointF& d : stamps) {
        d = back.map(d);
        reach = std::max({reach, std::abs(d.x()), std::abs(d.y())});
    }
    Pictures::Grown grown;
    grown.margin = int(std::ceil(reach)) + 1;
    const QSize size(image.width() + 2 * grown.margin, image.height() + 2 * grown.margin);
    QImage canvas = Allocated(QImage(size, QImage::Format_ARGB32_Premultiplied), size);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const QPointF& d : stamps) {
            p.setTransform(QTransform::fromTranslate(d.x() + grown.margin, d.y() + grown.margin));
            p.drawImage(0, 0, image);
        }
    }
    grown.mask = CairoImage(canvas.convertToFormat(QImage::Format_Alpha8), CAIRO_FORMAT_A8);
    return grown;
}

Pictures MakePictures(const VectorScene& scene) {
    Pictures out;
    std::vector<QImage> images;
    std::vector<std::pair<size_t, QTransform>> grown;  // image and linear part
    const bool grows = scene.outline > 0;
    for (const TextPicture& p : scene.text.pictures) {
        Pictures::Placed placed;
        auto it = std::find(images.begin(), images.end(), p.image);
        if (it == images.end()) {
            images.push_back(p.image);
            out.images.push_back(CairoImage(
                p.image.convertToFormat(QImage::Format_ARGB32_Premultiplied), CAIRO_FORMAT_ARGB32));
            it = images.end() - 1;
        }
        placed.image = size_t(it - images.begin());
        if (grows) {
            const std::pair<size_t, QTransform> key{
                placed.image,
                QTransform(p.place.m11(), p.place.m12(), p.place.m21(), p.place.m22(), 0, 0)};
            auto g = std::find(grown.begin(), grown.end(), key);
            if (g == grown.end()) {
                grown.push_back(key);
                out.grown.push_back(GrownSilhouette(p.image, key.second, scene.outline));
                g = grown.end() - 1;
            }
            placed.grown = size_t(g - grown.begin());
        }
        cairo_matrix_init(&placed.place, p.place.m11(), p.place.m12(), p.place.m21(), p.place.m22(),
                          p.place.dx(), p.place.dy());
        out.placed.push_back(placed);
    }
    if (out.placed.empty()) return out;
    const auto record = [&](bool grown) {
        QRectF box;
        for (const TextPicture& p : scene.text.pictures)
            box |= p.place.mapRect(QRectF(p.image.rect()));
        const int reach = (grown ? scene.outline : 0) + 1;
        const QRect r = box.toAlignedRect().adjusted(-reach, -reach, reach, reach);
        const cairo_rectangle_t extents{double(r.x()), double(r.y()), double(r.width()),
                                        double(r.height())};
        Surface recording(cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, &extents));
        Context cr(cairo_create(recording.get()));
        for (const Pictures::Placed& p : out.placed) {
            cairo_save(cr.get());
            cairo_transform(cr.get(), &p.place);
            if (grown) {
                const Pictures::Grown& g = out.grown[p.grown];
                cairo_set_source_surface(cr.get(), g.mask.get(), -g.margin, -g.margin);
            } else {
                cairo_set_source_surface(cr.get(), out.images[p.image].get(), 0, 0);
            }
            cairo_paint(cr.get());
            cairo_restore(cr.get());
        }
        return recording;
    };
    out.silhouettes = record(false);
    if (grows) out.grownSilhouettes = record(true);
    return out;
}

// The pictures in a copy of the text line, in the text's frame: themselves
// in the face, else the silhouettes (grown in a grown copy) filled in the
// source's colour.
void DrawPictures(cairo_t* cr, const Pictures& pictures, const VectorScene::Layer& l) {
    if (pictures.placed.empty()) return;
    if (!l.ownColours) {
        const Surface& silhouettes =
            l.grown && pictures.grownSilhouettes ? pictures.grownSilhouettes : pictures.silhouettes;
        cairo_mask_surface(cr, silhouettes.get(), 0, 0);
        return;
    }
    for (const Pictures::Placed& p : pictures.placed) {
        cairo_save(cr);
        cairo_transform(cr, &p.place);
        cairo_set_source_surface(cr, pictures.images[p.image].get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
}

// One copy of the text line: the glyphs, the underline, the pictures, and
// for a grown layer the grown glyphs and the underline stroked round.
// The rings that grow the line's glyphs at each scale other than 1, in
// pixels about the reference point: the font's grown glyphs are grown at
// scale 1, and scaled they would thin the outline with the copy. Each is
// recorded once as a mask, which the document then holds once however many
// layers lay it.
using ScaledRings = std::map<double, Surface>;

ScaledRings ScaledRingsOf(const VectorScene& scene, const Shapes& shapes,
                          const std::vector<cairo_glyph_t>& glyphs) {
    ScaledRings rings;
    if (scene.outline <= 0) return rings;
    for (const std::vector<VectorScene::Layer>* layers : {&scene.group, &scene.layers})
        for (const VectorScene::Layer& l : *layers) {
            if (!l.grown || l.scale == 1.0 || rings.count(l.scale)) continue;
            QPainterPath line;
            line.setFillRule(Qt::WindingFill);
            for (const cairo_glyph_t& g : glyphs)
                line.addPath(shapes.glyphs[g.index].translated(g.x, g.y));
            const QPainterPath ring =
                OutlineRing(QTransform::fromScale(l.scale, l.scale).map(line), scene.outline);
            const QRect r = ring.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
            const cairo_rectangle_t extents{double(r.x()), double(r.y()), double(r.width()),
                                            double(r.height())};
            Surface recording(cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, &extents));
            Context cr(cairo_create(recording.get()));
            cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
            AppendPath(cr.get(), ring);
            cairo_fill(cr.get());
            rings[l.scale] = std::move(recording);
        }
    return rings;
}

// `given` as ShowRun's: null but in the copy the text is read from. With
// `ink` of 0..1 the layer is that alpha in each part, each replacing what
// it covers, as the group's mask takes it.
void DrawLayer(cairo_t* cr, const VectorScene& scene, const Shapes& shapes,
               const Pictures& pictures, const VectorScene::Layer& l, const Line& line, QSizeF page,
               const ScaledRings& rings, std::vector<char>* given, double ink = -1) {
    if (l.gradient) {
        // The glyphs of a font take one colour: the layer is drawn as a
        // mask, through which the gradient is painted.
        VectorScene::Layer plain = l;
        plain.gradient = false;
        cairo_push_group(cr);
        DrawLayer(cr, scene, shapes, pictures, plain, line, page, rings, given, ink);
        const Pattern mask(cairo_pop_group(cr));
        const VectorScene::Gradient& g = scene.faceGradient;
        const Pattern ramp(cairo_pattern_create_linear(g.from.x(), g.from.y(), g.to.x(), g.to.y()));
        cairo_pattern_set_extend(ramp.get(), CAIRO_EXTEND_PAD);
        for (const auto& [place, colour] : g.stops) {
            const TColor c = ColorToRGB(colour);
            cairo_pattern_add_color_stop_rgb(ramp.get(), place, GetRValue(c) / 255.0,
                                             GetGValue(c) / 255.0, GetBValue(c) / 255.0);
        }
        cairo_set_source(cr, ramp.get());
        cairo_mask(cr, mask.get());
        return;
    }
    const bool translucent = l.opacity < 255;
    if (translucent) cairo_push_group(cr);
    cairo_save(cr);
    cairo_translate(cr, l.at.x(), l.at.y());
    if (ink >= 0) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0, 0, 0, ink);
    } else {
        SetColour(cr, l.colour);
    }
    const bool scaled = l.scale != 1.0;
    if (scaled && l.grown) cairo_mask_surface(cr, rings.at(l.scale).get(), 0, 0);
    if (scaled) cairo_scale(cr, l.scale, l.scale);
    for (const Line::Run& run : given ? line.reading : line.runs)
        ShowRun(cr, scene, shapes, line, run, false, given, page);
    if (l.grown && !scaled && scene.outline > 0) {
        Line::Run all;
        for (size_t i = 0; i < line.shaped.size(); ++i) all.glyphs.push_back(i);
        ShowRun(cr, scene, shapes, line, all, true, nullptr, page);
    }
    cairo_rotate(cr, -scene.turn * std::numbers::pi / 180.0);
    for (const QRectF& u : scene.text.underlines) {
        cairo_rectangle(cr, u.x(), u.y(), u.width(), u.height());
        if (l.grown) {
            cairo_set_line_width(cr, 2.0 * scene.outline / l.scale);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_fill_preserve(cr);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
    }
    DrawPictures(cr, pictures, l);
    cairo_restore(cr);
    if (translucent) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, l.opacity / 255.0);
    }
}

// The fading group's opacities as the pass lays them: each layer's over
// those behind it, replacing them. In a PDF group cairo lays alpha only
// over alpha; a shape drawn there with SOURCE turns the whole group,
// glyphs and all, into a fallback image. So the opacities alone are drawn,
// as an alpha image over the group's ink, kMaskScale pixels a pixel (fewer
// for a large group), and the colours stay shapes. Each layer is also laid
// a pixel out all round, under the layers themselves: the mask's edge lies
// beyond the colours' and does not thin them.
struct GroupMask {
    Surface image;  // A8
    QRect box;      // in the picture's pixels
    double scale = 1;
};

GroupMask MaskOf(const VectorScene& scene, const Shapes& shapes, const Pictures& pictures,
                 const Line& line, const ScaledRings& rings) {
    constexpr double kMaskScale = 4, kMaskPixels = 16e6;
    // The line's bounds in its layers' frame, and the group's, in pixels.
    QRectF bounds;
    for (const cairo_glyph_t& g : line.shaped)
        bounds |= shapes.glyphs[g.index].boundingRect().translated(g.x, g.y);
    const QTransform turn = QTransform().rotate(-scene.turn);
    for (const QRectF& u : scene.text.underlines) bounds |= turn.mapRect(u);
    for (const TextPicture& p : scene.text.pictures)
        bounds |= (p.place * turn).mapRect(QRectF(p.image.rect()));
    QRectF inked;
    for (const VectorScene::Layer& l : scene.group) {
        const double grown = l.grown ? scene.outline + 1 : 0;
        inked |= QRectF(bounds.topLeft() * l.scale, bounds.size() * l.scale)
                     .adjusted(-grown, -grown, grown, grown)
                     .translated(l.at);
    }
    GroupMask mask;
    mask.box = inked.toAlignedRect().adjusted(-2, -2, 2, 2) & scene.view;
    if (inked.isEmpty() || mask.box.isEmpty()) return mask;
    const double area = double(mask.box.width()) * mask.box.height();
    mask.scale = std::clamp(std::floor(std::sqrt(kMaskPixels / area)), 1.0, kMaskScale);
    const QSizeF extent = QSizeF(mask.box.size()) * mask.scale;
    mask.image.reset(
        cairo_image_surface_create(CAIRO_FORMAT_A8, int(extent.width()), int(extent.height())));
    const Context cr(cairo_create(mask.image.get()));
    cairo_scale(cr.get(), mask.scale, mask.scale);
    cairo_translate(cr.get(), -mask.box.x(), -mask.box.y());
    const auto lay = [&](VectorScene::Layer l, QPoint shift) {
        const double opacity = l.opacity / 255.0;
        l.opacity = 255;
        l.ownColours = false;
        l.gradient = false;
        l.at += shift;
        DrawLayer(cr.get(), scene, shapes, pictures, l, line, extent, rings, nullptr, opacity);
    };
    for (const VectorScene::Layer& l : scene.group)
        for (const QPoint shift : {QPoint(-1, -1), QPoint(0, -1), QPoint(1, -1), QPoint(-1, 0),
                                   QPoint(1, 0), QPoint(-1, 1), QPoint(0, 1), QPoint(1, 1)})
            lay(l, shift);
    for (const VectorScene::Layer& l : scene.group) lay(l, QPoint());
    cairo_surface_flush(mask.image.get());
    return mask;
}

// A blurred silhouette as the pass's own pixels: PDF has no blur of its own.
void DrawSoft(cairo_t* cr, const VectorScene::Soft& soft) {
    const Surface image = CairoImage(soft.picture, CAIRO_FORMAT_ARGB32);
    cairo_set_source_surface(cr, image.get(), soft.at.x(), soft.at.y());
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
}

}  // namespace

QByteArray EncodePdf(const VectorScene& scene) {
    const QRect& v = scene.view;
    QByteArray bytes;
    Surface surface(cairo_pdf_surface_create_for_stream(Append, &bytes, v.width() * kPointsPerPixel,
                                                        v.height() * kPointsPerPixel));
    Context cr(cairo_create(surface.get()));
    cairo_t* c = cr.get();
    cairo_scale(c, kPointsPerPixel, kPointsPerPixel);
    cairo_translate(c, -v.x(), -v.y());

    if (!scene.title.isEmpty())
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                       scene.title.toUtf8().constData());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Rovedaru");

    // Kept alive until the surface is finished: cairo draws the image then.
    QImage under;
    Surface image;
    switch (scene.under) {
        case VectorScene::Under::Nothing: break;
        case VectorScene::Under::Colour:
            SetColour(c, scene.colour);
            cairo_paint(c);
            break;
        case VectorScene::Under::Picture: {
            under = scene.image.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            image.reset(cairo_image_surface_create_for_data(under.bits(), CAIRO_FORMAT_ARGB32,
                                                            under.width(), under.height(),
                                                            int(under.bytesPerLine())));
            cairo_set_source_surface(c, image.get(), 0, 0);
            // Its pixels as they are: not smoothed where it is drawn at its size.
            cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
            cairo_paint(c);
            // The context lets go of the picture, whose pixels go before it.
            cairo_set_source_rgb(c, 0, 0, 0);
            break;
        }
    }

    // The glyph shapes as a font of their own, unhinted. Each glyph of the
    // line is turned with the line and placed at a whole pixel of the layer,
    // its shape taking the fraction: every layer lies at a whole pixel, so
    // every copy of a glyph lies at a whole pixel of the page, where
    // rasterisers that keep drawn glyphs place them exactly.
    // The face owns its shapes: cairo may keep a face after the document.
    auto* shapes = new Shapes;
    CairoFace face(cairo_user_font_face_create());
    cairo_font_face_set_user_data(face.get(), &kShapesKey, shapes,
                                  [](void* p) { delete static_cast<Shapes*>(p); });
    const QTransform turn = QTransform().rotate(-scene.turn);
    Line line;
    line.shapes = face.get();
    std::vector<std::pair<int, QPoint>> kinds;  // shape and thousandths of the fraction
    for (const TextGlyphs::Placed& g : scene.text.glyphs) {
        const QPointF at = turn.map(g.at);
        const QPointF whole(std::floor(at.x()), std::floor(at.y()));
        const QPointF fraction = at - whole;
        const std::pair<int, QPoint> kind{g.shape, (fraction * 1000).toPoint()};
        auto it = std::find(kinds.begin(), kinds.end(), kind);
        if (it == kinds.end()) {
            kinds.push_back(kind);
            shapes->glyphs.push_back((turn * QTransform::fromTranslate(fraction.x(), fraction.y()))
                                         .map(scene.text.shapes[size_t(g.shape)]));
            it = kinds.end() - 1;
        }
        line.shaped.push_back(
            {static_cast<unsigned long>(it - kinds.begin()), whole.x(), whole.y()});
    }
    line.grownBase = shapes->glyphs.size();
    if (scene.outline > 0)
        for (size_t i = 0; i < line.grownBase; ++i)
            shapes->glyphs.push_back(OutlineRing(shapes->glyphs[i], scene.outline));
    cairo_user_font_face_set_init_func(face.get(), InitFont);
    cairo_user_font_face_set_render_glyph_func(face.get(), RenderGlyph);
    std::unique_ptr<cairo_font_options_t, Freed<cairo_font_options_t, cairo_font_options_destroy>>
        options(cairo_font_options_create());
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(c, options.get());
    SetFaces(scene, turn, options.get(), line);

    const QSizeF page = QSizeF(v.size()) * kPointsPerPixel;
    const Pictures pictures = MakePictures(scene);
    const ScaledRings rings = ScaledRingsOf(scene, *shapes, line.shaped);
    // The text is read from the face, or from the frontmost copy that is
    // not grown.
    const VectorScene::Layer* reading = nullptr;
    for (const std::vector<VectorScene::Layer>* layers : {&scene.group, &scene.layers})
        for (const VectorScene::Layer& l : *layers)
            if (!l.grown) reading = &l;
    std::vector<char> given(scene.text.text.size());
    const auto draw = [&](const VectorScene::Layer& l, const VectorScene::Layer& as) {
        DrawLayer(c, scene, *shapes, pictures, as, line, page, rings,
                  &l == reading ? &given : nullptr);
    };

    for (const VectorScene::Soft& soft : scene.soft)
        if (!soft.faceOnly) DrawSoft(c, soft);
    if (!scene.group.empty()) {
        // The layers opaque, back to front, through the mask of their opacities.
        cairo_push_group(c);
        for (const VectorScene::Layer& l : scene.group) {
            VectorScene::Layer opaque = l;
            opaque.opacity = 255;
            draw(l, opaque);
        }
        cairo_pop_group_to_source(c);
        const GroupMask mask = MaskOf(scene, *shapes, pictures, line, rings);
        if (mask.image) {
            cairo_save(c);
            cairo_translate(c, mask.box.x(), mask.box.y());
            cairo_scale(c, 1 / mask.scale, 1 / mask.scale);
            cairo_mask_surface(c, mask.image.get(), 0, 0);
            cairo_restore(c);
        }
    }
    bool faced = false;
    for (const VectorScene::Layer& l : scene.layers) {
        if (!faced && l.ofFace) {
            faced = true;
            for (const VectorScene::Soft& soft : scene.soft)
                if (soft.faceOnly) DrawSoft(c, soft);
        }
        draw(l, l);
    }

    cairo_surface_finish(surface.get());
    const cairo_status_t status = cairo_status(c) != CAIRO_STATUS_SUCCESS
                                      ? cairo_status(c)
                                      : cairo_surface_status(surface.get());
    if (status != CAIRO_STATUS_SUCCESS)
        throw PlatformError(QStringLiteral("Cannot write the PDF picture: %1")
                                .arg(QString::fromUtf8(cairo_status_to_string(status))));
    // The look is set in the finished document, as every cairo can have it.
    if (scene.settings.isEmpty()) return bytes;
    return PdfWithSettings(bytes, scene.settings);
}

}  // namespace rovedaru
