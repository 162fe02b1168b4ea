#pragma once
// A value-list editor: a two-column grid of keys and values in which only the values are edited.
// A row may carry a pick list (entries with integer codes, chosen from a drop-down, never typed) and
// may be read-only. Rows are counted from 0 here; the header is not a row.
#include <QList>
#include <QStringList>
#include <QTableWidget>

#include <functional>

class QStyleOptionViewItem;

namespace quorbin {

class TValueListEditor : public QTableWidget {
    Q_OBJECT
public:
    // Paints one cell instead of the default painting when it returns true.
    using DrawCellHandler = std::function<bool(TValueListEditor* Sender, QPainter* painter, int ACol, int ARow,
                                               const QRect& Rect, const QStyleOptionViewItem& State)>;

    explicit TValueListEditor(QWidget* parent = nullptr);

    // Appends a row; returns its index.
    int AppendRow(const QString& key, const QString& value);
    // Removes every row.
    void ClearRows();

    QString Key(int row) const;
    QString Value(int row) const;
    void SetValue(int row, const QString& value);
    // The first row with that key, -1 when none.
    int FindRow(const QString& key) const;

    // Entries and their codes; a row with entries is edited by choosing one.
    void SetPickList(int row, const QStringList& items, const QList<int>& codes);
    QStringList PickItems(int row) const;
    QList<int> PickCodes(int row) const;

    void SetRowReadOnly(int row, bool readOnly);
    bool IsRowReadOnly(int row) const;

    void SetDrawCellHandler(DrawCellHandler handler) { FDrawCell = std::move(handler); }
    const DrawCellHandler& DrawCell() const { return FDrawCell; }

signals:
    // The operator changed a value (not emitted for changes made by code).
    void ValueEdited(int row);

private:
    QTableWidgetItem* ValueItem(int row) const;

    DrawCellHandler FDrawCell;
    int FUpdating = 0; // changes made by code are not the operator's edits
};

} // namespace quorbin
