#pragma once

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <memory>
#include <vector>

// A decoded image, shared by every component that shows it. It keeps copies scaled to the
// sizes it is drawn at, so a frame never scales a large image.
class Sprite {
public:
    Sprite(QString name, QImage image);

    const QString& name() const { return m_name; }
    const QImage& image() const { return m_image; }
    QSize imageSize() const { return m_image.size(); }
    bool isNull() const { return m_image.isNull(); }

    // The image at exactly that many device pixels, made once and then reused.
    const QPixmap& pixmapAt(QSize pixels, qreal devicePixelRatio) const;

private:
    struct Scaled {
        QSize pixels;
        QPixmap pixmap;
    };
    static constexpr size_t maxScaledCopies = 4;

    QString m_name;
    QImage m_image;
    mutable std::vector<Scaled> m_scaled;
};

using SpritePtr = std::shared_ptr<const Sprite>;

// The image cache, keyed by file name inside one folder. Each file is decoded once.
class Images {
public:
    static Images& instance();

    void setFolder(const QString& folder);
    const QString& folder() const { return m_folder; }

    // The sprite for that file; a file that cannot be read gives an empty sprite, which draws
    // nothing (the start-up check has already named such a file).
    SpritePtr load(const QString& fileName);
    void clear() { m_cache.clear(); }

private:
    Images() = default;

    QString m_folder;
    QHash<QString, SpritePtr> m_cache;
};
