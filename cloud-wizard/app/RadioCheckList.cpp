#include "RadioCheckList.h"

namespace nimbar {

TRadioCheckList::TRadioCheckList(QWidget* parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemChanged, this, &TRadioCheckList::OnItemChanged);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { CheckRow(row(item)); });
}

void TRadioCheckList::AddEntry(const QString& text)
{
    auto* item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    addItem(item);
}

int TRadioCheckList::CheckedRow() const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            return i;
    return -1;
}

QString TRadioCheckList::CheckedText() const
{
    const int checked = CheckedRow();
    return checked < 0 ? QString() : item(checked)->text();
}

void TRadioCheckList::CheckRow(int row)
{
    bool changed = false;
    fUpdating = true;
    for (int i = 0; i < count(); ++i) {
        const Qt::CheckState state = i == row ? Qt::Checked : Qt::Unchecked;
        if (item(i)->checkState() != state) {
            item(i)->setCheckState(state);
            changed = true;
        }
    }
    fUpdating = false;
    if (row >= 0 && row < count())
        setCurrentRow(row);
    if (changed)
        emit CheckedChanged();
}

void TRadioCheckList::OnItemChanged(QListWidgetItem* changed)
{
    if (fUpdating)
        return;
    // The check box itself was clicked: a check clears the others. An entry the click unchecked is
    // checked again by the click handler that follows.
    if (changed->checkState() == Qt::Checked)
        CheckRow(row(changed));
    else
        emit CheckedChanged();
}

} // namespace nimbar
