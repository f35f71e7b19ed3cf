#include "engine/frame_check.h"

#include "engine/component.h"
#include "engine/game.h"
#include "engine/game_view.h"

#include <QPainter>
#include <QStringList>
#include <QtGlobal>
#include <typeinfo>

#if defined(__GNUC__)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace {

QString typeName(const Component& component)
{
    const char* raw = typeid(component).name();
#if defined(__GNUC__)
    int status = 0;
    char* readable = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    if (status == 0 && readable) {
        const QString name = QString::fromLatin1(readable);
        std::free(readable);
        return name;
    }
#endif
    return QString::fromLatin1(raw);
}

QString rectText(const QRect& rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Every component whose last drawing, or the place partial repaint keeps for it, touches the
// rectangle, in drawing order.
void collectCovering(const Component& node, const QRect& rect, QStringList& found)
{
    const QRect place = node.checkedDrawing() | node.paintedRect();
    if (place.intersects(rect))
        found.append(typeName(node) + QLatin1Char(' ') + rectText(place));
    for (const auto& child : node.children())
        collectCovering(*child, rect, found);
}

}

FrameCheck::FrameCheck(Failure failure)
    : m_failure(std::move(failure))
{
    if (!m_failure)
        m_failure = [](const QString& message) { qWarning("%s", qPrintable(message)); };
}

bool FrameCheck::wantedByEnvironment()
{
    const QByteArray value = qgetenv("TUNNIX_FRAME_CHECK");
    return !value.isEmpty() && value != "0";
}

void FrameCheck::afterPaint(const GameView& view, const QRegion& region, const QRect& rect)
{
    ++m_frames;
    const QSize size = view.size();
    // The first frame checked, and the first at a new size, start the copy afresh: what the
    // screen held before the check began is taken to be right.
    const bool fresh = m_shown.size() != size;
    if (fresh) {
        m_shown = QImage(size, QImage::Format_RGB32);
        m_awaited = QRegion();
    } else {
        m_awaited -= region;
    }
    // The repaint is drawn apart and then copied through the region, as the window system clips
    // a paint event: a clip set on the painter itself could be replaced by the game's own clips.
    QImage repaint(size, QImage::Format_RGB32);
    {
        QPainter painter(&repaint);
        const QRect painted = fresh ? QRect(QPoint(), size) : rect;
        painter.fillRect(painted, view.paneColor());
        view.game().render(painter, size, fresh ? QRect() : rect);
    }
    {
        QPainter painter(&m_shown);
        painter.setClipRegion(fresh ? QRegion(QRect(QPoint(), size)) : region);
        painter.drawImage(0, 0, repaint);
    }
    QImage whole(size, QImage::Format_RGB32);
    {
        QPainter painter(&whole);
        view.paintFrame(painter, size);
    }
    // What is still to come is taken from the whole frame: only the rest is judged.
    const QRegion toCome = m_awaited & QRect(QPoint(), size);
    QImage expected = m_shown;
    if (toCome.isEmpty()) {
        ++m_comparedWhole;
    } else {
        QPainter painter(&expected);
        painter.setClipRegion(toCome);
        painter.drawImage(0, 0, whole);
    }
    if (whole == expected)
        return;
    ++m_failures;
    m_failure(describe(view.game(), expected, whole, rect));
    // Judged afresh from here: one fault is reported once, not again every frame it stays.
    m_shown = whole;
}

void FrameCheck::paintOutsideBounds(const Component& component, const QRect& painted, const QRect& covered)
{
    if (!m_outsideReported.insert(&component).second)
        return;
    ++m_failures;
    const QString bounds = covered.isEmpty() ? QStringLiteral("declares no paint bounds")
                                             : QStringLiteral("declares bounds covering %1").arg(rectText(covered));
    m_failure(QStringLiteral("frame check: %1 paints within %2 but %3").arg(typeName(component), rectText(painted), bounds));
}

QString FrameCheck::describe(const Game& game, const QImage& shown, const QImage& whole, const QRect& repainted) const
{
    QRect differing;
    int count = 0;
    for (int y = 0; y < whole.height(); ++y) {
        const auto* shownLine = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* wholeLine = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
        for (int x = 0; x < whole.width(); ++x) {
            if (shownLine[x] != wholeLine[x]) {
                differing |= QRect(x, y, 1, 1);
                ++count;
            }
        }
    }
    QStringList covering;
    collectCovering(game, differing, covering);
    return QStringLiteral("frame check: frame %1, repainted %2: %3 pixels differ from the whole frame within %4; drawn there: %5")
        .arg(m_frames)
        .arg(rectText(repainted))
        .arg(count)
        .arg(rectText(differing))
        .arg(covering.isEmpty() ? QStringLiteral("nothing") : covering.join(QStringLiteral("; ")));
}
