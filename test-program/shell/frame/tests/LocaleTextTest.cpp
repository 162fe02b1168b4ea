// Money, dates and times as the pages show them, under the C locale and a Russian one.
#include "DateText.h"
#include "FieldNumbers.h"
#include "MoneyText.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace quorbin {
namespace {

// Each field holds what one locale should print; the comments give the value rendered into that
// field.
struct LocaleCase {
    const char* name;
    QLocale locale;
    const char* date;      // 01.02.2024
    const char* time;      // 14:05:07
    const char* amount2;   // 12345.678 as "%.2f"
    const char* amount4;   // 1.2345
    const char* figure;    // 2307.6923 as "%.3f"
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class LocaleText : public ::testing::TestWithParam<LocaleCase> {
protected:
    // The functions under test take no locale argument, so the case's locale is made the default.
    // TearDown puts back the C locale so later tests in the binary do not inherit the Russian one.
    void SetUp() override { QLocale::setDefault(GetParam().locale); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// 1 February 2024, 14:05:07 as the driver's date.
vontel::Date When()
{
    // The time is built in UTC, so the count of seconds since the epoch does not depend on the
    // machine's zone.
    return vontel::DateFromUnixTime(QDateTime(QDate(2024, 2, 1), QTime(14, 5, 7), Qt::UTC).toSecsSinceEpoch());
}

TEST_P(LocaleText, DatesAndTimesKeepTheSeconds)
{
    const LocaleCase& c = GetParam();
    EXPECT_EQ(DateToText(When()).toStdString(), c.date);
    EXPECT_EQ(TimeToText(When()).toStdString(), c.time);
    EXPECT_EQ(DateTimeToText(When()).toStdString(), std::string(c.date) + ' ' + c.time);
    // Seconds are padded to two digits even when they are below ten.
    EXPECT_EQ(TimeToText(QTime(0, 0, 5)).right(2).toStdString(), "05");
}

TEST_P(LocaleText, AmountsInTheDecimalSeparatorWithoutGrouping)
{
    const LocaleCase& c = GetParam();
    // Currency values count ten-thousandths: 123456780 is 12345.678, which CurrToStrF rounds to
    // two decimals, "12345.68".
    EXPECT_EQ(CurrToStrF(123456780).toStdString(), c.amount2);
    // CurrToStr keeps all four decimals: 12345 gives "1.2345" or "1,2345".
    EXPECT_EQ(CurrToStr(12345).toStdString(), c.amount4);
    // What is shown reads back as the same amount.
    EXPECT_EQ(CurrencyOfField(QString::fromUtf8(c.amount4), "Summ1"), 12345) << "all four decimals are kept";
    // Reading "12345.68" back gives 123456800, so the rounded amount, not the original 123456780,
    // is what survives.
    EXPECT_EQ(CurrencyOfField(QString::fromUtf8(c.amount2), "Summ1"), 123456800);
    // A large negative amount makes the round trip through text without losing any of its four
    // decimals.
    EXPECT_EQ(CurrencyOfField(CurrToStr(-98765432109876), "Summ1"), -98765432109876);
}

TEST_P(LocaleText, MeasuredFiguresInTheDecimalSeparatorWithoutGrouping)
{
    EXPECT_EQ(FloatToStrF(2307.6923, 3).toStdString(), GetParam().figure);
    // Zero with two decimals is four characters, "0.00" or "0,00": there is no sign and no
    // grouping.
    EXPECT_EQ(FloatToStrF(0, 2).size(), 4);
}

// The C case expects the date as "1 Feb 2024", the Russian one as "01.02.2024"; the time matches
// in both.
INSTANTIATE_TEST_SUITE_P(Locales, LocaleText,
                         ::testing::Values(LocaleCase{"C", QLocale::c(), "1 Feb 2024", "14:05:07", "12345.68", "1.2345", "2307.692"},
                                           LocaleCase{"Russian", QLocale(QLocale::Russian, QLocale::Russia), "01.02.2024",
                                                      "14:05:07", "12345,68", "1,2345",
                                                      "2307,692"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorbin
