// The socket server on loopback with fake devices behind the ports: clients over TCP and the
// local socket, admission, idle disconnect, bad blocks, and starting and stopping the listener.
#include "ServerTestSupport.h"

#include "EError.h"
#include "HalvexClient.h"
#include "HalvexLib.h"
#include "Messages.h"
#include "PortsTesting.h"
#include "HalvexResultCodes.h"
#include "TCPServer.h"
#include "WireFormat.h"
#include "untVInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/un.h>

namespace halvex {
namespace {

using namespace std::chrono_literals;
using testing::BlocksUntilClosed;
using testing::ConnectFrom;
using testing::WaitFor;
using testing::Within;

// Each test gets a listener on a port the system picks (port 0), fake devices behind the ports,
// and views of the shared port and client lists. TearDown disables the listener and then waits up
// to five seconds for every automation object to go, so a test that leaves an object behind fails
// there.
class TCPServerTest : public ::testing::Test {
protected:
    testing::FakeDevices devices;
    TPrinterPortsLink ports;
    TClientsLink clients;
    TTCPServer server;
    // Counts the questions the server asks before it drops connected clients; answer is what the
    // confirm callback returns, and tests flip it to refuse or accept a restart.
    int confirmations = 0;
    bool answer = true;

    void SetUp() override
    {
        server.SetPort(0);
        server.SetEnabled(true);
        // The callback checks the exact question text, so changing that message fails every test
        // that makes the server ask.
        server.SetConfirm([this](const std::string& question) {
            EXPECT_EQ(question, "К серверу подключены клиенты и они будут отключены.\r\nВы уверены ?");
            ++confirmations;
            return answer;
        });
        // ASSERT stops the test at once if the listener cannot start, instead of running the body
        // against no server.
        ASSERT_TRUE(server.Update());
    }
    void TearDown() override
    {
        server.SetEnabled(false);
        server.Update();
        EXPECT_TRUE(WaitFor([] { return ComObjects::Count() == 0; }));
    }

    // ActivePort is the port actually bound, not the 0 given to SetPort.
    std::string Address() const { return "127.0.0.1:" + std::to_string(server.ActivePort()); }
    // Every client registers with process id 100 and computer "comp"; the lock message later shows
    // these as comp.100.'a'.
    std::unique_ptr<THalvexClient> Client(const std::string& name = "app")
    {
        auto c = THalvexClient::Connect(Address());
        EXPECT_EQ(c->Connect(100, name, "comp"), kResultOk);
        return c;
    }
};

TEST_F(TCPServerTest, ClientsReachTheAutomationObject)
{
    auto a = Client("a");
    EXPECT_EQ(a->OpenPort(3, 6, 100), kResultOk);
    EXPECT_EQ(a->ResultDescription(), "Ошибок нет");
    std::int32_t code = -1;
    EXPECT_EQ(a->SendData(5000, "FC01", code), "FC00");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(a->RawTxData(), "74783AFC01");
    EXPECT_EQ(a->FileVersion(), common::GetFileVersionInfoStr());
    a->SetProtocolType(1);
    EXPECT_EQ(a->ProtocolType(), 1);
    // With protocol type 1, "F C" is not valid hex data: the answer is empty, and both the out
    // code and ResultCode give kResultGeneric.
    EXPECT_EQ(a->SendData(5000, "F C", code), "");
    EXPECT_EQ(code, kResultGeneric);
    EXPECT_EQ(a->ResultCode(), kResultGeneric);
    EXPECT_EQ(a->ResultDescription(), "Неверный формат данных");
    EXPECT_FALSE(a->GetComputerName().empty());
    EXPECT_EQ(clients.Clients().Count(), 1u);
    // Dispatch id 99 is not handled; the call raises EHalvexCallError on the client side.
    EXPECT_THROW(a->Invoke(99, kDispatchMethod, {}), EHalvexCallError);
    EXPECT_TRUE(a->Connected()) << "a failed call keeps the connection";
}

TEST_F(TCPServerTest, ClientThatDisconnectsWhileHoldingALockLetsItGo)
{
    auto a = Client("a");
    auto b = Client("b");
    ASSERT_EQ(a->LockPort(3), kResultOk);
    EXPECT_EQ(b->LockPort(3), kResultPortLocked);
    EXPECT_EQ(b->ResultDescription(), "Порт заблокирован comp.100.'a'");
    // Destroying the client closes its connection; the server drops that client and its lock, so
    // the client count falls from 2 to 1 and b can take the lock.
    a.reset();
    EXPECT_TRUE(WaitFor([&] { return clients.Clients().Count() == 1; }));
    EXPECT_EQ(b->LockPort(3), kResultOk);
    // The one object left is b's.
    EXPECT_EQ(ComObjects::Count(), 1u);
}

// Speaks the wire protocol by hand: create an object, lock port 3 through its handle, then close
// the socket without a release. Only the server's cleanup of a cut connection can free the object
// and close the port.
TEST_F(TCPServerTest, ConnectionCutOffReleasesTheObjects)
{
    TSocket raw = ConnectTcp("127.0.0.1", server.ActivePort(), 5s);
    TBlockReader reader(raw.Fd());
    WriteBlock(raw.Fd(), EncodeRequest(TCreateRequest{HalvexClassID()}), Within());
    const TCreateResult created = DecodeCreateResult(*reader.Receive(Within()));
    WriteBlock(raw.Fd(), EncodeRequest(TInvokeRequest{created.Handle, dispid::LockPort, kDispatchMethod, {3}}), Within());
    // The result is read only so the lock call has surely finished before the objects are counted.
    reader.Receive(Within());
    EXPECT_EQ(ComObjects::Count(), 1u);
    raw.Close(); // no release sent
    EXPECT_TRUE(WaitFor([] { return ComObjects::Count() == 0; }));
    EXPECT_EQ(ports.Ports().Count(), 0u);
}

TEST_F(TCPServerTest, BadBlocksGetAClearErrorAndOnlyTheirConnectionCloses)
{
    std::string oversized;
    {
        // A header whose stated length is one more than kMaxBlockPayload; the four bytes after it
        // are never read as payload.
        TPayloadWriter w;
        w.U32(kBlockMark | 2);
        w.U32(kMaxBlockPayload + 1);
        oversized = w.Data();
    }
    // A valid create request with bytes appended: the block frame holds, but decoding its payload
    // leaves bytes over.
    TDataBlock badPayload = EncodeRequest(TCreateRequest{HalvexClassID()});
    badPayload.Data += "extra";
    struct Case {
        const char* name;
        std::string bytes;
        const char* error; // empty: closed without an answer
    } cases[] = {
        {"not a block", "GET / HTTP/1.0\r\n\r\n", "not a block of this protocol"},
        {"oversized", oversized + "xxxx", "block too large"},
        {"malformed payload", EncodeBlock(badPayload), "bytes left over at the end of the block"},
        {"a result nobody awaits", EncodeBlock(EncodeResult(TInvokeResult{})), "a result no call awaits"},
    };
    // The survivor connects before the bad peers, to show that only each bad connection closes.
    auto survivor = Client("survivor");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSocket raw = ConnectTcp("127.0.0.1", server.ActivePort(), 5s);
        WriteAll(raw.Fd(), c.bytes, Within());
        // Each bad peer must get exactly one Error block with hr::BadBlock and the case's text,
        // and then be closed.
        const std::vector<TDataBlock> blocks = BlocksUntilClosed(raw.Fd());
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].Action(), TBlockAction::Error);
        const TStatusResult error = DecodeStatusResult(blocks[0]);
        EXPECT_EQ(error.Status, hr::BadBlock);
        EXPECT_EQ(error.Error, c.error);
    }
    // Truncated: half a block, then the client goes.
    {
        // Ten bytes of a whole block, then the socket closes at the end of the scope; no answer is
        // read here.
        TSocket raw = ConnectTcp("127.0.0.1", server.ActivePort(), 5s);
        const std::string whole = EncodeBlock(EncodeRequest(TCreateRequest{HalvexClassID()}));
        WriteAll(raw.Fd(), whole.substr(0, 10), Within());
    }
    std::int32_t code = -1;
    survivor->OpenPort(3, 6, 100);
    EXPECT_EQ(survivor->SendData(5000, "FC", code), "FC00") << "the server is unharmed";
    // Once the server has noticed every bad and truncated peer gone, the survivor is the one
    // connection left.
    EXPECT_TRUE(WaitFor([&] { return server.ActiveConnections() == 1; }));
}

TEST_F(TCPServerTest, RefusedAddressIsClosedBeforeAnythingIsRead)
{
    server.SetAllowList(TAllowList::Parse({"127.0.0.2"}));
    EXPECT_THROW(THalvexClient::Connect(Address()), EConnectionError);
    EXPECT_EQ(server.Refused(), 1u);
    EXPECT_EQ(ComObjects::Count(), 0u);

    // The allowed address is served.
    THalvexClient allowed(ConnectFrom("127.0.0.2", server.ActivePort()), {});
    EXPECT_EQ(allowed.Connect(1, "x", "y"), kResultOk);
    // And the default list is loopback.
    EXPECT_EQ(TTCPServer().AllowList().Entries(), TAllowList::Loopback().Entries());
    EXPECT_EQ(TTCPServer().ListenAddress(), "127.0.0.1");
}

TEST_F(TCPServerTest, ConnectionsBeyondTheLimitAreRefused)
{
    // With a limit of 2, a third client fails to connect; after a goes and the count falls to 1, a
    // new client fits.
    server.SetMaxConnections(2);
    server.Start();
    auto a = Client();
    auto b = Client();
    EXPECT_THROW(THalvexClient::Connect(Address()), EConnectionError);
    a.reset();
    EXPECT_TRUE(WaitFor([&] { return server.ActiveConnections() == 1; }));
    EXPECT_NO_THROW(Client());
}

TEST_F(TCPServerTest, IdleClientIsDisconnected)
{
    // Idle time-out of 150 ms: busy calls for 400 ms, well past it, while idle makes no call, so
    // the server drops idle, the client count falls to 1 and idle's next call raises.
    server.SetIdleTimeout(150ms, 20ms);
    server.Start();
    auto idle = Client("idle");
    auto busy = Client("busy");
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 400ms)
        busy->ResultCode();
    EXPECT_TRUE(WaitFor([&] { return clients.Clients().Count() == 1; }));
    EXPECT_THROW(idle->ResultCode(), EConnectionError);
    EXPECT_NO_THROW(busy->ResultCode());
}

TEST_F(TCPServerTest, SilentConnectionsOfOneAddressDoNotLockOutAnother)
{
    server.SetFirstBlockTimeout(300ms);
    server.SetMaxConnectionsPerAddress(4);
    server.Start();
    const int port = server.ActivePort();
    // Sixty-five connections from one address that never send a byte.
    std::vector<TSocket> silent;
    for (int i = 0; i < 65; ++i)
        silent.push_back(ConnectFrom("127.0.0.1", port));
    ASSERT_TRUE(WaitFor([&] { return server.Refused() == 61u; })) << server.Refused();
    EXPECT_EQ(server.ActiveConnections(), 4u) << "the address holds its share, no more";

    THalvexClient other(ConnectFrom("127.0.0.2", port), {});
    EXPECT_EQ(other.Connect(1, "other", "comp"), kResultOk) << "another address is served meanwhile";

    // The silent ones are closed when their first request is due; the client that spoke stays.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(BlocksUntilClosed(silent[static_cast<std::size_t>(i)].Fd()).empty());
    EXPECT_TRUE(WaitFor([&] { return server.ActiveConnections() == 1; }));
    EXPECT_NO_THROW(other.ResultCode());
    THalvexClient again(ConnectFrom("127.0.0.1", port), {});
    EXPECT_EQ(again.Connect(2, "again", "comp"), kResultOk) << "the address has its slots back";
}

TEST_F(TCPServerTest, AConnectionThatSpokeOutlivesTheFirstRequestTime)
{
    // First-block time-out of 100 ms, with requests every 20 ms for 300 ms: once the connection
    // has sent a block, the first-block deadline no longer closes it.
    server.SetFirstBlockTimeout(100ms);
    server.Start();
    auto client = Client();
    const auto start = std::chrono::steady_clock::now();
    // Requests well apart, each within the idle time-out but the last past the first-request time.
    while (std::chrono::steady_clock::now() - start < 300ms) {
        std::this_thread::sleep_for(20ms);
        EXPECT_NO_THROW(client->ResultCode());
    }
    EXPECT_EQ(server.ActiveConnections(), 1u);
}

TEST_F(TCPServerTest, ChangingThePortWithClientsAsksOnce)
{
    auto a = Client();
    const int oldPort = server.ActivePort();
    answer = false;
    // Picks a port that surely differs from the current one, so Update sees a change and, with a
    // client connected, asks.
    server.SetPort(oldPort == 40001 ? 40002 : 40001);
    // A refused question makes Update return false and leaves the old port and the client as they
    // were.
    EXPECT_FALSE(server.Update());
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(server.ActivePort(), oldPort);
    EXPECT_NO_THROW(a->ResultCode()) << "the client stays";

    answer = true;
    // The setting was 0 until now, so giving the bound port explicitly still counts as a change:
    // the server asks again and, this time accepted, drops the client.
    server.SetPort(oldPort); // the port in use so far, set explicitly: another setting
    EXPECT_TRUE(server.Update());
    EXPECT_EQ(confirmations, 2);
    EXPECT_THROW(a->ResultCode(), EConnectionError);
}

TEST_F(TCPServerTest, ApplyingUnchangedSettingsRestartsWithoutAsking)
{
    // The same settings applied again restart the listener without asking, even with a client
    // connected, and that client's connection is cut.
    server.SetPort(server.ActivePort());
    EXPECT_TRUE(server.Update()) << "no client: no question";
    auto a = Client();
    EXPECT_TRUE(server.Update());
    EXPECT_EQ(confirmations, 0);
    EXPECT_THROW(a->ResultCode(), EConnectionError);
    EXPECT_NO_THROW(Client());
}

TEST_F(TCPServerTest, StopWaitsForObjectsOfOtherClientsAndTimesOut)
{
    auto tcp = Client();
    // A local object not served by this listener keeps Stop waiting; meanwhile Stop runs the
    // process-events callback, times out after at least one second with EError, and leaves the
    // listener active.
    auto local = std::make_unique<THalvex>(); // an object of a local client, not on this listener
    int pumped = 0;
    server.SetProcessEvents([&] { ++pumped; });
    const auto start = std::chrono::steady_clock::now();
    try {
        server.Stop();
        ADD_FAILURE() << "no time-out";
    } catch (const common::EError& e) {
        EXPECT_STREQ(e.what(), "Истек таймаут. Не удается закрыть COM вызов");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
    EXPECT_GT(pumped, 0) << "the main thread's events ran meanwhile";
    EXPECT_TRUE(server.Active()) << "the listener stays";
    local.reset();
    // With the local object gone, Stop has nothing to wait for and the listener goes.
    server.Stop();
    EXPECT_FALSE(server.Active());
}

TEST_F(TCPServerTest, ListenerThatCannotStartRaises)
{
    // A second listener on the bound port fails to start, and so does one with a listen address
    // that cannot be resolved; both raise common::EError from Update.
    TTCPServer second;
    second.SetPort(server.ActivePort());
    second.SetEnabled(true);
    EXPECT_THROW(second.Update(), common::EError);
    second.SetListenAddress("no-such-address");
    EXPECT_THROW(second.Update(), common::EError);
}

// XDG_RUNTIME_DIR points at a temporary folder, so the local socket and its folder live there for
// each test.
class LocalServerTest : public ::testing::Test {
protected:
    testing::TempFolder runtime;
    testing::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.Path().string()};
    testing::FakeDevices devices;
};

TEST_F(LocalServerTest, OnlyTheOwnerCanReachTheSocket)
{
    TLocalServer local;
    struct stat st {};
    ASSERT_EQ(::stat(local.Path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The socket allows only its owner (0600) and its folder only its owner (0700); a second
    // server on the same path raises.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((runtime.Path() / "lorvik").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    auto client = THalvexClient::Connect("");
    EXPECT_EQ(client->Connect(1, "local", "here"), kResultOk);
    EXPECT_THROW(TLocalServer(), common::EError) << "a second server on the same socket";
}

TEST_F(LocalServerTest, StaleSocketIsReplacedAndTheSocketGoesWithTheServer)
{
    std::string path;
    {
        TLocalServer first;
        path = first.Path();
    }
    // The socket file goes with the server that made it.
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        // A socket file left behind by a server that died.
        TSocket s(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        ASSERT_EQ(::bind(s.Fd(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    TLocalServer second;
    EXPECT_NO_THROW(THalvexClient::Connect(""));
}

TEST_F(LocalServerTest, FolderOpenToOthersIsRefused)
{
    std::filesystem::create_directory(runtime.Path() / "lorvik");
    ::chmod((runtime.Path() / "lorvik").c_str(), 0755);
    EXPECT_THROW(TLocalServer(), common::EError);
    EXPECT_THROW(THalvexClient::Connect(""), EConnectionError);
}

} // namespace
} // namespace halvex
