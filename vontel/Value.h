#pragma once
// The driver's value types as they cross its interface, and the conversions between them that by-name
// access applies (the rules of an automation variant, with the driver's own texts).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace vontel {

using Integer = std::int32_t;
// Amount: a 64-bit count of ten-thousandths (14.99 is 149900).
using Currency = std::int64_t;
inline constexpr Currency kCurrencyScale = 10000;
// 16-bit semantics where it crosses as a number: True is -1, False is 0; any non-zero number reads True.
using Boolean = bool;
using Double = double;
// OLE date: days since 30 December 1899, the time of day as the fraction.
struct Date {
    double value = 0;
    friend bool operator==(const Date&, const Date&) = default;
};
// Wide text. Binary data crosses as Windows-1251 text, one character per byte (see TextToBytes).
using Text = std::u16string;

// Kinds of the member table. Variant is any of the others (the model-parameter value).
enum class Kind : std::uint8_t { Empty, Integer, Currency, Boolean, Double, Date, Text, Variant };

// The alternatives are in Kind order; Empty is an unassigned variant.
using Value = std::variant<std::monostate, Integer, Currency, Boolean, Double, Date, Text>;
// The model-parameter value's type in the member table.
using Variant = Value;

// A value that cannot take the requested kind (text that is no number, an overflow).
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An amount that is not finite or does not fit the 64-bit currency.
class CurrencyRangeError : public ConversionError {
public:
    using ConversionError::ConversionError;
};

Kind KindOf(const Value& value);
const char* KindName(Kind kind);
// The value converted to kind; Variant returns the value unchanged. Raises ConversionError.
Value Convert(const Value& value, Kind kind);
// The default of a kind: 0, False, 0.0, date 0, empty text; Variant is Empty.
Value DefaultValue(Kind kind);

Integer ToInteger(const Value& value);
Currency ToCurrency(const Value& value);
Boolean ToBoolean(const Value& value);
Double ToDouble(const Value& value);
Date ToDate(const Value& value);
// Text as a variant shows it: 14.99 -> "14.99", True -> "True", a date "dd.mm.yyyy hh:nn:ss".
Text ToText(const Value& value);

// Conveniences for the value kinds.
// Rounded to four decimals, halves to even; raises CurrencyRangeError outside CurrencyInRange.
Currency CurrencyFromDouble(double amount);
// Finite and within what the currency holds (about ±9.2e14).
bool CurrencyInRange(double amount);
double CurrencyToDouble(Currency amount);
Date DateFromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// A date of the calendar an OLE date spans, 01.01.0100 to 31.12.9999 (false for NaN and infinities).
bool DateInRange(Date date);
// The parts, and the Unix time, of a date outside that range are those of its nearest end (of
// 30.12.1899 for NaN), so a date from outside converts without overflow.
void DateToParts(Date date, int& year, int& month, int& day, int& hour, int& minute, int& second);
Date DateFromUnixTime(std::int64_t seconds);
std::int64_t DateToUnixTime(Date date);
// A moment as a register's Date and Time show it: the whole days, and the time of day as the rest
// (46000.75 is 46000 and 0.75). Any value, also one past what an integer holds.
struct DateAndTime {
    Date date;
    Date time;
};
DateAndTime SplitDateTime(Date when);

// Binary data through text properties: each byte becomes one Windows-1251 character and back.
Text BytesToText(std::string_view bytes);
std::string TextToBytes(std::u16string_view text);
// UTF-8 <-> wide text for callers that hold UTF-8.
Text FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view text);

} // namespace vontel
