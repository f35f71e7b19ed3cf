#include "components/paint_text_component.h"
#include "engine/text_component.h"
#include "functions/game_function.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr QSize imageSize { 1000, 500 };
// Where the parent's origin lies in the test image.
constexpr QPointF origin { 500, 300 };

TextStyle titleStyle()
{
    return GameFunction::instance().getTextStyle(GameColors::indigo, 120.0);
}

QImage renderText(PaintTextComponent& text)
{
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(origin);
    text.renderTree(painter);
    return image;
}

// The bounding box of the pixels close to the text's colour, which leaves the shadow out.
QRect textPixels(const QImage& image, const QColor& color)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255 && std::abs(pixel.red() - color.red()) < 8 && std::abs(pixel.blue() - color.blue()) < 8)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Text and shadow share one picture, so every pixel of it fades by the same factor.
TEST(PaintTextComponentTest, TextAndShadowFadeTogether)
{
    PaintTextComponent text({ 0, 0 }, titleStyle());
    const QImage full = renderText(text);
    text.setOpacity(0.5);
    const QImage half = renderText(text);
    text.setOpacity(0.0);
    const QImage none = renderText(text);

    int visible = 0;
    int shadowOnly = 0;
    for (int y = 0; y < imageSize.height(); ++y) {
        for (int x = 0; x < imageSize.width(); ++x) {
            const int alpha = qAlpha(full.pixel(x, y));
            ASSERT_EQ(qAlpha(none.pixel(x, y)), 0);
            ASSERT_NEAR(qAlpha(half.pixel(x, y)), alpha / 2.0, 1.5) << x << "," << y;
            visible += alpha > 0;
            // Dark, fairly opaque pixels: the shadow, which must fade as well.
            shadowOnly += alpha > 100 && qRed(full.pixel(x, y)) < 20 && qBlue(full.pixel(x, y)) < 20;
        }
    }
    EXPECT_GT(visible, 1000);
    EXPECT_GT(shadowOnly, 50);
}

TEST(PaintTextComponentTest, SizeIsTheLaidOutTextWhateverThePosition)
{
    const TextComponent plain(QStringLiteral("터닉스 게임"), titleStyle());
    for (const Vector2 position : { Vector2 { 0, 0 }, Vector2 { 0, -100 }, Vector2 { 37.5f, 12 } }) {
        const PaintTextComponent text(position, titleStyle());
        EXPECT_EQ(text.size(), plain.size());
        EXPECT_EQ(text.text, "터닉스 게임");
    }
}

// The text is drawn offset by its own position: at (0, -100) with a centre anchor its middle
// shows 200 pixels above the parent's origin, and at (0, 0) top-left its corner is at the origin.
TEST(PaintTextComponentTest, DrawsOffsetByItsOwnPosition)
{
    PaintTextComponent title({ 0, -100 }, titleStyle());
    title.setAnchor(Anchor::center);
    const QRect centred = textPixels(renderText(title), GameColors::indigo);
    ASSERT_TRUE(centred.isValid());
    EXPECT_NEAR(centred.center().x(), origin.x(), 10);
    EXPECT_NEAR(centred.center().y(), origin.y() - 200, 20);

    PaintTextComponent corner({ 0, 0 }, titleStyle());
    const QRect atOrigin = textPixels(renderText(corner), GameColors::indigo);
    ASSERT_TRUE(atOrigin.isValid());
    EXPECT_NEAR(atOrigin.left(), origin.x(), 15);
    EXPECT_NEAR(atOrigin.top(), origin.y(), 40);
    EXPECT_LT(atOrigin.right(), origin.x() + corner.size().x);
    EXPECT_LT(atOrigin.bottom(), origin.y() + corner.size().y);
}

}
