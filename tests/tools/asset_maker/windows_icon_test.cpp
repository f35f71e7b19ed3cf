/*
 * Checks the bytes that windowsIcon() makes from a list of images. One test reads the header and
 * directory back as little-endian numbers, follows each entry to its PNG and decodes it. The other
 * expects an empty result when one image does not fit the format.
 */
#include "windows_icon.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

quint16 read16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 read32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

QImage filled(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Every entry of the directory points at a PNG of the size it names, one after the other
// with nothing between: the layout Windows' icon reader walks.
TEST(WindowsIconTest, TheDirectoryNamesEachImageWhereItLies)
{
    // 256 is the largest size an entry can name, and the transparent image shows whether alpha
    // survives.
    const std::vector<QImage> images { filled(16, Qt::red), filled(48, Qt::green), filled(256, Qt::transparent) };
    const QByteArray icon = windowsIcon(images);
    ASSERT_GE(icon.size(), 6 + 3 * 16);
    EXPECT_EQ(read16(icon, 0), 0);
    EXPECT_EQ(read16(icon, 2), 1);
    ASSERT_EQ(read16(icon, 4), 3);

    // The first image starts right after the 6-byte header and three 16-byte entries, at 54; each
    // later one must start where the last ended.
    quint32 expectedOffset = 6 + 3 * 16;
    for (int index = 0; index < 3; ++index) {
        const qsizetype entry = 6 + 16 * index;
        const int size = images[size_t(index)].width();
        // One byte holds at most 255, so a side of 256 is written as 0.
        EXPECT_EQ(quint8(icon[entry]), size == 256 ? 0 : size) << "entry " << index;
        EXPECT_EQ(quint8(icon[entry + 1]), size == 256 ? 0 : size) << "entry " << index;
        EXPECT_EQ(read16(icon, entry + 6), 32) << "entry " << index;
        const quint32 length = read32(icon, entry + 8);
        const quint32 offset = read32(icon, entry + 12);
        EXPECT_EQ(offset, expectedOffset) << "entry " << index;
        // Stops here if the entry points past the end, since its bytes are cut out next.
        ASSERT_LE(qsizetype(offset + length), icon.size()) << "entry " << index;
        expectedOffset = offset + length;

        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(icon.mid(offset, length), "PNG")) << "entry " << index;
        EXPECT_EQ(decoded.size(), QSize(size, size)) << "entry " << index;
        EXPECT_EQ(decoded.pixelColor(size / 2, size / 2), images[size_t(index)].pixelColor(size / 2, size / 2));
    }
    EXPECT_EQ(qsizetype(expectedOffset), icon.size()) << "nothing trails the last image";
}

// What ICO cannot hold gives no file at all rather than a broken one.
TEST(WindowsIconTest, ImagesAnIconCannotHoldGiveNothing)
{
    struct Case {
        const char* what;
        QImage image;
    };
    const Case cases[] {
        { "not square", QImage(32, 16, QImage::Format_ARGB32) },
        { "larger than 256", filled(512, Qt::blue) },
        { "empty", QImage() },
    };
    // A valid image goes with each bad one, so a single bad image must be enough to refuse the
    // whole icon.
    for (const Case& c : cases)
        EXPECT_TRUE(windowsIcon({ filled(16, Qt::red), c.image }).isEmpty()) << c.what;
}

}
