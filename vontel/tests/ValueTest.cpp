/*
 * Tests Convert between the value kinds (integer, currency, double, boolean, text and date) at
 * their edges, along with the date and byte-text helpers. Currency is held as a whole count of
 * ten-thousandths, so 14.99 is 149900. Dates are day counts from 30 December 1899, with the time
 * of day as the fraction. A failing conversion throws ConversionError. The texts use a point and a
 * fixed day.month.year format whatever the process locale, which one test checks under a Russian
 * locale set by a scoped guard.
 */
#include "Value.h"

#include "ScopedCLocale.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vontel;

namespace {

// One row of a table test, named so that SCOPED_TRACE shows which row failed.
struct ConversionCase {
    const char* name;
    Value from;
    Kind to;
    Value expected; // monostate: the conversion must fail
};

TEST(ValueConversion, AtTheBoundary)
{
    // Edges traced here: 2147483648 is one past the largest 32-bit signed value and fails; 2.5 and
    // 3.5 go to their even neighbours 2 and 4; true is -1, so as currency it is -10000; 149900 to
    // integer is 14.99 rounded to 15; 1.00005 keeps its fifth decimal only by rounding up to
    // 10001.
    const ConversionCase cases[] = {
        {"integer text", Text(u" 18 "), Kind::Integer, Integer{18}},
        {"negative integer text", Text(u"-5"), Kind::Integer, Integer{-5}},
        {"text that is no number", Text(u"abc"), Kind::Integer, std::monostate{}},
        {"integer text overflow", Text(u"2147483648"), Kind::Integer, std::monostate{}},
        {"double rounds half to even", 2.5, Kind::Integer, Integer{2}},
        {"double rounds half to even up", 3.5, Kind::Integer, Integer{4}},
        {"double out of range", 3e10, Kind::Integer, std::monostate{}},
        {"true is -1", true, Kind::Integer, Integer{-1}},
        {"currency to integer", Currency{149900}, Kind::Integer, Integer{15}},
        {"integer to currency scales", Integer{5}, Kind::Currency, Currency{50000}},
        {"double to currency", 14.99, Kind::Currency, Currency{149900}},
        {"text to currency exact", Text(u"14.99"), Kind::Currency, Currency{149900}},
        {"text with comma", Text(u"0,0001"), Kind::Currency, Currency{1}},
        {"fifth decimal rounds", Text(u"1.00005"), Kind::Currency, Currency{10001}},
        {"negative currency text", Text(u"-0.5"), Kind::Currency, Currency{-5000}},
        {"currency text no digits", Text(u"."), Kind::Currency, std::monostate{}},
        {"true to currency", true, Kind::Currency, Currency{-10000}},
        {"any non-zero is true", Integer{1}, Kind::Boolean, true},
        {"zero is false", Integer{0}, Kind::Boolean, false},
        {"text True", Text(u"true"), Kind::Boolean, true},
        {"text False", Text(u"FALSE"), Kind::Boolean, false},
        {"text number to boolean", Text(u"-1"), Kind::Boolean, true},
        {"text nonsense to boolean", Text(u"да"), Kind::Boolean, std::monostate{}},
        {"boolean to text", true, Kind::Text, Text(u"True")},
        {"currency to text", Currency{149900}, Kind::Text, Text(u"14.99")},
        {"whole currency to text", Currency{50000}, Kind::Text, Text(u"5")},
        {"negative currency to text", Currency{-1}, Kind::Text, Text(u"-0.0001")},
        {"integer to text", Integer{-7}, Kind::Text, Text(u"-7")},
        {"date to text", DateFromParts(2024, 3, 1, 13, 5, 9), Kind::Text, Text(u"01.03.2024 13:05:09")},
        {"date only", DateFromParts(2024, 3, 1), Kind::Text, Text(u"01.03.2024")},
        {"text to date", Text(u"01.03.2024 13:05:09"), Kind::Date, DateFromParts(2024, 3, 1, 13, 5, 9)},
        {"no such day", Text(u"31.02.2024"), Kind::Date, std::monostate{}},
        {"empty to integer", std::monostate{}, Kind::Integer, Integer{0}},
        {"anything to variant", Text(u"x"), Kind::Variant, Text(u"x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A monostate expectation stands for a throw unless the target is Variant. A monostate
        // source, as in the empty-to-integer row, instead converts to 0.
        if (std::holds_alternative<std::monostate>(c.expected) && c.to != Kind::Variant) {
            EXPECT_THROW(Convert(c.from, c.to), ConversionError);
        } else {
            EXPECT_EQ(Convert(c.from, c.to), c.expected);
        }
    }
}

TEST(ValueDates, OleDateMatchesTheCalendar)
{
    // Day 0 is 30 December 1899, and 1 January 1970 falls 25569 days later, which is the offset
    // between this day count and Unix time.
    EXPECT_EQ(DateFromParts(1899, 12, 30).value, 0);
    EXPECT_EQ(DateFromParts(1970, 1, 1).value, 25569);
    // 1709294400 is noon on 1 March 2024 in UTC, so the conversion applies no local time zone
    // offset.
    EXPECT_EQ(DateToUnixTime(DateFromParts(2024, 3, 1, 12)), 1709294400);
    int y, m, d, h, n, s;
    // Adding 59 seconds and splitting the date back into parts checks that the seconds survive the
    // fractional-day round trip without being lost to rounding.
    DateToParts(DateFromUnixTime(1709294400 + 59), y, m, d, h, n, s);
    EXPECT_EQ(std::make_tuple(y, m, d, h, n, s), std::make_tuple(2024, 3, 1, 12, 0, 59));
}

// The value texts go to registers, logs and files: a program in the user's decimal-comma locale
// sends the same texts as one in the C locale, and reads either separator.
TEST(ValueText, NumbersAndDatesAreTheSameInADecimalCommaLocale)
{
    const lorvik::testing::ScopedCLocale russian(lorvik::testing::kRussianLocale);
    // The assertion stops the test if the locale could not be set, since under the C locale the
    // table would pass without testing anything.
    ASSERT_TRUE(russian.Active()) << "scripts/install-deps generates " << lorvik::testing::kRussianLocale;
    // Doubles print with up to 15 significant digits, so 1/3 gives fifteen threes and
    // 123456789012345678 becomes 1.23456789012346e+17. Reading takes either separator, and a date
    // may be read from its day number.
    const ConversionCase cases[] = {
        {"double", 2.5, Kind::Text, Text(u"2.5")},
        {"double to 15 digits", 1.0 / 3, Kind::Text, Text(u"0.333333333333333")},
        {"small double", -1.5e-7, Kind::Text, Text(u"-1.5e-07")},
        {"large double", 123456789012345678.0, Kind::Text, Text(u"1.23456789012346e+17")},
        {"currency", Currency{-149900}, Kind::Text, Text(u"-14.99")},
        {"date and time", DateFromParts(2026, 12, 31, 23, 59, 58), Kind::Text, Text(u"31.12.2026 23:59:58")},
        {"point read", Text(u"2.5"), Kind::Double, 2.5},
        {"comma read", Text(u"2,5"), Kind::Double, 2.5},
        {"date from its number", Text(u"46370.5"), Kind::Date, Date{46370.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Convert(c.from, c.to), c.expected);
    }
    // An amount beyond the currency range raises CurrencyRangeError, whose message prints the
    // amount as 1e+300.
    try {
        CurrencyFromDouble(1e300);
        ADD_FAILURE() << "no range error";
    } catch (const CurrencyRangeError& e) {
        EXPECT_STREQ(e.what(), "Amount out of range: 1e+300");
    }
}

TEST(ValueText, EveryByteSurvivesTheTripThroughText)
{
    // All byte values 0 to 255 in order, so each one is checked.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    Text text = BytesToText(bytes);
    // Each byte becomes exactly one UTF-16 unit. Byte 0xC0 becomes the Cyrillic capital А, so high
    // bytes map to Cyrillic letters, and going back gives the same 256 bytes.
    EXPECT_EQ(text.size(), 256u);
    EXPECT_EQ(text[0xC0], u'А');
    EXPECT_EQ(TextToBytes(text), bytes);
}

} // namespace
