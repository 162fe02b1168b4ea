/*
 * Checks the plain records and mappings behind the serial protocols: connection parameters and
 * their copying, driver error codes with their texts, which protocol class each protocol type
 * yields, and how port time-outs come from the parameters. Table cases run in loops under
 * SCOPED_TRACE, so a failing row is named in the output.
 */
#include "ComPort.h"
#include "ConnectionParams.h"
#include "DriverError.h"
#include "FakeSerialPort.h"
#include "PrinterProtocol.h"
#include "PrinterProtocol2.h"
#include "PrinterProtocolFactory.h"

#include <gtest/gtest.h>

#include <tuple>

namespace halvex::testing {
namespace {

// Ties references to all 20 fields into one tuple, so a whole record compares in one EXPECT_EQ and
// a field left out of a copy shows as a mismatch.
auto Fields(const TConnectionParams& p)
{
    return std::tie(p.Timeout, p.ReconnectPort, p.AdjustRITimeout, p.DoNotSendENQ, p.MaxCmdCount, p.MaxAnsCount,
                    p.MaxENQCount, p.ENQSent, p.NakCount, p.ProtocolType, p.BaudRate, p.ComNumber, p.ComputerName,
                    p.TCPPort, p.BufferingType, p.UseIPAddress, p.IPAddress, p.TCPConnectionTimeout, p.SyncTimeout,
                    p.UseTCP);
}

TEST(ConnectionParamsTest, DefaultsAreTheWorkingBounds)
{
    const TConnectionParams p;
    // Every field is zero, false or empty except the three retry limits: MaxCmdCount 5,
    // MaxAnsCount 3 and MaxENQCount 3.
    EXPECT_EQ(Fields(p), std::make_tuple(0, false, false, false, 5, 3, 3, false, 0, 0, 0, 0, std::string(), 0, 0,
                                         false, std::string(), 0, 0, false));
}

TEST(ConnectionParamsTest, AssignCopiesEveryField)
{
    // Each field gets a value different from its default, so Assign skipping any one of them would
    // leave target unequal to source.
    TConnectionParams source;
    source.Timeout = 150;
    source.ReconnectPort = true;
    source.AdjustRITimeout = true;
    source.DoNotSendENQ = true;
    source.MaxCmdCount = 7;
    source.MaxAnsCount = 8;
    source.MaxENQCount = 9;
    source.ENQSent = true;
    source.NakCount = 11;
    source.ProtocolType = 1;
    source.BaudRate = 6;
    source.ComNumber = 4;
    source.ComputerName = "host";
    source.TCPPort = 7778;
    source.BufferingType = 2;
    source.UseIPAddress = true;
    source.IPAddress = "127.0.0.1";
    source.TCPConnectionTimeout = 30;
    source.SyncTimeout = 12;
    source.UseTCP = true;
    TConnectionParams target;
    target.Assign(source);
    EXPECT_EQ(Fields(target), Fields(source));
}

TEST(DriverErrorTest, CodesAndTexts)
{
    struct Case {
        std::int32_t code;
        const char* text;
    };
    // Each code must give the same text through the exception's what() and through
    // DriverErrorText.
    const Case cases[] = {
        {kErrNoConnection, "Нет связи"},
        {kErrPortUnavailable, "СOM порт недоступен"},
        {kErrPortBusy, "СOM порт занят другим приложением"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const EDriverError e(c.code);
        EXPECT_EQ(e.ErrorCode(), c.code);
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_EQ(DriverErrorText(c.code), c.text);
    }
    // The port texts begin with the Cyrillic capital Es (U+0421), then the Latin "OM".
    for (auto code : {kErrPortUnavailable, kErrPortBusy}) {
        const std::u16string wide = EDriverError(code).WideMessage();
        EXPECT_EQ(wide.substr(0, 3), u"\u0421OM");
    }
    // A code with no text of its own gives an empty string.
    EXPECT_EQ(DriverErrorText(-4), "");
    // An error made with its own text keeps that code and text, and WideMessage returns the same
    // text in UTF-16.
    const EDriverError own(-100, "своя ошибка");
    EXPECT_EQ(own.ErrorCode(), -100);
    EXPECT_EQ(own.WideMessage(), u"своя ошибка");
    EXPECT_STREQ(EPacketFormatError().what(), "Некорректный формат пакета");
}

TEST(ProtocolFactoryTest, TypeOneSelectsProtocolTwo)
{
    struct Case {
        std::int32_t type;
        bool protocol2;
    };
    // Only type 1 gives the protocol 2 class; 0, 2 and out-of-range values such as -1 and 100 all
    // give the classic one.
    const Case cases[] = {{0, false}, {1, true}, {2, false}, {-1, false}, {100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TConnectionParams params;
        auto protocol = GetProtocolFactory(c.type).Instance(std::make_shared<FakeSerialPort>(), params);
        // Both casts are checked, so exactly one of the two classes must match.
        EXPECT_EQ(dynamic_cast<TPrinterProtocol2*>(protocol.get()) != nullptr, c.protocol2);
        EXPECT_EQ(dynamic_cast<TPrinterProtocol*>(protocol.get()) != nullptr, !c.protocol2);
    }
}

TEST(ComTimeoutsTest, CommandTimeoutSetsTheReadAndWriteTimeouts)
{
    struct Case {
        const char* name;
        std::int32_t timeout;
        bool adjust;
        std::uint32_t value;
        TComTimeouts expected;
    };
    // Rows read as general time-out, adjust flag, command time-out and expected result; e.g. 100
    // with adjust off and 5000 gives {100, 5000, 100}, adjust on puts 5000 first, and a zero or
    // negative value falls back to kDefaultTimeout in its places.
    const Case cases[] = {
        {"command time-out with general time-out", 100, false, 5000, {100, 5000, 100}},
        {"interval follows the command time-out", 100, true, 5000, {5000, 5000, 100}},
        {"zero command time-out is the default", 100, false, 0, {100, kDefaultTimeout, 100}},
        {"zero general time-out is the default", 0, false, 5000, {kDefaultTimeout, 5000, kDefaultTimeout}},
        {"negative general time-out is the default", -1, false, 20, {kDefaultTimeout, 20, kDefaultTimeout}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TConnectionParams params;
        params.Timeout = c.timeout;
        params.AdjustRITimeout = c.adjust;
        EXPECT_EQ(ComputeTimeouts(params, c.value), c.expected);
    }
}

} // namespace
} // namespace halvex::testing
