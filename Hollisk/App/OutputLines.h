#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace hollisk {

// A command's output as rows for a list view, which draws only the rows on screen: adding a
// chunk costs time in proportion to the chunk, however much came before. A row is one line,
// or one piece of a line longer than `rowLength`, so a flood without line breaks is cut too.
class OutputLines : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A command's output belongs to the window's model.")

  public:
    static constexpr qsizetype rowLength = 2000;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces every row with the rows of `text`.
    void reset(const QString& text);
    // Adds text where the output left off: the unfinished last line goes on.
    void append(const QString& text);
    // Puts the text from a position in one row to a position in a later one on the clipboard,
    // rows joined by line breaks; a position past its row's end stands for the end.
    Q_INVOKABLE void copy(int fromRow, int fromPosition, int toRow, int toPosition) const;

  private:
    QStringList rows_;
    bool lastOpen_ = false; // the last row's line has not ended yet
};

} // namespace hollisk
