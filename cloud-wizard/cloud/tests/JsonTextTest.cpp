#include "JsonText.h"

#include <gtest/gtest.h>

namespace nimbar {
namespace {

TEST(JsonText, ValidAndInvalidDocuments)
{
    struct Case {
        const char* name;
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {"object with white space around", QStringLiteral(" \r\n\t{ \"a\" : [1, -2.5e+3, true, false, null] } \n"), true},
        {"escapes", QStringLiteral("\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u0041\\ud83d\\ude00\""), true},
        {"empty containers", QStringLiteral("{\"a\":{},\"b\":[]}"), true},
        {"empty text", QString(), false},
        {"trailing comma", QStringLiteral("{\"a\":1,}"), false},
        {"single quotes", QStringLiteral("{'a':1}"), false},
        {"leading zero", QStringLiteral("01"), false},
        {"bare fraction", QStringLiteral("1."), false},
        {"raw line break in a string", QStringLiteral("\"a\nb\""), false},
        {"unknown escape", QStringLiteral("\"\\x41\""), false},
        {"short unicode escape", QStringLiteral("\"\\u04\""), false},
        {"unterminated object", QStringLiteral("{\"a\":1"), false},
        {"text after the value", QStringLiteral("{} {}"), false},
        {"literal in the wrong case", QStringLiteral("True"), false},
        {"name that is not a string", QStringLiteral("{a:1}"), false},
        {"nesting within the limit", QString(200, u'[') + QString(200, u']'), true},
        {"nesting past the limit", QString(300, u'[') + QString(300, u']'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseJson(c.text).has_value(), c.valid);
    }
}

TEST(JsonText, ValueTextsAndMemberOrder)
{
    const auto doc = ParseJson(QStringLiteral("{\"z\":\"\\u041e\\u0448\\\"\",\"a\":12.50,\"Z\":null,\"z\":false,\"o\":{\"x\":1}}"));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->members.size(), 5u);
    const QString names[] = {QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("z"),
                             QStringLiteral("o")};
    const QString texts[] = {QStringLiteral("Ош\""), QStringLiteral("12.50"), QStringLiteral("null"),
                             QStringLiteral("false"), QString()};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(doc->members[i].first, names[i]);
        EXPECT_EQ(doc->members[i].second.text, texts[i]);
    }
}

TEST(JsonText, EscapedValuesReadBackUnchanged)
{
    const QString values[] = {
        QStringLiteral("plain"), QStringLiteral("quote \" and backslash \\"), QStringLiteral("\r\n\t\b\f"),
        QString(QChar(1)) + QChar(0x1F), QStringLiteral("Кириллица №1 €"), QStringLiteral("\\\"\\\""),
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        const auto doc = ParseJson(u'"' + JsonEscape(value) + u'"');
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->text, value);
    }
    EXPECT_EQ(JsonEscape(QStringLiteral("a\"b\\c\nd\x01")), QStringLiteral("a\\\"b\\\\c\\nd\\u0001"));
}

} // namespace
} // namespace nimbar
