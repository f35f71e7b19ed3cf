#include "engine/packed_picture.h"

#include <algorithm>
#include <cstring>

namespace {

// zlib's third level: as fast to pack as the first and a little smaller, and a band of the
// game's background unpacks in under a millisecond.
constexpr int packLevel = 3;

}

std::shared_ptr<const PackedPicture> PackedPicture::pack(const QImage& image)
{
    auto packed = std::make_shared<PackedPicture>();
    if (image.isNull())
        return packed;
    packed->m_size = image.size();
    packed->m_format = image.format();
    // The rows are packed the way a band is laid out when unpacked; a picture made over a
    // buffer of its own with wider rows is copied to that layout first.
    const qsizetype rowBytes = QImage(image.width(), 1, image.format()).bytesPerLine();
    const QImage rows = image.bytesPerLine() == rowBytes ? image : image.copy();
    for (int top = 0; top < rows.height(); top += bandRows) {
        const int count = std::min(bandRows, rows.height() - top);
        packed->m_bands.push_back(qCompress(rows.constScanLine(top), rowBytes * count, packLevel));
    }
    return packed;
}

QRect PackedPicture::bandRect(int index) const
{
    if (index < 0 || index >= bandCount())
        return {};
    const int top = index * bandRows;
    return QRect(0, top, m_size.width(), std::min(bandRows, m_size.height() - top));
}

QImage PackedPicture::unpack(int index) const
{
    const QRect rows = bandRect(index);
    if (rows.isEmpty())
        return {};
    const QByteArray bytes = qUncompress(m_bands[size_t(index)]);
    QImage band(rows.size(), m_format);
    if (band.isNull() || bytes.size() != band.sizeInBytes())
        return {};
    std::memcpy(band.bits(), bytes.constData(), size_t(bytes.size()));
    return band;
}

QImage PackedPicture::unpackAll() const
{
    QImage whole(m_size, m_format);
    if (whole.isNull())
        return {};
    for (int index = 0; index < bandCount(); ++index) {
        const QImage band = unpack(index);
        if (band.isNull())
            return {};
        std::memcpy(whole.scanLine(bandRect(index).top()), band.constBits(), size_t(band.sizeInBytes()));
    }
    return whole;
}

qsizetype PackedPicture::packedBytes() const
{
    qsizetype bytes = 0;
    for (const QByteArray& band : m_bands)
        bytes += band.size();
    return bytes;
}
