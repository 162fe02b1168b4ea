// The input rule of amount and quantity fields: both decimal separators under every locale, blanks
// between digit groups, and a refusal that names the field.
#include "EError.h"
#include "FieldNumbers.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorbin {
namespace {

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
        const auto refusal = [](auto read) -> std::string {
            try {
                read();
            } catch (const common::EError& e) {
                return e.what();
            }
            return "accepted";
        };
        EXPECT_EQ(refusal([&] { SummOfField(typed, "Summ2", locale); }), "Некорректное значение в поле\r\n\"Summ2\"");
        EXPECT_EQ(refusal([&] { CurrencyOfField(typed, "Цена", locale); }), "Некорректное значение в поле\r\n\"Цена\"");
        EXPECT_EQ(refusal([&] { FloatOfField(typed, "Количество", locale); }),
                  "Некорректное значение в поле\r\n\"Количество\"");
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, FieldNumbers,
                         ::testing::Values(FieldLocale{"C", QLocale::c()},
                                           FieldLocale{"Russian", QLocale(QLocale::Russian, QLocale::Russia)}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorbin
