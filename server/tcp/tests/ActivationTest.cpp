// A local client that finds no server starts the registered one with -Embedding; that server ends
// when the client releases its object.
#include "ServerTestSupport.h"

#include "ComRegistration.h"
#include "HalvexClient.h"
#include "HalvexLib.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace halvex {
namespace {

int RunProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process serving the socket.
pid_t ServerPid(const std::string& path)
{
    TSocket s = ConnectUnix(path);
    ucred peer{};
    socklen_t length = sizeof peer;
    ::getsockopt(s.Fd(), SOL_SOCKET, SO_PEERCRED, &peer, &length);
    return peer.pid;
}

class ActivationTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", (folder.Path() / "run").string()};
    testing::ScopedEnv data{"XDG_DATA_HOME", (folder.Path() / "data").string()};
    const std::string host = HALVEX_TEST_HOST;
    pid_t started = 0;

    void SetUp() override { std::filesystem::create_directories(folder.Path() / "run"); }
    void TearDown() override
    {
        // Only the server this test started, by its id, and only while it still serves.
        try {
            if (started > 0 && ServerPid(LocalServerSocketPath()) == started)
                ::kill(started, SIGTERM);
        } catch (const EConnectionError&) {
        }
    }
};

TEST_F(ActivationTest, ClientStartsTheRegisteredServerWhichEndsWithTheLastObject)
{
    ASSERT_EQ(RunProgram({host, "-RegServer"}), 0);
    ASSERT_TRUE(ReadRegistration(HalvexClassID()));
    const std::string socket = LocalServerSocketPath();
    ASSERT_FALSE(std::filesystem::exists(socket));

    auto client = THalvexClient::Connect("");
    started = ServerPid(socket);
    EXPECT_GT(started, 0);
    EXPECT_EQ(client->Connect(1, "test", "here"), 0);
    auto second = THalvexClient::Connect("");
    EXPECT_EQ(ServerPid(socket), started) << "the running server is used";
    second.reset();
    EXPECT_TRUE(std::filesystem::exists(socket)) << "one object is left";

    client.reset();
    EXPECT_TRUE(testing::WaitFor([&] { return !std::filesystem::exists(socket); })) << "the server ended";

    ASSERT_EQ(RunProgram({host, "/unregserver"}), 0);
    EXPECT_FALSE(ReadRegistration(HalvexClassID()));
}

TEST_F(ActivationTest, WithoutRegistrationThereIsNothingToStart)
{
    try {
        THalvexClient::Connect("");
        ADD_FAILURE() << "connected";
    } catch (const EConnectionError& e) {
        EXPECT_NE(std::string(e.what()).find("not registered"), std::string::npos) << e.what();
    }
}

TEST_F(ActivationTest, RegisteredProgramThatIsGoneIsReported)
{
    TClassRegistration r;
    r.ClassID = kHalvexClassIDText;
    r.ServerPath = (folder.Path() / "no-such-program").string();
    WriteRegistration(HalvexClassID(), r);
    EXPECT_THROW(THalvexClient::Connect(""), EConnectionError);
}

} // namespace
} // namespace halvex
