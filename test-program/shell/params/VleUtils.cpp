/*
 * Helper functions that fill and read a TValueListEditor by key, draw separator rows, and convert
 * its values to CRLF-separated text and back. Separators are ordinary rows whose key starts with
 * kVleSeparatorMarker, and VLE_DrawCell recognises them by that marker.
 */
#include "VleUtils.h"

#include "ValueListEditor.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace quorbin {

void VLE_AddProperty(TValueListEditor* VLE, const QString& Key, const QString& Value)
{
    VLE->AppendRow(Key, Value);
}

void VLE_AddPickProperty(TValueListEditor* VLE, const QString& Key, const QString& Value, const QStringList& Items,
                         const QList<int>& Codes)
{
    const int row = VLE->AppendRow(Key, Value);
    // A pick list needs as many codes as entries and at least two entries. Otherwise the row stays
    // a plain value that can be freely edited.
    if (Items.size() != Codes.size() || Items.size() < 2) return;
    VLE->SetPickList(row, Items, Codes);
    VLE->SetRowReadOnly(row, true);
}

void VLE_AddSeparator(TValueListEditor* VLE, const QString& Caption)
{
    const int row = VLE->AppendRow(QString::fromLatin1(kVleSeparatorMarker) + Caption, QString());
    // The row is read-only and has no pick list, so its empty value cannot be edited.
    VLE->SetRowReadOnly(row, true);
}

QString VLE_GetPropertyValue(TValueListEditor* VLE, const QString& Key)
{
    const int row = VLE->FindRow(Key);
    return row < 0 ? QString() : VLE->Value(row);
}

int VLE_GetPickPropertyValue(TValueListEditor* VLE, const QString& Key)
{
    const int row = VLE->FindRow(Key);
    // 0 is returned both for a missing key and for a value that is not among the entries, so it
    // cannot be told apart from an entry whose code is 0.
    if (row < 0) return 0;
    const QStringList items = VLE->PickItems(row);
    const QList<int> codes = VLE->PickCodes(row);
    const QString value = VLE->Value(row);
    for (qsizetype i = 0; i < items.size() && i < codes.size(); ++i) {
        if (items[i] == value) return codes[i];
    }
    return 0;
}

void VLE_SETPickPropertyValue(TValueListEditor* VLE, const QString& Key, int Code)
{
    const int row = VLE->FindRow(Key);
    // An unknown key, or a code that is not in the list, leaves the value unchanged.
    if (row < 0) return;
    const QStringList items = VLE->PickItems(row);
    const QList<int> codes = VLE->PickCodes(row);
    for (qsizetype i = 0; i < items.size() && i < codes.size(); ++i) {
        if (codes[i] == Code) {
            VLE->SetValue(row, items[i]);
            return;
        }
    }
}

bool VLE_DrawCell(TValueListEditor* Sender, QPainter* painter, int ACol, int ARow, const QRect& Rect,
                  const QStyleOptionViewItem& State)
{
    const QTableWidgetItem* item = Sender->item(ARow, ACol);
    const QString text = item ? item->text() : QString();
    // The marker may stand anywhere in the text. A separator added by VLE_AddSeparator has an
    // empty value cell, so only its key cell is drawn as a band.
    if (!text.contains(QLatin1String(kVleSeparatorMarker))) return false;
    const QColor pen = QColor::fromRgba(
        static_cast<QRgb>(Sender->style()->styleHint(QStyle::SH_Table_GridLineColor, &State, Sender)));
    painter->save();
    painter->fillRect(Rect, pen);
    QFont bold = State.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(State.palette.color(QPalette::WindowText));
    // The first kVleSeparatorMarkerLength characters are dropped, and the caption is indented by
    // 10 pixels.
    painter->drawText(Rect.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      text.mid(kVleSeparatorMarkerLength));
    painter->restore();
    return true;
}

QString VLEParamsToString(TValueListEditor* VLE)
{
    QStringList values;
    for (int row = 0; row < VLE->rowCount(); ++row) values << VLE->Value(row);
    return StringListText(values);
}

void StringToVLEParams(TValueListEditor* VLE, const QString& Text)
{
    const QStringList lines = SplitStringListText(Text);
    // Values are taken only when the line count equals the row count, so text from a grid with
    // different rows changes nothing.
    if (VLE->rowCount() != lines.size()) return;
    for (int row = 0; row < VLE->rowCount(); ++row) VLE->SetValue(row, lines[row]);
}

QString StringListText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

QStringList SplitStringListText(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // CR, LF and CRLF each end one line. Example: "a\r\n\r\n" gives "a" and an empty line, so an
    // empty last value survives the round trip through StringListText; empty text gives no lines.
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != u'\r' && text[end] != u'\n') ++end;
        lines << text.mid(start, end - start);
        if (end < size && text[end] == u'\r') ++end;
        if (end < size && text[end] == u'\n') ++end;
        start = end;
    }
    return lines;
}

} // namespace quorbin
