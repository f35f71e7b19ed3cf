/*
 * Holds PngRowScaler::decodeScaledDown to the pixels Qt gives when it loads a whole PNG and
 * smooth-scales it. The fixture writes noise pictures into a temporary folder of its own, while
 * one test reads the game's pictures from the Images folder. A null image is the scaler's answer
 * to input it does not take, so the comparing tests rule that out before they look at pixels, and
 * the last test asks for it case by case.
 */
#include "engine/png_row_scaler.h"

#include "engine/images.h"

#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What the game drew before: the whole picture decoded, then Qt's smooth scaling.
QImage wholeThenScaled(const QString& path, QSize pixels)
{
    // The conversion comes before the scaling, so Qt blends pixels of the same format the scaler
    // returns. Ignoring the aspect ratio gives exactly the size asked for, even one as distorted
    // as 200 x 3.
    return QImage(path).convertToFormat(QImage::Format_RGB32).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Where each of two images first differs, for a readable failure.
std::string firstDifference(const QImage& a, const QImage& b)
{
    // This must come first: the loops take their bounds from a alone, and pixel() needs
    // coordinates that lie inside b as well.
    if (a.size() != b.size() || a.format() != b.format())
        return "size or format differ";
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("first at %1,%2: %3 vs %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16)
                    .toStdString();
        }
    }
    return "none";
}

class PngRowScalerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip during SetUp also keeps the test body from running, so no test meets a scaler
        // that cannot work.
        if (!PngRowScaler::isAvailable())
            GTEST_SKIP() << "built without libpng: every picture is decoded whole";
    }

    // An opaque picture of noise, where any wrong weight or row shows.
    QString noise(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        // The seed depends on the size alone, so a failing picture comes out the same on the next
        // run.
        QRandomGenerator random(size.width() * 7919 + size.height());
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
        // The name is fixed: a second call within one test would overwrite the first picture.
        const QString path = folder.filePath(QStringLiteral("noise.png"));
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(PngRowScalerTest, TheGameBackgroundsComeOutAsDecodingWholeAndScalingWould)
{
    // The pane's scale on a 1920 x 1080 screen (0.8125), a small window, and odd sizes.
    const QString images = Images::instance().folder();
    const struct {
        const char* file;
        QSize pixels;
    } cases[] = {
        { "game_background.png", { 1560, 3459 } },
        { "game_background.png", { 997, 2210 } },
        { "main_page_background.png", { 1560, 878 } },
        { "main_page_background.png", { 1919, 1079 } },
        { "title.png", { 641, 361 } },
    };
    for (const auto& picture : cases) {
        const QString path = images + QLatin1Char('/') + QLatin1String(picture.file);
        const QImage rows = PngRowScaler::decodeScaledDown(path, picture.pixels);
        const QImage expected = wholeThenScaled(path, picture.pixels);
        ASSERT_FALSE(rows.isNull()) << picture.file;
        EXPECT_EQ(rows.format(), QImage::Format_RGB32);
        EXPECT_TRUE(rows == expected) << picture.file << " at " << picture.pixels.width() << "x" << picture.pixels.height()
                                      << ": " << firstDifference(rows, expected);
    }
}

TEST_F(PngRowScalerTest, NoiseScaledDownByEveryKindOfRatioKeepsQtsPixels)
{
    const QString path = noise({ 211, 157 });
    // Against 211 x 157, the first target drops one pixel per axis, 105 x 78 is just under half, 1
    // x 1 blends the whole picture into one pixel, and 200 x 3 and 7 x 150 shrink the two axes
    // very unequally.
    for (const QSize pixels : { QSize(210, 156), QSize(105, 78), QSize(1, 1), QSize(200, 3), QSize(7, 150), QSize(64, 64) }) {
        const QImage rows = PngRowScaler::decodeScaledDown(path, pixels);
        ASSERT_FALSE(rows.isNull()) << pixels.width() << "x" << pixels.height();
        const QImage expected = wholeThenScaled(path, pixels);
        EXPECT_TRUE(rows == expected) << pixels.width() << "x" << pixels.height() << ": " << firstDifference(rows, expected);
    }
}

TEST_F(PngRowScalerTest, WhatItDoesNotReadIsLeftToTheUsualDecodingAsANullImage)
{
    const QString opaque = noise({ 40, 30 });
    EXPECT_TRUE(PngRowScaler::decodeScaledDown(opaque, { 40, 30 }).isNull()) << "the same size";
    // The height shrinks from 30 to 20 but the width grows from 40 to 80; one growing axis is
    // enough for a refusal.
    EXPECT_TRUE(PngRowScaler::decodeScaledDown(opaque, { 80, 20 }).isNull()) << "larger on one axis";
    EXPECT_TRUE(PngRowScaler::decodeScaledDown(opaque, { 0, 0 }).isNull()) << "empty";

    QImage clear(40, 30, QImage::Format_ARGB32);
    // A half-transparent fill gives the file an alpha channel that matters; the target 20 x 15 is
    // smaller on both axes, so size cannot be the reason for the null image.
    clear.fill(QColor(10, 20, 30, 128));
    const QString withAlpha = folder.filePath(QStringLiteral("alpha.png"));
    ASSERT_TRUE(clear.save(withAlpha));
    EXPECT_TRUE(PngRowScaler::decodeScaledDown(withAlpha, { 20, 15 }).isNull()) << "transparency";

    const QString palette = folder.filePath(QStringLiteral("palette.png"));
    ASSERT_TRUE(QImage(opaque).convertToFormat(QImage::Format_Indexed8).save(palette));
    EXPECT_TRUE(PngRowScaler::decodeScaledDown(palette, { 20, 15 }).isNull()) << "a palette";

    // A file cut short: the rows run out half-way, and the caller's own decoding says why.
    QFile whole(opaque);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(folder.filePath(QStringLiteral("cut.png")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The first half keeps the PNG header intact, so the failure comes only once pixel data is
    // being read.
    cut.write(bytes.left(bytes.size() / 2));
    // Closing writes out what is still buffered, before the scaler opens the file by its name.
    cut.close();
    EXPECT_TRUE(PngRowScaler::decodeScaledDown(cut.fileName(), { 20, 15 }).isNull()) << "a truncated file";
    EXPECT_TRUE(PngRowScaler::decodeScaledDown(folder.filePath(QStringLiteral("missing.png")), { 20, 15 }).isNull());
}

}
