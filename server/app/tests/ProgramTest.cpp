// End to end: the halvex program itself with TCP on a loopback port, the emulator program behind a
// pseudo-terminal as COM 3, and two clients of the client library sharing the register. One opens
// a receipt and locks the port; the lock timer releases the lock and cancels the receipt; the
// program then stops within its bounded wait while the clients are still connected.
#include "EmulatorProcess.h"
#include "ComRegistration.h"
#include "HalvexClient.h"
#include "HalvexLib.h"
#include "ServerSettings.h"
#include "Wire.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace halvex {
namespace {

using namespace std::chrono_literals;

constexpr int kCom = 3;
constexpr std::int32_t kResultOk = 0;
constexpr std::int32_t kResultPortLocked = -18;
constexpr std::uint32_t kPassword = 30; // the register's administrator
constexpr std::size_t kModeOffset = 2 + 15; // command, error byte, then the status record

// Polls condition until it holds or the deadline passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A loopback port nobody listens on right now.
int FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

std::string Password()
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((kPassword >> (8 * i)) & 0xFF));
    return bytes;
}

std::string Hex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex().toUpper().toStdString();
}

std::string Bytes(const std::string& hex)
{
    return QByteArray::fromHex(QByteArray::fromStdString(hex)).toStdString();
}

// A driver method as the register takes it on the line.
std::string MemberCall(vontel::MethodId method, vontel::Fields fields = {})
{
    std::string bytes;
    vontel::EncodeRequest({kPassword, method, std::move(fields)}, bytes);
    return Hex(bytes);
}

class HalvexProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir().mkpath(Path("run")));
        QFile::setPermissions(Path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The emulator inherits the test's settings folder: its COM 3 entry is the server's port map.
        emulator = std::make_unique<emu::EmulatorProcess>(
            std::vector<std::string>{"--com", std::to_string(kCom), "--state-dir", Path("state").toStdString()});
        port = FreePort();
        ASSERT_NE(port, 0);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", Path("run"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::ForwardedChannels);
        // TCP on the port, locks released after 1 s without exchanges, open receipts cancelled.
        server.start(HALVEX_PROGRAM, {QString("/t%1").arg(port), "/a", "/r", "/p1"});
        ASSERT_TRUE(server.waitForStarted(10000));
    }
    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
    }

    QString Path(const QString& name) const { return folder.filePath(name); }

    std::unique_ptr<THalvexClient> Client(const std::string& name)
    {
        std::unique_ptr<THalvexClient> client;
        // The program listens once its window has applied the settings.
        EXPECT_TRUE(WaitFor([&] {
            try {
                client = THalvexClient::Connect("127.0.0.1:" + std::to_string(port));
                return true;
            } catch (const std::exception&) {
                return server.state() == QProcess::NotRunning;
            }
        }));
        if (!client) return nullptr;
        EXPECT_EQ(client->Connect(static_cast<std::int32_t>(::getpid()), name, "comp-" + name), kResultOk);
        EXPECT_EQ(client->OpenPort(kCom, 6, 1000), kResultOk) << client->ResultDescription();
        return client;
    }

    // The register's mode (low four bits of the status's mode byte) as a client reads it.
    static int Mode(THalvexClient& client)
    {
        std::int32_t code = -1;
        const std::string status = Bytes(client.SendData(5000, Hex("\x11" + Password()), code));
        EXPECT_EQ(code, 0);
        return status.size() > kModeOffset ? static_cast<std::uint8_t>(status[kModeOffset]) & 0x0F : -1;
    }

    QTemporaryDir folder;
    std::unique_ptr<emu::EmulatorProcess> emulator;
    int port = 0;
    QProcess server;
};

TEST_F(HalvexProgramTest, TwoClientsShareTheRegisterAndTheLockTimerCancelsTheReceipt)
{
    auto a = Client("a");
    auto b = Client("b");
    ASSERT_TRUE(a && b);

    std::int32_t code = -1;
    EXPECT_EQ(a->SendData(5000, "FC", code).substr(0, 4), "FC00");
    EXPECT_EQ(b->SendData(5000, "FC", code).substr(0, 4), "FC00") << "one register for both";

    // A opens a session and a receipt, tells the server, and locks the port.
    b->SendData(5000, MemberCall(vontel::MethodId::FNOpenSession), code);
    ASSERT_EQ(code, 0);
    a->SendData(5000,
                MemberCall(vontel::MethodId::FNOperation,
                           {{vontel::PropertyId::CheckType, vontel::Integer{1}},
                            {vontel::PropertyId::Quantity, vontel::Double{1}},
                            {vontel::PropertyId::Price, vontel::Currency{100000}},
                            {vontel::PropertyId::Department, vontel::Integer{1}}}),
                code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(Mode(*a), 8) << "the register shows the receipt as an open document";
    ASSERT_EQ(a->OpenCheck(kCom, static_cast<std::int32_t>(kPassword)), kResultOk);
    ASSERT_EQ(a->LockPort(kCom), kResultOk);
    const auto lockedAt = std::chrono::steady_clock::now();
    EXPECT_EQ(b->LockPort(kCom), kResultPortLocked);
    EXPECT_EQ(b->ResultDescription(), "Порт заблокирован comp-a." + std::to_string(::getpid()) + ".'a'");

    // A goes quiet: after a second the timer cancels the receipt and releases the lock.
    ASSERT_TRUE(WaitFor([&] { return b->LockPort(kCom) == kResultOk; }));
    EXPECT_GE(std::chrono::steady_clock::now() - lockedAt, 900ms);
    EXPECT_EQ(a->LockPort(kCom), kResultPortLocked) << "B holds it now";
    EXPECT_EQ(Mode(*b), 2) << "the session stays open";
    // A cancel now finds no receipt (error 0x73) when the timer has cancelled it.
    const std::string cancel = Bytes(b->SendData(5000, Hex("\x88" + Password()), code));
    ASSERT_EQ(cancel.size(), 2u);
    EXPECT_EQ(static_cast<std::uint8_t>(cancel[1]), 0x73) << "the lock timer cancelled the receipt";

    // The program ends within its bounded wait while both clients are still connected.
    const auto stopAt = std::chrono::steady_clock::now();
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 3s);
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_THROW(a->SendData(5000, "FC", code), std::exception) << "the connection went with the server";
    EXPECT_FALSE(QFile::exists(Path("run/lorvik/halvex.sock"))) << "the local socket went too";
}

// The process serving the local socket.
pid_t ServerPid(const std::string& path)
{
    TSocket s = ConnectUnix(path);
    ucred peer{};
    socklen_t length = sizeof peer;
    ::getsockopt(s.Fd(), SOL_SOCKET, SO_PEERCRED, &peer, &length);
    return peer.pid;
}

// Gone, or ended and waiting for its parent to collect it.
bool Ended(pid_t pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const qsizetype state = text.lastIndexOf(')') + 2;
    return state < text.size() && text[state] == 'Z';
}

class HalvexActivationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir().mkpath(folder.filePath("run")));
        QFile::setPermissions(folder.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", folder.filePath("run").toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        // Only the server this test started, by its id, and only while it still serves.
        try {
            if (started > 0 && ServerPid(LocalServerSocketPath()) == started) ::kill(started, SIGTERM);
        } catch (const std::exception&) {
        }
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    static int Run(const QStringList& args)
    {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(HALVEX_PROGRAM, args);
        return program.waitForFinished(10000) && program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    QTemporaryDir folder;
    pid_t started = 0;
};

TEST_F(HalvexActivationTest, ClientStartsTheServerWhichKeepsTheUsersSettingsAndEndsWithItsLastObject)
{
    // The user's settings: a lock time-out of 10 ms, which the window shows as 0 s.
    SaveServerParams({2002, false, true, false, 10});
    ASSERT_EQ(Run({"/regserver"}), 0);
    ASSERT_TRUE(ReadRegistration(HalvexClassID()).has_value());

    auto client = THalvexClient::Connect("");
    started = ServerPid(LocalServerSocketPath());
    ASSERT_GT(started, 0);
    EXPECT_EQ(client->Connect(static_cast<std::int32_t>(::getpid()), "activation", "comp"), kResultOk);
    EXPECT_FALSE(client->FileVersion().empty());
    const TServerParams stored = LoadServerParams();
    EXPECT_EQ(stored.CloseTimeout, 10) << "the server a client started wrote nothing over the user's settings";
    EXPECT_EQ(stored.TCPPort, 2002);

    client.reset();
    EXPECT_TRUE(WaitFor([&] { return Ended(started); })) << "the server ends with its last object";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(LocalServerSocketPath())));
    EXPECT_EQ(LoadServerParams().CloseTimeout, 10);

    EXPECT_EQ(Run({"/unregserver"}), 0);
    EXPECT_FALSE(ReadRegistration(HalvexClassID()).has_value());
}

// The program's start as a user or a client meets it: a second start, and listeners that cannot
// start. The programs run without a display, so no box may wait for an answer.
class HalvexStartTest : public HalvexActivationTest {
protected:
    // Starts the server; its standard error is kept for the test.
    void Start(const QStringList& args)
    {
        server.setReadChannel(QProcess::StandardError);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        server.setProcessEnvironment(env);
        server.start(HALVEX_PROGRAM, args);
        ASSERT_TRUE(server.waitForStarted(10000));
    }
    // Collects the server's standard error until it holds the text or the server ended.
    bool ErrorSays(const QString& text)
    {
        return WaitFor([&] {
            server.waitForReadyRead(50);
            errors += QString::fromUtf8(server.readAllStandardError());
            return errors.contains(text) || server.state() == QProcess::NotRunning;
        }) && errors.contains(text);
    }
    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            server.waitForFinished(5000);
        }
        HalvexActivationTest::TearDown();
    }
    // The socket folder exists but others may enter it.
    void OpenTheSocketFolder()
    {
        ASSERT_TRUE(QDir().mkpath(folder.filePath("run/lorvik")));
        QFile::setPermissions(folder.filePath("run/lorvik"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                  QFile::ReadOther | QFile::ExeOther);
    }

    QProcess server;
    QString errors;
};

TEST_F(HalvexStartTest, SecondStartHandsOverToTheRunningServerAndEnds)
{
    Start({"-t0"});
    ASSERT_TRUE(WaitFor([&] {
        try {
            return ServerPid(LocalServerSocketPath()) == server.processId();
        } catch (const std::exception&) {
            return false;
        }
    }));
    EXPECT_EQ(Run({}), 0) << "the running server took the request to show its window";
    EXPECT_EQ(Run({"-Embedding"}), 0) << "a start by a client leaves it to the running server";
    EXPECT_EQ(server.state(), QProcess::Running);
    EXPECT_EQ(ServerPid(LocalServerSocketPath()), server.processId()) << "the first server still serves";
}

TEST_F(HalvexStartTest, RefusedSocketFolderIsReportedAndTCPIsServed)
{
    OpenTheSocketFolder();
    const int port = FreePort();
    Start({QString("/t%1").arg(port)});
    EXPECT_TRUE(ErrorSays("Папка локального сокета должна принадлежать пользователю")) << errors.toStdString();
    std::unique_ptr<THalvexClient> client;
    ASSERT_TRUE(WaitFor([&] {
        try {
            client = THalvexClient::Connect("127.0.0.1:" + std::to_string(port));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }));
    EXPECT_EQ(client->Connect(static_cast<std::int32_t>(::getpid()), "tcp", "comp"), kResultOk);
    EXPECT_FALSE(client->FileVersion().empty());
    EXPECT_EQ(server.state(), QProcess::Running);

    // The box that reports the socket folder is still open: a stop signal ends the server anyway,
    // with its usual end (the client's object released, exit code 0).
    client.reset();
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(10000)) << "the box's loop kept the server running";
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
}

TEST_F(HalvexStartTest, WithNeitherListenerTheProgramSaysSoAndEnds)
{
    OpenTheSocketFolder();
    for (const QStringList& args : {QStringList{"-t0"}, QStringList{"-Embedding"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        errors.clear();
        Start(args);
        ASSERT_TRUE(server.waitForFinished(10000)) << "no box waits for an answer";
        errors += QString::fromUtf8(server.readAllStandardError());
        EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(server.exitCode(), 1);
        EXPECT_TRUE(errors.contains("Сервер не может принимать клиентов")) << errors.toStdString();
    }
}

} // namespace
} // namespace halvex
