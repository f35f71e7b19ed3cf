/*
 * Holds the shared drawing, colour and text helpers. Filled pieces go through paintShape, which
 * layers base, shadow, highlight and outline and gets its derived colours from mix. Text becomes a
 * path first, so it can be stroked and filled like a shape. The font family is the one value kept
 * between calls: loadGameFont stores it and gameFont reads it, so loading has to come first.
 */
#include "style.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace Style {

namespace {
    QString& fontFamily()
    {
        static QString family;
        return family;
    }
} // namespace

QPen outlinePen(qreal width, const QColor& color)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QImage blankCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    return image;
}

void prepare(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// t runs from 0 for a to 1 for b, alpha included: a channel of 107 mixed 0.1 toward 255 gives
// about 122.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    const auto lerp = [t](qreal x, qreal y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())),
        float(lerp(a.blueF(), b.blueF())), float(lerp(a.alphaF(), b.alphaF())));
}

// The shadow leans toward the outline brown rather than black, which keeps the
// colours warm instead of muddy.
QColor shadowOf(const QColor& base)
{
    return mix(base, outline, 0.28);
}

QColor highlightOf(const QColor& base)
{
    return mix(base, QColor(255, 255, 240), 0.35);
}

void paintShape(QPainter& painter, const QPainterPath& shape, const QColor& base, qreal shade,
    qreal width)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(base);
    painter.drawPath(shape);
    if (shade > 0) {
        painter.setBrush(shadowOf(base));
        // The strip that a copy shifted up and left leaves uncovered is the shadow. A square from
        // 0 to 100 with shade 6 keeps 94 to 100; the highlight keeps 0 to 3 and wins where the two
        // meet.
        painter.drawPath(shape.subtracted(shape.translated(-shade, -shade)));
        painter.setBrush(highlightOf(base));
        painter.drawPath(shape.subtracted(shape.translated(shade * 0.5, shade * 0.5)));
    }
    // A pen of width 0 still draws a hairline in Qt, so having no outline means skipping the
    // stroke.
    if (width > 0) {
        painter.setPen(outlinePen(width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    painter.restore();
}

void paintFlat(QPainter& painter, const QPainterPath& shape, const QColor& fill, qreal width)
{
    paintShape(painter, shape, fill, 0.0, width);
}

QPainterPath circle(QPointF centre, qreal radius)
{
    return ellipse(centre, radius, radius);
}

QPainterPath ellipse(QPointF centre, qreal rx, qreal ry)
{
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

QPainterPath roundRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Tries the files in turn, and one that exists but yields no font family passes on to the next.
// error is written only when all fail, and must not be null then.
bool loadGameFont(QString* error)
{
    const QStringList candidates { QStringLiteral(TUNNIX_GAME_FONT),
        QStringLiteral("assets/fonts/NanumSquareRoundEB.ttf") };
    for (const QString& path : candidates) {
        if (!QFile::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id >= 0 && !families.isEmpty()) {
            fontFamily() = families.first();
            return true;
        }
    }
    *error = QStringLiteral("cannot load the game font from %1").arg(candidates.join(QStringLiteral(" or ")));
    return false;
}

QFont gameFont(qreal pixelSize)
{
    QFont font(fontFamily());
    font.setPixelSize(int(pixelSize));
    // Other weights of the same family may be installed system-wide; asking
    // for ExtraBold makes sure the shipped file is the one used.
    font.setWeight(QFont::ExtraBold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPainterPath centredText(const QString& text, const QFont& font, QPointF centre)
{
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    // This is the box of the drawn glyphs, not the line height, so the baseline depends on the
    // text: a descender moves it up.
    const QRectF box = path.boundingRect();
    return path.translated(centre - box.center());
}

void paintBoldText(QPainter& painter, const QPainterPath& text, const QColor& fill,
    qreal outlineWidth, qreal shadowOffset)
{
    painter.save();
    // The stroke is centred on the glyph edge and the fill hides its inner half, so the pen is
    // doubled: outlineWidth 5 needs a pen of 10 to show 5 outside.
    const QPen thick = outlinePen(outlineWidth * 2);
    painter.strokePath(text.translated(shadowOffset, shadowOffset), thick);
    painter.fillPath(text.translated(shadowOffset, shadowOffset), outline);
    painter.strokePath(text, thick);
    painter.fillPath(text, fill);
    painter.restore();
}

qreal jitter(quint32 i)
{
    // SplitMix-style integer hash: cheap, well spread and identical everywhere.
    quint32 x = i * 0x9E3779B9u + 0x7F4A7C15u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    // Dividing by 2 to the power of 32 keeps even the largest x, 4294967295, below 1.
    return qreal(x) / 4294967296.0;
}

} // namespace Style
