/*
 * Serves the caller's list as rows, holding back a newly appended line until lineAppended()
 * announces it to the views.
 */
#include "chat/chat_line_model.h"

ChatLineModel::ChatLineModel(const QStringList& lines, QObject* parent)
    : QAbstractListModel(parent)
    , m_lines(lines)
    , m_shownRows(int(lines.size()))
{
}

int ChatLineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shownRows;
}

QVariant ChatLineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shownRows)
        return {};
    // Only the text itself: a tooltip would be shown as rich text.
    if (role == Qt::DisplayRole)
        return m_lines.at(index.row());
    return {};
}

void ChatLineModel::lineAppended()
{
    // Needs one call per line, after the append: with 5 rows shown and 6 lines, row 5 is announced
    // and the count becomes 6.
    const int row = m_shownRows;
    beginInsertRows({}, row, row);
    m_shownRows = int(m_lines.size());
    endInsertRows();
}
