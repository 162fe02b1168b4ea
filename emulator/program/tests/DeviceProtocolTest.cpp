// The device's side of both protocols, byte for byte, with every fault it plays.
#include "BinUtils.h"
#include "ClassicDevice.h"
#include "ClassicFrame.h"
#include "Frame2.h"
#include "Protocol2Device.h"
#include "ScriptedRegister.h"

#include <gtest/gtest.h>

namespace emu {
namespace {

std::string H(std::string_view hex)
{
    return common::HexToStr(hex);
}

const std::string kENQ(1, halvex::kENQ);
const std::string kACK(1, halvex::kACK);
const std::string kNAK(1, halvex::kNAK);
const std::string kGarbage(1, kGarbageByte);

// A member call of the generic encoding, and the register's answer to it.
std::string Request(vontel::MethodId method)
{
    vontel::Request r;
    r.method = method;
    r.password = 30;
    std::string bytes;
    vontel::EncodeRequest(r, bytes);
    return bytes;
}

std::string AnswerTo(vontel::MethodId method, vontel::Integer code = 0)
{
    vontel::Answer a;
    a.method = method;
    a.resultCode = code;
    std::string bytes;
    vontel::EncodeAnswer(a, bytes);
    return bytes;
}

class DeviceTest : public ::testing::Test {
protected:
    std::string Feed(DeviceProtocol& device, const std::string& bytes)
    {
        std::string out;
        device.Feed(bytes, out);
        return out;
    }
    int Runs() const { return static_cast<int>(reg->Calls().size()); }

    struct Step {
        std::string in, out;
    };
    struct FaultCase {
        const char* name;
        Fault fault;
        std::vector<Step> steps;
        int runs; // how often the register ran a command
    };
    // Each case on a fresh device with only its fault due.
    template <class Device, class... Args>
    void PlayFaults(const std::vector<FaultCase>& cases, Args... args)
    {
        for (const FaultCase& c : cases) {
            SCOPED_TRACE(c.name);
            reg->Reset();
            faults.Clear();
            Device fresh(commands, faults, args...);
            faults.Add(c.fault);
            for (const Step& s : c.steps)
                EXPECT_EQ(common::StrToHex(Feed(fresh, s.in)), common::StrToHex(s.out));
            EXPECT_EQ(Runs(), c.runs);
        }
    }

    std::shared_ptr<vontel::ScriptedRegister> reg = std::make_shared<vontel::ScriptedRegister>();
    DeviceCommands commands{reg};
    FaultPlan faults;
    const std::string command = Request(vontel::MethodId::GetECRStatus);
    const std::string answer = AnswerTo(vontel::MethodId::GetECRStatus);
};

// ---- classic

class ClassicDeviceTest : public DeviceTest {
protected:
    ClassicDevice device{commands, faults};
    const std::string frame = halvex::MakeClassicFrame(command);
    const std::string answerFrame = halvex::MakeClassicFrame(answer);
};

TEST_F(ClassicDeviceTest, NormalExchangeHoldsTheAnswerUntilAcknowledged)
{
    EXPECT_EQ(Feed(device, kENQ), kNAK);
    EXPECT_EQ(Feed(device, frame), kACK + answerFrame);
    EXPECT_EQ(Feed(device, kNAK), ""); // the host found it spoilt: it asks again with ENQ
    EXPECT_EQ(Feed(device, kENQ), kACK + answerFrame);
    EXPECT_EQ(Feed(device, kACK + kENQ), kNAK);
    EXPECT_EQ(Runs(), 1);
}

// Only a frame begun makes the line's falling quiet matter (MidFrame): the emulator sets no
// time limit on its wait otherwise.
TEST_F(ClassicDeviceTest, FrameInPiecesAndBadCheckByte)
{
    EXPECT_FALSE(device.MidFrame());
    EXPECT_EQ(Feed(device, frame.substr(0, 3)), "");
    EXPECT_TRUE(device.MidFrame());
    EXPECT_EQ(Feed(device, frame.substr(3)), kACK + answerFrame);
    EXPECT_FALSE(device.MidFrame());
    std::string spoilt = frame;
    spoilt.back() = static_cast<char>(spoilt.back() ^ 1);
    EXPECT_EQ(Feed(device, kACK + spoilt), kNAK);
    EXPECT_EQ(Runs(), 1);
    // A frame given up half-way is dropped when the line falls quiet.
    EXPECT_EQ(Feed(device, frame.substr(0, 4)), "");
    EXPECT_TRUE(device.MidFrame());
    device.Reset();
    EXPECT_FALSE(device.MidFrame());
    EXPECT_EQ(Feed(device, kENQ), kNAK);
    EXPECT_FALSE(device.MidFrame());
}

// On a pseudo-terminal the host's last ACK may be read only after the host changed its rate.
TEST_F(ClassicDeviceTest, AtAnotherRateOnlyTheAcknowledgementOfTheHeldAnswerIsTaken)
{
    ASSERT_EQ(Feed(device, frame), kACK + answerFrame);
    device.OtherRate(kENQ);
    EXPECT_EQ(Feed(device, kENQ), kACK + answerFrame);
    device.OtherRate(kACK + kENQ);
    EXPECT_EQ(Feed(device, kENQ), kNAK);
    device.OtherRate(frame);
    EXPECT_EQ(Feed(device, kENQ), kNAK);
    EXPECT_EQ(Runs(), 1);
}

TEST_F(ClassicDeviceTest, Faults)
{
    const std::string spoilt = answerFrame.substr(0, answerFrame.size() - 1) + static_cast<char>(~answerFrame.back());
    const std::string stale = H("02 00 00"); // nothing was answered before
    PlayFaults<ClassicDevice>({
        {"silence on ENQ", {FaultKind::Silence, 1}, {{kENQ, ""}, {kENQ, kNAK}}, 0},
        {"silence on a frame", {FaultKind::Silence, 2}, {{kENQ, ""}, {frame, ""}, {frame, kACK + answerFrame}}, 1},
        {"nak twice", {FaultKind::Nak, 2}, {{frame, kNAK}, {frame, kNAK}, {frame, kACK + answerFrame}}, 1},
        {"bad check", {FaultKind::BadCheck, 1}, {{frame, kACK + spoilt}, {kNAK + kENQ, kACK + answerFrame}}, 1},
        {"drop", {FaultKind::Drop, 1}, {{frame, kACK}, {kENQ, kACK + answerFrame}, {kACK + kENQ, kNAK}}, 1},
        {"stale", {FaultKind::Stale, 1}, {{kENQ, kACK + stale}, {kACK + kENQ, kNAK}}, 0},
        {"stale after an answer",
         {FaultKind::Stale, 1},
         {{frame, kACK + answerFrame}, {kACK, ""}, {kENQ, kACK + answerFrame}, {kACK + kENQ, kNAK}},
         1},
        {"garbage", {FaultKind::Garbage, 1}, {{kENQ, kGarbage + kNAK}, {kENQ, kNAK}}, 0},
        {"wrong frame does not apply", {FaultKind::WrongFrame, 1}, {{kENQ, kNAK}, {frame, kACK + answerFrame}}, 1},
    });
}

// ---- protocol 2

class Protocol2DeviceTest : public DeviceTest {
protected:
    static constexpr std::uint16_t kFirst = 0x1234;
    Protocol2Device device{commands, faults, kFirst};
    std::string Frame(std::uint16_t n) const { return halvex::MakeFrame2(command, n); }
    std::string Answer(std::uint16_t n) const { return halvex::MakeDataFrame2(answer, n); }
    const std::string sync = H("8F FF FF");
};

TEST_F(Protocol2DeviceTest, SynchronisationAndNumberedAnswers)
{
    EXPECT_EQ(Feed(device, sync), halvex::MakeDataFrame2("", kFirst));
    EXPECT_EQ(Feed(device, Frame(kFirst + 1)), Answer(kFirst + 1));
    // The same frame again (its answer was lost): the same answer, not run again.
    EXPECT_EQ(Feed(device, Frame(kFirst + 1)), Answer(kFirst + 1));
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(Feed(device, sync), halvex::MakeDataFrame2("", kFirst + 1));
    // Another command under the same number is a new command.
    const std::string other = Request(vontel::MethodId::ReadSerialNumber);
    EXPECT_EQ(Feed(device, halvex::MakeFrame2(other, kFirst + 1)),
              halvex::MakeDataFrame2(AnswerTo(vontel::MethodId::ReadSerialNumber), kFirst + 1));
    EXPECT_EQ(Runs(), 2);
}

TEST_F(Protocol2DeviceTest, SpoiltAndAbandonedFrames)
{
    std::string spoilt = Frame(5);
    spoilt.back() = static_cast<char>(spoilt.back() ^ 1);
    EXPECT_EQ(Feed(device, spoilt), "");
    // Noise before a frame, and a frame given up half-way for a new one, are skipped.
    EXPECT_EQ(Feed(device, H("00 15 33")), "");
    EXPECT_FALSE(device.MidFrame()) << "noise begins no frame";
    EXPECT_EQ(Feed(device, Frame(6).substr(0, 5) + Frame(7)), Answer(7));
    EXPECT_FALSE(device.MidFrame());
    // A frame in single bytes.
    std::string out;
    const std::string bytes = Frame(8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(device.MidFrame(), i > 0);
        out += Feed(device, bytes.substr(i, 1));
    }
    EXPECT_EQ(out, Answer(8));
    EXPECT_FALSE(device.MidFrame());
    EXPECT_EQ(Feed(device, Frame(9).substr(0, 3)), "");
    EXPECT_TRUE(device.MidFrame());
    device.Reset();
    EXPECT_FALSE(device.MidFrame());
    EXPECT_EQ(Runs(), 2);
}

TEST_F(Protocol2DeviceTest, Faults)
{
    const std::string good = Answer(9);
    std::string body = halvex::UnstuffBytes(good.substr(1));
    body.back() = static_cast<char>(~body.back());
    const std::string spoilt = std::string(1, halvex::kFrame2Start) + halvex::StuffBytes(body);
    // Nothing was answered before: an empty answer under the number a synchronisation reports.
    const std::string empty10 = halvex::MakeDataFrame2("", 10);
    PlayFaults<Protocol2Device>(
        {
        {"silence", {FaultKind::Silence, 2}, {{sync, ""}, {Frame(9), ""}, {Frame(9), good}}, 1},
        {"nak", {FaultKind::Nak, 1}, {{Frame(9), kNAK}, {Frame(9), good}}, 1},
        {"bad check", {FaultKind::BadCheck, 2}, {{Frame(9), spoilt}, {Frame(9), spoilt}, {Frame(9), good}}, 1},
        {"drop", {FaultKind::Drop, 2}, {{Frame(9), ""}, {Frame(9), ""}, {Frame(9), good}}, 1},
        {"garbage", {FaultKind::Garbage, 1}, {{Frame(9), kGarbage + good}}, 1},
        {"wrong frame", {FaultKind::WrongFrame, 1}, {{Frame(9), empty10}, {Frame(9), good}}, 1},
        {"stale", {FaultKind::Stale, 1}, {{Frame(9), empty10}}, 0},
        },
        std::uint16_t{10});
}

TEST_F(Protocol2DeviceTest, StaleAnswerIsTheOneBeforeUnderItsOwnNumber)
{
    ASSERT_EQ(Feed(device, Frame(20)), Answer(20));
    faults.Add({FaultKind::Stale, 1});
    EXPECT_EQ(Feed(device, Frame(21)), Answer(20));
    EXPECT_EQ(Feed(device, Frame(21)), Answer(21));
    EXPECT_EQ(Runs(), 2);
}

} // namespace
} // namespace emu
