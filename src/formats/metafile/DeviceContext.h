// SPDX-License-Identifier: GPL-3.0-or-later
// A device context in the manner of Windows GDI that paints with QPainter. Its
// drawing operations are public because WMF and EMF records are replayed
// through the same context: the two formats share their objects, mapping and
// drawing calls. DeviceContext.cpp holds its state, mapping, objects, pens and
// brushes; DeviceContextPaint.cpp its shapes and images; DeviceContextText.cpp
// its text; DeviceContextClip.cpp its paths and clipping.
#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace rovedaru::metafile {

struct PenSpec {
    quint32 style = 0;  // PS_* style, end cap, join and type bits
    double width = 0;   // logical units; 0 is one device pixel
    QColor color = Qt::black;
    bool extended = false;       // from an extended pen: dashes may be wide
    std::vector<double> dashes;  // user style, logical units
};

struct BrushSpec {
    quint32 style = 0;  // BS_SOLID, BS_NULL, BS_HATCHED or a pattern
    QColor color = Qt::white;
    quint32 hatch = 0;
    QImage pattern;  // null when the pattern could not be decoded
};

// The colour of a pattern brush whose bitmap could not be decoded.
const QColor kPatternFallback(128, 128, 128);

struct FontSpec {
    int height = 0;  // > 0 cell height, < 0 character height, logical units
    int width = 0;
    int escapement = 0;  // tenths of a degree, counter-clockwise
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 1;
    int pitchAndFamily = 0;
    QString face;
};

// Palettes and regions only hold their slot in the object table.
using GdiObject = std::variant<std::monostate, PenSpec, BrushSpec, FontSpec>;

class DeviceContext {
public:
    // Device coordinates are the reference device's pixels; deviceToImage
    // places them on the image and pixelsPerMm serves the metric map modes.
    DeviceContext(QImage& image, const QTransform& deviceToImage, QSizeF pixelsPerMm);
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Mapping from logical to device coordinates.
    void setMapMode(int mode);
    void setWindowOrg(QPointF origin) { state_.windowOrg = origin; }
    void setViewportOrg(QPointF origin) { state_.viewportOrg = origin; }
    void offsetWindowOrg(QPointF delta) { state_.windowOrg += delta; }
    void offsetViewportOrg(QPointF delta) { state_.viewportOrg += delta; }
    void setWindowExt(QSizeF extent);
    void setViewportExt(QSizeF extent);
    void scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    void setWorldTransform(const QTransform& world);
    void modifyWorldTransform(const QTransform& world, quint32 mode);

    void saveDc();
    // Negative: that many levels back; positive: the level of that number.
    void restoreDc(int which);

    // The object table: WMF fills the lowest free slot, EMF names its index.
    void addObject(GdiObject object);
    void setObject(quint32 index, GdiObject object);
    // An index with the top bit set names a stock object.
    void selectObject(quint32 index);
    void deleteObject(quint32 index);

    void setTextColor(QColor color) { state_.textColor = color; }
    void setBkColor(QColor color) { state_.bkColor = color; }
    void setBkMode(int mode) { state_.opaque = mode == 2; }
    void setPolyFillMode(int mode);
    void setTextAlign(quint32 align) { state_.textAlign = align; }
    void setArcDirection(int direction) { state_.clockwise = direction == 2; }
    // Bytes in the code page of the selected font's character set.
    [[nodiscard]] QString decodeAnsi(QByteArrayView bytes) const;

    void moveTo(QPointF point);
    void lineTo(QPointF point);
    void polyline(const std::vector<QPointF>& points);
    void polylineTo(const std::vector<QPointF>& points);
    void polyBezier(const std::vector<QPointF>& points);
    void polyBezierTo(const std::vector<QPointF>& points);
    void polygon(const std::vector<QPointF>& points);
    void polyPolyline(const std::vector<std::vector<QPointF>>& lines);
    void polyPolygon(const std::vector<std::vector<QPointF>>& polygons);
    void rectangle(const QRectF& box);
    void roundRect(const QRectF& box, QSizeF corner);
    void ellipse(const QRectF& box);
    enum class ArcKind { Arc, ArcTo, Pie, Chord };
    void arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end);
    void angleArc(QPointF center, double radius, double startDegrees, double sweepDegrees);
    void setPixel(QPointF point, QColor color);
    // dx: advances in logical units, one per character or empty.
    void textOut(QPointF reference, const QString& text, const std::vector<double>& dx,
                 quint32 options, std::optional<QRectF> rect);
    // Fills with the brush, black or white, or inverts, by raster operation.
    void patBlt(const QRectF& box, quint32 rop);
    // src is in the image's pixels, top row 0.
    void drawImage(const QRectF& dest, const QImage& image, QRectF src, quint32 rop);

    void beginPath();
    void endPath() { pathOpen_ = false; }
    void abortPath();
    void closeFigure();
    void fillPath();
    void strokePath();
    void strokeAndFillPath();
    void selectClipPath(int mode);

    void intersectClipRect(const QRectF& box);
    void excludeClipRect(const QRectF& box);
    // Rectangles in device coordinates combined by RGN_* mode; none with
    // RGN_COPY removes the clip.
    void selectClipRects(const std::vector<QRectF>& rects, int mode);
    // Fills rectangles in device coordinates with the brush of that index, or
    // with the selected brush.
    void fillRegion(const std::vector<QRectF>& rects, std::optional<quint32> brush);
    void resetClip();

private:
    // Edges times rows handed to the rasteriser so far, and the most a
    // picture may ask for.
    static constexpr double kRasterBudget = 4e8;
    double rasterWork_ = 0;

    struct State {
        int mapMode = 1;
        QPointF windowOrg, viewportOrg;
        QSizeF windowExt{1, 1}, viewportExt{1, 1};
        QTransform world;
        PenSpec pen;
        BrushSpec brush;
        FontSpec font;
        QColor textColor = Qt::black;
        QColor bkColor = Qt::white;
        bool opaque = true;
        Qt::FillRule fillRule = Qt::OddEvenFill;
        quint32 textAlign = 0;
        bool clockwise = false;
        QPointF position;
        std::optional<QPainterPath> clip;  // image coordinates
    };

    [[nodiscard]] QTransform pageTransform() const;
    // Logical to image coordinates; nullopt when it is not usable.
    [[nodiscard]] std::optional<QTransform> transform() const;
    [[nodiscard]] QPen devicePen(const QTransform& t) const;
    [[nodiscard]] QBrush deviceBrush() const;
    [[nodiscard]] QPainterPath arcPath(ArcKind kind, const QRectF& box, QPointF start, QPointF end,
                                       const QTransform& t, QPointF* endPoint) const;
    void applyClip();
    void combineClip(const QPainterPath& shape, int mode);
    // Adds a logical figure to the open path, or paints it.
    void shape(const QPainterPath& logical, bool fill, bool stroke);
    void paint(QPainterPath device, bool fill, bool stroke, const QTransform& t);
    void continuePath(const std::vector<QPointF>& points, bool bezier);
    void finishPath(bool fill, bool stroke);
    void drawText(const QString& text, const std::vector<double>& dx, QPointF reference,
                  const QTransform& t);

    QImage& image_;
    QPainter painter_;
    QTransform deviceToImage_;
    QSizeF pixelsPerMm_;
    QRectF limit_;  // image area with a wide margin; farther geometry is cut
    State state_;
    std::vector<State> saved_;
    std::vector<std::optional<GdiObject>> objects_;
    std::set<std::size_t> freeSlots_;
    QPainterPath path_;  // image coordinates
    bool pathOpen_ = false;
    bool figureOpen_ = false;
};

}  // namespace rovedaru::metafile
