/*
 * Drives TPrinterProtocol, an ENQ/ACK/NAK handshake around classic frames, through FakeSerialPort
 * scripts of written and replied bytes. Each row of the scenario table states how the exchange
 * ends: with kAnswer and the raw bytes read, or with an error code. It also gives the NAK count
 * and reconnects left in the connection parameters, and log pieces in order. params.ENQSent
 * carries over between exchanges whether the last one ended well, and that decides whether a NAK
 * for the frame counts as a refusal or possibly a late reply. Further tests check the time-outs
 * the port receives, encoding limits, how port errors pass through, logging of a secret command
 * and exchanges run back to back.
 */
#include "ClassicFrame.h"
#include "DriverError.h"
#include "FakeSerialPort.h"
#include "PrinterProtocol.h"
#include "ProtocolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace halvex::testing {
namespace {

// The host asks with ENQ. An idle device answers NAK, and a device holding an answer answers ACK
// followed by the answer frame. The host acknowledges a good answer frame with ACK and a spoilt
// one with NAK.
const std::string ENQ = "\x05", ACK = "\x06", NAK = "\x15";
const std::string kCommand = H("11 1E 00 00 00");
const std::string kAnswer = H("11 00 05 10");

// Builds a classic frame: 02, the length, the data, then the XOR check byte.
std::string F(const std::string& data)
{
    return MakeClassicFrame(data);
}

// The last exchange on the line ended well.
void InStep(TConnectionParams& params)
{
    params.ENQSent = true;
}

struct ClassicCase {
    const char* name;
    std::vector<DeviceStep> device;
    std::int32_t error = 0;        // 0: the exchange succeeds with kAnswer
    std::string rxData;            // expected RxData on success
    // Expected params.NakCount: how many NAKs were taken as refusals of the frame. A NAK read as a
    // late reply to an ENQ does not count.
    int nakCount = 0;
    // Expected closes and opens of the port; each reconnect does one of each.
    int reconnects = 0;
    std::vector<std::string> log;  // pieces of the log, in order
    // Changes the connection parameters before the protocol is built.
    std::function<void(TConnectionParams&)> setup = nullptr;
};

class ClassicScenarioTest : public ::testing::TestWithParam<ClassicCase> {};

TEST_P(ClassicScenarioTest, RunsTheScenario)
{
    const ClassicCase& c = GetParam();
    LogCapture log;
    TConnectionParams params;
    params.Timeout = 100;
    if (c.setup) c.setup(params);
    auto port = std::make_shared<FakeSerialPort>(c.device);
    TPrinterProtocol protocol(port, params);
    TCommandRec command;
    command.Command = kCommand;
    // The command's 5000 differs from the general 100, so the log shows which time-out the port
    // gets for each read.
    command.Timeout = 5000;

    if (c.error == 0) {
        ASSERT_NO_THROW(protocol.Send(command));
        EXPECT_EQ(FakeSerialPort::Hex(command.Answer), FakeSerialPort::Hex(kAnswer));
        // In every successful row TxData is the single frame of kCommand, however often it was
        // written.
        EXPECT_EQ(FakeSerialPort::Hex(command.TxData), FakeSerialPort::Hex(F(kCommand)));
        EXPECT_EQ(FakeSerialPort::Hex(command.RxData), FakeSerialPort::Hex(c.rxData));
        // ENQSent ends true after a good exchange and false after a failed one, so the next Send
        // knows whether the line is in step.
        EXPECT_TRUE(params.ENQSent);
    } else {
        EXPECT_EQ(ErrorCodeOf([&] { protocol.Send(command); }), c.error);
        EXPECT_FALSE(params.ENQSent);
    }
    EXPECT_EQ(port->StepsLeft(), 0u) << "the host stopped early";
    // Bytes left unread would be taken as replies in the next exchange, so every scripted byte
    // must be consumed.
    EXPECT_EQ(port->Unread(), 0u) << "bytes left on the line for the next exchange";
    EXPECT_EQ(params.NakCount, c.nakCount);
    EXPECT_EQ(port->closes, c.reconnects);
    EXPECT_EQ(port->opens, c.reconnects);
    EXPECT_TRUE(log.ContainsInOrder(c.log));
}

// The rows pin down these rules. An idle device answers ENQ with NAK, and the frame then goes out.
// A stale answer to ENQ is acknowledged, and with the default bound the exchange then fails with
// 3/3 logged; MaxAnsCount = 4 lets it go on. Silence to ENQ brings a reconnect. Garbage to ENQ is
// drained. Three reads without an ACK for the frame fail. An answer lost or spoilt after ACK is
// asked for again with ENQ, and a NAK to that ENQ means the command was lost.
const ClassicCase kClassicCases[] = {
    {"IdleDeviceNormalExchange",
     {{ENQ, NAK}, {F(kCommand), ACK + F(kAnswer)}, {ACK, ""}},
     0, F(kAnswer), 0, 0,
     {"-> 05", "<- 15", "-> 02 05 11 1E 00 00 00 0A", "<- 06", "SetCmdTimeout: 5000", "<- 02", "<- 04",
      "SetCmdTimeout: 100", "-> 06"}},
    {"StaleAnswerIsAcknowledgedThenDefaultBoundsFail",
     {{ENQ, ACK + F(H("10 00"))}, {ACK, ""}},
     kErrNoConnection, "", 0, 0,
     {"_ Got ACK. ReadAnswerData (3/3)"}},
    {"StaleAnswerWithRaisedBoundThenNormalExchange",
     {{ENQ, ACK + F(H("10 00"))}, {ACK, ""}, {ENQ, NAK}, {F(kCommand), ACK + F(kAnswer)}, {ACK, ""}},
     0, F(kAnswer), 0, 0,
     {"_ Got ACK. ReadAnswerData (3/3)"},
     [](TConnectionParams& p) { p.MaxAnsCount = 4; }},
    // In step (the last exchange ended well), a NAK for the frame is its refusal: written again at once.
    {"FrameNakedFiveTimesFails",
     {{ENQ, NAK}, {F(kCommand), NAK}, {F(kCommand), NAK}, {F(kCommand), NAK}, {F(kCommand), NAK}, {F(kCommand), NAK}},
     kErrNoConnection, "", 5, 0, {}, InStep},
    {"FrameNakedOnceThenAcknowledged",
     {{ENQ, NAK}, {F(kCommand), NAK}, {F(kCommand), ACK + F(kAnswer)}, {ACK, ""}},
     0, F(kAnswer), 1, 0, {}, InStep},
    // Out of step, the NAK may be the late reply to an ENQ given up on, with the frame taken behind
    // it: the device is asked with ENQ once the line is quiet, and the frame goes again only when it
    // holds no answer. Once asked, the line is in step again.
    {"LateNakThenTheFramesAnswerOnEnq",
     {{ENQ, NAK}, {F(kCommand), NAK + ACK + F(kAnswer)}, {ENQ, ACK + F(kAnswer)}, {ACK, ""}},
     0, F(kAnswer), 0, 0,
     {"<- 15", "NAK out of step. ENQ on a quiet line", "-> 05", "<- 06", "-> 06", "Frame taken"}},
    {"LateNakThenTheAnswerAlsoBroughtAgainByTheEnq",
     {{ENQ, NAK}, {F(kCommand), NAK}, {ENQ, ACK + F(kAnswer) + ACK + F(kAnswer)}, {ACK, ""}},
     0, F(kAnswer), 0, 0, {"Frame taken", "<- 06", "<- 02"}},
    {"NakOutOfStepAndNoAnswerHeldWritesTheFrameAgain",
     {{ENQ, NAK}, {F(kCommand), NAK}, {ENQ, NAK}, {F(kCommand), ACK + F(kAnswer)}, {ACK, ""}},
     0, F(kAnswer), 1, 0, {"NAK out of step", "Frame refused"}},
    {"FrameNakedFiveTimesOutOfStepAsksOnce",
     {{ENQ, NAK}, {F(kCommand), NAK}, {ENQ, NAK}, {F(kCommand), NAK}, {F(kCommand), NAK}, {F(kCommand), NAK},
      {F(kCommand), NAK}},
     kErrNoConnection, "", 5, 0, {"Frame refused"}},
    {"AnswerSpoiltWhenAskedIsAskedForAgain",
     {{ENQ, NAK}, {F(kCommand), NAK}, {ENQ, ACK + H("02 04 11 00 05 10 FF")}, {NAK, ""}, {ENQ, ACK + F(kAnswer)},
      {ACK, ""}},
     0, H("02 04 11 00 05 10 FF") + F(kAnswer), 0, 0, {"-> 15", "-> 05", "Frame taken"}},
    {"NoReplyWhenAskedFailsWithoutWritingTheFrameAgain",
     {{ENQ, NAK}, {F(kCommand), NAK}, {ENQ, ""}},
     kErrNoConnection, "", 0, 0, {"NAK out of step"}},
    {"NoiseWhenAskedEveryTimeFails",
     {{ENQ, NAK}, {F(kCommand), NAK}, {ENQ, H("41")}, {ENQ, H("41")}, {ENQ, H("41")}},
     kErrNoConnection, "", 0, 0, {}},
    {"EnqUnansweredInThisHandshakeLeavesTheLineOutOfStep",
     {{ENQ, ""}, {ENQ, NAK}, {F(kCommand), NAK + ACK + F(kAnswer)}, {ENQ, ACK + F(kAnswer)}, {ACK, ""}},
     0, F(kAnswer), 0, 1, {"Reconnect", "NAK out of step"},
     [](TConnectionParams& p) {
         // Starts in step, but the bound on ENQs is raised so that a second ENQ can follow the
         // reconnect after the silent first one.
         InStep(p);
         p.MaxENQCount = 5;
     }},
    {"NoiseForTheEnqLeavesTheLineOutOfStep",
     {{ENQ, H("FE")}, {ENQ, NAK}, {F(kCommand), NAK}, {ENQ, ACK + F(kAnswer)}, {ACK, ""}},
     0, F(kAnswer), 0, 0, {"ReadBadAnswer", "NAK out of step", "Frame taken"},
     [](TConnectionParams& p) {
         // Noise instead of silence answers the first ENQ: there is no reconnect, yet the line is
         // out of step all the same.
         InStep(p);
         p.MaxENQCount = 5;
     }},
    {"WrongCheckByteThenAnswerOnEnq",
     {{ENQ, NAK}, {F(kCommand), ACK + H("02 04 11 00 05 10 FF")}, {NAK, ""}, {ENQ, ACK + F(kAnswer)}, {ACK, ""}},
     0, H("02 04 11 00 05 10 FF") + F(kAnswer), 0, 0,
     {"-> 15", "No Answer. repeat", "-> 05", "_ Got ACK. ReadAnswerData (3/3)", "-> 06"}},
    {"SilenceAfterEnqReconnectsOnceThenFails",
     {{ENQ, ""}},
     kErrNoConnection, "", 0, 1,
     {"-> 05", "<- \r\n", "Reconnect", "Repeat ENQ"}},
    {"SilenceTwiceWithRaisedEnqBoundThenIdle",
     {{ENQ, ""}, {ENQ, ""}, {ENQ, NAK}, {F(kCommand), ACK + F(kAnswer)}, {ACK, ""}},
     0, F(kAnswer), 0, 2, {"Reconnect", "Reconnect"},
     [](TConnectionParams& p) { p.MaxENQCount = 5; }},
    {"GarbageAnsweringEnqIsDrainedThenFails",
     {{ENQ, H("41 42 43")}},
     kErrNoConnection, "", 0, 0,
     {"<- 41", "ReadBadAnswer", "SetCmdTimeout: 100", "<- 42", "<- 43", "<- \r\n", "SetCmdTimeout: 100"}},
    {"NoAckForTheFrameFailsAfterThreeReads",
     {{ENQ, NAK}, {F(kCommand), ""}},
     kErrNoConnection, "", 0, 0,
     {"Repeat reading ACK", "Repeat reading ACK", "Repeat reading ACK"}},
    {"OtherByteForTheFrameFails",
     {{ENQ, NAK}, {F(kCommand), H("41")}},
     kErrNoConnection, "", 0, 0, {}},
    {"AnswerLostAndDeviceIdleMeansCommandLost",
     {{ENQ, NAK}, {F(kCommand), ACK}, {ENQ, NAK}},
     kErrNoConnection, "", 0, 0, {"No Answer. repeat"}},
    {"AnswerLostThenFetchedWithEnq",
     {{ENQ, NAK}, {F(kCommand), ACK}, {ENQ, ACK + F(kAnswer)}, {ACK, ""}},
     0, F(kAnswer), 0, 0, {"No Answer. repeat", "_ Got ACK"}},
    {"ShortAnswerFrameThenFetchedWithEnq",
     {{ENQ, NAK}, {F(kCommand), ACK + H("02 04 11 00")}, {ENQ, ACK + F(kAnswer)}, {ACK, ""}},
     0, H("02 04") + F(kAnswer), 0, 0,
     {"ReadAnswerData: Нет связи", "No Answer. repeat"}},
    {"AnswerWithoutStxThenFetchedWithEnq",
     {{ENQ, NAK}, {F(kCommand), ACK + H("41")}, {ENQ, ACK + F(kAnswer)}, {ACK, ""}},
     0, H("41") + F(kAnswer), 0, 0, {}},
    {"RefetchedAnswerBadAgainFails",
     {{ENQ, NAK}, {F(kCommand), ACK}, {ENQ, ACK + H("02 01 00 00")}, {NAK, ""}},
     kErrNoConnection, "", 0, 0, {"No answer. Repeat answer reading"}},
    {"SingleAnswerAttemptFailsWithoutEnq",
     {{ENQ, NAK}, {F(kCommand), ACK}},
     kErrNoConnection, "", 0, 0, {"No Answer. MaxAnsCount = 1"},
     [](TConnectionParams& p) { p.MaxAnsCount = 1; }},
    {"HandshakeSkippedOnceDoneWhenAsked",
     {{F(kCommand), ACK + F(kAnswer)}, {ACK, ""}},
     0, F(kAnswer), 0, 0, {},
     [](TConnectionParams& p) {
         // With ENQ turned off and the last exchange marked good, the frame is written first; no
         // ENQ step is scripted.
         p.DoNotSendENQ = true;
         p.ENQSent = true;
     }},
};

// Each instance is named after its row, so a failing scenario is reported by name.
INSTANTIATE_TEST_SUITE_P(Classic, ClassicScenarioTest, ::testing::ValuesIn(kClassicCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClassicProtocolTest, TimeoutsFollowTheExchange)
{
    TConnectionParams params;
    params.Timeout = 100;
    auto port = std::make_shared<FakeSerialPort>(
        std::vector<DeviceStep>{{ENQ, NAK}, {F(kCommand), ACK + F(kAnswer)}, {ACK, ""}});
    TPrinterProtocol protocol(port, params);
    // The fifth value, 5000, is the command time-out that should reach the port for the first
    // answer byte.
    TCommandRec command{0, "", kCommand, "", 5000, "", ""};
    protocol.Send(command);
    // Handshake under the general time-out, the first answer byte under the command's, the rest
    // of the answer under the general one again.
    EXPECT_EQ(port->timeouts, (std::vector<std::uint32_t>{100, 5000, 100}));
    EXPECT_EQ(port->purges, 2);
}

TEST(ClassicProtocolTest, ZeroOrNegativeTimeoutsReachThePortAsZero)
{
    TConnectionParams params;
    params.Timeout = -5;
    auto port = std::make_shared<FakeSerialPort>(
        std::vector<DeviceStep>{{ENQ, NAK}, {F(kCommand), ACK + F(kAnswer)}, {ACK, ""}});
    TPrinterProtocol protocol(port, params);
    TCommandRec command{0, "", kCommand, "", 0, "", ""};
    protocol.Send(command);
    // The -5 general time-out and the zero command time-out must reach the port as 0, not wrap to
    // a large unsigned value.
    EXPECT_EQ(port->timeouts, (std::vector<std::uint32_t>{0, 0, 0}));
}

TEST(ClassicProtocolTest, CommandFramesOfThePublishedExamples)
{
    struct Case {
        const char* name;
        std::string command;
        std::string frame;
    };
    const Case cases[] = {
        {"empty command", "", H("02 00 00")},
        {"command FC", H("FC"), H("02 01 FC FD")},
        {"longest command", std::string(255, '\x01'), H("02 FF") + std::string(255, '\x01') + H("FE")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TConnectionParams params;
        auto port = std::make_shared<FakeSerialPort>(
            std::vector<DeviceStep>{{ENQ, NAK}, {c.frame, ACK + F(kAnswer)}, {ACK, ""}});
        TPrinterProtocol protocol(port, params);
        EXPECT_EQ(FakeSerialPort::Hex(protocol.Encode(c.command)), FakeSerialPort::Hex(c.frame));
        TCommandRec command;
        command.Command = c.command;
        protocol.Send(command);
        EXPECT_EQ(FakeSerialPort::Hex(command.TxData), FakeSerialPort::Hex(c.frame));
    }
}

TEST(ClassicProtocolTest, OverlongCommandIsRefusedBeforeTheLineIsTouched)
{
    TConnectionParams params;
    // Starts in step, so the false found afterwards shows that a refused command counts as a
    // failed exchange.
    params.ENQSent = true;
    auto port = std::make_shared<FakeSerialPort>();
    TPrinterProtocol protocol(port, params);
    TCommandRec command;
    // 256 bytes cannot fit the one-byte length, so encoding fails before any ENQ is written or the
    // port is purged.
    command.Command = std::string(256, '\x01');
    EXPECT_THROW(protocol.Send(command), EPacketFormatError);
    EXPECT_THROW(protocol.Encode(command.Command), EPacketFormatError);
    EXPECT_TRUE(port->writes.empty());
    EXPECT_EQ(port->purges, 0);
    EXPECT_FALSE(params.ENQSent);
}

TEST(ClassicProtocolTest, PortErrorsPassThroughUnchanged)
{
    TConnectionParams params;
    params.ENQSent = true;
    auto port = std::make_shared<FakeSerialPort>(std::vector<DeviceStep>{{ENQ, ""}});
    // The script's silent ENQ forces a reopen, and the first reopen fails with
    // kErrPortUnavailable. Send must raise that code, not kErrNoConnection.
    port->FailOpens(1, kErrPortUnavailable);
    TPrinterProtocol protocol(port, params);
    TCommandRec command;
    command.Command = kCommand;
    EXPECT_EQ(ErrorCodeOf([&] { protocol.Send(command); }), kErrPortUnavailable);
    EXPECT_FALSE(params.ENQSent);
}

TEST(ClassicProtocolTest, SecretCommandLogsOnlyItsFrameHead)
{
    LogCapture log;
    TConnectionParams params;
    const std::string secret = H("FE E9 31 32 33 34");
    auto port = std::make_shared<FakeSerialPort>(
        std::vector<DeviceStep>{{ENQ, NAK}, {F(secret), ACK + F(kAnswer)}, {ACK, ""}});
    TPrinterProtocol protocol(port, params);
    TCommandRec command;
    command.Command = secret;
    protocol.Send(command);
    // The logged frame stops after the start byte, the length and the first two command bytes, and
    // the line break right after FE E9 shows that nothing else follows on that line.
    EXPECT_TRUE(log.ContainsInOrder({"-> 02 06 FE E9\r\n"}));
    // The payload bytes 31 32 must appear nowhere in the log.
    EXPECT_EQ(log.Text().find("31 32"), std::string::npos);
}

TEST(ClassicProtocolTest, BackToBackExchangesKeepTheHandshake)
{
    TConnectionParams params;
    std::vector<DeviceStep> steps;
    // Three full handshakes in a row: each good exchange must leave the line ready for the next
    // ENQ, with no bytes or steps left over.
    for (int i = 0; i < 3; ++i) {
        steps.push_back({ENQ, NAK});
        steps.push_back({F(kCommand), ACK + F(kAnswer)});
        steps.push_back({ACK, ""});
    }
    auto port = std::make_shared<FakeSerialPort>(steps);
    TPrinterProtocol protocol(port, params);
    for (int i = 0; i < 3; ++i) {
        TCommandRec command;
        command.Command = kCommand;
        protocol.Send(command);
        EXPECT_EQ(command.Answer, kAnswer);
    }
    EXPECT_EQ(port->StepsLeft(), 0u);
}

// The device stops while the host waits for its reply to an ENQ, and the exchange gives up. Running
// again, the device answers that ENQ after the next exchange cleared the line, and that exchange's
// own ENQ just behind its frame. The frame is written once, the next exchange is answered, and a
// NAK after it is a refusal again.
TEST(ClassicProtocolTest, ALateNakForAnEnqGivenUpOnNeverWritesTheFrameTwice)
{
    TConnectionParams params;
    params.ENQSent = true;
    auto port = std::make_shared<FakeSerialPort>(std::vector<DeviceStep>{
        {ENQ, ""},
        {ENQ, NAK}, {F(kCommand), NAK + ACK + F(kAnswer)}, {ENQ, ACK + F(kAnswer)}, {ACK, ""},
        {ENQ, NAK}, {F(kCommand), NAK}, {F(kCommand), ACK + F(kAnswer)}, {ACK, ""}});
    TPrinterProtocol protocol(port, params);
    TCommandRec command;
    command.Command = kCommand;
    // First Send: the ENQ gets no reply and the exchange fails, which leaves ENQSent false.
    EXPECT_EQ(ErrorCodeOf([&] { protocol.Send(command); }), kErrNoConnection);

    // The second Send starts out of step. The NAK behind the frame is the late reply to the first
    // ENQ, so the host asks with ENQ and takes the answer instead of writing the frame again.
    ASSERT_NO_THROW(protocol.Send(command));
    EXPECT_EQ(command.Answer, kAnswer);
    // The command frame was written only once across both calls, and NakCount stays 0 because that
    // NAK was not a refusal.
    EXPECT_EQ(std::count(port->writes.begin(), port->writes.end(), F(kCommand)), 1);
    EXPECT_EQ(params.NakCount, 0);

    // The line is in step again, so this NAK is a refusal: the frame is written again at once, and
    // NakCount becomes 1.
    ASSERT_NO_THROW(protocol.Send(command));
    EXPECT_EQ(command.Answer, kAnswer);
    EXPECT_EQ(params.NakCount, 1);
    EXPECT_EQ(port->StepsLeft(), 0u);
    EXPECT_EQ(port->Unread(), 0u);
}

} // namespace
} // namespace halvex::testing
