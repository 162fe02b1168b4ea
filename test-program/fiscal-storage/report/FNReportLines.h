#pragma once
// The report lines of the fiscal-storage pages: memo lines with a leading blank, named value lines
// at width 24, yes/no lines at width 40, separators of 40 "-", and the bit blocks (tax systems,
// work mode, extended work mode, extended reason codes) that several reports print alike.
#include "MemoLines.h"

#include <QString>

#include <cstdint>

namespace quorbin {

inline constexpr int kFNValueWidth = 24;
inline constexpr int kFNYesNoWidth = 40;
inline constexpr int kFNSeparator = 40;

class TFNLines : public TMemoLines {
public:
    void Value(const QString& name, const QString& value) { AddLineWidth(name, value, kFNValueWidth); }
    void Value(const QString& name, qint64 value) { Value(name, QString::number(value)); }
    // Document numbers, fiscal signs and counts: the 32 bits as an unsigned number.
    void Unsigned(const QString& name, std::int32_t value) { Value(name, QString::number(static_cast<quint32>(value))); }
    // "[да]"/"[нет]" at width 24.
    void YesNoValue(const QString& name, bool value) { AddBoolWidth(name, value, kFNValueWidth); }
    // "[да]"/"[нет]" at width 40.
    void YesNo(const QString& name, bool value) { AddBoolWidth(name, value, kFNYesNoWidth); }
    void Separator() { AddSeparator(kFNSeparator); }
    // The heading and a separator.
    void Heading(const QString& text)
    {
        AddMemoLine(text);
        Separator();
    }
};

// "Код сист. налогообложения" and the six systems of bits 0..5.
void AddTaxSystemBlock(TFNLines& lines, std::int32_t taxType);
// "Режим работы" and the six modes of bits 0..5.
void AddWorkModeBlock(TFNLines& lines, std::int32_t workMode);
// "Расширенные признаки работы ККТ" and bits 0..6 (full) or 0..3.
void AddWorkModeExBlock(TFNLines& lines, std::int32_t workModeEx, bool full);
// "Код причины изменения сведений о ККТ" (unsigned) and one line per set bit of the table.
void AddReasonCodeExBlock(TFNLines& lines, std::uint32_t codes);
// "7, Неизвестный код", "1, Замена ФН", "0, ".
QString RegistrationReasonText(std::int32_t code);
// "03h, 3": upper-case hex of at least two digits, "h, ", the decimal value.
QString HexAndNumber(std::int32_t value);
// "03h, <text>".
QString HexAndText(std::int32_t value, const QString& text);

} // namespace quorbin
