/*
 * Packs images into an ICO file in memory: a header, one directory entry for each image, then the
 * PNG data in the same order. Images are all checked and encoded before the icon is started,
 * because each entry states the size and position of data that comes after it.
 */
#include "windows_icon.h"

#include <QBuffer>
#include <QtEndian>

namespace {

// Converting before the raw copy gives the same bytes on any host: 1 is stored as 01 00.
void appendLittleEndian16(QByteArray& bytes, quint16 value)
{
    const quint16 stored = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&stored), sizeof stored);
}

void appendLittleEndian32(QByteArray& bytes, quint32 value)
{
    const quint32 stored = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&stored), sizeof stored);
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty array is the failure signal that windowsIcon tests for.
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

}

QByteArray windowsIcon(const std::vector<QImage>& images)
{
    constexpr int headerBytes = 6;
    constexpr int entryBytes = 16;
    std::vector<QByteArray> pngs;
    for (const QImage& image : images) {
        if (image.width() != image.height() || image.width() < 1 || image.width() > 256)
            return {};
        pngs.push_back(pngBytes(image.convertToFormat(QImage::Format_ARGB32)));
        if (pngs.back().isEmpty())
            return {};
    }

    QByteArray icon;
    appendLittleEndian16(icon, 0);
    appendLittleEndian16(icon, 1); // an icon, not a cursor
    appendLittleEndian16(icon, quint16(images.size()));
    // Offsets count from the start of the file: with three images the first PNG begins at 6 + 16 *
    // 3 = 54, and the second at 54 plus the size of the first.
    quint32 offset = headerBytes + entryBytes * quint32(images.size());
    for (size_t index = 0; index < images.size(); ++index) {
        // One byte each for width and height, where 0 stands for 256.
        const int size = images[index].width();
        icon.append(char(size == 256 ? 0 : size));
        icon.append(char(size == 256 ? 0 : size));
        icon.append(char(0)); // no palette
        icon.append(char(0));
        appendLittleEndian16(icon, 1); // colour planes
        appendLittleEndian16(icon, 32); // bits per pixel
        appendLittleEndian32(icon, quint32(pngs[index].size()));
        appendLittleEndian32(icon, offset);
        offset += quint32(pngs[index].size());
    }
    for (const QByteArray& png : pngs)
        icon += png;
    return icon;
}
