// The input rule of amount and quantity fields: both decimal separators where the locale groups
// digits with neither, the other one refused where it groups with it, blanks between digit groups,
// and a refusal that names the field.
#include "EError.h"
#include "FieldNumbers.h"
#include "UserLocales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace quorbin {
namespace {

// The message of the refusal, or "accepted".
template <class Read>
std::string Refusal(Read read)
{
    try {
        read();
    } catch (const common::EError& e) {
        return e.what();
    }
    return "accepted";
}

struct FieldLocale {
    const char* name;
    QLocale locale;
};

class FieldNumbers : public ::testing::TestWithParam<FieldLocale> {};

TEST_P(FieldNumbers, EitherSeparatorAndBlanksBetweenDigitGroups)
{
    const QLocale& locale = GetParam().locale;
    struct Case {
        const char* text;
        std::optional<vontel::Currency> summ; // GetSumm's amount: whole kopecks, at most 10995116277
        vontel::Currency currency;            // four decimals kept
        double number;
    } cases[] = {
        {"1.5", 15000, 15000, 1.5},
        {"1,5", 15000, 15000, 1.5},
        {"100.25", 1002500, 1002500, 100.25},
        {" 1 234,565 ", 12345700, 12345650, 1234.565},
        {"1\u00A0234.5", 12345000, 12345000, 1234.5}, // the no-break space a Russian locale groups with
        {"-0,005", -100, -50, -0.005},
        {"\u22120.5", -5000, -5000, -0.5}, // the typographic minus
        {"1e3", 10000000, 10000000, 1000},
        {"999,999", 10000000, 9999990, 999.999},
        {"10995116278", std::nullopt, 109951162780000, 10995116278},
        {"10995116277,004", std::nullopt, 109951162770040, 10995116277.004}, // above the limit before rounding
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        if (c.summ)
            EXPECT_EQ(SummOfField(text, "Summ1", locale), *c.summ);
        else
            EXPECT_THROW(SummOfField(text, "Summ1", locale), common::EError);
        EXPECT_EQ(CurrencyOfField(text, "Price", locale), c.currency);
        EXPECT_EQ(FloatOfField(text, "Количество", locale), c.number);
    }
}

TEST_P(FieldNumbers, ARefusalNamesTheField)
{
    const QLocale& locale = GetParam().locale;
    for (const char* text : {"", " ", "abc", "1,2.3", "1..5", "12a", "0x10", "inf", "nan", "1e", "--1", "1.5-"}) {
        SCOPED_TRACE(text);
        const QString typed = QString::fromUtf8(text);
        EXPECT_EQ(Refusal([&] { SummOfField(typed, "Summ2", locale); }), "Некорректное значение в поле\r\n\"Summ2\"");
        EXPECT_EQ(Refusal([&] { CurrencyOfField(typed, "Цена", locale); }), "Некорректное значение в поле\r\n\"Цена\"");
        EXPECT_EQ(Refusal([&] { FloatOfField(typed, "Количество", locale); }),
                  "Некорректное значение в поле\r\n\"Количество\"");
    }
}

// Under en_US "," groups digits: "1,500" is one thousand five hundred there, never 1.5, and is
// refused as a number the rule does not read; under ru_RU a blank groups, and both stay points. The
// C locale a program gets with LANG unset or C.UTF-8 groups nothing, though Qt names "," its group
// separator: it reads as ru_RU does.
TEST(FieldNumbersByLocale, TheOtherSeparatorOnlyWhereTheLocaleDoesNotGroupWithIt)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QLocale processC = testing::ProcessCLocale();
    struct Case {
        const char* text;
        std::optional<double> ru, c, en; // nothing: refused
    } cases[] = {
        {"12,3", 12.3, 12.3, std::nullopt},
        {"12.3", 12.3, 12.3, 12.3},
        {"-0,01", -0.01, -0.01, std::nullopt},
        {"1 000,50", 1000.5, 1000.5, std::nullopt},
        {"1,500", 1.5, 1.5, std::nullopt},
        {"1.500", 1.5, 1.5, 1.5},
        {",5", 0.5, 0.5, std::nullopt},
        {"1 500.25", 1500.25, 1500.25, 1500.25},
        {"1\u00A0500,25", 1500.25, 1500.25, std::nullopt},
        {"1,234.5", std::nullopt, std::nullopt, std::nullopt},
        {"1 000,50,", std::nullopt, std::nullopt, std::nullopt},
        {"12,3a", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"-2.5", -2.5, -2.5, -2.5},
    };
    for (const Case& row : cases) {
        const QString text = QString::fromUtf8(row.text);
        const struct {
            const char* name;
            const QLocale& locale;
            std::optional<double> expected;
        } under[] = {{"ru_RU", russian, row.ru}, {"C.UTF-8", processC, row.c}, {"en_US", american, row.en}};
        for (const auto& u : under) {
            SCOPED_TRACE(std::string(row.text) + " under " + u.name);
            const QLocale& locale = u.locale;
            const std::optional<double>& expected = u.expected;
            if (expected) {
                const auto units = static_cast<vontel::Currency>(std::llround(*expected * 10000));
                EXPECT_EQ(SummOfField(text, "Summ1", locale), units);
                EXPECT_EQ(CurrencyOfField(text, "Price", locale), units);
                EXPECT_EQ(FloatOfField(text, "Количество", locale), *expected);
            } else {
                EXPECT_EQ(Refusal([&] { SummOfField(text, "Summ1", locale); }), "Некорректное значение в поле\r\n\"Summ1\"");
                EXPECT_EQ(Refusal([&] { CurrencyOfField(text, "Price", locale); }),
                          "Некорректное значение в поле\r\n\"Price\"");
                EXPECT_EQ(Refusal([&] { FloatOfField(text, "Количество", locale); }),
                          "Некорректное значение в поле\r\n\"Количество\"");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, FieldNumbers,
                         ::testing::Values(FieldLocale{"C", testing::ProcessCLocale()},
                                           FieldLocale{"Russian", QLocale(QLocale::Russian, QLocale::Russia)}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorbin
