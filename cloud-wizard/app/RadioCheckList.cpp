#include "RadioCheckList.h"

namespace nimbar {

TRadioCheckList::TRadioCheckList(QWidget* parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemChanged, this, &TRadioCheckList::OnItemChanged);
    // A click on an entry, on its box or its text, leaves it checked; the page hears of every such
    // click, also one that changed nothing, so its forward button always follows the list.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        Apply(row(item));
        emit CheckedChanged();
    });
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
    if (Apply(row))
        emit CheckedChanged();
}

bool TRadioCheckList::Apply(int row)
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
    return changed;
}

void TRadioCheckList::OnItemChanged(QListWidgetItem* changed)
{
    if (fUpdating)
        return;
    // The check box itself was clicked: a check clears the others. An entry the click unchecked is
    // checked again by the click handler that follows.
    if (changed->checkState() == Qt::Checked)
        Apply(row(changed));
    emit CheckedChanged();
}

} // namespace nimbar

#include "moc_RadioCheckList.cpp"
