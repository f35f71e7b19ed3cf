#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The chat list's rows: a read-only view of the main screen's chat lines, shown as plain text.
class ChatLineModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The lines belong to the main screen, which declares them before the model, so the model
    // goes first. A view whose model goes shows nothing any more.
    explicit ChatLineModel(const QStringList& lines, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Tells the views that the line at the end of the list has just been appended.
    void lineAppended();

private:
    const QStringList& m_lines;
    int m_shownRows = 0;
};
