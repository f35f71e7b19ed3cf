#include "engine/images.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// Every thread of the global pool waits until the holder goes.
class BusyThreadPool {
public:
    BusyThreadPool()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        m_threads = pool->maxThreadCount();
        for (int index = 0; index < m_threads; ++index)
            pool->start([this] {
                m_started.release();
                m_release.acquire();
            });
        m_started.acquire(m_threads);
    }
    ~BusyThreadPool() { m_release.release(m_threads); }

private:
    int m_threads = 0;
    QSemaphore m_started;
    QSemaphore m_release;
};

// The image cache pointed at a folder of the test's own pictures: an opaque 200 x 100 one and a
// 80 x 80 one with transparency. The game's folder comes back afterwards.
class ImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImage opaque(200, 100, QImage::Format_RGB32);
        for (int y = 0; y < opaque.height(); ++y) {
            for (int x = 0; x < opaque.width(); ++x)
                opaque.setPixel(x, y, qRgb(x, y * 2, (x * y) & 0xFF));
        }
        ASSERT_TRUE(opaque.save(folder.filePath(QStringLiteral("opaque.png"))));
        QImage clear(80, 80, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        QPainter(&clear).fillRect(10, 10, 40, 60, QColor(20, 200, 90, 180));
        ASSERT_TRUE(clear.save(folder.filePath(QStringLiteral("clear.png"))));
        images.setFolder(folder.path());
        images.setFailureHandler([this](const QString& message) { failures.append(message); });
    }

    void TearDown() override
    {
        images.setFailureHandler({});
        images.setFolder(gameFolder);
    }

    // Decodings are handed over through the event loop, as in the running game.
    bool handedOver()
    {
        return QTest::qWaitFor([this] { return !images.isDecoding(); }, 20'000);
    }

    Images& images = Images::instance();
    const QString gameFolder = Images::instance().folder();
    QTemporaryDir folder;
    QStringList failures;
};

TEST_F(ImagesTest, UnplannedPicturesKeepTheirOriginalInTheFormatThePainterCopiesFastest)
{
    const SpritePtr opaque = images.load(QStringLiteral("opaque.png"));
    const SpritePtr clear = images.load(QStringLiteral("clear.png"));
    EXPECT_EQ(opaque->image().format(), QImage::Format_RGB32);
    EXPECT_EQ(clear->image().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(images.load(QStringLiteral("opaque.png")), opaque) << "decoded once, shared";
    EXPECT_EQ(opaque->pixmapAt({ 50, 25 }).size(), QSize(50, 25));
    EXPECT_FALSE(opaque->image().isNull()) << "an unplanned picture may be drawn at any size";
}

TEST_F(ImagesTest, APlannedPictureIsDecodedAtItsDrawnSizeAwayFromTheGuiThreadAndKeepsNoOriginal)
{
    images.planDrawnSizes({ { QStringLiteral("opaque.png"), { 100, 50 } }, { QStringLiteral("clear.png"), { 60, 60 } } });
    EXPECT_FALSE(images.isDecoding()) << "nothing starts before the view knows its scale";
    {
        // The worker threads are held busy, so the decoding is seen waiting for them while the
        // GUI thread goes on (a small picture would otherwise be decoded before it is looked at).
        BusyThreadPool busy;
        images.setDrawScale(0.5);
        EXPECT_TRUE(images.isDecoding());
    }
    ASSERT_TRUE(handedOver());

    const SpritePtr opaque = images.load(QStringLiteral("opaque.png"));
    EXPECT_TRUE(opaque->image().isNull());
    EXPECT_EQ(opaque->imageSize(), QSize(200, 100)) << "the file's own size, for components without one";
    const QImage drawn = opaque->pixmapAt({ 50, 25 }).toImage();
    const QImage wholeThenScaled = QImage(folder.filePath(QStringLiteral("opaque.png")))
                                       .convertToFormat(QImage::Format_RGB32)
                                       .scaled(50, 25, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(drawn.convertToFormat(QImage::Format_RGB32), wholeThenScaled) << "the same pixels as scaling the original";
    EXPECT_EQ(images.load(QStringLiteral("clear.png"))->pixmapAt({ 30, 30 }).size(), QSize(30, 30));
    EXPECT_EQ(images.decodedAgainCount(), 0);

    // A size nobody planned is decoded again from the file, and counted.
    EXPECT_EQ(opaque->pixmapAt({ 120, 60 }).size(), QSize(120, 60));
    EXPECT_EQ(images.decodedAgainCount(), 1);
    EXPECT_TRUE(failures.isEmpty());
}

// A picture planned to be kept packed is decoded at its drawn size like the others, and held in
// packed bands only: the same pixels as a plain planned picture's, unpacked where they are drawn.
TEST_F(ImagesTest, APlannedPictureKeptPackedHoldsBandsOfTheSamePixelsAndNoPicture)
{
    const QString plainCopy = QStringLiteral("plain.png");
    ASSERT_TRUE(QFile::copy(folder.filePath(QStringLiteral("opaque.png")), folder.filePath(plainCopy)));
    images.planDrawnSizes({ { QStringLiteral("opaque.png"), { 200, 100 }, false, true }, { plainCopy, { 200, 100 } } });
    images.setDrawScale(1.5);
    ASSERT_TRUE(handedOver());

    const SpritePtr packed = images.load(QStringLiteral("opaque.png"));
    ASSERT_NE(packed->packed(), nullptr);
    EXPECT_TRUE(packed->image().isNull());
    EXPECT_EQ(packed->imageSize(), QSize(200, 100));
    EXPECT_EQ(packed->packed()->size(), QSize(300, 150));
    EXPECT_EQ(packed->packed()->bandCount(), 2);
    EXPECT_EQ(packed->scaledCopies(), 0u);
    const QImage plain = images.load(plainCopy)->pixmapAt({ 300, 150 }).toImage();
    EXPECT_EQ(packed->packed()->unpackAll(), plain.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(failures.isEmpty());
}

// A picture planned to be decoded when asked for is not held ahead with the others, yet its
// pixels are read through once (a file that cannot be decoded is still found early). Asked for,
// it is decoded at its drawn size, with the same pixels as the others, and keeps no original;
// forgotten, the cache holds nothing of it.
TEST_F(ImagesTest, APictureDecodedWhenAskedIsCheckedAheadAndDecodedAtItsDrawnSizeWhenAsked)
{
    images.planDrawnSizes({ { QStringLiteral("opaque.png"), { 100, 50 }, true }, { QStringLiteral("clear.png"), { 60, 60 } } });
    images.setDrawScale(0.5);
    ASSERT_TRUE(handedOver());
    EXPECT_TRUE(images.holds(QStringLiteral("clear.png")));
    EXPECT_FALSE(images.holds(QStringLiteral("opaque.png"))) << "not decoded ahead";

    const SpritePtr opaque = images.load(QStringLiteral("opaque.png"));
    EXPECT_TRUE(opaque->image().isNull()) << "no original kept";
    const QImage wholeThenScaled = QImage(folder.filePath(QStringLiteral("opaque.png")))
                                       .convertToFormat(QImage::Format_RGB32)
                                       .scaled(50, 25, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(opaque->pixmapAt({ 50, 25 }).toImage().convertToFormat(QImage::Format_RGB32), wholeThenScaled);
    EXPECT_EQ(images.decodedAgainCount(), 0);
    images.forget(QStringLiteral("opaque.png"));
    EXPECT_FALSE(images.holds(QStringLiteral("opaque.png")));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();

    // Pixels that cannot be decoded are reported by the check, before anyone asks.
    images.clear();
    QFile broken(folder.filePath(QStringLiteral("opaque.png")));
    ASSERT_TRUE(broken.open(QIODevice::ReadWrite));
    broken.seek(broken.size() / 2);
    broken.write(QByteArray(64, '\x5a'));
    broken.close();
    images.planDrawnSizes({ { QStringLiteral("opaque.png"), { 100, 50 }, true } });
    images.setDrawScale(0.5);
    ASSERT_TRUE(handedOver());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(QLatin1String("opaque.png"))) << failures.first().toStdString();
    EXPECT_FALSE(images.holds(QStringLiteral("opaque.png")));
}

TEST_F(ImagesTest, APictureAskedForWhileItIsDecodedIsWaitedFor)
{
    images.planDrawnSizes({ { QStringLiteral("opaque.png"), { 100, 50 } } });
    images.setDrawScale(1.0);
    const SpritePtr opaque = images.load(QStringLiteral("opaque.png"));
    ASSERT_FALSE(opaque->isNull());
    EXPECT_FALSE(images.isDecoding());
    EXPECT_EQ(opaque->pixmapAt({ 100, 50 }).size(), QSize(100, 50));
    EXPECT_EQ(images.decodedAgainCount(), 0);
    // The worker's own hand-over comes later and changes nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(images.load(QStringLiteral("opaque.png")), opaque);
}

TEST_F(ImagesTest, APlannedPictureDecodedWholeLetsItsOriginalGoOnceItsCopyExists)
{
    // The first screen's pictures are decoded before the view knows its scale.
    images.planDrawnSizes({ { QStringLiteral("opaque.png"), { 100, 50 } } });
    const SpritePtr opaque = images.load(QStringLiteral("opaque.png"));
    EXPECT_FALSE(opaque->image().isNull());
    EXPECT_EQ(opaque->pixmapAt({ 81, 41 }).size(), QSize(81, 41));
    EXPECT_TRUE(opaque->image().isNull());
    EXPECT_EQ(opaque->pixmapAt({ 81, 41 }).size(), QSize(81, 41));
    EXPECT_EQ(images.decodedAgainCount(), 0);
}

TEST_F(ImagesTest, PixelsThatCannotBeDecodedAreReportedWithTheFileAndDrawNothing)
{
    QFile file(folder.filePath(QStringLiteral("opaque.png")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("IDAT");
    ASSERT_GT(data, 0);
    bytes.replace(data + 4, 64, QByteArray(64, 'x'));
    file.seek(0);
    file.write(bytes);
    file.close();

    images.planDrawnSizes({ { QStringLiteral("opaque.png"), { 100, 50 } } });
    images.setDrawScale(1.0);
    ASSERT_TRUE(handedOver());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.front().contains(folder.filePath(QStringLiteral("opaque.png")))) << failures.front().toStdString();
    const SpritePtr broken = images.load(QStringLiteral("opaque.png"));
    EXPECT_TRUE(broken->isNull());
    EXPECT_EQ(failures.size(), 1) << "reported once";
}

// A sprite keeps one copy per drawn size: asked again, the same copy comes back; a fifth size
// lets the oldest go; every copy has the picture's pixels at its size.
TEST(ImagesSpriteCopiesTest, OneCopyPerSizeAtMostFour)
{
    QImage red(40, 20, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    const Sprite sprite(QStringLiteral("red.png"), red);

    const qint64 first = sprite.pixmapAt({ 80, 40 }).cacheKey();
    EXPECT_EQ(sprite.pixmapAt({ 80, 40 }).cacheKey(), first) << "a second frame reuses the copy";
    EXPECT_EQ(sprite.scaledCopies(), 1u);

    const QSize sizes[] = { { 10, 5 }, { 20, 10 }, { 30, 15 }, { 50, 25 } };
    for (const QSize& size : sizes) {
        const QPixmap& copy = sprite.pixmapAt(size);
        EXPECT_EQ(copy.size(), size);
        EXPECT_EQ(copy.toImage().pixelColor(size.width() / 2, size.height() / 2), QColor(Qt::red));
    }
    EXPECT_EQ(sprite.scaledCopies(), 4u) << "no more than four sizes are kept";
    EXPECT_NE(sprite.pixmapAt({ 80, 40 }).cacheKey(), first) << "the oldest size was let go";
}

}
