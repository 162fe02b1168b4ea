/*
 * Tests the CRC helper and the making and checking of registration numbers. GenerateRNM pads the
 * number with zeros to ten characters and appends six check digits from number, INN and serial;
 * with CutToWidth, over-long inputs are cut to their first characters, with KeepWhole they are
 * kept whole, so an 11-digit number gives 17 characters. CheckRNM rejects a changed digit, another
 * INN or serial and a wrong length.
 */
#include "RegistrationNumber.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(CRCCITT16, CatalogueCheckValue)
{
    // CRC-16/CCITT-FALSE of "123456789" in the catalogues of CRC parameters.
    EXPECT_EQ(CRCCITT16("123456789", 0x1021, 0xFFFF), 0x29B1);
    EXPECT_EQ(CRCCITT16("", 0x1021, 0xFFFF), 0xFFFF);
}

// Each case holds the expected number under both rules; the results differ only in cases where the
// number or INN is long.
struct RnmCase {
    const char* name;
    const char* number;
    const char* inn;
    const char* serial;
    const char* cut;  // RnmRule::CutToWidth
    const char* keep; // RnmRule::KeepWhole
};

// Expected values from an independent implementation of the rule.
const RnmCase kRnmCases[] = {
    {"documented example", "1", "7700000000", "12345", "0000000001043105", "0000000001043105"},
    {"all empty", "", "", "", "0000000000027160", "0000000000027160"},
    {"11-digit number", "12345678901", "7700000000", "12345", "1234567890036355", "12345678901039751"},
    {"13-digit INN", "1", "1234567890123", "12345", "0000000001008250", "0000000001032200"},
    {"Cyrillic letter: byte C0 or low byte 10", "А1", "7700000000", "12345", "00000000А1048037",
     "00000000А1003731"},
};

TEST(GenerateRNM, BothRules)
{
    for (const RnmCase& c : kRnmCases) {
        SCOPED_TRACE(c.name);
        // Without a rule argument the result equals the CutToWidth column.
        EXPECT_EQ(GenerateRNM(c.number, c.inn, c.serial), c.cut);
        EXPECT_EQ(GenerateRNM(c.number, c.inn, c.serial, RnmRule::KeepWhole), c.keep);
    }
}

TEST(GenerateRNM, CuttingMeansTheFirstCharacters)
{
    // An 11-digit number is cut to its first ten and a 25-character serial to its first twenty, so
    // the extra characters change nothing.
    EXPECT_EQ(GenerateRNM("12345678901", "7700000000", "12345"), GenerateRNM("1234567890", "7700000000", "12345"));
    EXPECT_EQ(GenerateRNM("1", "7700000000", std::string(25, '7')),
              GenerateRNM("1", "7700000000", std::string(20, '7')));
}

TEST(CheckRNM, ValidOnlyWithItsOwnCheckDigits)
{
    for (RnmRule rule : {RnmRule::CutToWidth, RnmRule::KeepWhole}) {
        // For these short inputs both rules give the same 16 characters, so one valid number
        // serves both.
        SCOPED_TRACE(static_cast<int>(rule));
        EXPECT_TRUE(CheckRNM("0000000001043105", "7700000000", "12345", rule));
        EXPECT_FALSE(CheckRNM("0000000001043106", "7700000000", "12345", rule)) << "last digit differs";
        EXPECT_FALSE(CheckRNM("0000000001043105", "7700000001", "12345", rule)) << "another INN";
        EXPECT_FALSE(CheckRNM("0000000001043105", "7700000000", "12346", rule)) << "another serial";
        EXPECT_FALSE(CheckRNM("000000000104310", "7700000000", "12345", rule)) << "short";
        EXPECT_FALSE(CheckRNM("00000000010431050", "7700000000", "12345", rule)) << "long";
        EXPECT_FALSE(CheckRNM("", "7700000000", "12345", rule));
    }
}

} // namespace
} // namespace common
