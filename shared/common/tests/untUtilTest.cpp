/*
 * Checks the shared text and number helpers against fixed inputs: hex dumps, texts for empty
 * values, field checks that throw EError, amount parsing, code page conversion, port codes, baud
 * rates, the version and cutting quoted input. Each test calls a helper directly and compares its
 * result. The table-driven tests use SCOPED_TRACE, so a failure names its case. The tests share no
 * state.
 */
#include "BaudRate.h"
#include "Cp1251.h"
#include "EError.h"
#include "StringUtils.h"
#include "untTypes.h"
#include "untUtil.h"
#include "untVInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

TEST(untUtil, StrToHexWithAndWithoutSpaces)
{
    const std::string data("\x01\xA2\xFF", 3);
    // With spaces, every byte is followed by one, the last included; an empty input gives an empty
    // text either way.
    EXPECT_EQ(StrToHex(data, true), "01 A2 FF ");
    EXPECT_EQ(StrToHex(data, false), "01A2FF");
    EXPECT_EQ(StrToHex("", true), "");
}

TEST(untUtil, EmptyValuesGetTheirResourceTexts)
{
    // An empty value gives a fixed text instead, and a non-empty one comes back as it is.
    EXPECT_EQ(GetINN(""), "не задан");
    EXPECT_EQ(GetINN("7700000000"), "7700000000");
    EXPECT_EQ(GetRNM(""), "не задан");
    EXPECT_EQ(GetSerialNumber(""), "не введен");
    EXPECT_EQ(GetSerialNumber("12345"), "12345");
    EXPECT_EQ(BoolToYesNo(true), "[да]");
    EXPECT_EQ(BoolToYesNo(false), "[нет]");
    // 5 is binary 101, so bit 2 is set and bit 1 is clear, counting from bit 0.
    EXPECT_EQ(GetBitStr(5, 2), "[да]");
    EXPECT_EQ(GetBitStr(5, 1), "[нет]");
}

TEST(untUtil, CheckIntStrLimitsLengthInCharacters)
{
    EXPECT_NO_THROW(CheckIntStr(std::string(1024, '9'), "Поле"));
    std::string cyrillic;
    for (int i = 0; i < 1024; ++i) cyrillic += "я";
    // The limit counts characters, not bytes: 1024 two-byte letters pass, while 1025 ASCII digits
    // below are refused.
    EXPECT_NO_THROW(CheckIntStr(cyrillic, "Поле")) << "1024 characters in 2048 bytes";
    try {
        CheckIntStr(std::string(1025, '9'), "Поле");
        FAIL() << "no error";
    } catch (const EError& e) {
        // This message has no line break, unlike the one GetSumm throws.
        EXPECT_STREQ(e.what(), "Некорректное значение в поле \"Поле\"");
    }
}

TEST(untUtil, GetSummParsesOperatorAmounts)
{
    struct Case {
        const char* name;
        const char* text;
        Currency expected;
    };
    // Currency keeps four decimal places: "-5" gives -50000 and "1." gives 10000. Amounts round to
    // hundredths, so "1 234,565" becomes 1234.57, that is 12345700. The bound is checked on the
    // typed value before rounding, and only from above.
    const Case cases[] = {
        {"comma and thousands blank", "1 234,565", 12345700},
        {"the upper bound passes", "10995116277", 109951162770000},
        {"the upper bound with zero decimals", "10995116277,000", 109951162770000},
        {"below the bound, rounded up to it", "10995116276,996", 109951162770000},
        {"no lower bound before rounding", "-10995116277,004", -109951162770000},
        {"negative amounts pass", "-5", -50000},
        {"point", "12 345.6", 123456000},
        {"rounded to hundredths", "0.005", 100},
        {"the decimal typed is rounded, no tolerance", "1.00499", 10000},
        {"negative halves away from zero", "-0,005", -100},
        {"trailing point", "1.", 10000},
        {"leading point", ",5", 5000},
        {"plus sign", "+3", 30000},
        {"exponent", "1e2", 1000000},
        {"zero", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetSumm(c.text, "Сумма"), c.expected);
    }
}

TEST(untUtil, GetSummRejectsWithTheFieldMessage)
{
    // "10995116277,004" would round down to the bound but is refused, since the check comes first.
    // "-1e15" times 10000 is -1e19, past the 64-bit limit of about -9.22e18.
    const char* bad[] = {
        "10995116278",
        "10995116277,004", // above the bound before it is rounded
        "10995116277.0000000001",
        "", " ", "abc", "1,2,3", "1..2", "-", "e5", "1e", "inf", "nan", "0x10", "1e999",
        "-1e15", // below what a 64-bit Currency holds
        "12a",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            GetSumm(text, "Сумма");
            ADD_FAILURE() << "accepted";
        } catch (const EError& e) {
            // Every rejected text throws this same message, with CR LF inside it.
            EXPECT_STREQ(e.what(), "Некорректное значение в поле\r\n\"Сумма\"");
        }
    }
}

TEST(untUtil, Cp866TableToWindows1251)
{
    struct Case {
        const char* name;
        std::uint8_t cp866, cp1251;
    };
    const Case cases[] = {
        {"ASCII stays", 'A', 'A'},       {"А", 0x80, 0xC0},          {"Я", 0x9F, 0xDF},
        {"а", 0xA0, 0xE0},               {"п", 0xAF, 0xEF},          {"р", 0xE0, 0xF0},
        {"я", 0xEF, 0xFF},               {"Ё", 0xF0, 0xA8},          {"ё", 0xF1, 0xB8},
        {"Ў", 0xF6, 0xA1},               {"°", 0xF8, 0xB0},          {"№", 0xFC, 0xB9},
        {"no-break space", 0xFF, 0xA0},  {"first box drawing", 0xB0, '?'}, {"last box drawing", 0xDF, '?'},
        {"bullet operator", 0xF9, '?'},  {"square root", 0xFB, '?'}, {"black square", 0xFE, '?'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Char866To1251(c.cp866), c.cp1251);
    }
    // "Привет, Ёж" in CP866 reads back through the Windows-1251 codec.
    EXPECT_EQ(Cp1251ToUtf8(Str866To1251("\x8F\xE0\xA8\xA2\xA5\xE2, \xF0\xA6")), "Привет, Ёж");
    int unmapped = 0;
    for (int b = 0x80; b < 0x100; ++b) unmapped += Char866To1251(static_cast<std::uint8_t>(b)) == '?';
    // 0xB0 to 0xDF is 48 bytes, and the three other '?' cases above add 3, so no other byte may be
    // unmapped.
    EXPECT_EQ(unmapped, 48 + 3);
}

TEST(untUtil, TcpPortCode)
{
    EXPECT_EQ(DecodeTCPPort(0x21), 0x2031);
    EXPECT_EQ(EncodeTCPPort(0x2031), 0x21);
    EXPECT_EQ(DecodeTCPPort(0x00), 0x0030);
    EXPECT_EQ(DecodeTCPPort(0xFF), 0xF03F);
    // Decoding and then encoding each of the 256 codes must give the code back.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(EncodeTCPPort(DecodeTCPPort(static_cast<std::uint8_t>(code))), code);
    }
}

TEST(IntToBaudRate, TableAndFallback)
{
    // An index outside 0 to 9 falls back to 4800, the rate of index 1.
    const std::pair<int, int> cases[] = {{0, 2400},   {1, 4800},    {2, 9600},     {3, 19200},     {4, 38400},
                                         {5, 57600},  {6, 115200},  {7, 230400},   {8, 460800},    {9, 921600},
                                         {-1, 4800},  {10, 4800},   {255, 4800}};
    for (const auto& [index, rate] : cases) {
        SCOPED_TRACE(index);
        EXPECT_EQ(IntToBaudRate(index), rate);
    }
}

TEST(untVInfo, VersionIsTheProjectVersion)
{
    const TFileVersion v = GetFileVersionInfo();
    EXPECT_EQ(v.Major, LORVIK_VERSION_MAJOR);
    EXPECT_EQ(v.Minor, LORVIK_VERSION_MINOR);
    EXPECT_EQ(v.Release, LORVIK_VERSION_RELEASE);
    EXPECT_EQ(v.Build, LORVIK_VERSION_BUILD);
    // The dotted text is built from the parts just checked, so both text functions must agree with
    // the numbers.
    const std::string expected = std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." +
                                 std::to_string(v.Release) + "." + std::to_string(v.Build);
    EXPECT_EQ(GetFileVersionInfoStr(), expected);
    EXPECT_EQ(GetModuleVersion(), expected);
}

} // namespace
} // namespace common

namespace {

TEST(QuotedInput, CutAfterAHundredCharactersNotBytes)
{
    EXPECT_EQ(common::QuotedInput(""), "");
    const std::string hundred(100, 'a');
    EXPECT_EQ(common::QuotedInput(hundred), hundred) << "a hundred characters stay whole";
    // A longer input keeps its first hundred characters and gains U+2026, three bytes in UTF-8.
    EXPECT_EQ(common::QuotedInput(hundred + "b"), hundred + "\u2026");
    // Two-byte characters: the cut falls between characters, never inside one.
    std::string cyrillic;
    for (int i = 0; i < 150; ++i) cyrillic += "ж";
    const std::string cut = common::QuotedInput(cyrillic);
    // Of the 150 two-byte letters, 100 are kept, which is 200 bytes, followed by the ellipsis.
    EXPECT_EQ(cut, cyrillic.substr(0, 200) + "\u2026");
    // Even a 20 MiB input yields 100 bytes plus the 3 of the ellipsis.
    EXPECT_EQ(common::QuotedInput(std::string(20 * 1024 * 1024, '7')).size(), 100u + 3u);
}

} // namespace
