#include "chat/chat_line_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

constexpr int rowPaddingX = 8;
constexpr int rowPaddingY = 6;
constexpr int separatorHeight = 1;
const QColor separatorColour(0xEA, 0xD9, 0xC4);

// Characters of laid-out text kept for drawing again, of the rows in view only: a screen of
// ordinary lines, or a dozen pieces of a very long one.
constexpr int layoutCacheChars = 64 * 1024;
static_assert(layoutCacheChars >= ChatRowText::pieceLimit, "a whole piece must fit in the cache");

quint64 layoutKey(int row, int piece)
{
    return (quint64(quint32(row)) << 32) | quint32(piece);
}

int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN / 2, INT_MAX / 2));
}

}

ChatLineView::ChatLineView(QWidget* parent)
    : QAbstractItemView(parent)
    , m_layouts(layoutCacheChars)
{
    // Only the game pane and the input field ever take the keyboard: a press on the list or its
    // scroll bar leaves it where it was.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so the rows' width, and with it every row's height, stays the same when the
    // list first fills up.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(ScrollPerPixel);
}

QRect ChatLineView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.row() >= rowCount())
        return {};
    const qint64 top = rowTop(index.row());
    return QRect(0, clampToInt(top - verticalOffset()), viewport()->width(), clampToInt(m_rowBottoms[index.row()] - top));
}

void ChatLineView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.parent() != rootIndex() || index.row() >= rowCount())
        return;
    const qint64 top = rowTop(index.row());
    const qint64 bottom = m_rowBottoms[index.row()];
    const qint64 viewHeight = viewport()->height();
    qint64 offset = verticalOffset();
    switch (hint) {
    case PositionAtTop:
        offset = top;
        break;
    case PositionAtBottom:
        offset = bottom - viewHeight;
        break;
    case PositionAtCenter:
        offset = top - (viewHeight - (bottom - top)) / 2;
        break;
    case EnsureVisible:
        if (top < offset)
            offset = top;
        else if (bottom > offset + viewHeight)
            offset = std::min(top, bottom - viewHeight);
        break;
    }
    verticalScrollBar()->setValue(clampToInt(offset));
}

QModelIndex ChatLineView::indexAt(const QPoint& point) const
{
    const int row = rowAt(qint64(verticalOffset()) + point.y());
    if (!model() || point.y() < 0 || row >= rowCount())
        return {};
    return model()->index(row, 0, rootIndex());
}

void ChatLineView::setModel(QAbstractItemModel* model)
{
    QAbstractItemView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::layoutChanged, this, &ChatLineView::scheduleFullLayout);
        connect(model, &QAbstractItemModel::rowsMoved, this, &ChatLineView::scheduleFullLayout);
    }
}

void ChatLineView::reset()
{
    QAbstractItemView::reset();
    layOutAll();
}

void ChatLineView::doItemsLayout()
{
    // Appended rows were measured as they came; what waits is the scroll range, which is set
    // once for all of them (it makes the scroll bar measure itself).
    if (m_fullLayoutNeeded || m_layoutWidth != textWidth()) {
        layOutAll();
        return;
    }
    updateGeometries();
}

QModelIndex ChatLineView::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    return {};
}

int ChatLineView::horizontalOffset() const
{
    return 0;
}

int ChatLineView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool ChatLineView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void ChatLineView::setSelection(const QRect&, QItemSelectionModel::SelectionFlags)
{
}

QRegion ChatLineView::visualRegionForSelection(const QItemSelection&) const
{
    return {};
}

void ChatLineView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex())
        return;
    // Appending is the only change a chat makes, and the one measured row by row.
    if (start != rowCount() || m_layoutWidth != textWidth()) {
        layOutAll();
        return;
    }
    appendRows(start, end);
    // Anything that reads the scroll range (a jump to the end, a paint) sets it first.
    scheduleDelayedItemsLayout();
    const qint64 top = rowTop(start) - verticalOffset();
    if (top < viewport()->height())
        viewport()->update(QRect(0, clampToInt(top), viewport()->width(), viewport()->height()));
}

void ChatLineView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    scheduleFullLayout();
}

void ChatLineView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    scheduleFullLayout();
}

void ChatLineView::scheduleFullLayout()
{
    m_fullLayoutNeeded = true;
    scheduleDelayedItemsLayout();
}

void ChatLineView::updateGeometries()
{
    const qint64 total = m_rowBottoms.empty() ? 0 : m_rowBottoms.back();
    const int viewHeight = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(viewHeight, 1));
    bar->setSingleStep(fontMetrics().lineSpacing());
    bar->setRange(0, int(std::clamp<qint64>(total - viewHeight, 0, INT_MAX)));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void ChatLineView::paintEvent(QPaintEvent* event)
{
    executeDelayedItemsLayout();
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const QRect area = event->rect();
    const qint64 offset = verticalOffset();
    for (int row = rowAt(offset + area.top()); row < rowCount(); ++row) {
        const qint64 top = rowTop(row) - offset;
        if (top > area.bottom())
            break;
        paintRow(painter, row, clampToInt(top), area);
    }
    dropLayoutsOutOfView();
}

void ChatLineView::dropLayoutsOutOfView()
{
    // A chat may keep a hundred thousand lines; only the rows on screen keep their glyphs.
    const qint64 offset = verticalOffset();
    const int firstShown = rowAt(offset);
    const int lastShown = rowAt(offset + viewport()->height());
    const QList<quint64> keys = m_layouts.keys();
    for (const quint64 key : keys) {
        const int row = int(key >> 32);
        if (row < firstShown || row > lastShown)
            m_layouts.remove(key);
    }
}

void ChatLineView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    if (textWidth() == m_layoutWidth)
        return;
    const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    layOutAll();
    if (atEnd)
        scrollToBottom();
}

void ChatLineView::changeEvent(QEvent* event)
{
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        layOutAll();
}

bool ChatLineView::viewportEvent(QEvent* event)
{
    // Received text is never shown as a tooltip: Qt would render it as rich text, and a line may
    // be a megabyte long.
    switch (event->type()) {
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
    case QEvent::QueryWhatsThis:
        event->accept();
        return true;
    default:
        return QAbstractItemView::viewportEvent(event);
    }
}

void ChatLineView::layOutAll()
{
    m_fullLayoutNeeded = false;
    m_rowBottoms.clear();
    m_longRows.clear();
    m_layouts.clear();
    m_quickMeasure.reset();
    m_layoutWidth = textWidth();
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    m_rowBottoms.reserve(size_t(rows));
    if (rows > 0)
        appendRows(0, rows - 1);
    updateGeometries();
    viewport()->update();
}

void ChatLineView::appendRows(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const qint64 top = m_rowBottoms.empty() ? 0 : m_rowBottoms.back();
        m_rowBottoms.push_back(top + measureRow(row));
    }
}

int ChatLineView::measureRow(int row)
{
    const int lineSpacing = fontMetrics().lineSpacing();
    const QString shown = shownTextOf(row);
    if (!m_quickMeasure)
        m_quickMeasure = std::make_unique<QuickLineMeasure>(font());
    if (const std::optional<int> quick = m_quickMeasure->textHeight(shown, m_layoutWidth)) {
        // Debug builds check every quick answer against a real layout.
        Q_ASSERT_X(*quick == ChatRowText::heightOf(*ChatRowText::layOut(shown, { 0, int(shown.size()) }, font(), m_layoutWidth)),
            "ChatLineView", "a quick measure disagrees with the layout");
        return 2 * rowPaddingY + std::max(*quick, lineSpacing) + separatorHeight;
    }
    const QList<ChatRowText::Piece> pieces = ChatRowText::pieces(shown);
    RowPieces longRow;
    int textHeight = 0;
    for (int piece = 0; piece < pieces.size(); ++piece) {
        // The layout made to measure is not kept: of a burst of lines only the last few are
        // drawn, and those are laid out again when they are.
        const int height = ChatRowText::heightOf(*ChatRowText::layOut(shown, pieces[piece], font(), m_layoutWidth));
        textHeight += height;
        longRow.heights.push_back(height);
    }
    if (pieces.size() > 1) {
        longRow.pieces = pieces;
        m_longRows[row] = std::move(longRow);
    }
    return 2 * rowPaddingY + std::max(textHeight, lineSpacing) + separatorHeight;
}

void ChatLineView::paintRow(QPainter& painter, int row, int top, const QRect& area)
{
    const int height = int(m_rowBottoms[row] - rowTop(row));
    const auto longRow = m_longRows.find(row);
    int y = top + rowPaddingY;
    if (longRow == m_longRows.end()) {
        const QTextLayout& layout = pieceLayout(row, 0, ChatRowText::Piece { 0, -1 });
        Q_ASSERT_X(ChatRowText::heightOf(layout) <= height - 2 * rowPaddingY - separatorHeight, "ChatLineView",
            "a row was measured shorter than its text");
        layout.draw(&painter, QPointF(rowPaddingX, y), {}, area);
    } else {
        const RowPieces& parts = longRow->second;
        for (int piece = 0; piece < parts.pieces.size() && y <= area.bottom(); ++piece) {
            if (y + parts.heights[size_t(piece)] > area.top())
                pieceLayout(row, piece, parts.pieces[piece]).draw(&painter, QPointF(rowPaddingX, y), {}, area);
            y += parts.heights[size_t(piece)];
        }
    }
    painter.fillRect(QRect(0, top + height - separatorHeight, viewport()->width(), separatorHeight), separatorColour);
}

const QTextLayout& ChatLineView::pieceLayout(int row, int piece, const ChatRowText::Piece& range)
{
    const quint64 key = layoutKey(row, piece);
    if (const QTextLayout* cached = m_layouts.object(key))
        return *cached;
    const QString shown = shownTextOf(row);
    // A row of one piece is the whole text.
    const ChatRowText::Piece whole = range.length < 0 ? ChatRowText::Piece { 0, int(shown.size()) } : range;
    auto layout = ChatRowText::layOut(shown, whole, font(), m_layoutWidth);
    const QTextLayout* drawn = layout.get();
    m_layouts.insert(key, layout.release(), std::max(whole.length, 1));
    return *drawn;
}

QString ChatLineView::shownTextOf(int row) const
{
    if (!model())
        return {};
    return ChatRowText::shownText(model()->index(row, 0, rootIndex()).data(Qt::DisplayRole).toString());
}

int ChatLineView::textWidth() const
{
    return std::max(viewport()->width() - 2 * rowPaddingX, 1);
}

qint64 ChatLineView::rowTop(int row) const
{
    return row == 0 ? 0 : m_rowBottoms[size_t(row) - 1];
}

int ChatLineView::rowAt(qint64 y) const
{
    return int(std::upper_bound(m_rowBottoms.begin(), m_rowBottoms.end(), y) - m_rowBottoms.begin());
}
