// The register and table lines from the values read.
#include "RegisterLines.h"

#include <gtest/gtest.h>

namespace quorbin {
namespace {

// The number is right-aligned in four characters and followed by a dot; then the name,
// left-justified to 50 characters; then " : " and the content.
TEST(OperationRegLines, PlainAndTotalLines)
{
    TOperationRegLines lines(false);
    EXPECT_EQ(lines.Line(7, QString::fromUtf8("Чеков"), 12).toStdString(),
              "   7." + QString::fromUtf8("Чеков").leftJustified(50).toStdString() + " : 12");
    // Names are padded by characters: a Cyrillic name lines up with a Latin one.
    EXPECT_EQ(lines.Line(8, QString::fromUtf8("Чеков"), 1).size(), lines.Line(9, QStringLiteral("Abcde"), 1).size());
}

// One check: lines are produced from register 180 up to number, and only the last line is
// examined.
struct PairCase {
    const char* name;
    bool capFN;
    int number;     // the register whose line is checked
    bool hasTotal;
};

// With fiscal storage the pairs are 185–186, 196–197 and 198–199; without it they are 195–196 and
// 197–198, and 199 stands alone.
TEST(OperationRegLines, PairsFollowTheFiscalStorage)
{
    const PairCase cases[] = {
        {"FN: 197 closes the pair with 196", true, 197, true},   {"FN: 198 opens the next pair", true, 198, false},
        {"FN: 199 closes it", true, 199, true},                  {"FN: 186 closes the first pair", true, 186, true},
        {"old: 197 opens a pair", false, 197, false},            {"old: 198 closes it", false, 198, true},
        {"old: 196 closes the pair with 195", false, 196, true}, {"old: 199 is plain", false, 199, false},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOperationRegLines lines(c.capFN);
        QString line;
        // The lines are fed in order from 180 through the same object, because a pair's total
        // needs the earlier line of the pair that this object has seen.
        for (int i = 180; i <= c.number; ++i) line = lines.Line(i, QStringLiteral("r"), 1);
        EXPECT_EQ(line.contains(QStringLiteral("(Total: ")), c.hasTotal) << line.toStdString();
    }
}

// The total is the low 16 bits of the higher register's count placed above the low 16 bits of the
// lower one's, read as a signed 32-bit value: 1 and 2 give 65536 + 2 = 65538.
TEST(OperationRegLines, TotalJoinsTheLowWordsOfThePair)
{
    struct Case {
        const char* name;
        std::int32_t low, high;
        const char* total;
    } cases[] = {
        {"2 and 1 give 65538", 2, 1, "(Total: 65538)"},
        {"only the low 16 bits of each count", 0x10002, 0x20001, "(Total: 65538)"},
        {"a high word with its top bit set is negative", 0, 0x8000, "(Total: -2147483648)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOperationRegLines lines(false);
        EXPECT_FALSE(lines.Line(185, QStringLiteral("low"), c.low).contains(QStringLiteral("Total")));
        EXPECT_TRUE(lines.Line(186, QStringLiteral("high"), c.high).endsWith(QString::fromLatin1(c.total)));
    }
}

TEST(RegisterLines, ValueLinesAndTheErrorText)
{
    // Cash lines pad names to 56 characters; the optional fourth argument sets that width, and a
    // five-digit number simply widens the prefix.
    EXPECT_EQ(RegisterValueLine(241, QString::fromUtf8("Наличность"), QStringLiteral("12.50")).toStdString(),
              " 241." + QString::fromUtf8("Наличность").leftJustified(56).toStdString() + " : 12.50");
    EXPECT_EQ(RegisterValueLine(4096, QStringLiteral("x"), QStringLiteral("0"), 44).toStdString(),
              " 4096." + std::string("x") + std::string(43, ' ') + " : 0");
    // The description is inserted literally, so a "%s" in it is not treated as a format.
    EXPECT_EQ(RegisterErrorText(2, QString::fromUtf8("Ошибка %s")).toStdString(), "<Прервано в результате ошибки: 2 Ошибка %s>");
    // The heading block is always three lines: an empty one, the title, and a space followed by 54
    // dashes.
    EXPECT_EQ(RegisterListHead(QStringLiteral(" H:")), (QStringList{QString(), QStringLiteral(" H:"), u' ' + QString(54, u'-')}));
}

TEST(TableLines, FieldLinesShowLimitsUnsigned)
{
    // A number field shows its maximum as unsigned, so -1 reads 4294967295; a string field has no
    // limit lines, and its type line takes no indent.
    EXPECT_EQ(FieldLines(QStringLiteral("F"), false, 4, 0, -1).join(u'|').toStdString(),
              "Название поля: F|Тип поля: число|Размер поля: 4|Мин. значение: 0|Макс. значение: 4294967295");
    EXPECT_EQ(FieldLines(QStringLiteral("S"), true, 40, 0, 0, QStringLiteral("    ")).join(u'|').toStdString(),
              "    Название поля: S|Тип поля: строка|    Размер поля: 40");
    EXPECT_EQ(TableStructLines(QStringLiteral("T"), 3, 5).join(u'|').toStdString(),
              "Название таблицы: T|Количество рядов: 3|Количество полей: 5");
    // The integer value wins for a number field and is shown unsigned; for a string field the
    // string is used as it is.
    EXPECT_EQ(FieldValueText(false, QStringLiteral("-1"), -1), QStringLiteral("4294967295"));
    EXPECT_EQ(FieldValueText(true, QStringLiteral("abc"), 7), QStringLiteral("abc"));
}

} // namespace
} // namespace quorbin
