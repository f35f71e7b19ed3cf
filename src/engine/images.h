#pragma once

#include "engine/packed_picture.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// A decoded image, shared by every component that shows it. It keeps copies at the sizes it is
// drawn at, as pixmaps, so a frame never scales a large image.
//
// A sprite keeps its decoded original and makes each copy from it; or, when the size it is drawn
// at was known ahead, it keeps the original only until its first copy exists; or it was decoded
// at its drawn size in the first place and keeps just that. Should another size be asked for
// without an original, the file is decoded again at that size. A sprite may also be made from
// another one (the same character in another colour): each of its copies is made from the
// other's copy at that size, so it needs no original of either.
class Sprite {
public:
    enum class Original { keep,
        dropAfterFirstCopy };
    // Turns a copy of the source picture, at the size it is drawn at, into this picture.
    using Recolour = std::function<QImage(QImage)>;

    Sprite(QString name, QImage image, Original original = Original::keep);
    // A picture decoded at the size it is drawn at, from a file whose own size is imageSize.
    Sprite(QString name, QImage drawn, QSize imageSize);
    // A picture made from source at every size it is drawn at; it keeps source alive.
    Sprite(QString name, std::shared_ptr<const Sprite> source, Recolour recolour);
    // A picture decoded at the size it is drawn at and kept packed in bands (see PackedPicture);
    // the component that shows it unpacks the bands on screen.
    Sprite(QString name, std::shared_ptr<const PackedPicture> packed, QSize imageSize);

    const QString& name() const { return m_name; }
    // The decoded original; null when none is kept (see above).
    const QImage& image() const { return m_original; }
    // The packed copy, for a picture kept packed; null otherwise.
    const PackedPicture* packed() const { return m_packed.get(); }
    // The file's own size, whatever is kept.
    QSize imageSize() const { return m_imageSize; }
    bool isNull() const { return m_imageSize.isEmpty(); }

    // The image at exactly that many device pixels, made once and then reused.
    const QPixmap& pixmapAt(QSize pixels) const;
    // How many sizes have a copy now.
    size_t scaledCopies() const { return m_scaled.size(); }

private:
    struct Scaled {
        QSize pixels;
        QPixmap pixmap;
    };
    static constexpr size_t maxScaledCopies = 4;

    QImage copyAt(QSize pixels) const;

    QString m_name;
    QSize m_imageSize;
    Original m_keep = Original::keep;
    mutable QImage m_original;
    mutable QImage m_drawn;
    mutable std::vector<Scaled> m_scaled;
    std::shared_ptr<const Sprite> m_source;
    Recolour m_recolour;
    std::shared_ptr<const PackedPicture> m_packed;
};

using SpritePtr = std::shared_ptr<const Sprite>;

// Where a picture is drawn and how large, in game pixels.
struct PlannedPicture {
    QString fileName;
    QSizeF drawnSize;
    // Decoded (at the drawn size) only when it is asked for (load, or decodeSoon ahead of its
    // screen), not with the others once the first frame is drawn: a large picture shown seldom and
    // briefly, or one whose decoding should not meet another large picture's.
    bool whenAsked = false;
    // A tall picture the camera scrolls over: decoded at the drawn size like the others, then
    // kept packed in bands, of which only those on screen are unpacked (see PackedPicture).
    bool packed = false;
};

// The image cache, keyed by file name inside one folder. Each file is decoded once, into the
// format the painter copies fastest: premultiplied ARGB, or RGB32 for a picture without alpha.
//
// Pictures with a planned drawn size are decoded on worker threads, at that size, as soon as the
// view says how many device pixels a game pixel takes (setDrawScale); they are handed to the
// cache on the GUI thread. A picture asked for before its decoding has finished is waited for.
class Images {
public:
    // What a decoding keeps: the pixels, or the pixels packed (PlannedPicture::packed).
    enum class Keep { pixels,
        packed };

    static Images& instance();

    void setFolder(const QString& folder);
    const QString& folder() const { return m_folder; }
    QString pathOf(const QString& fileName) const;

    // The sprite for that file. A file that cannot be decoded gives an empty sprite, which draws
    // nothing, and is reported to the failure handler.
    SpritePtr load(const QString& fileName);

    // Sizes the pictures are drawn at; what is not decoded yet will be decoded at that size.
    void planDrawnSizes(const std::vector<PlannedPicture>& plan);
    // Device pixels per game pixel in the view; the first scale starts the planned decoding.
    void setDrawScale(double devicePixelsPerGamePixel);
    // Decodes these pictures on worker threads so that they are ready by the time they are asked
    // for (the first screen's, while the window is being built): at their planned size once the
    // scale is known, whole before.
    void decodeSoon(const QStringList& fileNames);
    // Hands every finished or running decoding to the cache now (tests and benchmarks).
    void finishDecoding();
    bool isDecoding() const { return !m_decoding.isEmpty() || !m_checks.isEmpty(); }

    // Told, with a message naming the file, about a picture that cannot be decoded after all.
    void setFailureHandler(std::function<void(const QString&)> handler) { m_failureHandler = std::move(handler); }
    // The cached pictures that keep their decoded original, sorted.
    QStringList keptOriginals() const;
    // The cache lets go of a picture that will not be shown again; the components that show it
    // keep it while they live.
    void forget(const QString& fileName) { m_cache.remove(fileName); }
    bool holds(const QString& fileName) const { return m_cache.contains(fileName); }
    // How often a picture was drawn at a size nobody planned and had to be decoded again.
    int decodedAgainCount() const { return m_decodedAgain; }
    // A sprite without an original asks for another size through here.
    QImage decodeAgain(const QString& fileName, QSize pixels);

    // Forgets every picture, plan and scale (decodings under way are left to finish unseen).
    void clear();

private:
    struct Decoded {
        QImage image;
        std::shared_ptr<const PackedPicture> packed;
        QSize imageSize;
        bool atDrawnSize = false;
        QString error;
    };
    struct Decoding {
        QFuture<Decoded> future;
        quint64 id = 0;
    };

    Images() = default;
    static Decoded decode(const QString& path, QSize pixels, Keep keep = Keep::pixels);
    void startPlannedDecoding();
    // The device pixels a planned picture is drawn at; invalid when it is not planned or the
    // scale is not known yet.
    QSize plannedPixels(const PlannedPicture& planned) const;
    const PlannedPicture* planFor(const QString& fileName) const;
    void startDecoding(const QString& fileName, QSize pixels, Keep keep = Keep::pixels);
    void startCheck(const QString& fileName);
    void endCheck(const Decoded& decoded);
    bool isPlanned(const QString& fileName) const;
    SpritePtr adopt(const QString& fileName, const Decoded& decoded);
    void fail(const QString& message);
    QObject* receiver();

    QString m_folder;
    QHash<QString, SpritePtr> m_cache;
    // In the order given: the pictures needed soonest come first.
    std::vector<PlannedPicture> m_plan;
    QHash<QString, Decoding> m_decoding;
    // Pictures decoded only when asked for are read through once ahead, at a tiny size, so that
    // a file whose pixels cannot be decoded is found at start-up all the same.
    QHash<QString, Decoding> m_checks;
    quint64 m_lastDecodingId = 0;
    double m_drawScale = 0.0;
    int m_decodedAgain = 0;
    std::function<void(const QString&)> m_failureHandler;
    QPointer<QObject> m_receiver;
};
