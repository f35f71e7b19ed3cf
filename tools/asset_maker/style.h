#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QString>

// The shared look of every picture: one palette, one outline, one way of
// shading a shape. Keeping these in one place is what makes the art coherent.
namespace Style {

inline const QColor outline { 0x3B, 0x24, 0x18 };
inline constexpr qreal outlineWidth = 4.0;

inline const QColor skyTop { 0x8F, 0xD3, 0xFF };
inline const QColor skyBottom { 0xD8, 0xF1, 0xFF };
inline const QColor grass { 0x6B, 0xBF, 0x3A };
inline const QColor topsoil { 0xB0, 0x7A, 0x4A };
inline const QColor earthDeep { 0x5A, 0x3A, 0x26 };
inline const QColor earthBottom { 0x2A, 0x1A, 0x12 };
inline const QColor menuOrange { 0xFF, 0xAB, 0x40 };
inline const QColor gold { 0xFF, 0xC8, 0x3D };
inline const QColor cream { 0xFF, 0xF6, 0xE0 };
inline const QColor stone { 0x9C, 0x8E, 0x84 };
inline const QColor cloud { 0xFF, 0xFF, 0xFF };

QPen outlinePen(qreal width = outlineWidth, const QColor& color = outline);

// A transparent canvas in the format QPainter draws fastest into.
QImage blankCanvas(int width, int height);
// Starts painting with antialiasing on; every picture uses this.
void prepare(QPainter& painter);

QColor mix(const QColor& a, const QColor& b, qreal t);
QColor shadowOf(const QColor& base);
QColor highlightOf(const QColor& base);

// Fills a shape with its base colour, a shadow crescent on the lower right,
// a highlight crescent on the upper left (light comes from the top left) and
// strokes the outline. shade is the crescent width; 0 draws it flat.
void paintShape(QPainter& painter, const QPainterPath& shape, const QColor& base,
    qreal shade = 6.0, qreal width = outlineWidth);
void paintFlat(QPainter& painter, const QPainterPath& shape, const QColor& fill,
    qreal width = outlineWidth);

QPainterPath circle(QPointF centre, qreal radius);
QPainterPath ellipse(QPointF centre, qreal rx, qreal ry);
QPainterPath roundRect(const QRectF& rect, qreal radius);

// The game's font, loaded once from the file the game ships.
bool loadGameFont(QString* error);
QFont gameFont(qreal pixelSize);
// The outline of a text line centred on a point.
QPainterPath centredText(const QString& text, const QFont& font, QPointF centre);
// Text with a thick dark outline and a small drop shadow, readable anywhere.
void paintBoldText(QPainter& painter, const QPainterPath& text, const QColor& fill,
    qreal outlineWidth, qreal shadowOffset);

// A repeatable pseudo-random value in [0, 1) for index i; scenery placement
// uses it so that every run draws exactly the same picture.
qreal jitter(quint32 i);

} // namespace Style
