/*
 * Implements the driver helpers the pages share. Each read first sets the driver's selector
 * properties (row, table, field, parameter or tag number), then calls the method, passes its code
 * to Check and only then reads the result property. A failed call therefore ends in EAbort before
 * any stale result is read. StrToInt turns a parameter's text into an integer, and AmountToStr
 * formats money for the pages.
 */
#include "TDriver.h"

#include "CurrencyText.h"
#include "LangUtils.h"

#include <QLocale>

#include <cstdlib>

namespace quorbin {

using vontel::Integer;
using vontel::Text;
using vontel::Value;

// Skips only spaces, takes one sign, then needs at least one digit and nothing else. For example,
// "  -12" gives -12, while "12 " and "+" raise. The range is -2147483648 to 2147483647.
Integer StrToInt(const Text& text)
{
    std::string s = vontel::ToUtf8(text);
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    std::size_t start = i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    bool digits = i < s.size();
    long long value = 0;
    for (; i < s.size(); ++i) {
        // The guard stops once the value passes 2^32, before the long long could overflow; such a
        // value is out of range anyway.
        if (s[i] < '0' || s[i] > '9' || value > 0x100000000LL) {
            digits = false;
            break;
        }
        value = value * 10 + (s[i] - '0');
    }
    // On text that is empty or all blanks, start equals the size and s[start] reads the
    // terminating null, so there is no sign.
    if (s[start] == '-')
        value = -value;
    // Also rejects a sign or blanks with no digits after them.
    if (!digits || value < -0x80000000LL || value > 0x7FFFFFFFLL)
        RaiseNotAnInteger(s);
    return static_cast<Integer>(value);
}

void RaiseNotAnInteger(const std::string& text)
{
    throw vontel::ConversionError("\"" + text + "\" " + common::GetRes("не является целым числом"));
}

void TDriver::Check(Integer resultCode)
{
    if (resultCode != 0)
        throw EAbort();
}

// Selects the parameter, reads it, aborts on failure, then returns the value.
Value TDriver::ReadParamValue(Integer paramId)
{
    setModelParamNumber(paramId);
    Check(ReadModelParamValue());
    return ModelParamValue();
}

Integer TDriver::ReadIntParam(Integer paramId)
{
    return StrToInt(vontel::ToText(ReadParamValue(paramId)));
}

// True is the Boolean True, or a value that compares equal to it (-1).
bool TDriver::ReadBoolParam(Integer paramId)
{
    // Text that reads as a number is true only at -1, so "-1" is true and "1" is false. Other text
    // goes to ToBoolean, and text that is neither gives false.
    Value v = ReadParamValue(paramId);
    switch (vontel::KindOf(v)) {
    case vontel::Kind::Boolean: return std::get<bool>(v);
    case vontel::Kind::Empty: return false;
    case vontel::Kind::Text:
        try {
            return vontel::ToDouble(v) == -1;
        } catch (const vontel::ConversionError&) {
            try {
                return vontel::ToBoolean(v); // "True" / "False"
            } catch (const vontel::ConversionError&) {
                return false;
            }
        }
    // Numbers compare with -1 too, so 1 reads as false.
    default: return vontel::ToDouble(v) == -1;
    }
}

// Renumbering costs a parameter read, which can itself abort.
Integer TDriver::CorrectTableNumber(Integer table)
{
    if (table == 18)
        return vontel::ToInteger(ReadParamValue(kFSTableParam));
    if (table == 19)
        return vontel::ToInteger(ReadParamValue(kOFDTableParam));
    return table;
}

Integer TDriver::ReadTableInt(Integer table, Integer row, Integer field)
{
    setRowNumber(row);
    setTableNumber(CorrectTableNumber(table));
    setFieldNumber(field);
    Check(ReadTable());
    return ValueOfFieldInteger();
}

Text TDriver::ReadTableStr(Integer table, Integer row, Integer field)
{
    setRowNumber(row);
    setTableNumber(CorrectTableNumber(table));
    setFieldNumber(field);
    Check(ReadTable());
    // The round trip through bytes makes characters the code page lacks read as '?'.
    return vontel::BytesToText(vontel::TextToBytes(ValueOfFieldString()));
}

// A failed read returns the default without aborting, and the table number is not renumbered.
Integer TDriver::ReadTableDef(Integer table, Integer row, Integer field, Integer defaultValue)
{
    setRowNumber(row);
    setTableNumber(table);
    setFieldNumber(field);
    if (ReadTable() != 0)
        return defaultValue;
    return ValueOfFieldInteger();
}

void TDriver::WriteTableInt(Integer table, Integer row, Integer field, Integer value)
{
    setTableNumber(table);
    setRowNumber(row);
    setFieldNumber(field);
    setValueOfFieldInteger(value);
    Check(WriteTable());
}

bool TDriver::IsModelType2Id(Integer id)
{
    switch (id) {
    // Ten single IDs; 32 to 42 are handled below.
    case 16: case 19: case 20: case 21: case 27: case 28: case 29: case 30: case 45: case 46: return true;
    default: return id >= 32 && id <= 42;
    }
}

bool TDriver::IsModelType2()
{
    return IsModelType2Id(GetModelID());
}

std::string TDriver::AmountToStr(vontel::Currency amount)
{
    if (!PointPosition()) {
        const bool negative = amount < 0;
        // Negating through unsigned keeps the most negative amount from overflowing.
        const std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
        // The minus appears only for at least one whole unit, so an amount between -1 and 0 prints
        // "0", not "-0".
        return (negative && u >= vontel::kCurrencyScale ? "-" : "") + std::to_string(u / vontel::kCurrencyScale);
    }
    // The separator the pages read and write amounts with (MoneyText.h).
    return common::CurrencyToFixed(amount, 2, QLocale().decimalPoint().toStdString());
}

// Every tag helper ends here: tag number, type, then the value under the given property, then the
// checked method.
void TDriver::PutTag(Integer tag, Integer type, vontel::PropertyId valueProperty, const Value& value,
                      vontel::MethodId method)
{
    setTagNumber(tag);
    setTagType(type);
    setValue(valueProperty, value);
    Check(invoke(method));
}

void TDriver::AddTagByte(Integer tag, std::uint8_t value)
{
    PutTag(tag, 0, vontel::PropertyId::TagValueInt, Integer{value}, vontel::MethodId::FNAddTag);
}

void TDriver::AddTagStr(Integer tag, const Text& value)
{
    PutTag(tag, 7, vontel::PropertyId::TagValueStr, value, vontel::MethodId::FNAddTag);
}

void TDriver::AddTagUnixTime(Integer tag, ::vontel::Date value)
{
    PutTag(tag, 6, vontel::PropertyId::TagValueDateTime, value, vontel::MethodId::FNAddTag);
}

void TDriver::SendTagStr(Integer tag, const Text& value)
{
    PutTag(tag, 7, vontel::PropertyId::TagValueStr, value, vontel::MethodId::FNSendTag);
}

void TDriver::SendTagStrOperation(Integer tag, const Text& value)
{
    PutTag(tag, 7, vontel::PropertyId::TagValueStr, value, vontel::MethodId::FNSendTagOperation);
}

void TDriver::SendTagUnixTime(Integer tag, ::vontel::Date value)
{
    PutTag(tag, 6, vontel::PropertyId::TagValueDateTime, value, vontel::MethodId::FNSendTag);
}

void TDriver::SendTagUnixTimeOperation(Integer tag, ::vontel::Date value)
{
    PutTag(tag, 6, vontel::PropertyId::TagValueDateTime, value, vontel::MethodId::FNSendTagOperation);
}

// STLV helpers set only the tag number before their checked call.
void TDriver::BeginSTLVTag(Integer tag)
{
    setTagNumber(tag);
    Check(FNBeginSTLVTag());
}

void TDriver::SendSTLVTag(Integer tag)
{
    setTagNumber(tag);
    Check(FNSendSTLVTag());
}

void TDriver::SendSTLVTagOperation(Integer tag)
{
    setTagNumber(tag);
    Check(FNSendSTLVTagOperation());
}

} // namespace quorbin
