#include "ComboWidths.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>

namespace quorbin {

namespace {

// Wider than this a box would crowd the page; its list still opens as wide as its longest item.
constexpr int kMaxBoxWidth = 200;

} // namespace

void FitComboBoxes(QWidget* page)
{
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        // A box that adjusts to a set length keeps it; its list opens wide instead.
        if (box->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon) continue;
        // The policy's change drops a size hint taken before the items were added.
        const QComboBox::SizeAdjustPolicy policy = box->sizeAdjustPolicy();
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        const int full = box->sizeHint().width();
        box->setSizeAdjustPolicy(policy);
        box->setMinimumWidth(std::min(full, kMaxBoxWidth));
        box->view()->setMinimumWidth(full);
    }
}

} // namespace quorbin
