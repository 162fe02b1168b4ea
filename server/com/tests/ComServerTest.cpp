// Registration switches and the start by a client.
#include "ComRegistration.h"
#include "ComServer.h"
#include "Halvex.h"
#include "HalvexLib.h"
#include "ProtocolTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace halvex {
namespace {

// Points XDG_DATA_HOME at a temporary folder for each test so registration files land there, then
// restores the previous value. An unset variable is unset again.
class ComServerTest : public ::testing::Test {
protected:
    testing::TempFolder data;
    std::string saved;

    void SetUp() override
    {
        if (const char* v = std::getenv("XDG_DATA_HOME"))
            saved = v;
        ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (saved.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    }
};

TEST_F(ComServerTest, RegistrationSwitchesWriteAndRemoveTheFile)
{
    const std::string file = RegistrationFileName(HalvexClassID());
    // rfind at position 0 returns 0 only when the file's path starts with the temporary folder.
    EXPECT_EQ(file.rfind(data.Path().string(), 0), 0u);
    struct Case {
        std::vector<std::string> args;
        TComStart start;
        bool registered;
    } cases[] = {
        {{"/RegServer"}, TComStart::Registered, true},
        {{"-unregserver"}, TComStart::Unregistered, false},
        {{"-t2002", "-REGSERVERPERUSER"}, TComStart::Registered, true},
        {{"/UnregServerPerUser"}, TComStart::Unregistered, false},
        {{"-Embedding"}, TComStart::Embedding, false},
        {{"/a", "-p30"}, TComStart::Normal, false},
        {{"regserver"}, TComStart::Normal, false},
    };
    // The cases run in order against one file, each checking the state left after it. "-t2002
    // -REGSERVERPERUSER" shows that case and prefix do not matter and a later argument still
    // counts, while "regserver" without a prefix is a normal start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(HandleComSwitches(c.args, "/opt/lorvik/halvex"), c.start);
        EXPECT_EQ(std::filesystem::exists(file), c.registered);
    }
    HandleComSwitches({"-RegServer"}, "/opt/lorvik/halvex");
    const auto r = ReadRegistration(HalvexClassID());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ServerPath, "/opt/lorvik/halvex");
    EXPECT_EQ(r->ProgID, "HalvexLib.Halvex");
    EXPECT_EQ(r->TypeLib, std::string(kHalvexLibIDText) + " 3.1");
}

// The hook runs once, when the last THalvex goes (a), not when b goes while a is still alive.
// WaitUntilNone with a deadline of now reports at once whether none remain.
TEST(ComObjectsTest, LastReleaseRunsTheHookAndEndsTheWait)
{
    int calls = 0;
    ComObjects::SetOnLastRelease([&] { ++calls; });
    {
        THalvex a;
        {
            THalvex b;
        }
        EXPECT_EQ(calls, 0);
        EXPECT_FALSE(ComObjects::WaitUntilNone(std::chrono::steady_clock::now()));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ComObjects::WaitUntilNone(std::chrono::steady_clock::now()));
    // The hook is cleared because it captures a local that dies with this test.
    ComObjects::SetOnLastRelease({});
}

} // namespace
} // namespace halvex
