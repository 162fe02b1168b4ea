/*
 * Attaches to a list as its child: a double-clicked item calls Controller().Next().
 */
#include "ListChoice.h"

#include "untController.h"

#include <QListWidget>

namespace pellingo {

TListChoice::TListChoice(QListWidget* list) : QObject(list), FList(list)
{
    connect(list, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

void TListChoice::SelectFirst()
{
    if (FList->count() > 0) FList->setCurrentRow(0);
    FList->setFocus();
}

int TListChoice::Selected() const
{
    const QListWidgetItem* item = FList->currentItem();
    // A current item that is not selected still gives -1.
    return item && item->isSelected() ? FList->currentRow() : -1;
}

} // namespace pellingo

#include "moc_ListChoice.cpp"
