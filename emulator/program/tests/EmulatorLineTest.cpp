// The kkt-emulator program on a real pseudo-terminal, reached through the server's device layer:
// both protocols, every fault it plays, the baud-rate check, the port map, long runs.
#include "BaudRate.h"
#include "DeviceCommands.h"
#include "EmulatorProcess.h"
#include "EmulatorTestSupport.h"
#include "FileUtils.h"
#include "PortMap.h"

#include <csignal>
#include <termios.h>
#include <filesystem>

#include <gtest/gtest.h>

namespace emu::testing {
namespace {

const std::string kStatus = H("11 1E 00 00 00"); // status with the administrator's password 30

struct ProtocolCase {
    const char* name;
    int type;
};

class EmulatorLine : public EmulatorFixture, public ::testing::WithParamInterface<ProtocolCase> {
protected:
    std::unique_ptr<EmulatorProcess> Start(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"--protocol", GetParam().type == 1 ? "2" : "classic", "--state-dir",
                                         StateDir(), "--control", ControlFile()};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<EmulatorProcess>(args);
    }
};

TEST_P(EmulatorLine, AnswersTheServersOwnCommands)
{
    auto emulator = Start();
    HostLine line(emulator->SlavePath(), GetParam().type);
    const std::string status = line.Send(kStatus);
    ASSERT_EQ(status.size(), 2 + kStatusRecordSize) << status;
    EXPECT_EQ(status.substr(0, 2), H("11 00"));
    EXPECT_EQ(status[2 + kStatusModeOffset], 4); // session closed
    EXPECT_EQ(line.Send(H("FC")).substr(0, 8), H("FC 00 00 04 01 01 10 00"));
    EXPECT_EQ(line.Send(H("88 1E 00 00 00")), H("88 73")); // no receipt open
    EXPECT_EQ(line.Send(H("11 01 02 03 04")), H("11 4F"));
}

// Each fault on the next exchange, then a clean exchange: the line always recovers. The outcome
// of the faulted exchange is what the protocol makes of it with its default bounds.
struct FaultCase {
    const char* fault;
    bool answered;       // the faulted exchange still ends with the answer
    int naks = 0;        // NAKs the host counts (classic)
    bool spoilsNext = false; // an answer left held on the line ends the next exchange too
};

TEST_P(EmulatorLine, EveryFaultIsRecoveredOrReported)
{
    static const std::vector<FaultCase> classic = {
        {"silence", false},         // ENQ unanswered: reopen once, then "no connection"
        {"nak:4", true, 4},         // the frame is written five times at most
        {"nak:5", false, 5},
        {"bad-check", true},        // NAK, ENQ, the held answer again
        {"bad-check:2", false, 0, true}, // ...spoilt again; the next ENQ finds it as a stale one
        {"stale", false},           // an old answer before the command ends it
        {"garbage", false},         // any other byte after ENQ ends it
        {"drop", true},             // ENQ after the command brings the held answer
    };
    static const std::vector<FaultCase> protocol2 = {
        {"silence", true},          // the same frame again, same number
        {"silence:3", false},       // three attempts
        {"nak:2", true},
        {"bad-check:2", true},      // the repeated frame gets the kept answer
        {"bad-check:3", false},
        {"drop:2", true},
        {"garbage", true},          // skipped before the frame's start
        {"stale", true},            // another number: synchronise and send again
        {"wrong-frame:4", true},
        {"wrong-frame:5", false},   // five such answers
    };
    auto emulator = Start();
    HostLine line(emulator->SlavePath(), GetParam().type);
    ASSERT_EQ(line.Send(kStatus).size(), 2 + kStatusRecordSize);
    for (const FaultCase& c : GetParam().type == 1 ? protocol2 : classic) {
        SCOPED_TRACE(c.fault);
        const int naks = line.params.NakCount;
        Control(std::string(c.fault) + "\n");
        const std::string faulted = line.Send(kStatus);
        if (c.answered) {
            EXPECT_EQ(faulted.size(), 2 + kStatusRecordSize) << faulted;
        } else {
            EXPECT_EQ(faulted, "error -1");
        }
        EXPECT_EQ(line.params.NakCount - naks, c.naks);
        if (c.spoilsNext) {
            EXPECT_EQ(line.Send(kStatus), "error -1");
        }
        const std::string next = line.Send(kStatus);
        EXPECT_EQ(next.size(), 2 + kStatusRecordSize) << next;
    }
}

TEST_P(EmulatorLine, AnswersOnlyAtItsOwnRate)
{
    auto emulator = Start({"--baud", "6"});
    {
        HostLine wrong(emulator->SlavePath(), GetParam().type, 2);
        EXPECT_EQ(wrong.Send(kStatus), "error -1");
    }
    {
        HostLine right(emulator->SlavePath(), GetParam().type, 6);
        EXPECT_EQ(right.Send(kStatus).size(), 2 + kStatusRecordSize);
        // The device is switched to 9600 (index 2): the same line now gets no answer.
        Control("baud 2\n");
        EXPECT_EQ(right.Send(kStatus), "error -1");
    }
    HostLine found(emulator->SlavePath(), GetParam().type, 2);
    EXPECT_EQ(found.Send(kStatus).size(), 2 + kStatusRecordSize);
}

// The host sets another rate on the line it holds open, with its settings read and changed, or
// written whole (which drops what tells the emulator of changes): the device answers exactly while
// the line is at its own rate.
TEST_P(EmulatorLine, FollowsRateChangesOnAnOpenLine)
{
    auto emulator = Start({"--baud", "6"});
    HostLine line(emulator->SlavePath(), GetParam().type, 6);
    ASSERT_EQ(line.Send(kStatus).size(), 2 + kStatusRecordSize);
    struct Step {
        const char* name;
        int baudIndex;
        bool whole;
        bool answered;
    } steps[] = {
        {"changed to 9600", 2, false, false},
        {"changed back to its own", 6, false, true},
        {"written whole at its own", 6, true, true},
        {"written whole at 9600", 2, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        line.params.BaudRate = step.baudIndex; // a port the failed exchange reopens keeps the rate
        line.port->Open();
        const int fd = std::stoi(line.port->HandleStr());
        termios t {};
        if (!step.whole) {
            ASSERT_EQ(::tcgetattr(fd, &t), 0);
        }
        ASSERT_TRUE(halvex::MakeRawTermios(t, common::IntToBaudRate(step.baudIndex)));
        ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
        const std::string answer = line.Send(kStatus, step.answered ? 600 : 150); // silence is silence
        if (step.answered) {
            EXPECT_EQ(answer.size(), 2 + kStatusRecordSize) << answer;
        } else {
            EXPECT_EQ(answer, "error -1");
        }
    }
}

TEST_P(EmulatorLine, ThousandsOfBackToBackExchangesNeverFail)
{
    auto emulator = Start();
    HostLine line(emulator->SlavePath(), GetParam().type, 6, 1000);
    constexpr int kExchanges = 3000;
    int failures = 0;
    for (int i = 0; i < kExchanges && failures < 5; ++i) {
        const std::string answer = line.Send(i % 2 ? kStatus : H("FC"), 2000);
        if (answer.size() < 2 || answer[1] != 0) {
            ++failures;
            ADD_FAILURE() << "exchange " << i << ": " << common::StrToHex(answer);
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(line.params.NakCount, 0);
}

TEST_P(EmulatorLine, RegistersItsPortWhileItRuns)
{
    common::PortMap map;
    auto emulator = Start({"--com", "7"});
    const common::PortTarget target = map.Target(7);
    EXPECT_EQ(target.kind, common::PortTarget::Kind::Device);
    EXPECT_EQ(target.path, emulator->SlavePath());
    EXPECT_EQ(emulator->Stop(), 0);
    EXPECT_EQ(map.Target(7).path, "/dev/ttyS6"); // the entry it found (none) is back
}

TEST_P(EmulatorLine, PutsThePortMapBackAsItWasOnEveryStopSignal)
{
    common::PortMap map;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ASSERT_FALSE(std::filesystem::exists(map.fileName()));
        auto emulator = Start({"--com", "5"});
        EXPECT_EQ(map.Target(5).path, emulator->SlavePath());
        ASSERT_EQ(::kill(emulator->Pid(), signal), 0);
        EXPECT_EQ(emulator->Stop(), 0);
        // The map it had to make is gone, with no empty entry left behind.
        EXPECT_FALSE(std::filesystem::exists(map.fileName()));
    }
    // A map that was there keeps its other entries and loses only the emulator's.
    map.SetTarget(3, "virtual:bench");
    auto emulator = Start({"--com", "5"});
    EXPECT_EQ(emulator->Stop(), 0);
    EXPECT_EQ(common::ReadFileData(map.fileName()), "[Ports]\nCOM3=virtual:bench\n");
}

TEST_P(EmulatorLine, TwoEmulatorsOnOnePortEndedTogetherLeaveNoDeadTerminal)
{
    common::PortMap map;
    for (bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst);
        auto first = Start({"--com", "8"});
        auto second = Start({"--com", "8"});
        EXPECT_EQ(map.Target(8).path, second->SlavePath());
        EmulatorProcess& a = firstEndsFirst ? *first : *second;
        EmulatorProcess& b = firstEndsFirst ? *second : *first;
        ::kill(a.Pid(), SIGTERM);
        ::kill(b.Pid(), SIGTERM);
        EXPECT_EQ(a.Stop(), 0);
        EXPECT_EQ(b.Stop(), 0);
        // A test running beside this one may open a terminal meanwhile and get the number the first
        // emulator had; an entry naming a terminal that exists is then no dead one.
        const std::string left = map.Target(8).path;
        if (left == "/dev/ttyS7")
            EXPECT_FALSE(std::filesystem::exists(map.fileName()));
        else
            EXPECT_TRUE(std::filesystem::exists(left)) << left << " is left in the map";
    }
}

TEST_P(EmulatorLine, FaultsFromTheCommandLine)
{
    // Five refusals of the frame, or five answers under another number: the first command fails.
    auto emulator = Start({"--fault", GetParam().type == 1 ? "wrong-frame:5" : "nak:5"});
    HostLine line(emulator->SlavePath(), GetParam().type);
    EXPECT_EQ(line.Send(kStatus), "error -1");
    EXPECT_EQ(line.Send(kStatus).size(), 2 + kStatusRecordSize);
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, EmulatorLine,
                         ::testing::Values(ProtocolCase{"Classic", 0}, ProtocolCase{"Protocol2", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace emu::testing
