/*
 * Drives TPrinterProtocol2 through scripted exchanges with FakeSerialPort, whose DeviceSteps pair
 * what the host writes with what the device replies. A table of scenarios covers synchronisation,
 * frame numbering with wrap-around, stuffing, failures of CRC and format, resends and
 * resynchronisation. Each row gives either the error code expected, or the answer, raw bytes and
 * next frame number expected, and may adjust the connection parameters first. Further tests cover
 * consecutive Send calls, an explicit Sync, the time-outs handed to the port and the length limit
 * of a command.
 */
#include "DriverError.h"
#include "FakeSerialPort.h"
#include "Frame2.h"
#include "PrinterProtocol2.h"
#include "ProtocolTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace halvex::testing {
namespace {

// The device answers this request with a data-less frame. The host numbers its next command one
// past the number in that frame.
const std::string kSync = H("8F FF FF");
const std::string kCommand = H("11 1E 00 00 00");
const std::string kAnswer = H("11 00 05 10");

// With empty data this yields the sync bytes, which EmptyCommandWritesTheSyncFrame relies on.
std::string C(const std::string& data, std::uint16_t n)
{
    return MakeFrame2(data, n);
}

// The device's frames: LEN, FRAME and CRC also without data.
std::string D(const std::string& data, std::uint16_t n)
{
    return MakeDataFrame2(data, n);
}

// Flips the lowest bit of the final byte so that the frame no longer decodes cleanly, and the host
// must count it as a failed answer.
std::string BadCrc(std::string frame)
{
    frame.back() = static_cast<char>(frame.back() ^ 0x01);
    return frame;
}

struct Protocol2Case {
    const char* name;
    std::string command;
    std::vector<DeviceStep> device;
    std::int32_t error = 0;          // 0: success
    std::string answer = {};         // on success
    std::string rxData = {};         // on success
    std::uint16_t nextFrame = 0;     // on success: the number of the next command frame
    // Pieces that must appear in the log in this order; an empty list checks nothing.
    std::vector<std::string> log = {};
    // Changes the connection parameters before the protocol is built.
    std::function<void(TConnectionParams&)> setup = nullptr;
};

class Protocol2ScenarioTest : public ::testing::TestWithParam<Protocol2Case> {};

TEST_P(Protocol2ScenarioTest, RunsTheScenario)
{
    const Protocol2Case& c = GetParam();
    LogCapture log;
    TConnectionParams params;
    params.ProtocolType = 1;
    params.Timeout = 100;
    if (c.setup) c.setup(params);
    auto port = std::make_shared<FakeSerialPort>(c.device);
    TPrinterProtocol2 protocol(port, params);
    TCommandRec command;
    command.Command = c.command;
    command.Timeout = 5000;

    if (c.error == 0) {
        ASSERT_NO_THROW(protocol.Send(command));
        EXPECT_EQ(FakeSerialPort::Hex(command.Answer), FakeSerialPort::Hex(c.answer));
        // TxData must equal the last bytes written, which is the command frame of the final
        // attempt, not the sync frame.
        EXPECT_EQ(FakeSerialPort::Hex(command.TxData), FakeSerialPort::Hex(port->writes.back()));
        // RxData holds the bytes read in the last attempt, its sync reply included; in the resend
        // rows only the second answer remains.
        EXPECT_EQ(FakeSerialPort::Hex(command.RxData), FakeSerialPort::Hex(c.rxData));
        // nextFrame is one past the number the device answered with, wrapping from 0xFFFF to 0.
        EXPECT_EQ(protocol.FrameNumber(), c.nextFrame);
        EXPECT_TRUE(protocol.Synchronized());
    } else {
        EXPECT_EQ(ErrorCodeOf([&] { protocol.Send(command); }), c.error);
    }
    // Every step must be used, so each failure row also proves that the host retried exactly as
    // often as scripted before giving up.
    EXPECT_EQ(port->StepsLeft(), 0u) << "the host stopped early";
    EXPECT_TRUE(log.ContainsInOrder(c.log));
}

// The rows pin down these rules. The first Send synchronises and numbers the command one past the
// device's number: 7 gives 8, leaving 9; 0xFFFE gives 0xFFFF, leaving 0. Silence, a bad CRC, LEN
// below 2 or a bad escape in an answer resends with the same number, and three such failures in a
// row give kErrNoConnection. An answer with another number triggers a new sync, and five
// mismatches fail. Silence to the sync itself is not retried.
const Protocol2Case kProtocol2Cases[] = {
    {"FirstCommandSynchronisesThenUsesNextNumber",
     kCommand,
     {{kSync, D("", 7)}, {C(kCommand, 8), D(kAnswer, 8)}},
     0, kAnswer, D("", 7) + D(kAnswer, 8), 9,
     {"-> 8F FF FF", "<- 8F", "-> 8F 07 00 08 00 11 1E"}},
    {"FrameNumberWrapsToZero",
     kCommand,
     {{kSync, D("", 0xFFFE)}, {C(kCommand, 0xFFFF), D(kAnswer, 0xFFFF)}},
     0, kAnswer, D("", 0xFFFE) + D(kAnswer, 0xFFFF), 0},
    {"StuffedBytesBothWays",
     H("8F 9F 01"),
     {{kSync, D("", 1)}, {C(H("8F 9F 01"), 2), D(H("9F 8F"), 2)}},
     0, H("9F 8F"), D("", 1) + D(H("9F 8F"), 2), 3},
    {"CrcErrorThenResendSameNumber",
     kCommand,
     {{kSync, D("", 4)}, {C(kCommand, 5), BadCrc(D(kAnswer, 5))}, {C(kCommand, 5), D(kAnswer, 5)}},
     0, kAnswer, D(kAnswer, 5), 6},
    {"SilenceThenResendSameNumber",
     kCommand,
     {{kSync, D("", 4)}, {C(kCommand, 5), ""}, {C(kCommand, 5), D(kAnswer, 5)}},
     0, kAnswer, D(kAnswer, 5), 6},
    {"ThreeAnswerFailuresFail",
     kCommand,
     {{kSync, D("", 4)}, {C(kCommand, 5), ""}, {C(kCommand, 5), BadCrc(D(kAnswer, 5))}, {C(kCommand, 5), ""}},
     kErrNoConnection},
    {"LengthBelowTwoIsAnAnswerFailure",
     kCommand,
     {{kSync, D("", 4)}, {C(kCommand, 5), H("8F 01 00 05 00 00 00")}, {C(kCommand, 5), D(kAnswer, 5)}},
     0, kAnswer, D(kAnswer, 5), 6},
    {"BadEscapeInDataIsAnAnswerFailure",
     kCommand,
     {{kSync, D("", 4)}, {C(kCommand, 5), H("8F 04 00 05 00 9F 00 00 00")}, {C(kCommand, 5), D(kAnswer, 5)}},
     0, kAnswer, D(kAnswer, 5), 6},
    {"LoneEscapeAtTheEndOfTheDataBlock",
     kCommand,
     // Data 01 8F: LEN-2 = 2 raw bytes are 01 9F; the 81 after them completes the escape.
     {{kSync, D("", 4)}, {C(kCommand, 5), D(H("01 8F"), 5)}},
     0, H("01 8F"), D("", 4) + D(H("01 8F"), 5), 6},
    {"EscapesMakeTheBlockShortOfData",
     kCommand,
     {{kSync, D("", 4)}, {C(kCommand, 5), D(H("8F 8F 01"), 5)}},
     0, H("8F 8F 01"), D("", 4) + D(H("8F 8F 01"), 5), 6},
    {"NoiseBeforeTheStartByteIsSkipped",
     kCommand,
     {{kSync, H("00 9F 81 41") + D("", 4)}, {C(kCommand, 5), H("FF") + D(kAnswer, 5)}},
     0, kAnswer, H("00 9F 81 41") + D("", 4) + H("FF") + D(kAnswer, 5), 6},
    {"PreviousFrameNumberResynchronises",
     kCommand,
     {{kSync, D("", 4)}, {C(kCommand, 5), D(kAnswer, 4)}, {kSync, D("", 9)}, {C(kCommand, 10), D(kAnswer, 10)}},
     0, kAnswer, D("", 9) + D(kAnswer, 10), 11},
    {"FiveMismatchesFail",
     kCommand,
     {{kSync, D("", 4)}, {C(kCommand, 5), D(kAnswer, 4)},
      {kSync, D("", 4)}, {C(kCommand, 5), D(kAnswer, 4)},
      {kSync, D("", 4)}, {C(kCommand, 5), D(kAnswer, 4)},
      {kSync, D("", 4)}, {C(kCommand, 5), D(kAnswer, 4)},
      {kSync, D("", 4)}, {C(kCommand, 5), D(kAnswer, 4)}},
     kErrNoConnection},
    {"SilenceWhileSynchronisingIsNotRetried",
     kCommand,
     {{kSync, ""}},
     kErrNoConnection},
    {"EmptyCommandWritesTheSyncFrame",
     "",
     {{kSync, D("", 4)}, {kSync, D("", 5)}},
     0, "", D("", 4) + D("", 5), 6},
    {"PauseAfterSynchronisation",
     kCommand,
     {{kSync, D("", 7)}, {C(kCommand, 8), D(kAnswer, 8)}},
     0, kAnswer, D("", 7) + D(kAnswer, 8), 9,
     {"Sleep SyncTimeout 1 ms"},
     [](TConnectionParams& p) { p.SyncTimeout = 1; }},
};

// Each instance is named after its row, so a failing scenario is reported by name.
INSTANTIATE_TEST_SUITE_P(Protocol2, Protocol2ScenarioTest, ::testing::ValuesIn(kProtocol2Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Numbering carries over between Send calls on one object. Only the first call synchronises; the
// second uses 0x22 directly, leaving 0x23.
TEST(Protocol2Test, SequenceOfCommandsCarriesConsecutiveNumbers)
{
    TConnectionParams params;
    auto port = std::make_shared<FakeSerialPort>(std::vector<DeviceStep>{
        {kSync, D("", 0x20)}, {C(kCommand, 0x21), D(kAnswer, 0x21)}, {C(kCommand, 0x22), D(kAnswer, 0x22)}});
    TPrinterProtocol2 protocol(port, params);
    for (int i = 0; i < 2; ++i) {
        TCommandRec command;
        command.Command = kCommand;
        protocol.Send(command);
        EXPECT_EQ(command.Answer, kAnswer);
    }
    EXPECT_EQ(protocol.FrameNumber(), 0x23);
    EXPECT_EQ(port->StepsLeft(), 0u);
}

// A bad escape in the sync reply is not retried the way a bad answer to a command is:
// EPacketFormatError leaves Send after only the sync frame was written.
TEST(Protocol2Test, BadEscapeWhileSynchronisingLeavesWithTheFormatError)
{
    TConnectionParams params;
    auto port = std::make_shared<FakeSerialPort>(std::vector<DeviceStep>{{kSync, H("8F 04 00 05 00 9F 00 00 00")}});
    TPrinterProtocol2 protocol(port, params);
    TCommandRec command;
    command.Command = kCommand;
    EXPECT_THROW(protocol.Send(command), EPacketFormatError);
    EXPECT_EQ(port->writes.size(), 1u);
}

// Sync writes the sync frame and takes the device's number plus one even when already
// synchronised: 1 gives 2, then 0x40 gives 0x41.
TEST(Protocol2Test, SyncSynchronisesAtOnce)
{
    TConnectionParams params;
    auto port = std::make_shared<FakeSerialPort>(
        std::vector<DeviceStep>{{kSync, D("", 1)}, {kSync, D("", 0x40)}});
    TPrinterProtocol2 protocol(port, params);
    EXPECT_FALSE(protocol.Synchronized());
    protocol.Sync();
    EXPECT_EQ(protocol.FrameNumber(), 2);
    protocol.Sync(); // again, even when synchronised
    EXPECT_EQ(protocol.FrameNumber(), 0x41);
    EXPECT_EQ(port->StepsLeft(), 0u);
}

TEST(Protocol2Test, TimeoutsOfAnExchange)
{
    TConnectionParams params;
    params.Timeout = 150;
    auto port = std::make_shared<FakeSerialPort>(
        std::vector<DeviceStep>{{kSync, D("", 1)}, {C(kCommand, 2), D(kAnswer, 2)}});
    TPrinterProtocol2 protocol(port, params);
    // The 7000 here is the value the port must receive for the command exchange.
    TCommandRec command{0, "", kCommand, "", 7000, "", ""};
    protocol.Send(command);
    // The sync exchange runs under the general Timeout of 150, and the command exchange under the
    // command's own 7000.
    EXPECT_EQ(port->timeouts, (std::vector<std::uint32_t>{150, 7000}));
    EXPECT_EQ(port->purges, 1);
}

TEST(Protocol2Test, LongestCommandIsSentAndOneMoreIsRefused)
{
    TConnectionParams params;
    const std::string longest(kMaxFrame2Data, '\x01');
    auto port = std::make_shared<FakeSerialPort>(
        std::vector<DeviceStep>{{kSync, D("", 1)}, {C(longest, 2), D(kAnswer, 2)}});
    TPrinterProtocol2 protocol(port, params);
    TCommandRec command;
    command.Command = longest;
    protocol.Send(command);
    // LEN FE FF is 0xFFFE, which is kMaxFrame2Data data bytes plus the two frame-number bytes; the
    // frame number 2 follows as 02 00.
    EXPECT_EQ(FakeSerialPort::Hex(command.TxData.substr(0, 5)), "8F FE FF 02 00");

    command.Command += '\x01'; // LEN would be FF FF: the start of a synchronisation frame
    EXPECT_THROW(protocol.Send(command), EPacketFormatError);
    EXPECT_THROW(protocol.Encode(command.Command), EPacketFormatError);
    // Only the sync frame and the longest command reached the port; the refused command wrote
    // nothing.
    EXPECT_EQ(port->writes.size(), 2u);
}

} // namespace
} // namespace halvex::testing
