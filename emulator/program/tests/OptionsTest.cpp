// The emulator's fault names, its command line and its control file.
#include "EmulatorOptions.h"
#include "EmulatorServer.h"
#include "FaultPlan.h"

#include <gtest/gtest.h>

namespace emu {
namespace {

// Kind names are lower case with hyphens. The count follows a colon or a space, and it defaults to
// 1 when absent. Spaces around the text are ignored. A zero, negative, non-numeric, empty or too
// large count is refused, as is a wrong case, an unknown name or empty text, and each refusal
// leaves a message.
TEST(FaultSpec, NamesAndCounts)
{
    struct Case {
        const char* text;
        bool ok;
        FaultKind kind;
        int count;
    } cases[] = {
        {"silence", true, FaultKind::Silence, 1},
        {"nak:3", true, FaultKind::Nak, 3},
        {"bad-check 2", true, FaultKind::BadCheck, 2},
        {"  stale  ", true, FaultKind::Stale, 1},
        {"garbage:1", true, FaultKind::Garbage, 1},
        {"drop:7", true, FaultKind::Drop, 7},
        {"wrong-frame:5", true, FaultKind::WrongFrame, 5},
        {"nak:0", false, {}, 0},
        {"nak:-1", false, {}, 0},
        {"nak:2x", false, {}, 0},
        {"nak:", false, {}, 0},
        {"nak:99999999999", false, {}, 0},
        {"NAK", false, {}, 0},
        {"hiccup", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto fault = ParseFault(c.text, error);
        ASSERT_EQ(fault.has_value(), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(fault->kind, c.kind);
            EXPECT_EQ(fault->count, c.count);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// Counts for the same kind add up, so 2 + 1 gives 3. Take uses up one occasion and returns false
// once a kind is spent or was never added. Clear empties every kind.
TEST(FaultSpec, PlanUsesUpOccasionsPerKind)
{
    FaultPlan plan;
    plan.Add({FaultKind::Nak, 2});
    plan.Add({FaultKind::Nak, 1});
    plan.Add({FaultKind::Drop, 1});
    EXPECT_EQ(plan.Remaining(FaultKind::Nak), 3);
    EXPECT_FALSE(plan.Take(FaultKind::Silence));
    EXPECT_TRUE(plan.Take(FaultKind::Drop));
    EXPECT_FALSE(plan.Take(FaultKind::Drop));
    EXPECT_TRUE(plan.Take(FaultKind::Nak));
    plan.Clear();
    EXPECT_FALSE(plan.Take(FaultKind::Nak));
}

// The defaults are protocol 0, baud index 6, no COM number and the name "emulator". Without
// --name, a COM number supplies the name, as in "COM7". COM numbers 1 to 256 are accepted. Names
// that climb out of a folder or start with a dot are refused. Each --fault adds one fault.
TEST(ProgramOptionsTest, CommandLines)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int protocol, baud, com;
        std::string name;
        std::size_t faults;
    } cases[] = {
        {{}, true, 0, 6, 0, "emulator", 0},
        {{"--protocol", "2", "--baud", "3", "--com", "7"}, true, 1, 3, 7, "COM7", 0},
        {{"--protocol", "classic", "--name", "bench-1.a", "--com", "256"}, true, 0, 6, 256, "bench-1.a", 0},
        {{"--fault", "nak:2", "--fault", "silence", "--control", "/tmp/x"}, true, 0, 6, 0, "emulator", 2},
        {{"--protocol", "3"}, false, 0, 0, 0, "", 0},
        {{"--baud", "10"}, false, 0, 0, 0, "", 0},
        {{"--com", "0"}, false, 0, 0, 0, "", 0},
        {{"--com", "257"}, false, 0, 0, 0, "", 0},
        {{"--name", "../etc"}, false, 0, 0, 0, "", 0},
        {{"--name", ".hidden"}, false, 0, 0, 0, "", 0},
        {{"--fault", "hiccup"}, false, 0, 0, 0, "", 0},
        {{"--baud"}, false, 0, 0, 0, "", 0},
        {{"--verbose", "1"}, false, 0, 0, 0, "", 0},
        {{"stray"}, false, 0, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        ProgramOptions o;
        std::string error;
        ASSERT_EQ(ParseProgramOptions(c.args, o, error), c.ok) << error;
        // A refused command line must explain itself. The remaining fields are not checked then.
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o.protocolType, c.protocol);
        EXPECT_EQ(o.baudIndex, c.baud);
        EXPECT_EQ(o.comNumber, c.com);
        EXPECT_EQ(o.name, c.name);
        EXPECT_EQ(o.faults.size(), c.faults);
    }
}

// Line numbers count comments and blank lines, and CRLF endings are accepted. "clear" drops the
// Stale faults planted before it, while later lines add to the plan. The bad lines are 6 (baud
// 12), 7 (baudx) and 9 (wobble). A bad baud line leaves the earlier good value of 3 in place.
TEST(ControlFile, TakesFaultsClearAndBaudAndReportsBadLines)
{
    FaultPlan plan;
    plan.Add({FaultKind::Stale, 4});
    int baud = -1;
    const auto errors = ApplyControlText("# a comment\r\nclear\n\nnak 2\nbaud 3\nbaud 12\nbaudx\ndrop:1\nwobble\n", plan, baud);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("line 6"), std::string::npos);
    EXPECT_NE(errors[1].find("line 7"), std::string::npos);
    EXPECT_NE(errors[2].find("line 9"), std::string::npos);
    EXPECT_EQ(baud, 3);
    EXPECT_EQ(plan.Remaining(FaultKind::Stale), 0);
    EXPECT_EQ(plan.Remaining(FaultKind::Nak), 2);
    EXPECT_EQ(plan.Remaining(FaultKind::Drop), 1);
}

TEST(ProgramOptions, TcpModeAndItsAnnouncements)
{
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(ParseProgramOptions({"--tcp", "0", "--name", "net1"}, options, error)) << error;
    EXPECT_EQ(options.tcpPort, 0) << "any free port";
    EXPECT_EQ(options.announcePort, 16327) << "where registers announce themselves";
    ProgramOptions quiet;
    ASSERT_TRUE(ParseProgramOptions({"--tcp", "7778", "--announce", "0"}, quiet, error)) << error;
    EXPECT_EQ(quiet.tcpPort, 7778);
    EXPECT_EQ(quiet.announcePort, 0);
    EXPECT_EQ(ProgramOptions().tcpPort, -1) << "a pseudo-terminal unless asked";
    // Both port options accept only 0 to 65535 as plain numbers: 65536, a negative number and
    // non-digits are refused.
    for (const char* bad : {"65536", "-1", "x"}) {
        ProgramOptions o;
        EXPECT_FALSE(ParseProgramOptions({"--tcp", bad}, o, error)) << bad;
        EXPECT_FALSE(ParseProgramOptions({"--announce", bad}, o, error)) << bad;
    }
}

} // namespace
} // namespace emu
