/*
 * Builds the text lines of the register and table pages from the values the driver returned. Free
 * functions produce the head of a register list, one line per register, the error line that ends a
 * list, and a table's or field's description. TOperationRegLines keeps state between calls: the
 * first register of a pair stores its low half, which the second then uses. Its lines must
 * therefore be asked for in ascending order, with the first of a pair before the second. Values
 * the driver holds as signed 32-bit numbers are shown unsigned where a field's value or limits are
 * shown.
 */
#include "RegisterLines.h"

#include "QtText.h"

#include <algorithm>

namespace quorbin {

namespace {

using common::GetResQ;

constexpr int kOperationNameWidth = 50;
constexpr int kRuleLength = 54;

// Second registers of the pairs, each after its first.
constexpr int kPairsFN[] = {186, 197, 199};
// Without fiscal storage the pairs are 185/186, 195/196 and 197/198; with it they are 185/186,
// 196/197 and 198/199.
constexpr int kPairsOld[] = {186, 196, 198};

bool IsSecondOfPair(int number, bool capFN)
{
    for (int second : capFN ? kPairsFN : kPairsOld)
        if (number == second) return true;
    return false;
}

// A number is the first of a pair when the next number is listed as a second; with capFN, 196 is a
// first because 197 is listed.
bool IsFirstOfPair(int number, bool capFN)
{
    return IsSecondOfPair(number + 1, capFN);
}

// The bits are reinterpreted, so -1 is shown as 4294967295.
QString Unsigned(std::int32_t value)
{
    return QString::number(static_cast<std::uint32_t>(value));
}

} // namespace

// Each arg replaces the earliest "%d" or "%s" found after the previous replacement, so a
// placeholder inside an argument's own text is never replaced; "%d %s" with {"5", "x"} gives "5
// x". Arguments left over once no placeholder remains are dropped, and placeholders left over once
// args run out stay as they are.
QString FormatArgs(QString format, const QStringList& args)
{
    qsizetype from = 0;
    for (const QString& arg : args) {
        qsizetype d = format.indexOf(QStringLiteral("%d"), from);
        qsizetype s = format.indexOf(QStringLiteral("%s"), from);
        qsizetype at = d < 0 ? s : s < 0 ? d : std::min(d, s);
        if (at < 0) break;
        format.replace(at, 2, arg);
        from = at + arg.size();
    }
    return format;
}

QStringList RegisterListHead(const QString& heading)
{
    return {QString(), heading, u' ' + QString(kRuleLength, u'-')};
}

QString RegisterValueLine(int number, const QString& name, const QString& value, int nameWidth)
{
    // The number is right-aligned in 3 characters; the name is padded to nameWidth but a longer
    // name is kept whole, which shifts the value to the right.
    return QStringLiteral(" %1.%2 : %3").arg(number, 3).arg(name.leftJustified(nameWidth), value);
}

QString RegisterErrorText(int code, const QString& description)
{
    return FormatArgs(GetResQ("<Прервано в результате ошибки: %d %s>"), {QString::number(code), description});
}

// Only the low 16 bits of each content enter a total. With capFN, register 196 holding 0x1234
// stores 4660, and register 197 holding 2 then shows 2 << 16 | 4660 = 135732.
QString TOperationRegLines::Line(int number, const QString& name, std::int32_t content)
{
    const QString head = QStringLiteral(" %1.%2 : %3").arg(number, 3).arg(name.leftJustified(kOperationNameWidth)).arg(content);
    if (IsFirstOfPair(number, FCapFN)) FLow = static_cast<std::uint16_t>(content);
    if (!IsSecondOfPair(number, FCapFN)) return head;
    // The total is cast back to signed, so a high half of 0x8000 or more shows as negative.
    const auto total = static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(content)) << 16) | FLow);
    return head + QStringLiteral(" (Total: %1)").arg(total);
}

QStringList TableStructLines(const QString& tableName, std::int32_t rows, std::int32_t fields)
{
    return {GetResQ("Название таблицы") + QStringLiteral(": ") + tableName,
            GetResQ("Количество рядов: ") + QString::number(rows),
            GetResQ("Количество полей") + QStringLiteral(": ") + QString::number(fields)};
}

QStringList FieldLines(const QString& fieldName, bool isText, std::int32_t size, std::int32_t minValue,
                       std::int32_t maxValue, const QString& indent)
{
    QStringList lines{indent + GetResQ("Название поля") + QStringLiteral(": ") + fieldName,
                      isText ? GetResQ("Тип поля: строка") : GetResQ("Тип поля: число"),
                      indent + GetResQ("Размер поля") + QStringLiteral(": ") + QString::number(size)};
    // Only number fields have limits; the type line takes no indent, but the name and size lines
    // do.
    if (!isText) {
        lines << GetResQ("Мин. значение") + QStringLiteral(": ") + Unsigned(minValue)
              << GetResQ("Макс. значение") + QStringLiteral(": ") + Unsigned(maxValue);
    }
    return lines;
}

QString FieldValueText(bool isText, const QString& text, std::int32_t number)
{
    return isText ? text : Unsigned(number);
}

} // namespace quorbin
