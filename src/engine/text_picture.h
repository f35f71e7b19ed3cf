#pragma once

#include "engine/text_style.h"

#include <QMarginsF>
#include <QPixmap>
#include <QSizeF>

// One line of text in a style, laid out once and drawn into a picture (with its shadows) at the
// device size it is shown at, so that showing it costs one blit per frame.
class TextPicture {
public:
    TextPicture(QString text, TextStyle style);

    const QString& text() const { return m_text; }
    const TextStyle& style() const { return m_style; }
    // The laid-out text's size, shadows not included.
    QSizeF size() const { return m_size; }
    // The room the shadows take around the text's rectangle.
    QMarginsF shadowMargins() const { return m_margins; }
    // The rectangle the picture covers, in the text's own coordinates.
    QRectF pictureRect() const;

    const QPixmap& pixmapAt(QSize pixels) const;

private:
    QImage paintAt(QSize pixels) const;

    QString m_text;
    TextStyle m_style;
    QFont m_font;
    qreal m_ascent = 0.0;
    QSizeF m_size;
    QMarginsF m_margins;
    mutable QSize m_cachedPixels;
    mutable QPixmap m_cached;
};

// Blurs an ARGB32 premultiplied image in place, close to a Gaussian of that sigma (in pixels).
void blurImage(QImage& image, double sigma);
