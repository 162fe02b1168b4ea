/*
 * Checks the wizard's helper functions against fixed cases: INN validation and its check digits,
 * four-part version comparison, the two-way mapping between baud rates and codes, and making and
 * checking registration numbers. The table-driven tests wrap each case in SCOPED_TRACE so a
 * failure names it.
 */
#include "QtPrinters.h"
#include "WizardUtils.h"

#include <gtest/gtest.h>

namespace pellingo {
namespace {

// Only 10- and 12-digit strings can pass. Other lengths, including the empty string and "abc",
// return false without being parsed.
TEST(WizardUtils, CheckINN)
{
    struct Case {
        const char* name;
        const char* inn;
        bool valid;
    };
    const Case cases[] = {
        {"10 digits, weighted sum 279 mod 11 = 4", "1234567894", true},
        {"10 digits, wrong check digit", "1234567895", false},
        {"12 digits, both check digits right", "500100732259", true},
        {"12 digits, 12th right but 11th wrong", "500100732269", false},
        {"12 digits, 11th right but 12th wrong", "500100732258", false},
        {"11 digits", "12345678901", false},
        {"empty", "", false},
        {"letters of another length are not parsed", "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckINN(QString::fromLatin1(c.inn)), c.valid);
    }
    // INNCheckDigit(n, inn) gives the digit expected at position n: 4 for the tenth of 1234567894,
    // and 5 and 9 for the 11th and 12th of 500100732259, each equal to the digit found there.
    EXPECT_EQ(INNCheckDigit(10, "1234567894"), 4);
    EXPECT_EQ(INNCheckDigit(11, "500100732259"), 5);
    EXPECT_EQ(INNCheckDigit(12, "500100732259"), 9);
}

// A 10- or 12-character string is parsed digit by digit, so a letter or space in it raises
// EConvertError instead of returning false.
TEST(WizardUtils, NonDigitInAnINNRaises)
{
    for (const char* inn : {"12345a7894", "123456789X", "50010073225 ", "5001007322x9"}) {
        SCOPED_TRACE(inn);
        EXPECT_THROW(CheckINN(QString::fromLatin1(inn)), EConvertError);
    }
}

// Compares two four-part versions and returns -1, 0 or 1.
TEST(WizardUtils, CompareVersion)
{
    EXPECT_EQ(CompareVersion(4, 13, 0, 593, 4, 13, 0, 594), -1);
    EXPECT_EQ(CompareVersion(4, 14, 0, 0, 4, 13, 0, 594), 1);
    EXPECT_EQ(CompareVersion(4, 13, 0, 594, 4, 13, 0, 594), 0);
    EXPECT_EQ(CompareVersion(0xFFFFFFFF, 0, 0, 0, 1, 0, 0, 0), 1) << "parts compare as unsigned numbers";
    EXPECT_EQ(CompareVersion(3, 99, 99, 99, 4, 0, 0, 0), -1) << "the first differing part decides";
}

// Codes 0 to 9 map both ways to the rates in the table. An unlisted rate gives code 6, and an
// out-of-range code gives 115200.
TEST(WizardUtils, BaudrateCodes)
{
    const int rates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
    for (int code = 0; code < 10; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(TVontelBaudrate::BaudrateToCode(rates[code]), code);
        EXPECT_EQ(TVontelBaudrate::CodeToBaudrate(code), rates[code]);
    }
    EXPECT_EQ(TVontelBaudrate::BaudrateToCode(14400), 6);
    EXPECT_EQ(TVontelBaudrate::BaudrateToCode(0), 6);
    EXPECT_EQ(TVontelBaudrate::CodeToBaudrate(10), 115200);
    EXPECT_EQ(TVontelBaudrate::CodeToBaudrate(-1), 115200);
}

// From serial number "1", MakeRNM gives a 16-character number, and CheckRNM rejects it once its
// last digit changes.
TEST(WizardUtils, RegistrationNumberKeepsLongInputsWhole)
{
    EXPECT_EQ(MakeRNM("1", "7700000000", "12345"), "0000000001043105");
    EXPECT_TRUE(CheckRNM("0000000001043105", "7700000000", "12345"));
    EXPECT_FALSE(CheckRNM("0000000001043106", "7700000000", "12345"));
    const QString eleven = MakeRNM("12345678901", "7700000000", "12345");
    EXPECT_TRUE(eleven.startsWith("12345678901")) << "the wizard's variant does not cut the number";
    EXPECT_EQ(eleven.size(), 17);
    // The check takes the first 10 characters, so a number made from 11 digits never checks.
    EXPECT_FALSE(CheckRNM(eleven, "7700000000", "12345"));
}

} // namespace
} // namespace pellingo
