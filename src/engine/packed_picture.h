#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>
#include <vector>

// A tall picture held compressed, in bands of rows, so that only the bands on screen need their
// pixels: a background the camera scrolls over costs a twentieth of its pixels while it is kept,
// and what the screen shows of it while it is drawn. Each band unpacks to exactly the rows it was
// made from, in the same format.
class PackedPicture {
public:
    static constexpr int bandRows = 128;

    // Packs every row of image; a null image packs to an empty picture with no bands.
    static std::shared_ptr<const PackedPicture> pack(const QImage& image);

    QSize size() const { return m_size; }
    int bandCount() const { return int(m_bands.size()); }
    // The rows band index covers, in the picture's pixels.
    QRect bandRect(int index) const;
    // The band's pixels; a null image for an index out of range, or when the band cannot be
    // unpacked (memory exhausted), which the caller then leaves undrawn.
    QImage unpack(int index) const;
    // Every band, one below the other: the whole picture again.
    QImage unpackAll() const;
    // The bytes the packed bands hold.
    qsizetype packedBytes() const;

private:
    QSize m_size;
    QImage::Format m_format = QImage::Format_Invalid;
    std::vector<QByteArray> m_bands;
};
