// A wait for a register that does not answer, ended from another thread: over a serial line (a
// pseudo-terminal nobody answers on) and over TCP (a listener that takes the connection and says
// nothing).
#include "PortMap.h"
#include "ResultCodes.h"
#include "TcpPort.h"
#include "UniqueFd.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vontel;

namespace {

using namespace std::chrono_literals;

// Long enough that a test waiting it out would end by the limit below, not pass.
constexpr Integer kLongTimeout = 60000;
constexpr int kCom = 5;

// The far end of a line where a register stays silent: it only counts what reaches it.
class SilentRegister {
public:
    virtual ~SilentRegister() = default;
    // Points the driver at the line.
    virtual void Wire(Vontel& drv) = 0;
    // True once a byte of the driver's arrived (within 20 s).
    bool RequestArrives()
    {
        for (int i = 0; i < 200; ++i) {
            const int fd = Far();
            if (fd >= 0) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 100) > 0) return true;
            } else {
                Accept(100);
            }
        }
        return false;
    }
    // Bytes that arrived and were not read yet.
    std::size_t Waiting()
    {
        const int fd = Far();
        char buffer[256];
        std::size_t total = 0;
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) total += static_cast<std::size_t>(n);
        return total;
    }

protected:
    virtual int Far() = 0;
    virtual void Accept(int) {}
};

class SilentSerialRegister : public SilentRegister {
public:
    SilentSerialRegister()
    {
        int master = -1, slave = -1;
        char name[256] = {};
        EXPECT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        master_.Reset(master);
        slave_.Reset(slave);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        path_ = name;
    }
    void Wire(Vontel& drv) override
    {
        common::PortMap().SetTarget(kCom, path_);
        drv.setComNumber(kCom);
        drv.setTimeout(kLongTimeout);
    }

protected:
    int Far() override { return master_.Get(); }

private:
    common::UniqueFd master_, slave_;
    std::string path_;
};

class SilentNetworkRegister : public SilentRegister {
public:
    SilentNetworkRegister() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        EXPECT_EQ(::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&a), size), 0);
        EXPECT_EQ(::listen(listener_.Get(), 4), 0);
        ::getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
    }
    void Wire(Vontel& drv) override
    {
        drv.setConnectionType(kTcpConnectionType);
        drv.setComputerName(u"127.0.0.1");
        drv.setTCPPort(port_);
        drv.setTCPConnectionTimeout(2000);
        drv.setTimeout(kLongTimeout);
    }

protected:
    int Far() override { return client_.Get(); }
    void Accept(int ms) override
    {
        pollfd p{listener_.Get(), POLLIN, 0};
        if (::poll(&p, 1, ms) > 0)
            client_.Reset(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    }

private:
    common::UniqueFd listener_, client_;
    int port_ = 0;
};

struct Line {
    const char* name;
    std::function<std::unique_ptr<SilentRegister>()> make;
    friend void PrintTo(const Line& line, std::ostream* os) { *os << line.name; }
};

class CancelWait : public vontel::testing::IsolatedState, public ::testing::WithParamInterface<Line> {
protected:
    void SetUp() override
    {
        vontel::testing::IsolatedState::SetUp();
        silent = GetParam().make();
        silent->Wire(drv);
    }
    // The call on a thread of its own.
    std::future<Integer> Call() { return std::async(std::launch::async, [this] { return drv.GetECRStatus(); }); }
    static bool Ends(std::future<Integer>& call) { return call.wait_for(20s) == std::future_status::ready; }

    Vontel drv;
    std::unique_ptr<SilentRegister> silent;
};

TEST_P(CancelWait, EndsTheWaitUnderWayAndEveryLaterOneWhileItsScopeLasts)
{
    {
        CancelableWait cancelable(drv);
        auto call = Call();
        ASSERT_TRUE(silent->RequestArrives());
        drv.CancelWait();
        ASSERT_TRUE(Ends(call)) << "the wait went on";
        EXPECT_EQ(call.get(), rc::Cancelled);
        EXPECT_EQ(drv.ResultCodeDescription(), u"Ожидание ответа устройства прервано");

        // Still cancelled: the next call sends nothing.
        silent->Waiting();
        EXPECT_EQ(drv.GetECRStatus(), rc::Cancelled);
        EXPECT_EQ(silent->Waiting(), 0u);
    }

    // Outside a scope a cancel stops nothing, and the scope's end took back its own: a call that
    // gets no answer ends by its time-out again.
    drv.CancelWait();
    drv.setTimeout(100);
    EXPECT_EQ(drv.GetECRStatus(), rc::NoLink);
}

TEST_P(CancelWait, ACancelGivenBeforeTheScopeBeganStopsNothing)
{
    drv.CancelWait();
    CancelableWait cancelable(drv);
    drv.setTimeout(100);
    EXPECT_EQ(drv.GetECRStatus(), rc::NoLink);
}

INSTANTIATE_TEST_SUITE_P(Lines, CancelWait,
                         ::testing::Values(Line{"Serial", [] { return std::make_unique<SilentSerialRegister>(); }},
                                           Line{"Tcp", [] { return std::make_unique<SilentNetworkRegister>(); }}),
                         [](const ::testing::TestParamInfo<Line>& info) { return info.param.name; });

} // namespace
