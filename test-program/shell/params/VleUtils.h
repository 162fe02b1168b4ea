#pragma once
// Helpers for the value-list editors of the slip pages: plain rows, pick-list rows, separator
// rows, and all values to text and back.
#include <QList>
#include <QString>
#include <QStringList>

class QPainter;
class QRect;
class QStyleOptionViewItem;

namespace quorbin {

class TValueListEditor;

// The key of a separator row starts with this marker, followed by the caption.
inline constexpr char kVleSeparatorMarker[] = "|;separator;|";
inline constexpr int kVleSeparatorMarkerLength = 13;

void VLE_AddProperty(TValueListEditor* VLE, const QString& Key, const QString& Value);
// With as many codes as items, two or more, the row becomes a read-only pick list of the items,
// each carrying its code; otherwise it is a plain row.
void VLE_AddPickProperty(TValueListEditor* VLE, const QString& Key, const QString& Value, const QStringList& Items,
                         const QList<int>& Codes);
// A read-only row with the marker and the caption as its key and an empty value.
void VLE_AddSeparator(TValueListEditor* VLE, const QString& Caption);

// The value of the first row with the key; empty when there is none.
QString VLE_GetPropertyValue(TValueListEditor* VLE, const QString& Key);
// The code of the first pick-list entry whose text is the row's value; 0 when none is.
int VLE_GetPickPropertyValue(TValueListEditor* VLE, const QString& Key);
// Sets the row's value to the text of the first entry carrying Code; nothing when none carries it.
void VLE_SETPickPropertyValue(TValueListEditor* VLE, const QString& Key, int Code);

// The editors' cell painter: a cell whose text holds the separator marker is filled with the grid's
// pen colour and shows its caption in bold, 10 pixels from the left edge, centred vertically.
// Returns false for other cells, which are painted normally.
bool VLE_DrawCell(TValueListEditor* Sender, QPainter* painter, int ACol, int ARow, const QRect& Rect,
                  const QStyleOptionViewItem& State);

// The values of all rows, one per line, each line ended with CR LF.
QString VLEParamsToString(TValueListEditor* VLE);
// Sets row i to line i of Text, but only when the editor has exactly as many rows as Text has lines.
void StringToVLEParams(TValueListEditor* VLE, const QString& Text);

// A string list as text (each line ended with CR LF) and text split into lines at CR LF, LF or CR
// (a final line break adds no empty line).
QString StringListText(const QStringList& lines);
QStringList SplitStringListText(const QString& text);

} // namespace quorbin
