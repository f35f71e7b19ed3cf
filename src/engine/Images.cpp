/*
 * Turns file names into shared sprites: a load that misses the cache decodes the picture, and the
 * sprite then scales its own pixmaps as they are asked for.
 */
#include "engine/Images.h"

#include <QImageReader>

Sprite::Sprite(QString name, QImage image)
    : m_name(std::move(name))
    , m_image(image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
{
}

const QPixmap& Sprite::pixmapAt(QSize pixels, qreal devicePixelRatio) const
{
    for (const Scaled& copy : m_scaled) {
        if (copy.pixels == pixels)
            return copy.pixmap;
    }
    // The copy made first goes first, however often it is used: a fifth size pushes out the first.
    if (m_scaled.size() >= maxScaledCopies)
        m_scaled.erase(m_scaled.begin());
    QImage scaled = pixels == m_image.size()
        ? m_image
        : m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(std::move(scaled));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    m_scaled.push_back({ pixels, std::move(pixmap) });
    // The reference points into m_scaled, so a later call that makes a copy can invalidate it.
    return m_scaled.back().pixmap;
}

Images& Images::instance()
{
    static Images images;
    return images;
}

void Images::setFolder(const QString& folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    // Keys hold no folder, so old entries would answer for the new one.
    m_cache.clear();
}

SpritePtr Images::load(const QString& fileName)
{
    auto found = m_cache.constFind(fileName);
    if (found != m_cache.constEnd())
        return *found;
    QImageReader reader(m_folder + QLatin1Char('/') + fileName);
    auto sprite = std::make_shared<const Sprite>(fileName, reader.read());
    m_cache.insert(fileName, sprite);
    return sprite;
}
