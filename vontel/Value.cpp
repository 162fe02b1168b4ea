/*
 * Converts the driver's values between kinds by variant rules, formats them as text that does not
 * depend on the locale, and maps OLE dates to and from calendar parts and Unix time. Each To
 * function switches on the variant's alternative. Text input is narrowed to UTF-8 and read by
 * ParseNumber, ParseDate or ToCurrency's exact decimal scan, and input that cannot be taken raises
 * ConversionError through Fail. Calendar work goes through day counts from 1970-01-01
 * (DaysFromCivil, CivilFromDays) shifted by kUnixEpochDays, and OleDateInRange clamps dates
 * outside the OLE range before any integer conversion.
 */
#include "Value.h"

#include "Cp1251.h"
#include "CurrencyText.h"
#include "NumberText.h"
#include "Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vontel {

namespace {

constexpr double kUnixEpochDays = 25569.0; // 01.01.1970 as an OLE date
constexpr double kSecondsPerDay = 86400.0;
// OLE dates run from 01.01.0100 to 31.12.9999 23:59:59 (before 1899 the time of day is a positive
// fraction of a negative day).
constexpr double kFirstOleDay = -657434.0;
constexpr double kLastOleDay = 2958465.0;

// The date itself within the range, else the nearest end of it (date 0 for no number): its parts
// and Unix time are then of the calendar, and no conversion meets a value past an integer.
double OleDateInRange(Date date)
{
    if (std::isnan(date.value))
        return 0;
    if (DateInRange(date))
        return date.value;
    // Below the range clamps to the first day; above it clamps to the last second of the last day:
    // kLastOleDay + 1 - 1/86400 is 31.12.9999 23:59:59.
    return date.value < 0 ? kFirstOleDay : kLastOleDay + 1 - 1 / kSecondsPerDay;
}

std::string Narrow(std::u16string_view text)
{
    return common::Utf16ToUtf8(text);
}

Text Widen(std::string_view ascii)
{
    return Text(ascii.begin(), ascii.end());
}

[[noreturn]] void Fail(const Value& value, Kind kind)
{
    // The message shows the value's own text and both kind names; ToText never raises, so building
    // it cannot fail again.
    throw ConversionError("Значение \"" + ToUtf8(ToText(value)) + "\" (" + KindName(KindOf(value)) +
                          ") нельзя преобразовать в тип " + KindName(kind));
}

// Only spaces and tabs are trimmed; other whitespace stays and makes a number invalid.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Lowers ASCII letters only, the same in every locale; "TRUE" and "True" both match
        // "true".
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A decimal number with '.' or ',' as the separator; nothing else around it but blanks.
bool ParseNumber(std::string_view text, double& out)
{
    std::string s(Trim(text));
    if (s.empty())
        return false;
    // A decimal comma is accepted: "1,5" becomes "1.5".
    for (char& c : s)
        if (c == ',')
            c = '.';
    // Only digits, point, signs and exponent letters pass, so "inf", "nan" and hex forms are
    // rejected before from_chars sees them.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    const char* begin = s.data();
    // from_chars does not accept a leading '+', so it is skipped; "+2.5" reads as 2.5.
    if (*begin == '+')
        ++begin;
    auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), out);
    // The whole text must be used: "1.5.2" stops early and fails, and an out-of-range exponent
    // such as "1e999" fails through ec.
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

// "dd.mm.yyyy", "dd.mm.yyyy hh:nn[:ss]" or "hh:nn[:ss]".
bool ParseDate(std::string_view text, Date& out)
{
    std::string s(Trim(text));
    int d = 0, m = 0, y = 0, h = 0, n = 0, sec = 0;
    char tail = 0;
    // The trailing %c makes extra text raise the count by one: "01.02.2024x" gives 4, not 3, and
    // is rejected. Each form is tried from the longest down, and missing time parts stay 0.
    if (std::sscanf(s.c_str(), "%d.%d.%d %d:%d:%d%c", &d, &m, &y, &h, &n, &sec, &tail) == 6 ||
        std::sscanf(s.c_str(), "%d.%d.%d %d:%d%c", &d, &m, &y, &h, &n, &tail) == 5 ||
        std::sscanf(s.c_str(), "%d.%d.%d%c", &d, &m, &y, &tail) == 3) {
        if (m < 1 || m > 12 || d < 1 || d > 31 || y < 100 || y > 9999 || h > 23 || n > 59 || sec > 59 || h < 0 ||
            n < 0 || sec < 0)
            return false;
        out = DateFromParts(y, m, d, h, n, sec);
        int y2, m2, d2, h2, n2, s2;
        DateToParts(out, y2, m2, d2, h2, n2, s2);
        // An impossible day rolls over in DateFromParts: 31.02.2024 becomes 02.03.2024, whose day
        // 2 differs from 31, so the text is rejected.
        return d2 == d; // 31.02 does not exist
    }
    if (std::sscanf(s.c_str(), "%d:%d:%d%c", &h, &n, &sec, &tail) == 3 ||
        std::sscanf(s.c_str(), "%d:%d%c", &h, &n, &tail) == 2) {
        if (h < 0 || h > 23 || n < 0 || n > 59 || sec < 0 || sec > 59)
            return false;
        // A time alone is a fraction of day 0: "18:00" is 0.75.
        out = Date{(h * 3600 + n * 60 + sec) / kSecondsPerDay};
        return true;
    }
    return false;
}

Integer IntegerFromDouble(double v, const Value& source)
{
    // Under the default rounding mode, 2.5 becomes 2 and 3.5 becomes 4.
    double r = std::nearbyint(v); // halves to even, as an automation variant rounds
    // Written as a negated range test so NaN also fails; the cast then never meets a value past
    // Integer's range.
    if (!(r >= std::numeric_limits<Integer>::min() && r <= std::numeric_limits<Integer>::max()))
        Fail(source, Kind::Integer);
    return static_cast<Integer>(r);
}

Currency CurrencyFromDoubleChecked(double v, const Value& source)
{
    double r = std::nearbyint(v * kCurrencyScale);
    // The ±9.2e18 bound lies inside int64's range, so the cast cannot overflow; NaN fails the test
    // as well.
    if (!(r > -9.2e18 && r < 9.2e18))
        Fail(source, Kind::Currency);
    return static_cast<Currency>(r);
}

// The value texts are the driver's wire and log form: the same in every process locale.
std::string CurrencyText(Currency c)
{
    return common::CurrencyToStr(c, ".");
}

std::string DoubleText(double v)
{
    return common::DoubleToStr(v, 15);
}

std::string DateText(Date date)
{
    // Past the calendar, a date shows as the number it is.
    if (!DateInRange(date))
        return DoubleText(date.value);
    int y, m, d, h, n, s;
    DateToParts(date, y, m, d, h, n, s);
    char buf[40];
    // Day 0 with no time still shows as a date (30.12.1899). A date with no time part drops the
    // clock: 45000.0 is "dd.mm.yyyy" only, while 0.5 alone is "12:00:00".
    bool hasDate = std::trunc(date.value) != 0;
    bool hasTime = h != 0 || n != 0 || s != 0;
    if (hasDate && hasTime)
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", d, m, y, h, n, s);
    else if (hasDate || !hasTime)
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, n, s);
    return buf;
}

// Days from civil date (proleptic Gregorian), after H. Hinnant's algorithm.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counts years from March, so the leap day is the last day of the computed year. An era is 400
    // years, 146097 days. The result is days from 1970-01-01: (1970,1,1) gives era 4, yoe 369, doy
    // 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    // The inverse of DaysFromCivil: it shifts day 0 back to the March-based era origin, finds the
    // year of the era and the day of the year, and then maps March-based months back to 1..12.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

} // namespace

Kind KindOf(const Value& value)
{
    // Relies on Value's alternatives being declared in Kind order, so the variant index is the
    // Kind; Variant is never an index.
    return static_cast<Kind>(value.index());
}

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Empty: return "Empty";
    case Kind::Integer: return "Integer";
    case Kind::Currency: return "Currency";
    case Kind::Boolean: return "Boolean";
    case Kind::Double: return "Double";
    case Kind::Date: return "Date";
    case Kind::Text: return "Text";
    case Kind::Variant: return "Variant";
    }
    return "?";
}

Value DefaultValue(Kind kind)
{
    switch (kind) {
    case Kind::Integer: return Integer{0};
    case Kind::Currency: return Currency{0};
    case Kind::Boolean: return false;
    case Kind::Double: return 0.0;
    case Kind::Date: return Date{};
    case Kind::Text: return Text{};
    case Kind::Empty:
    case Kind::Variant: break;
    }
    return std::monostate{};
}

Value Convert(const Value& value, Kind kind)
{
    // A value already of the kind, or any value asked for as Variant, comes back unchanged, so no
    // text is reparsed.
    if (kind == Kind::Variant || KindOf(value) == kind)
        return value;
    switch (kind) {
    case Kind::Integer: return ToInteger(value);
    case Kind::Currency: return ToCurrency(value);
    case Kind::Boolean: return ToBoolean(value);
    case Kind::Double: return ToDouble(value);
    case Kind::Date: return ToDate(value);
    case Kind::Text: return ToText(value);
    case Kind::Empty:
    case Kind::Variant: break;
    }
    return std::monostate{};
}

Integer ToInteger(const Value& value)
{
    switch (KindOf(value)) {
    case Kind::Empty: return 0;
    case Kind::Integer: return std::get<Integer>(value);
    case Kind::Currency: return IntegerFromDouble(static_cast<double>(std::get<Currency>(value)) / kCurrencyScale, value);
    // True is -1 as in an automation variant, so ToInteger(true) is -1.
    case Kind::Boolean: return std::get<Boolean>(value) ? -1 : 0;
    case Kind::Double: return IntegerFromDouble(std::get<Double>(value), value);
    case Kind::Date: return IntegerFromDouble(std::get<Date>(value).value, value);
    case Kind::Text: {
        std::string s = Narrow(std::get<Text>(value));
        // "true" and "false" in any case come first, then an exact integer parse: " +12 " gives
        // 12. Text such as "12.5" falls back to ParseNumber and rounds half to even, giving 12.
        if (EqualsNoCase(Trim(s), "true"))
            return -1;
        if (EqualsNoCase(Trim(s), "false"))
            return 0;
        Integer i = 0;
        std::string_view t = Trim(s);
        if (!t.empty() && t.front() == '+')
            t.remove_prefix(1);
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
        if (ec == std::errc() && ptr == t.data() + t.size() && !t.empty())
            return i;
        double d = 0;
        if (!ParseNumber(s, d))
            Fail(value, Kind::Integer);
        return IntegerFromDouble(d, value);
    }
    case Kind::Variant: break;
    }
    Fail(value, Kind::Integer);
}

Currency ToCurrency(const Value& value)
{
    switch (KindOf(value)) {
    case Kind::Empty: return 0;
    case Kind::Integer: return static_cast<Currency>(std::get<Integer>(value)) * kCurrencyScale;
    case Kind::Currency: return std::get<Currency>(value);
    case Kind::Boolean: return std::get<Boolean>(value) ? -kCurrencyScale : 0;
    case Kind::Double: return CurrencyFromDoubleChecked(std::get<Double>(value), value);
    case Kind::Date: return CurrencyFromDoubleChecked(std::get<Date>(value).value, value);
    case Kind::Text: {
        // Exact decimal parsing, so "14.99" is 149900 without a binary fraction in between.
        std::string s(Trim(Narrow(std::get<Text>(value))));
        std::string_view t = s;
        bool negative = false;
        if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
            negative = t.front() == '-';
            t.remove_prefix(1);
        }
        std::uint64_t whole = 0, frac = 0;
        int fracDigits = 0;
        bool any = false, point = false, roundUp = false;
        for (char c : t) {
            if ((c == '.' || c == ',') && !point) {
                point = true;
                continue;
            }
            // Any other character, such as an exponent in "1e3", hands the whole text to the
            // double path; a second separator lands here too and makes ParseNumber fail.
            if (c < '0' || c > '9') {
                double d = 0;
                if (!ParseNumber(s, d))
                    Fail(value, Kind::Currency);
                return CurrencyFromDoubleChecked(d, value);
            }
            any = true;
            if (!point) {
                if (whole > 922337203685476ULL)
                    Fail(value, Kind::Currency);
                whole = whole * 10 + static_cast<unsigned>(c - '0');
            } else if (fracDigits < 4) {
                frac = frac * 10 + static_cast<unsigned>(c - '0');
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = c >= '5';
                ++fracDigits;
            }
        }
        // A sign or separator with no digit ("", "+", ".") is no amount.
        if (!any)
            Fail(value, Kind::Currency);
        for (; fracDigits < 4; ++fracDigits)
            frac *= 10;
        std::uint64_t u = whole * kCurrencyScale + frac + (roundUp ? 1 : 0);
        // Checked on the unsigned magnitude before negating, so the result always fits the signed
        // 64-bit Currency.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<Currency>::max()))
            Fail(value, Kind::Currency);
        return negative ? -static_cast<Currency>(u) : static_cast<Currency>(u);
    }
    case Kind::Variant: break;
    }
    Fail(value, Kind::Currency);
}

Boolean ToBoolean(const Value& value)
{
    switch (KindOf(value)) {
    case Kind::Empty: return false;
    case Kind::Integer: return std::get<Integer>(value) != 0;
    case Kind::Currency: return std::get<Currency>(value) != 0;
    case Kind::Boolean: return std::get<Boolean>(value);
    case Kind::Double: return std::get<Double>(value) != 0;
    case Kind::Date: return std::get<Date>(value).value != 0;
    case Kind::Text: {
        std::string s = Narrow(std::get<Text>(value));
        if (EqualsNoCase(Trim(s), "true"))
            return true;
        if (EqualsNoCase(Trim(s), "false"))
            return false;
        double d = 0;
        // Any non-zero number is true, "0,0" is false, and text that is no number raises.
        if (!ParseNumber(s, d))
            Fail(value, Kind::Boolean);
        return d != 0;
    }
    case Kind::Variant: break;
    }
    Fail(value, Kind::Boolean);
}

Double ToDouble(const Value& value)
{
    switch (KindOf(value)) {
    case Kind::Empty: return 0;
    case Kind::Integer: return std::get<Integer>(value);
    // Divides by the scale: 149900 gives 14.99, up to the double's precision.
    case Kind::Currency: return static_cast<double>(std::get<Currency>(value)) / kCurrencyScale;
    case Kind::Boolean: return std::get<Boolean>(value) ? -1.0 : 0.0;
    case Kind::Double: return std::get<Double>(value);
    case Kind::Date: return std::get<Date>(value).value;
    case Kind::Text: {
        double d = 0;
        if (!ParseNumber(Narrow(std::get<Text>(value)), d))
            Fail(value, Kind::Double);
        return d;
    }
    case Kind::Variant: break;
    }
    Fail(value, Kind::Double);
}

Date ToDate(const Value& value)
{
    switch (KindOf(value)) {
    case Kind::Date: return std::get<Date>(value);
    case Kind::Text: {
        std::string s = Narrow(std::get<Text>(value));
        // The date forms are tried first; a plain number is then read as a day count, so "45000"
        // is the OLE date 45000.
        Date d;
        if (ParseDate(s, d))
            return d;
        double v = 0;
        if (!ParseNumber(s, v))
            Fail(value, Kind::Date);
        return Date{v};
    }
    case Kind::Boolean: Fail(value, Kind::Date);
    default: return Date{ToDouble(value)};
    }
}

Text ToText(const Value& value)
{
    switch (KindOf(value)) {
    case Kind::Empty: return {};
    case Kind::Integer: return Widen(std::to_string(std::get<Integer>(value)));
    case Kind::Currency: return Widen(CurrencyText(std::get<Currency>(value)));
    // Boolean text is "True" or "False", not -1 or 0.
    case Kind::Boolean: return std::get<Boolean>(value) ? u"True" : u"False";
    case Kind::Double: return Widen(DoubleText(std::get<Double>(value)));
    case Kind::Date: return Widen(DateText(std::get<Date>(value)));
    case Kind::Text: return std::get<Text>(value);
    case Kind::Variant: break;
    }
    // Only Variant reaches here, and it is never a stored alternative.
    return {};
}

bool CurrencyInRange(double amount)
{
    // Rounds first, so the check matches what CurrencyFromDouble stores: 0.00005 scales to 0.5 and
    // rounds to 0.
    const double scaled = std::nearbyint(amount * kCurrencyScale);
    return scaled > -9.2e18 && scaled < 9.2e18; // false for NaN and infinities too
}

Currency CurrencyFromDouble(double amount)
{
    if (!CurrencyInRange(amount))
        throw CurrencyRangeError("Amount out of range: " + common::DoubleToStr(amount));
    return static_cast<Currency>(std::nearbyint(amount * kCurrencyScale));
}

double CurrencyToDouble(Currency amount)
{
    return static_cast<double>(amount) / kCurrencyScale;
}

Date DateFromParts(int year, int month, int day, int hour, int minute, int second)
{
    // DaysFromCivil counts from 1970-01-01, and adding kUnixEpochDays moves that to the OLE epoch:
    // 01.01.1970 becomes 25569.
    std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                        static_cast<std::int64_t>(kUnixEpochDays);
    return Date{static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / kSecondsPerDay};
}

bool DateInRange(Date date)
{
    // Strict bounds one day past each end, so the whole first and last day are inside; NaN fails
    // both comparisons.
    return date.value > kFirstOleDay - 1 && date.value < kLastOleDay + 1;
}

void DateToParts(Date date, int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    // Out-of-range input is clamped first, so the day count and seconds below stay small enough
    // for the integer casts.
    const double value = OleDateInRange(date);
    // OLE dates before 1899-12-30 keep the time as a positive fraction of a negative day number.
    double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    auto secs = static_cast<std::int64_t>(std::llround(fraction * kSecondsPerDay));
    // A fraction that rounds to a full day carries into the day number, one day away from zero.
    if (secs >= 86400) {
        secs -= 86400;
        whole += value < 0 ? -1 : 1;
    }
    CivilFromDays(static_cast<std::int64_t>(whole) - static_cast<std::int64_t>(kUnixEpochDays), year, month, day);
    hour = static_cast<int>(secs / 3600);
    minute = static_cast<int>(secs / 60 % 60);
    second = static_cast<int>(secs % 60);
}

DateAndTime SplitDateTime(Date when)
{
    const double day = std::trunc(when.value);
    // Truncates toward zero: 46000.75 splits into 46000 and 0.75, and -1.25 into -1 and -0.25.
    return {Date{day}, Date{when.value - day}};
}

Date DateFromUnixTime(std::int64_t seconds)
{
    // Divides seconds by 86400 and adds the OLE epoch: 0 seconds is 25569.0.
    return Date{kUnixEpochDays + static_cast<double>(seconds) / kSecondsPerDay};
}

std::int64_t DateToUnixTime(Date date)
{
    // Uses the clamped date, so NaN gives the Unix time of day 0 and huge values that of
    // 31.12.9999 23:59:59, never an overflow.
    return std::llround((OleDateInRange(date) - kUnixEpochDays) * kSecondsPerDay);
}

Text BytesToText(std::string_view bytes)
{
    return common::Cp1251ToUtf16(bytes);
}

std::string TextToBytes(std::u16string_view text)
{
    return common::Utf16ToCp1251(text);
}

Text FromUtf8(std::string_view utf8)
{
    return common::Utf8ToUtf16(utf8);
}

std::string ToUtf8(std::u16string_view text)
{
    return common::Utf16ToUtf8(text);
}

} // namespace vontel
