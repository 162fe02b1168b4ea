#pragma once
// The combo boxes of a page in a scroll box keep the width of their longest item: the scroll box
// scrolls rather than cutting the text shown.
class QWidget;

namespace quorbin {

void FitComboBoxes(QWidget* page);

} // namespace quorbin
