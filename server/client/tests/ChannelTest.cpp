// The calling end of a connection: a call awaits its result while the peer's nested requests are
// carried out; a peer that closes, refuses or stays silent ends the call with an error.
#include "WireTestSupport.h"

#include "BlockChannel.h"
#include "HalvexClient.h"
#include "Messages.h"

#include <gtest/gtest.h>

#include <thread>

namespace halvex {
namespace {

using namespace std::chrono_literals;
using testing::AddClassID;
using testing::AddFactory;
using testing::SocketPair;

// A five-second deadline makes a stuck peer fail the test instead of hanging it.
TDeadline Soon()
{
    return std::chrono::steady_clock::now() + 5s;
}

// The far end never interprets the original call (handle 1, member 7). It creates an object on the
// caller through a nested request, invokes that object's member 1 with 20 and 22, and returns the
// result, which the test expects to be 42. An ObjectCount of 1 shows the nested create reached the
// caller's interpreter during Send.
TEST(ChannelTest, NestedRequestsAreCarriedOutWhileAResultIsAwaited)
{
    auto [near, far] = SocketPair();
    AddFactory nearFactory;
    TDataBlockInterpreter nearInterpreter(&nearFactory);
    TBlockChannel caller(std::move(near), nearInterpreter);

    // The far end answers the call only after calling back into the caller twice, the second
    // call nested in its own wait.
    std::thread peer([fd = far.Fd()] {
        TDataBlockInterpreter none(nullptr);
        TBlockReader reader(fd);
        const auto call = reader.Receive(Soon());
        ASSERT_TRUE(call && !call->IsResult());
        WriteBlock(fd, EncodeRequest(TCreateRequest{AddClassID()}), Soon());
        const TCreateResult created = DecodeCreateResult(*reader.Receive(Soon()));
        WriteBlock(fd, EncodeRequest(TInvokeRequest{created.Handle, 1, kDispatchMethod, {20, 22}}), Soon());
        const TInvokeResult sum = DecodeInvokeResult(*reader.Receive(Soon()));
        TInvokeResult answer;
        answer.Result = sum.Result;
        WriteBlock(fd, EncodeResult(answer), Soon());
    });
    // Send has to serve the peer's nested requests on this thread while it waits, since the peer
    // answers only after those requests are answered.
    const auto result = caller.Send(EncodeRequest(TInvokeRequest{1, 7, kDispatchMethod, {}}), true, Soon());
    peer.join();
    ASSERT_TRUE(result);
    EXPECT_EQ(DecodeInvokeResult(*result).Result, TVariant(42));
    EXPECT_EQ(nearInterpreter.ObjectCount(), 1u);
}

TEST(ChannelTest, PeerClosingRefusingOrSilentEndsTheCall)
{
    // Each case gives the text the caller's error must contain. Only the silent case gets a short
    // wait, 50 ms, so its time-out comes quickly.
    struct Case {
        const char* name;
        std::function<void(int fd)> peer;
        std::chrono::milliseconds wait;
        const char* message;
    } cases[] = {
        {"peer closes", [](int) {}, 5000ms, "closed"},
        {"peer sends the Error block",
         [](int fd) { WriteBlock(fd, EncodeResult(TStatusResult{hr::BadBlock, "bad block"}, TBlockAction::Error), Soon()); },
         5000ms, "refused by the server: bad block"},
        {"peer sends garbage", [](int fd) { WriteAll(fd, "garbage!", Soon()); }, 5000ms, "not a block"},
        {"peer stays silent", [](int) {}, 50ms, "time-out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [near, far] = SocketPair();
        TDataBlockInterpreter interpreter(nullptr);
        TBlockChannel caller(std::move(near), interpreter);
        // The silent peer leaves the socket open, so the caller sees no close and must run into
        // its deadline.
        const bool silent = std::string(c.name) == "peer stays silent";
        std::thread peer([&, fd = far.Fd()] {
            // The peer first takes the release request, so it acts only once the call is on the
            // wire.
            TBlockReader(fd).Receive(Soon());
            c.peer(fd);
            if (!silent)
                ::shutdown(fd, SHUT_RDWR);
        });
        try {
            caller.Send(EncodeRequest(TReleaseRequest{1}), true, std::chrono::steady_clock::now() + c.wait);
            ADD_FAILURE() << "no error";
        } catch (const EConnectionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        peer.join();
        // Whatever ended the call, the channel reports itself as disconnected afterwards.
        EXPECT_FALSE(caller.Connected());
    }
}

// An empty text or "." means the local server. Otherwise the port defaults to 211, brackets allow
// an IPv6 host with a port, and a bare "::1" is read as a host alone. Ports 0 and 65536, a
// non-numeric or empty port, an unclosed bracket and an empty host all raise EConnectionError.
TEST(ServerAddressTest, LocalOrTcpWithAnOptionalPort)
{
    struct Case {
        const char* text;
        bool local;
        const char* host;
        int port;
    } cases[] = {
        {"", true, "", 0},
        {".", true, "", 0},
        {"server", false, "server", 211},
        {"10.0.0.5:2002", false, "10.0.0.5", 2002},
        {"[::1]:2002", false, "::1", 2002},
        {"[::1]", false, "::1", 211},
        {"::1", false, "::1", 211},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TServerAddress a = TServerAddress::Parse(c.text);
        EXPECT_EQ(a.Local, c.local);
        EXPECT_EQ(a.Host, c.host);
        EXPECT_EQ(a.Port, c.port);
    }
    for (const char* bad : {"host:0", "host:65536", "host:x", "host:", "[::1", ":211"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TServerAddress::Parse(bad), EConnectionError);
    }
}

} // namespace
} // namespace halvex
