/*
 * Turns picture files into shared sprites, with decoding moved to worker threads when a picture is
 * announced ahead. A request runs through load(), decode() and adopt(), which fills m_cache;
 * planned or early pictures go through startDecoding() and reach adopt() in a continuation. The
 * entry in m_decoding settles who adopts a result: load() or the continuation, whichever erases it
 * first. Planned decoding starts once both the plan and the draw scale are known, in either order;
 * setFolder() with a new folder wipes both, so it comes before them. Sprites make their pixmaps
 * later, on demand, in pixmapAt().
 */
#include "engine/images.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

Images::Keep keepOf(const PlannedPicture& planned)
{
    return planned.packed ? Images::Keep::packed : Images::Keep::pixels;
}

QImage blitReady(QImage image)
{
    // The painter copies these two formats without converting a pixel.
    const QImage::Format fastest = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return std::move(image).convertToFormat(fastest);
}

}

// Members are initialised in the order the class declares them, so m_imageSize reads image before
// m_original takes its pixels. Moving m_original up in the class would break this.
Sprite::Sprite(QString name, QImage image, Original original)
    : m_name(std::move(name))
    , m_imageSize(image.size())
    , m_keep(original)
    , m_original(blitReady(std::move(image)))
{
}

Sprite::Sprite(QString name, QImage drawn, QSize imageSize)
    : m_name(std::move(name))
    , m_imageSize(imageSize)
    , m_keep(Original::dropAfterFirstCopy)
    , m_drawn(blitReady(std::move(drawn)))
{
}

// m_imageSize must stay declared before m_source, because it reads source before the pointer is
// moved away.
Sprite::Sprite(QString name, std::shared_ptr<const Sprite> source, Recolour recolour)
    : m_name(std::move(name))
    , m_imageSize(source ? source->imageSize() : QSize())
    , m_keep(Original::dropAfterFirstCopy)
    , m_source(std::move(source))
    , m_recolour(std::move(recolour))
{
}

Sprite::Sprite(QString name, std::shared_ptr<const PackedPicture> packed, QSize imageSize)
    : m_name(std::move(name))
    , m_imageSize(imageSize)
    , m_keep(Original::dropAfterFirstCopy)
    , m_packed(std::move(packed))
{
}

// Tries the cheapest source first: packed bands or drawn pixels of exactly this size, the source
// sprite, then the original. What none of them can serve is decoded from the file again.
QImage Sprite::copyAt(QSize pixels) const
{
    if (m_packed && m_packed->size() == pixels)
        return m_packed->unpackAll();
    if (m_source)
        return m_recolour(m_source->pixmapAt(pixels).toImage());
    // The pixels are given away, since the pixmap made from them replaces them. If that pixmap is
    // evicted later, the same size has to be decoded again.
    if (!m_drawn.isNull() && m_drawn.size() == pixels)
        return std::exchange(m_drawn, QImage());
    if (!m_original.isNull()) {
        QImage copy = pixels == m_original.size() ? m_original
                                                  : m_original.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (m_keep == Original::dropAfterFirstCopy)
            m_original = QImage();
        return copy;
    }
    // Nothing to scale from any more: a size nobody planned for.
    return Images::instance().decodeAgain(m_name, pixels);
}

// The reference holds only until the next call that makes a copy, which may shift or reallocate
// m_scaled. Copies leave in the order they were made, not by use: with four sizes held, a fifth
// drops the oldest, even if it was drawn last.
const QPixmap& Sprite::pixmapAt(QSize pixels) const
{
    for (const Scaled& copy : m_scaled) {
        if (copy.pixels == pixels)
            return copy.pixmap;
    }
    if (m_scaled.size() >= maxScaledCopies)
        m_scaled.erase(m_scaled.begin());
    m_scaled.push_back({ pixels, QPixmap::fromImage(copyAt(pixels)) });
    return m_scaled.back().pixmap;
}

Images& Images::instance()
{
    static Images images;
    return images;
}

void Images::setFolder(const QString& folder)
{
    // The cache is keyed by bare file name, so entries of the old folder would pass for files of
    // the new one. Setting the same folder again keeps everything.
    if (folder == m_folder)
        return;
    clear();
    m_folder = folder;
}

QString Images::pathOf(const QString& fileName) const
{
    return m_folder + QLatin1Char('/') + fileName;
}

// Static and free of shared state, so that worker threads can run it beside the GUI thread. Errors
// travel back in the result instead of being reported here. An empty or invalid size means the
// whole picture.
Images::Decoded Images::decode(const QString& path, QSize pixels, Keep keep)
{
    QImageReader reader(path);
    Decoded decoded;
    decoded.imageSize = reader.size();
    if (pixels.isValid() && !pixels.isEmpty()) {
        decoded.atDrawnSize = true;
        if (pixels != decoded.imageSize)
            reader.setScaledSize(pixels);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        decoded.error = QStringLiteral("cannot decode image %1: %2").arg(path, reader.errorString());
        return decoded;
    }
    if (!decoded.imageSize.isValid())
        decoded.imageSize = image.size();
    // Packing needs the drawn size: a picture decoded whole, before the scale is known, is held as
    // pixels even if Keep::packed was asked for.
    if (keep == Keep::packed && decoded.atDrawnSize)
        decoded.packed = PackedPicture::pack(blitReady(std::move(image)));
    else
        decoded.image = blitReady(std::move(image));
    return decoded;
}

SpritePtr Images::load(const QString& fileName)
{
    if (const auto found = m_cache.constFind(fileName); found != m_cache.constEnd())
        return *found;
    // The entry is erased before the wait, so the continuation that runs later finds none and does
    // not adopt the result a second time. The future is copied out first because erasing destroys
    // the entry.
    if (const auto running = m_decoding.find(fileName); running != m_decoding.end()) {
        QFuture<Decoded> decoding = running->future;
        m_decoding.erase(running);
        decoding.waitForFinished();
        return adopt(fileName, decoding.result());
    }
    const PlannedPicture* planned = planFor(fileName);
    if (!planned)
        return adopt(fileName, decode(pathOf(fileName), QSize()));
    return adopt(fileName, decode(pathOf(fileName), plannedPixels(*planned), keepOf(*planned)));
}

// The first sprite cached under a name stays, so that its users share one set of copies. A failed
// decoding is cached too, as an empty sprite: later loads return it without trying the file or
// reporting again.
SpritePtr Images::adopt(const QString& fileName, const Decoded& decoded)
{
    if (const auto found = m_cache.constFind(fileName); found != m_cache.constEnd())
        return *found;
    SpritePtr sprite;
    if (!decoded.error.isEmpty()) {
        fail(decoded.error);
        sprite = std::make_shared<const Sprite>(fileName, QImage());
    } else if (decoded.packed) {
        sprite = std::make_shared<const Sprite>(fileName, decoded.packed, decoded.imageSize);
    } else if (decoded.atDrawnSize) {
        sprite = std::make_shared<const Sprite>(fileName, decoded.image, decoded.imageSize);
    } else {
        // Only a picture decoded whole gets here. A planned one has a known size and can drop its
        // original after the first copy; an unplanned one may be asked for at several sizes.
        const auto keep = isPlanned(fileName) ? Sprite::Original::dropAfterFirstCopy : Sprite::Original::keep;
        sprite = std::make_shared<const Sprite>(fileName, decoded.image, keep);
    }
    m_cache.insert(fileName, sprite);
    return sprite;
}

void Images::planDrawnSizes(const std::vector<PlannedPicture>& plan)
{
    for (const PlannedPicture& picture : plan) {
        // The first plan for a file name wins; a later one with another size is ignored until
        // clear().
        if (!isPlanned(picture.fileName))
            m_plan.push_back(picture);
    }
    startPlannedDecoding();
}

bool Images::isPlanned(const QString& fileName) const
{
    return planFor(fileName) != nullptr;
}

void Images::setDrawScale(double devicePixelsPerGamePixel)
{
    // Written as a negation so that NaN is turned away along with zero and negative scales. A new
    // scale does not redo pictures already cached or being decoded.
    if (!(devicePixelsPerGamePixel > 0.0) || devicePixelsPerGamePixel == m_drawScale)
        return;
    m_drawScale = devicePixelsPerGamePixel;
    startPlannedDecoding();
}

void Images::startPlannedDecoding()
{
    if (!(m_drawScale > 0.0))
        return;
    for (const PlannedPicture& planned : m_plan) {
        if (planned.whenAsked)
            startCheck(planned.fileName);
        else
            startDecoding(planned.fileName, plannedPixels(planned), keepOf(planned));
    }
}

void Images::startCheck(const QString& fileName)
{
    QObject* handOver = receiver();
    if (!handOver || m_cache.contains(fileName) || m_checks.contains(fileName))
        return;
    // Qt's PNG reader scales down row by row: every row is decoded, a few are held.
    constexpr QSize tiny(16, 16);
    const quint64 id = ++m_lastDecodingId;
    QFuture<Decoded> checking = QtConcurrent::run(&Images::decode, pathOf(fileName), tiny, Keep::pixels);
    m_checks.insert(fileName, { checking, id });
    checking.then(handOver, [fileName, id](const Decoded& decoded) {
        Images& images = Images::instance();
        const auto running = images.m_checks.find(fileName);
        // A check that finishDecoding() or clear() has taken out is no longer reported here; the
        // id tells a newer check of the same file apart.
        if (running == images.m_checks.end() || running->id != id)
            return;
        images.m_checks.erase(running);
        images.endCheck(decoded);
    });
}

void Images::endCheck(const Decoded& decoded)
{
    if (!decoded.error.isEmpty())
        fail(decoded.error);
}

// At a scale of 1.5, a drawn size of 100.4 x 0.2 gives 150.6 x 0.3, rounded to 151 x 0 and raised
// to 151 x 1, so that no side vanishes.
QSize Images::plannedPixels(const PlannedPicture& planned) const
{
    if (!(m_drawScale > 0.0))
        return {};
    // The same rounding as the drawing uses, so the copy made now is the one asked for.
    return QSize(std::max(1, int(std::lround(planned.drawnSize.width() * m_drawScale))),
        std::max(1, int(std::lround(planned.drawnSize.height() * m_drawScale))));
}

// The pointer leads into m_plan, so it is good only until the plan grows or is cleared.
const PlannedPicture* Images::planFor(const QString& fileName) const
{
    const auto found = std::find_if(m_plan.begin(), m_plan.end(),
        [&](const PlannedPicture& picture) { return picture.fileName == fileName; });
    return found == m_plan.end() ? nullptr : &*found;
}

void Images::decodeSoon(const QStringList& fileNames)
{
    for (const QString& fileName : fileNames) {
        // At the planned size once the scale is known; before that, whole.
        const PlannedPicture* planned = planFor(fileName);
        const QSize pixels = planned ? plannedPixels(*planned) : QSize();
        // An unplanned picture has an invalid size here, so planned is dereferenced only when it
        // is not null.
        startDecoding(fileName, pixels, pixels.isValid() ? keepOf(*planned) : Keep::pixels);
    }
}

void Images::startDecoding(const QString& fileName, QSize pixels, Keep keep)
{
    QObject* handOver = receiver();
    if (!handOver || m_cache.contains(fileName) || m_decoding.contains(fileName))
        return;
    const quint64 id = ++m_lastDecodingId;
    QFuture<Decoded> decoding = QtConcurrent::run(&Images::decode, pathOf(fileName), pixels, keep);
    m_decoding.insert(fileName, { decoding, id });
    decoding.then(handOver, [fileName, id](const Decoded&) {
        Images& images = Images::instance();
        // The picture may have been waited for already, or the cache cleared meanwhile.
        const auto running = images.m_decoding.find(fileName);
        // Ids keep rising across clear(): if decoding 3 was forgotten and the file started again
        // as 7, the continuation of 3 sees 7 and leaves that entry alone.
        if (running == images.m_decoding.end() || running->id != id)
            return;
        const QFuture<Decoded> finished = running->future;
        images.m_decoding.erase(running);
        images.adopt(fileName, finished.result());
    });
}

QStringList Images::keptOriginals() const
{
    QStringList names;
    for (auto entry = m_cache.constBegin(); entry != m_cache.constEnd(); ++entry) {
        if (!entry.value()->image().isNull())
            names.append(entry.key());
    }
    names.sort();
    return names;
}

void Images::finishDecoding()
{
    // Ends because each load() erases its entry. That relies on startDecoding() skipping cached
    // names, as load() would return a cached sprite without touching m_decoding.
    while (!m_decoding.isEmpty()) {
        // A copy: load() erases the entry whose key this is before it is done with the name.
        const QString fileName = m_decoding.constBegin().key();
        load(fileName);
    }
    while (!m_checks.isEmpty()) {
        const QString fileName = m_checks.constBegin().key();
        // Taking the entry out keeps the continuation still to come from reporting the same error
        // twice.
        QFuture<Decoded> checking = m_checks.take(fileName).future;
        checking.waitForFinished();
        endCheck(checking.result());
    }
}

// Blocks the caller for a full decoding and does not touch m_cache; the calling sprite stores the
// copy. On failure the image is null.
QImage Images::decodeAgain(const QString& fileName, QSize pixels)
{
    ++m_decodedAgain;
    Decoded decoded = decode(pathOf(fileName), pixels);
    if (!decoded.error.isEmpty())
        fail(decoded.error);
    return decoded.image;
}

void Images::fail(const QString& message)
{
    if (m_failureHandler)
        m_failureHandler(message);
    else
        qWarning("%s", qPrintable(message));
}

// Null while there is no application; then nothing is started in the background and load() decodes
// on the spot. The QPointer turns null by itself when the application deletes the object.
QObject* Images::receiver()
{
    // Finished decodings are handed over through an object of the GUI thread, made with the
    // application and gone with it.
    if (!m_receiver && QCoreApplication::instance())
        m_receiver = new QObject(QCoreApplication::instance());
    return m_receiver;
}

// Keeps the folder and the failure handler. m_lastDecodingId is left running on purpose:
// restarting it could let an old continuation match a new entry.
void Images::clear()
{
    m_cache.clear();
    m_plan.clear();
    // A decoding under way still finishes; its result finds no entry here and is dropped.
    m_decoding.clear();
    m_checks.clear();
    m_drawScale = 0.0;
    m_decodedAgain = 0;
}
