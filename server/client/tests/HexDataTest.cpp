// Hex text of commands and answers at the automation boundary.
#include "HexData.h"

#include "EError.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// An odd trailing digit is dropped: "FC0" gives one byte and "0" gives none.
TEST(HexDataTest, PairsOfDigitsEitherCaseAndATrailingOddDigitIgnored)
{
    struct Case {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"FC", "\xFC"},
        {"fc0a", "\xFC\x0A"},
        {"FC0", "\xFC"},
        {"0", ""},
        {"00ff", std::string("\x00\xFF", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexToData(c.text), c.bytes);
    }
    // DataToHex writes two uppercase digits per byte, zero bytes included.
    EXPECT_EQ(DataToHex(std::string("\x00\xAB\x7F", 3)), "00AB7F");
}

TEST(HexDataTest, AnythingButADigitIsAFormatError)
{
    // Spaces, a 0x prefix, non-hex letters and a stray separator all raise common::EError with the
    // format message. Reaching ADD_FAILURE means the input was accepted.
    for (const char* bad : {"FC 01", "0x01", "GG", " F", "F-"}) {
        SCOPED_TRACE(bad);
        try {
            HexToData(bad);
            ADD_FAILURE() << "accepted";
        } catch (const common::EError& e) {
            EXPECT_STREQ(e.what(), "Неверный формат данных");
        }
    }
}

} // namespace
} // namespace halvex
