// The texts of the text-printing pages without a window: the character tables, the sampler's
// width, the memo's line count, the lock test's statistics and the memo files' encodings.
#include "MemoFile.h"
#include "PrintTextTables.h"

#include "QtText.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace quorbin {
namespace {

TEST(CharacterTables, ArmenianBlockInTwelveLinesOfEight)
{
    const QStringList lines = ArmenianTable();
    ASSERT_EQ(lines.size(), 12);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("0x0530: ")));
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("0x0588: ")));
    EXPECT_EQ(lines.back().size(), 8 + 8);
    EXPECT_EQ(lines.back().back(), QChar(0x058F));
}

TEST(CharacterTables, DeviceTableOfNumericReferences)
{
    const QStringList lines = DeviceCodePageTable();
    ASSERT_EQ(lines.size(), 32);
    EXPECT_EQ(lines.front(), QStringLiteral("0x00 &#0;&#1;&#2;&#3;&#4;&#5;&#6;&#7;"));
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("0xF8 &#248;")));
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("&#255;")));
}

// What the memo holds reaches the device as every byte 0..255 once, in order.
TEST(CharacterTables, CodePageTableReachesTheDeviceAsEveryByte)
{
    const QStringList lines = CodePageTable();
    ASSERT_EQ(lines.size(), 16);
    std::string bytes;
    for (int row = 0; row < 16; ++row) {
        const QString prefix = QStringLiteral("0x") + QStringLiteral("%1 ").arg(16 * row, 2, 16, QLatin1Char('0')).toUpper();
        ASSERT_TRUE(lines[row].startsWith(prefix)) << lines[row].toStdString();
        // The memo shows no control character itself.
        for (QChar ch : lines[row]) EXPECT_GE(ch.unicode(), 0x20);
        bytes += common::Utf16ToCp1251(MemoLineToDevice(lines[row].mid(5)).toStdU16String());
    }
    ASSERT_EQ(bytes.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<unsigned char>(bytes[i]), i) << i;
    EXPECT_EQ(lines[0].mid(5, 1), QString(QChar(0x2400)));
    EXPECT_EQ(lines[12].mid(5, 1), QString::fromUtf8("А"));
}

TEST(CharacterTables, FontTestRowsCarryTheBytesThemselves)
{
    EXPECT_EQ(FontTestRow(0).size(), 5 + 16);
    EXPECT_EQ(FontTestRow(0)[5], QChar(0));
    EXPECT_EQ(FontTestRow(15).left(5), QStringLiteral("0xF0 "));
    EXPECT_EQ(common::Utf16ToCp1251(FontTestRow(15).mid(5).toStdU16String()).back(), '\xFF');
}

TEST(SamplerText, DigitsAndWidth)
{
    EXPECT_EQ(SamplerDigits().size(), 110);
    EXPECT_TRUE(SamplerDigits().startsWith(QStringLiteral("01234567890123")));
    EXPECT_EQ(SamplerWidth(576, 12), 48);
    EXPECT_EQ(SamplerWidth(576, 0), 40);
    EXPECT_EQ(SamplerWidth(0, 0), 40);
}

// A final line break ends the last line; it does not start a new one.
TEST(MemoLineCount, LinesAsAStringListTakesThem)
{
    struct Case {
        const char* text;
        int lines;
    } cases[] = {
        {"", 0},         {"a", 1},          {"a\n", 1},        {"a\r\n", 1},      {"a\nb\nc", 3}, {"a\r\nb\r\n", 2},
        {"a\rb", 2},     {"\n", 1},         {"\n\n", 2},       {"a\n\n", 2},      {"\r\n\r\nb", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(MemoLineCount(QString::fromLatin1(c.text)), c.lines) << QByteArray(c.text).toPercentEncoding().constData();
}

TEST(LockTestStatistics, FromCyclesErrorsAndTime)
{
    // The figures in the C locale, whatever the machine's.
    QLocale::setDefault(QLocale::c());
    struct Row {
        qint64 r, e, t;
        const char* repeats;
        const char* errors;
        const char* speed;
        const char* rate;
        const char* seconds;
        const char* cycle;
    };
    const Row rows[] = {
        {1, 0, 600, "1", "0", "1", "0.00", "0", "600"},
        {3, 1, 1500, "3", "1", "2", "33.33", "1", "500"},
        // A refused lock counts a cycle and no error: the rate is over every cycle.
        {4, 1, 2000, "4", "1", "2", "25.00", "2", "500"},
        {7, 7, 99, "7", "7", "70", "100.00", "0", "14"},
    };
    for (const Row& row : rows) {
        const auto s = LockTestStats(row.r, row.e, row.t);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Repeats, QLatin1String(row.repeats));
        EXPECT_EQ(s->Errors, QLatin1String(row.errors));
        EXPECT_EQ(s->Speed, QLatin1String(row.speed));
        EXPECT_EQ(s->ErrorRate, QLatin1String(row.rate));
        EXPECT_EQ(s->Seconds, QLatin1String(row.seconds));
        EXPECT_EQ(s->CycleMs, QLatin1String(row.cycle));
    }
    EXPECT_FALSE(LockTestStats(5, 1, 0));
}

TEST(LockTestStatistics, ErrorRateInTheUsersDecimalSeparator)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto s = LockTestStats(3, 1, 1500);
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ErrorRate, QStringLiteral("33,33"));
}

TEST(MemoFiles, EncodingsReadRight)
{
    const QString text = QString::fromUtf8("Строка 1\nвторая «строка»");
    const QByteArray utf8 = text.toUtf8();
    const QByteArray cp1251 = common::QStringToCp1251(text);
    QByteArray utf16le("\xFF\xFE", 2);
    for (QChar ch : text) {
        utf16le.append(static_cast<char>(ch.unicode() & 0xFF));
        utf16le.append(static_cast<char>(ch.unicode() >> 8));
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"UTF-8", utf8},
        {"UTF-8 with a byte-order mark", QByteArray("\xEF\xBB\xBF") + utf8},
        {"UTF-16 with a byte-order mark", utf16le},
        {"Windows-1251", cp1251},
        {"Windows line ends", QByteArray(utf8).replace("\n", "\r\n")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeMemoFile(row.bytes), text);
    }
    EXPECT_TRUE(DecodeMemoFile(QByteArray()).isEmpty());
}

// Written as the program's other text files are, Windows-1251 with CR LF, unless that would not
// read back as the memo: then UTF-8 with a byte-order mark.
TEST(MemoFiles, WrittenInWindows1251WhereItReadsBack)
{
    const QStringList russian = {QString::fromUtf8("Строка 1"), QString::fromUtf8("вторая «строка»"), QString()};
    EXPECT_EQ(EncodeMemoFile(russian), common::QStringToCp1251(QString::fromUtf8("Строка 1\r\nвторая «строка»\r\n\r\n")));
    const struct {
        const char* name;
        QStringList lines;
    } utf8[] = {
        {"a character Windows-1251 lacks", {QString::fromUtf8("Армянский: Ա"), QStringLiteral("é")}},
        // Windows-1251 bytes that are valid UTF-8 would read back as other text.
        {"Windows-1251 that reads as UTF-8", {QString::fromUtf8("Рђ")}},
    };
    for (const auto& row : utf8) {
        SCOPED_TRACE(row.name);
        const QByteArray bytes = EncodeMemoFile(row.lines);
        EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF") + row.lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        EXPECT_EQ(DecodeMemoFile(bytes), row.lines.join(u'\n') + u'\n');
    }
    EXPECT_TRUE(EncodeMemoFile({}).isEmpty());
}

} // namespace
} // namespace quorbin
