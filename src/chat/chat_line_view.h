#pragma once

#include "chat/chat_row_text.h"
#include "chat/quick_line_measure.h"

#include <QAbstractItemView>
#include <QCache>

#include <memory>
#include <unordered_map>
#include <vector>

// The chat panel's list: one row per line of a list model, each line shown whole as plain text,
// wrapped over as many text lines as it needs.
//
// Rows are only ever appended in a chat, so each row is measured once, when it arrives, and its
// bottom edge is kept in a running total: the list's full height, and so its largest scroll
// offset, is known at once however many lines came before. A row is drawn only when it comes
// into view. The list never takes the keyboard and shows no tooltips.
class ChatLineView : public QAbstractItemView {
    Q_OBJECT

public:
    explicit ChatLineView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;
    void doItemsLayout() override;

    // How many laid-out pieces of text the list keeps to draw again.
    int keptLayouts() const { return int(m_layouts.count()); }

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
        const QList<int>& roles = QList<int>()) override;
    void updateGeometries() override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The pieces of a row that is laid out in more than one, with the height of each.
    struct RowPieces {
        QList<ChatRowText::Piece> pieces;
        std::vector<int> heights;
    };

    void scheduleFullLayout();
    void layOutAll();
    void appendRows(int first, int last);
    int measureRow(int row);
    void paintRow(QPainter& painter, int row, int top, const QRect& area);
    void dropLayoutsOutOfView();
    const QTextLayout& pieceLayout(int row, int piece, const ChatRowText::Piece& range);
    QString shownTextOf(int row) const;
    int textWidth() const;
    qint64 rowTop(int row) const;
    int rowAt(qint64 y) const;
    int rowCount() const { return int(m_rowBottoms.size()); }

    // Bottom edge of every row, in list coordinates: row r spans [bottom(r - 1), bottom(r)).
    std::vector<qint64> m_rowBottoms;
    std::unordered_map<int, RowPieces> m_longRows;
    // Laid-out pieces, by row and piece, costed by their characters: only rows in view after a
    // paint.
    QCache<quint64, QTextLayout> m_layouts;
    std::unique_ptr<QuickLineMeasure> m_quickMeasure;
    int m_layoutWidth = -1;
    bool m_fullLayoutNeeded = false;
};
