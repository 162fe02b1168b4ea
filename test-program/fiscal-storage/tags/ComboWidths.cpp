#include "ComboWidths.h"

#include <QComboBox>

namespace quorbin {

void FitComboBoxes(QWidget* page)
{
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        // A box that adjusts to a set length keeps it; its list opens wide instead.
        if (box->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon) continue;
        box->setMinimumWidth(box->sizeHint().width());
    }
}

} // namespace quorbin
