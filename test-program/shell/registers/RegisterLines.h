#pragma once
// The lines of the register and table pages, from the values the driver returned. Pure, so they
// are tested without a window or a device.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace quorbin {

// A resource format with "%d" and "%s" filled in order by args (a translation keeps the order).
QString FormatArgs(QString format, const QStringList& args);

// The memo's head of a register list: a blank line, the heading, a blank and 54 "-".
QStringList RegisterListHead(const QString& heading);

// " %3d.%-*s : %s" of a register's number, name (padded by characters) and value text; the pages'
// cash registers have names of 56.
QString RegisterValueLine(int number, const QString& name, const QString& value, int nameWidth = 56);
// "<Прервано в результате ошибки: %d %s>", which ends a register list.
QString RegisterErrorText(int code, const QString& description);

// The lines of the operation registers, one register after the other. Pairs of registers hold one
// 32-bit total (the first register the low 16 bits, the second the high 16 bits): the second of a
// pair also shows the total. Which pairs, depends on whether the device has a fiscal storage.
class TOperationRegLines {
public:
    explicit TOperationRegLines(bool capFN) : FCapFN(capFN) {}
    QString Line(int number, const QString& name, std::int32_t content);

private:
    bool FCapFN;
    std::uint16_t FLow = 0;
};

// The table's structure after GetTableStruct.
QStringList TableStructLines(const QString& tableName, std::int32_t rows, std::int32_t fields);
// The field's lines after GetFieldStruct or ReadTable; indent goes before the name and size lines.
// The limits of a number field are unsigned.
QStringList FieldLines(const QString& fieldName, bool isText, std::int32_t size, std::int32_t minValue,
                       std::int32_t maxValue, const QString& indent = {});
// What the value edit shows: the text of a text field, else the number, unsigned.
QString FieldValueText(bool isText, const QString& text, std::int32_t number);

} // namespace quorbin
