#include "App/OutputLines.h"

#include <QClipboard>
#include <QGuiApplication>

namespace hollisk {

int OutputLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant OutputLines::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size()) return {};
    return rows_[index.row()];
}

QHash<int, QByteArray> OutputLines::roleNames() const {
    return {{Qt::DisplayRole, "line"}};
}

void OutputLines::reset(const QString& text) {
    beginResetModel();
    rows_.clear();
    lastOpen_ = false;
    endResetModel();
    append(text);
}

void OutputLines::append(const QString& text) {
    qsizetype at = 0;
    // The unfinished last row goes on first, as far as it has room.
    if (lastOpen_ && !text.isEmpty()) {
        QString& last = rows_.last();
        const qsizetype newline = text.indexOf(QLatin1Char('\n'));
        const qsizetype end = newline < 0 ? text.size() : newline;
        at = std::min(end, rowLength - last.size());
        last += QStringView(text).first(at);
        if (at == newline) {
            ++at;
            lastOpen_ = false;
        } else if (last.size() >= rowLength) {
            lastOpen_ = false; // full: the line goes on in a row of its own
        }
        const auto index = createIndex(int(rows_.size() - 1), 0);
        emit dataChanged(index, index, {Qt::DisplayRole});
    }
    QStringList added;
    while (at < text.size()) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'), at);
        const qsizetype end = newline < 0 ? text.size() : newline;
        const qsizetype length = std::min(end - at, rowLength);
        added << text.mid(at, length);
        at += length;
        if (at == newline) {
            ++at;
            lastOpen_ = false;
        } else {
            lastOpen_ = length < rowLength; // the text ended inside the line
        }
    }
    if (added.isEmpty()) return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + added.size() - 1));
    rows_ += added;
    endInsertRows();
}

void OutputLines::copy(int fromRow, int fromPosition, int toRow, int toPosition) const {
    if (fromRow < 0 || toRow < fromRow || toRow >= rows_.size()) return;
    QStringList picked;
    for (int row = fromRow; row <= toRow; ++row) {
        const QString& text = rows_[row];
        const qsizetype from =
            row == fromRow ? std::clamp<qsizetype>(fromPosition, 0, text.size()) : 0;
        const qsizetype to =
            row == toRow ? std::clamp<qsizetype>(toPosition, from, text.size()) : text.size();
        picked << text.sliced(from, to - from);
    }
    QGuiApplication::clipboard()->setText(picked.join(QLatin1Char('\n')));
}

} // namespace hollisk
