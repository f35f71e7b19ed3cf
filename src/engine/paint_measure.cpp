/*
 * Takes the place of a real canvas: QPainter sends its calls to an engine that paints no pixels
 * and only grows a rectangle. Pictures, shapes and text are reduced to a box in the painter's
 * coordinates, which note() widens, maps, clips and unites with the total. The device owns the
 * engine and lends it to each painter opened on it. Nothing resets the total, so a separate
 * measurement needs a new device.
 */
#include "engine/paint_measure.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

class MeasureEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating transforms itself, so shapes arrive
    // untransformed and note() has to map them.
    MeasureEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState&) override { }

    void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { note(rect, false); }
    void drawImage(const QRectF& rect, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        note(rect, false);
    }
    void drawTiledPixmap(const QRectF& rect, const QPixmap&, const QPointF&) override { note(rect, false); }
    // The box of the control points encloses the curve without solving for its extremes, so it can
    // come out larger than the curve itself.
    void drawPath(const QPainterPath& path) override { note(path.controlPointRect(), true); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        polygon.reserve(count);
        for (int index = 0; index < count; ++index)
            polygon.append(points[index]);
        note(polygon.boundingRect(), true, mode == PolylineMode);
    }
    void drawTextItem(const QPointF& origin, const QTextItem& text) override
    {
        // The origin lies on the baseline: at y 20, with ascent 12 and descent 4, the box runs
        // from 8 to 24.
        note(QRectF(origin.x(), origin.y() - text.ascent(), text.width(), text.ascent() + text.descent()), false);
    }

    QRectF painted;

private:
    // Lines and outlines reach half the pen beyond the shape; a polyline has no fill.
    void note(QRectF rect, bool shape, bool lineOnly = false)
    {
        const QPainter* drawing = painter();
        const bool stroked = shape && drawing->pen().style() != Qt::NoPen;
        if (shape && !stroked && (lineOnly || drawing->brush().style() == Qt::NoBrush))
            return;
        // Widening comes before mapping, so the pen is scaled along with the shape. It also gives
        // a horizontal line some height; without it the line would count as empty below and be
        // lost.
        if (stroked) {
            const qreal half = std::max<qreal>(drawing->pen().widthF(), 1.0) / 2.0;
            rect.adjust(-half, -half, half, half);
        }
        QRectF onDevice = drawing->combinedTransform().mapRect(rect);
        if (drawing->hasClipping())
            onDevice &= drawing->combinedTransform().mapRect(drawing->clipBoundingRect());
        if (!onDevice.isEmpty())
            painted |= onDevice;
    }
};

}

PaintMeasure::PaintMeasure(const QPaintDevice& like)
    : m_engine(std::make_unique<MeasureEngine>())
    , m_dpiX(like.logicalDpiX())
    , m_dpiY(like.logicalDpiY())
{
}

PaintMeasure::~PaintMeasure() = default;

QRect PaintMeasure::painted() const
{
    return static_cast<const MeasureEngine&>(*m_engine).painted.toAlignedRect();
}

QPaintEngine* PaintMeasure::paintEngine() const
{
    return m_engine.get();
}

int PaintMeasure::metric(PaintDeviceMetric metric) const
{
    // As large as any canvas, so that nothing is cut off before it is measured.
    constexpr int side = 1 << 16;
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
        return side;
    case PdmWidthMM:
    case PdmHeightMM:
        // An inch is 25.4 mm, kept in whole numbers: at 96 dpi, 65536 * 254 / 960 gives 17339.
        return side * 254 / (10 * m_dpiX);
    case PdmDpiX:
    case PdmPhysicalDpiX:
        return m_dpiX;
    case PdmDpiY:
    case PdmPhysicalDpiY:
        return m_dpiY;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return 0;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}
