/*
 * Checks that TLogger writes each line through the fixture's log file as the fixed header, a level
 * tag, the logger's name and the text. The lines come from plain texts, pieces, errors, hex dumps
 * and method values, with secrets masked in each form. A logger made without a log goes to the
 * process log, which is off.
 */
#include "LogTestSupport.h"
#include "Logger.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace common::testing {
namespace {

class LoggerTest : public LogFileFixture {
protected:
    std::string Line(const char* tag, const std::string& text) { return std::string(kFixedHeader) + tag + text; }
    // Bound to the fixture's log, so its lines land in test.log with the fixed header that SetUp
    // installs before any test body runs.
    TLogger logger{"TComPort", log};
};

TEST_F(LoggerTest, LinesCarryTheLoggerName)
{
    logger.Info("Open");
    logger.Debug("Close.1");
    logger.WriteMethodName("Send");
    logger.WriteMethodValue("BaudRate", 6);
    logger.WriteSeparator();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], Line("[ INFO] ", "TComPort Open"));
    EXPECT_EQ(lines[1], Line("[DEBUG] ", "TComPort Close.1"));
    EXPECT_EQ(lines[2], Line("[DEBUG] ", "TComPort Send"));
    EXPECT_EQ(lines[3], Line("[DEBUG] ", "TComPort BaudRate: 6"));
    // The separator is sixty dashes at INFO level. Method names and values go out at DEBUG as
    // "name" and "name: value".
    EXPECT_EQ(lines[4], Line("[ INFO] ", "TComPort " + std::string(60, '-')));
}

// A line given in pieces, texts of the host in UTF-16 and numbers among them, is the line their text
// would make, masked and in the system's code page like any other.
TEST_F(LoggerTest, APieceByPieceLineIsTheLineOfItsText)
{
    const std::u16string device = u"Касса №1";
    logger.Debug("GetCurrentStatus", " ParamCount = ", 3L);
    logger.Debug("GetCurrentStatus ", device);
    // 1 << 40 is 1099511627776, so a 64-bit piece is written in full.
    logger.Info("Number ", -42, " of ", std::int64_t{1} << 40);
    logger.Debug("SetParameter: Password = ", std::u16string_view(u"1234"));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], Line("[DEBUG] ", "TComPort GetCurrentStatus ParamCount = 3"));
    EXPECT_EQ(lines[1], Line("[DEBUG] ", "TComPort GetCurrentStatus \xCA\xE0\xF1\xF1\xE0 \xB9" "1"));
    EXPECT_EQ(lines[2], Line("[ INFO] ", "TComPort Number -42 of 1099511627776"));
    // Masking sees the joined line, so a password value given as a separate UTF-16 piece is still
    // replaced.
    EXPECT_EQ(lines[3], Line("[DEBUG] ", "TComPort SetParameter: Password = ***"));
}

TEST_F(LoggerTest, ErrorAddsTheExceptionMessageInBrackets)
{
    const std::runtime_error err("timeout");
    // With an exception, its message follows in brackets; without one, the text stands alone.
    logger.Error("ReadFile", &err);
    logger.Error("ClearCommError function failed");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], Line("[ERROR] ", "TComPort ReadFile (timeout)"));
    EXPECT_EQ(lines[1], Line("[ERROR] ", "TComPort ClearCommError function failed"));
}

TEST_F(LoggerTest, HexDumpsTwentyBytesALine)
{
    std::string bytes;
    // The bytes cycle A0..AF, so 45 bytes split as 20, 20 and 5 per line, and each line goes on
    // where the previous one stopped.
    for (int i = 0; i < 45; ++i) bytes += static_cast<char>(0xA0 + i % 16);
    logger.WriteTxData(bytes);
    logger.WriteRxData(std::string("\x06", 1));
    // An empty block still writes a line holding only the arrow and its blank.
    logger.WriteRxData("");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    const std::string twenty = "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF A0 A1 A2 A3";
    EXPECT_EQ(lines[0], Line("[DEBUG] ", "TComPort -> " + twenty));
    EXPECT_EQ(lines[1], Line("[DEBUG] ", "TComPort -> A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF A0 A1 A2 A3 A4 A5 A6 A7"));
    EXPECT_EQ(lines[2], Line("[DEBUG] ", "TComPort -> A8 A9 AA AB AC"));
    EXPECT_EQ(lines[3], Line("[DEBUG] ", "TComPort <- 06"));
    EXPECT_EQ(lines[4], Line("[DEBUG] ", "TComPort <- "));
}

TEST_F(LoggerTest, MethodValueOfAPasswordIsMasked)
{
    logger.WriteMethodValue("Password", "30");
    // A numeric value under a Russian name is masked as well.
    logger.WriteMethodValue("Пароль администратора", 29);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], Line("[DEBUG] ", "TComPort Password: ***"));
    EXPECT_EQ(lines[1], Line("[DEBUG] ", "TComPort \xCF\xE0\xF0\xEE\xEB\xFC \xE0\xE4\xEC\xE8\xED\xE8\xF1\xF2\xF0\xE0\xF2\xEE\xF0\xE0: ***"));
}

TEST(LoggerOffTest, DefaultLoggerWritesToTheProcessLogWhichIsOff)
{
    TLogger logger("TPrinterProtocol");
    EXPECT_EQ(logger.Name(), "TPrinterProtocol");
    EXPECT_FALSE(logger.Enabled());
    EXPECT_NO_THROW(logger.WriteTxData("abc"));
}

} // namespace
} // namespace common::testing
