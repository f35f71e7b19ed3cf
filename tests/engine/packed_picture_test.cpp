#include "engine/camera_component.h"
#include "engine/game.h"
#include "engine/images.h"
#include "engine/packed_picture.h"
#include "engine/sprite_component.h"
#include "support/qt_printers.h"
#include "support/recorder.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A picture whose every pixel differs from its neighbours, so a band put back a row off, or a
// row put back from the wrong band, shows.
QImage patterned(QSize size, QImage::Format format)
{
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7, y * 3, (x ^ y) & 0xFF, format == QImage::Format_RGB32 ? 255 : 255 - (y & 0x7F)));
    }
    return image;
}

// Packed and unpacked again, band by band or whole, a picture comes back pixel for pixel: at
// heights that are and are not a whole number of bands, opaque or not.
TEST(PackedPictureTest, BandsUnpackToExactlyTheRowsTheyWereMadeFrom)
{
    const struct Case {
        const char* name;
        QSize size;
        QImage::Format format;
        int bands;
    } cases[] = {
        { "a last band of 44 rows", { 200, 300 }, QImage::Format_RGB32, 3 },
        { "exactly one band", { 7, PackedPicture::bandRows }, QImage::Format_ARGB32_Premultiplied, 1 },
        { "one row", { 33, 1 }, QImage::Format_RGB32, 1 },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QImage image = patterned(row.size, row.format);
        const auto packed = PackedPicture::pack(image);
        ASSERT_EQ(packed->bandCount(), row.bands);
        EXPECT_EQ(packed->size(), row.size);
        for (int index = 0; index < packed->bandCount(); ++index) {
            const QImage band = packed->unpack(index);
            EXPECT_EQ(band.format(), row.format);
            EXPECT_EQ(band, image.copy(packed->bandRect(index))) << "band " << index;
        }
        EXPECT_EQ(packed->unpackAll(), image);
    }
}

// A picture laid over a buffer of its own with wider rows packs the same as its plain copy; and
// a flat picture packs into far fewer bytes than its pixels.
TEST(PackedPictureTest, WideRowsAndFlatPictures)
{
    const QImage plain = patterned({ 50, 200 }, QImage::Format_RGB32);
    std::vector<uchar> buffer(size_t(plain.height()) * 256);
    for (int y = 0; y < plain.height(); ++y)
        std::memcpy(buffer.data() + y * 256, plain.constScanLine(y), size_t(plain.bytesPerLine()));
    const QImage wide(buffer.data(), plain.width(), plain.height(), 256, QImage::Format_RGB32);
    EXPECT_EQ(PackedPicture::pack(wide)->unpackAll(), plain);

    QImage flat(1560, 1024, QImage::Format_RGB32);
    flat.fill(QColor(120, 80, 40));
    EXPECT_LT(PackedPicture::pack(flat)->packedBytes(), flat.sizeInBytes() / 50);
}

// Nothing to pack, or a band that is not there: an empty picture and null bands, which draw
// nothing, rather than a crash.
TEST(PackedPictureTest, NothingPackedAndBandsOutOfRangeGiveNullPictures)
{
    const auto empty = PackedPicture::pack(QImage());
    EXPECT_EQ(empty->bandCount(), 0);
    EXPECT_TRUE(empty->unpackAll().isNull());
    const auto packed = PackedPicture::pack(patterned({ 10, 10 }, QImage::Format_RGB32));
    EXPECT_TRUE(packed->unpack(-1).isNull());
    EXPECT_TRUE(packed->unpack(1).isNull());
    EXPECT_TRUE(packed->bandRect(1).isEmpty());
}

// Two games showing the same tall picture, one kept whole and one packed, at the view's own
// scale; the camera goes down it.
class PackedPictureDrawingTest : public ::testing::Test {
protected:
    static constexpr QSize pictureSize { 600, 4000 };
    const QSizeF canvas { 1920, 1050 };

    void SetUp() override
    {
        const QImage picture = patterned(pictureSize, QImage::Format_RGB32);
        whole = add(*wholeGame, std::make_shared<const Sprite>(QStringLiteral("whole.png"), picture));
        packed = add(*packedGame, std::make_shared<const Sprite>(QStringLiteral("packed.png"), PackedPicture::pack(picture), pictureSize));
    }

    static SpriteComponent* add(Game& game, SpritePtr sprite)
    {
        auto* component = game.world()->add(std::make_unique<SpriteComponent>(std::move(sprite), Vector2 { 200.0f, 0.0f },
            Vector2 { float(pictureSize.width()), float(pictureSize.height()) }));
        game.step(0.0);
        return component;
    }

    QImage frame(Game& game, Vector2 camera, double opacity, QRect paintRect)
    {
        game.camera()->moveTo(camera);
        for (SpriteComponent* component : { whole, packed })
            component->setOpacity(opacity);
        game.step(0.0);
        QImage image(canvas.toSize(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        game.render(painter, canvas, paintRect);
        painter.end();
        // In the view, the paint event's own clip keeps the rest of the pane as it was.
        return paintRect.isEmpty() ? image : image.copy(paintRect);
    }

    std::unique_ptr<Game> wholeGame = makePlainGame();
    std::unique_ptr<Game> packedGame = makePlainGame();
    SpriteComponent* whole = nullptr;
    SpriteComponent* packed = nullptr;
};

// Drawn band by band, the picture gives the same pixels as drawn whole: wherever the camera
// stands (between pixels too), faded in, and when only part of the pane is repainted; and the
// component holds only the bands the screen can show, not the picture.
TEST_F(PackedPictureDrawingTest, BandsDrawTheSamePixelsAsTheWholePictureAndOnlyThoseOnScreenAreHeld)
{
    const struct Case {
        const char* name;
        Vector2 camera;
        double opacity;
        QRect paintRect;
    } cases[] = {
        { "at the top", { 960.0f, 525.0f }, 1.0, {} },
        { "between two pixels, faded in", { 960.0f, 1700.4f }, 0.4, {} },
        { "a band's edge across the repainted part", { 960.0f, 2000.0f }, 1.0, { 300, 380, 400, 100 } },
        { "at the bottom", { 960.0f, 3475.0f }, 1.0, {} },
        { "back at the top", { 960.0f, 525.0f }, 0.8, {} },
    };
    const int screenBands = int(std::ceil(canvas.height() / PackedPicture::bandRows));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QImage expected = frame(*wholeGame, row.camera, row.opacity, row.paintRect);
        const QImage drawn = frame(*packedGame, row.camera, row.opacity, row.paintRect);
        ASSERT_EQ(drawn.size(), expected.size());
        EXPECT_TRUE(drawn == expected);
        EXPECT_LE(packed->unpackedBands(), screenBands + 2);
        EXPECT_GT(packed->unpackedBands(), 0);
    }
    EXPECT_EQ(packed->sprite()->scaledCopies(), 0u) << "the whole picture was never unpacked";
}

}
