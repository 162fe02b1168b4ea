/*
 * Pins down how values are written into the log: texts in single quotes with control codes as #$
 * and two hex digits outside the quotes, other values as NULL, True or plain numbers, and
 * parameter lists in brackets.
 */
#include "LogValue.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(LogValueTest, QuotesTextsAsTheLogShowsThem)
{
    struct Case {
        const char* name;
        std::string text;
        const char* quoted;
    };
    const Case cases[] = {
        {"empty", "", "''"},
        {"plain", "abc", "'abc'"},
        {"control code between runs", "a\rb", "'a'#$0D'b'"},
        {"control codes only", "\r\n", "#$0D#$0A"},
        {"leading and trailing codes", std::string("\x1F" "x" "\x01", 3), "#$1F'x'#$01"},
        {"blank is printable", " ", "' '"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuoteLogText(c.text), c.quoted);
    }
}

TEST(LogValueTest, ValueTexts)
{
    EXPECT_EQ(VariantToLogText(TLogValue()), "NULL");
    EXPECT_EQ(VariantToLogText(nullptr), "NULL");
    EXPECT_EQ(VariantToLogText(true), "True");
    EXPECT_EQ(VariantToLogText(-7), "-7");
    EXPECT_EQ(VariantToLogText(4294967295u), "4294967295");
    EXPECT_EQ(VariantToLogText(0.1), "0.1");
    EXPECT_EQ(VariantToLogText("x"), "'x'");
    // An empty list still gives the brackets; items are joined by a comma and a blank.
    EXPECT_EQ(ParamsToText({}), "()");
    EXPECT_EQ(ParamsToText({1, "", false}), "(1, '', False)");
}

} // namespace
} // namespace common
