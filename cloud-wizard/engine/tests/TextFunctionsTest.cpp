// The engine's pure text helpers: formats, port names, hex texts, result texts.
#include "Format.h"
#include "HexText.h"
#include "NimbarTypes.h"

#include <gtest/gtest.h>

using namespace nimbar;

// Format follows printf-style conversions, but widths and precisions count characters. Traced:
// %-6.7s pads "COM1" to six and cuts "COM12345" to seven; %x of -1 gives FFFFFFFF.
TEST(NimbarFormat, ConversionsWidthsAndPrecisionsCountCharacters)
{
    struct Case {
        const char* name;
        QString pattern;
        std::initializer_list<FormatArg> args;
        QString expected;
    };
    const Case cases[] = {
        {"port padded to six", u"Порт: %-6.7s Скорость: %d бод ..."_qs, {u"COM1"_qs, 115200}, u"Порт: COM1   Скорость: 115200 бод ..."_qs},
        {"port cut to seven", u"%-6.7s|"_qs, {u"COM12345"_qs}, u"COM1234|"_qs},
        {"cyrillic counts as one each", u"%-6.7s|"_qs, {u"ПОРТ"_qs}, u"ПОРТ  |"_qs},
        {"right-aligned width", u"[%5d]"_qs, {42}, u"[   42]"_qs},
        {"hex is upper case, negatives unsigned", u"%x %x"_qs, {255, -1}, u"FF FFFFFFFF"_qs},
        {"percent sign and a lone percent", u"100%% 5% x"_qs, {}, u"100% 5% x"_qs},
        {"number given to %s", u"%s"_qs, {-7}, u"-7"_qs},
        {"missing argument is empty", u"a%sb%dc"_qs, {}, u"abc"_qs},
        {"trailing percent stays", u"50%"_qs, {}, u"50%"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Format(c.pattern, c.args), c.expected);
    }
}

// All digits of the name are joined, so "1COM2" gives 12. A name with no digits gives 0, as does
// one with too many digits.
TEST(NimbarHexText, PortNumbersTakeAllDigitsOfTheName)
{
    const std::pair<QString, int> cases[] = {
        {u"COM12"_qs, 12}, {u"COM1"_qs, 1}, {u"1COM2"_qs, 12}, {u"COM"_qs, 0},
        {u""_qs, 0}, {u"ttyUSB0"_qs, 0}, {u"COM1234567890"_qs, 0}, // more digits than a port number
    };
    for (const auto& [name, number] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(PortNumberFromName(name), number);
    }
}

// SpacedHex keeps an odd last digit ("FEF30" gives "FE F3 0"), while HexTextToBytes drops it
// ("ABC" gives one byte).
TEST(NimbarHexText, SpacedHexAndBackToBytes)
{
    EXPECT_EQ(SpacedHex(u"FEF3"_qs), u"FE F3"_qs);
    EXPECT_EQ(SpacedHex(u"  FEF30 "_qs), u"FE F3 0"_qs);
    EXPECT_EQ(SpacedHex(u""_qs), u""_qs);

    EXPECT_EQ(HexTextToBytes(u"FC 00 0a"_qs), QByteArray("\xFC\x00\x0A", 3));
    EXPECT_EQ(HexTextToBytes(u"f-c:0x1"_qs), QByteArray("\xFC\x01", 2)) << "only the digits count, the x of 0x too is none";
    EXPECT_EQ(HexTextToBytes(u"ABC"_qs), QByteArray("\xAB", 1)) << "an odd last digit is dropped";
    EXPECT_EQ(HexTextToBytes(u"zz"_qs), QByteArray());

    EXPECT_EQ(BytesToHexText(QByteArray("\xFE\xF3\x00\x00\x00\x00", 6)), u"FE F3 00 00 00 00"_qs);
    EXPECT_EQ(BytesToHexText(QByteArray()), u""_qs);
}

// Codes outside the known ones give Неизвестно, and BaudRateOfIndex gives -1 past its last index.
TEST(NimbarTypes, ResultTexts)
{
    EXPECT_EQ(PingResultText(0), u"Успешно"_qs);
    EXPECT_EQ(PingResultText(6), u"Нет ответа от сервера"_qs);
    EXPECT_EQ(PingResultText(9), u"Не смог получить ip по url"_qs);
    EXPECT_EQ(PingResultText(10), u"Неизвестно"_qs);
    EXPECT_EQ(PingResultText(-1), u"Неизвестно"_qs);
    EXPECT_EQ(YesNoText(true), u"Да"_qs);
    EXPECT_EQ(ConnectedText(false), u"Не подключен"_qs);
    EXPECT_EQ(PingFailedText(0), u""_qs);
    EXPECT_EQ(PingFailedText(-1), u"Пинг не выполнен."_qs);
    EXPECT_EQ(BaudRateOfIndex(6), 115200);
    EXPECT_EQ(BaudRateOfIndex(1), 4800);
    EXPECT_EQ(BaudRateOfIndex(7), -1);
}
