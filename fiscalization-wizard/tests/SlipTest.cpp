/*
 * Tests of TSlip, which lays text out in lines of a fixed width for a printed slip. They cover
 * plain text cut into width-sized pieces at blanks, centred text, label and value pairs either
 * right-aligned or in two columns, and widths below one.
 */
#include "QtPrinters.h"
#include "Slip.h"

#include <gtest/gtest.h>

namespace pellingo {
namespace {

// Reduces the slip to its line lengths, so a test can check the cut points without spelling out
// each line.
QStringList Sizes(const TSlip& slip)
{
    QStringList sizes;
    for (const QString& line : slip.Lines()) sizes << QString::number(line.size());
    return sizes;
}

TEST(Slip, AddStrCutsIntoWidthPieces)
{
    TSlip slip(40);
    slip.AddStr(QString());
    EXPECT_TRUE(slip.Lines().isEmpty()) << "an empty text adds no line";
    slip.AddStr(QString(100, QLatin1Char('x')));
    // 100 characters at width 40 are cut as 40 + 40 + 20.
    EXPECT_EQ(Sizes(slip), (QStringList{"40", "40", "20"}));
    slip.Clear();
    slip.AddStr(QString::fromUtf8("Привет"));
    EXPECT_EQ(slip.Lines(), QStringList{QString::fromUtf8("Привет")}) << "width counts characters, not bytes";
}

// A line that would end inside a word ends at the word's blank, so no piece of a word (a label's
// colon) stands alone on the next line; a word longer than a line is cut.
TEST(Slip, AddStrBreaksAtBlanks)
{
    struct Case {
        const char* name;
        int width;
        const char* text;
        QStringList lines;
    };
    // In the last case, the three blanks after "[ab" are dropped at the break instead of starting
    // the next line, while the text's two leading blanks stay.
    const Case cases[] = {
        {"a 49-character label at 48", 48, "Расширенные коды причин изменения сведений о ККТ:",
         {QString::fromUtf8("Расширенные коды причин изменения сведений о"), QString::fromUtf8("ККТ:")}},
        {"a blank right after the width", 5, "abcde fgh", {"abcde", "fgh"}},
        {"a word longer than a line", 4, "ab cdefghij", {"ab", "cdef", "ghij"}},
        {"leading blanks are no place to break", 6, "  abcdefgh", {"  abcd", "efgh"}},
        {"the blanks at a break go", 8, "  12 [ab   cd]", {"  12 [ab", "cd]"}},
    };
    for (const Case& c : cases) {
        TSlip slip(c.width);
        slip.AddStr(QString::fromUtf8(c.text));
        EXPECT_EQ(slip.Lines(), c.lines) << c.name;
    }
}

TEST(Slip, AddStrCentres)
{
    TSlip slip(20);
    slip.AddStr(QStringLiteral("abcd"), true);
    slip.AddStr(QStringLiteral("abc"), true);
    slip.AddStr(QString(25, QLatin1Char('z')), true);
    // At width 20 with 4 characters, (20 - 4) / 2 = 8 blanks go in front, and nothing is added
    // after the text.
    EXPECT_EQ(slip.Lines()[0], QStringLiteral("        abcd"));
    EXPECT_EQ(slip.Lines()[1], QStringLiteral("        abc")) << "(20 - 3) / 2 rounds down";
    EXPECT_EQ(slip.Lines()[2], QString(25, QLatin1Char('z'))) << "a centred text wider than the slip is not cut";
}

TEST(Slip, RightAlignedPairs)
{
    TSlip slip(40);
    slip.SetRightAligned(true);
    slip.AddPair(QString::fromUtf8("ФПД:"), QStringLiteral("1234567890"));
    ASSERT_EQ(slip.Lines().size(), 1);
    // 4 + 26 + 10 = 40, so the value ends exactly at the right edge.
    EXPECT_EQ(slip.Lines()[0], QString::fromUtf8("ФПД:") + QString(26, QLatin1Char(' ')) + "1234567890");
    EXPECT_EQ(slip.Lines()[0].size(), 40);

    slip.Clear();
    slip.AddPair(QString(20, QLatin1Char('a')), QString(20, QLatin1Char('b')));
    EXPECT_EQ(slip.Lines(), (QStringList{QString(20, QLatin1Char('a')), QString(20, QLatin1Char('b'))}))
        << "40 characters together: one blank between them, and the line wraps there";
}

TEST(Slip, TwoColumnPairs)
{
    TSlip slip(80);
    slip.SetWidth2(10);
    // Width2 of 10 pads the label to 10 characters and then writes ": ". "Name:" loses its own
    // colon first, giving "Name", six blanks, then ": v".
    slip.AddPair(QStringLiteral("Name:"), QStringLiteral("v"));
    slip.AddPair(QStringLiteral("A label much longer"), QString(100, QLatin1Char('x')));
    EXPECT_EQ(slip.Lines()[0], QStringLiteral("Name      : v")) << "the label's own colon is not repeated";
    EXPECT_EQ(slip.Lines()[1], QStringLiteral("A label much longer: ") + QString(100, QLatin1Char('x')))
        << "no padding for a long label, and the line is not wrapped";
}

TEST(Slip, WidthBelowOneStillEnds)
{
    // A width of 0 or below is raised to 1, so the right-aligned pair "ab" and "c" comes out one
    // character per line.
    for (int width : {0, -5}) {
        SCOPED_TRACE(width);
        TSlip slip(width);
        EXPECT_EQ(slip.Width(), 1);
        slip.SetRightAligned(true);
        slip.AddPair(QStringLiteral("ab"), QStringLiteral("c"));
        EXPECT_EQ(slip.Lines(), (QStringList{"a", "b", "c"}));
    }
}

} // namespace
} // namespace pellingo
