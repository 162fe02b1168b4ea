#pragma once
// A check list in which at most one entry is checked: clicking an entry checks it and clears the
// others, as a group of radio buttons does.
#include <QListWidget>

namespace nimbar {

class TRadioCheckList : public QListWidget {
    Q_OBJECT
public:
    explicit TRadioCheckList(QWidget* parent = nullptr);

    void AddEntry(const QString& text);
    // The row of the checked entry, -1 for none.
    int CheckedRow() const;
    QString CheckedText() const;
    // Checks the row (clearing the others); -1 clears all. CheckedChanged follows a change.
    void CheckRow(int row);

signals:
    void CheckedChanged();

private:
    void OnItemChanged(QListWidgetItem* item);
    // Checks the row and clears the others; true when a check state changed.
    bool Apply(int row);
    bool fUpdating = false;
};

} // namespace nimbar
