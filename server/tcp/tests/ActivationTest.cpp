// A local client that finds no server starts the registered one with -Embedding; that server ends
// when the client releases its object.
#include "ServerTestSupport.h"

#include "ComRegistration.h"
#include "HalvexClient.h"
#include "HalvexLib.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <pwd.h>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace halvex {
namespace {

// Runs args[0] with args as its argv and waits for it. It returns the exit status, -1 when the
// program ended by a signal, and 127 when execv failed in the child. The c_str pointers stay valid
// because args outlives the call.
int RunProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // execv needs argv to end with a null pointer.
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // In the child execv replaces the process; _exit runs only when execv returned, and it skips
    // the atexit handlers that the child shares with the test.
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
    // SO_PEERCRED on a fresh connection gives the id of the process that accepted it, that is, the
    // server now bound to path; TearDown catches the EConnectionError thrown from here.
    TSocket s = ConnectUnix(path);
    ucred peer{};
    socklen_t length = sizeof peer;
    ::getsockopt(s.Fd(), SOL_SOCKET, SO_PEERCRED, &peer, &length);
    return peer.pid;
}

class ActivationTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    // XDG_RUNTIME_DIR and XDG_DATA_HOME point into the test's own folder, and the socket path and
    // registration file come from them.
    testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", (folder.Path() / "run").string()};
    testing::ScopedEnv data{"XDG_DATA_HOME", (folder.Path() / "data").string()};
    const std::string host = HALVEX_TEST_HOST;
    pid_t started = 0;

    void SetUp() override { std::filesystem::create_directories(folder.Path() / "run"); }
    void TearDown() override
    {
        // Only the server this test started, by its id, and only while it still serves.
        try {
            // Signals only when the socket is still served by the very process this test saw
            // start, so a server that has ended, or another one, is left alone.
            if (started > 0 && ServerPid(LocalServerSocketPath()) == started)
                ::kill(started, SIGTERM);
        } catch (const EConnectionError&) {
        }
    }
};

TEST_F(ActivationTest, ClientStartsTheRegisteredServerWhichEndsWithTheLastObject)
{
    // The socket must not exist before Connect, so any server found afterwards was started by the
    // client.
    ASSERT_EQ(RunProgram({host, "-RegServer"}), 0);
    ASSERT_TRUE(ReadRegistration(HalvexClassID()));
    const std::string socket = LocalServerSocketPath();
    ASSERT_FALSE(std::filesystem::exists(socket));

    // An empty computer name asks for the local server; with no socket, the client starts the
    // registered program.
    auto client = THalvexClient::Connect("");
    started = ServerPid(socket);
    EXPECT_GT(started, 0);
    EXPECT_EQ(client->Connect(1, "test", "here"), 0);
    auto second = THalvexClient::Connect("");
    EXPECT_EQ(ServerPid(socket), started) << "the running server is used";
    second.reset();
    // The socket stays while the first client still holds its object.
    EXPECT_TRUE(std::filesystem::exists(socket)) << "one object is left";

    client.reset();
    EXPECT_TRUE(testing::WaitFor([&] { return !std::filesystem::exists(socket); })) << "the server ended";

    ASSERT_EQ(RunProgram({host, "/unregserver"}), 0);
    EXPECT_FALSE(ReadRegistration(HalvexClassID()));
}

// The data folder is fresh, so nothing is registered and Connect must fail, saying so.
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

TEST_F(ActivationTest, RegistrationFileThatIsNotTheUsersOwnIsNotObeyed)
{
    TClassRegistration r;
    r.ClassID = kHalvexClassIDText;
    r.ServerPath = host;
    const std::string file = RegistrationFileName(HalvexClassID());
    // Each case spoils a freshly written registration in one way; Connect must then refuse, and
    // its message must name the file, the case's reason and "not started".
    struct Case {
        const char* name;
        std::function<bool()> spoil; // false: cannot be made here
        const char* reason;
    };
    const std::string planted = (folder.Path() / "planted.ini").string();
    const Case cases[] = {
        {"writable by the group", [&] { return ::chmod(file.c_str(), 0664) == 0; }, "may be changed by other users"},
        {"writable by everyone", [&] { return ::chmod(file.c_str(), 0646) == 0; }, "may be changed by other users"},
        {"owned by another user (needs root)", [&] { return ::getuid() == 0 && ::chown(file.c_str(), 65534, 65534) == 0; },
         "belongs to user 65534"},
        {"a symbolic link to a file elsewhere",
         [&] {
             std::filesystem::rename(file, planted);
             std::filesystem::create_symlink(planted, file);
             return true;
         },
         "symbolic link"},
    };
    // Each round removes and rewrites the file so that no spoiling carries over into the next; a
    // case whose spoil returns false, such as chown when not root, is skipped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        WriteRegistration(HalvexClassID(), r);
        ASSERT_TRUE(ReadRegistration(HalvexClassID())) << "the user's own file is read";
        if (!c.spoil())
            continue;
        try {
            THalvexClient::Connect("");
            ADD_FAILURE() << "connected";
        } catch (const EConnectionError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(file), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            EXPECT_NE(text.find("not started"), std::string::npos) << text;
        }
        EXPECT_FALSE(std::filesystem::exists(LocalServerSocketPath())) << "no server was started";
    }
}

TEST_F(ActivationTest, WithoutHomeTheRegistrationIsUnderTheAccountsFolder)
{
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    testing::ScopedEnv noData("XDG_DATA_HOME", "");
    const char* saved = std::getenv("HOME");
    const std::string oldHome = saved ? saved : "";
    ::unsetenv("HOME");
    const std::string file = RegistrationFileName(HalvexClassID());
    if (saved)
        ::setenv("HOME", oldHome.c_str(), 1);
    // rfind at position 0 tests for a prefix: the file must lie under the account's home directory
    // from passwd.
    EXPECT_EQ(file.rfind(std::string(pw->pw_dir) + "/.local/share/Lorvik/classes/", 0), 0u) << file;
}

} // namespace
} // namespace halvex
