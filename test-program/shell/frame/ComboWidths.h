#pragma once
// The combo boxes of a page keep the width of their longest item, so that whichever is chosen shows
// whole; their lists open as wide. A box whose items are descriptions longer than a page is wide
// (FitLongItems) is left out.
class QComboBox;
class QString;
class QWidget;

namespace quorbin {

void FitComboBoxes(QWidget* page);

// A box whose items are descriptions longer than a page is wide: at least as wide as the item it
// shows now (the default), growing with its column; the item chosen shows whole in its tip, and the
// list opens as wide as the longest. Marked with the property "elided" (true).
void FitLongItems(QComboBox* box);

// The width of the box showing text whole, as the box measures its items.
int ComboWidthFor(const QComboBox* box, const QString& text);

} // namespace quorbin
