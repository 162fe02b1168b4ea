#pragma once
// The combo boxes of a page keep the width of their longest item, so that whichever is chosen shows
// whole; their lists open as wide. A box whose items are descriptions longer than a page is wide
// wraps the item chosen instead (TLongItemsComboBox) and is left out.
class QComboBox;
class QString;
class QWidget;

namespace quorbin {

void FitComboBoxes(QWidget* page);

// The width of the box showing text whole, as the box measures its items.
int ComboWidthFor(const QComboBox* box, const QString& text);

} // namespace quorbin
