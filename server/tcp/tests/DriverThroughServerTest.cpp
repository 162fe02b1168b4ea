// End to end with the emulator program: the driver stand-in reaches a register on a
// pseudo-terminal through the server (TCP and the local socket), in each protocol, and its
// print-server members lock and unlock the server's port.
#include "ServerTestSupport.h"

#include "EmulatorProcess.h"
#include "FileUtils.h"
#include "LargeArchive.h"
#include "LiveServers.h"
#include "PortMap.h"
#include "ResultCodes.h"
#include "ServerLink.h"
#include "Vontel.h"
#include "Wire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <utility>

namespace halvex {
namespace {

constexpr int kCom = 7;

struct DriverCase {
    const char* name;
    int protocolType;
};

class DriverThroughServerTest : public ::testing::TestWithParam<DriverCase> {
protected:
    testing::TempFolder folder;
    testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", folder.Path().string()};
    testing::ScopedEnv config{"XDG_CONFIG_HOME", folder.Path().string()};
    std::unique_ptr<emu::EmulatorProcess> emulator;
    std::unique_ptr<testing::LiveServers> servers;

    void SetUp() override
    {
        emulator = std::make_unique<emu::EmulatorProcess>(std::vector<std::string>{
            "--protocol", std::to_string(GetParam().protocolType), "--state-dir", (folder.Path() / "state").string()});
        common::PortMap().SetTarget(kCom, emulator->SlavePath());
        servers = std::make_unique<testing::LiveServers>();
    }
    void TearDown() override
    {
        servers.reset();
        emulator.reset();
    }

    // The emulator serves a register whose archive is larger than a message (LargeArchive.h).
    void ServeLargeArchive()
    {
        emulator.reset();
        const std::string state = (folder.Path() / "state").string();
        std::filesystem::create_directories(state);
        emu::testing::SeedLargeArchive(state + "/large.db");
        emulator = std::make_unique<emu::EmulatorProcess>(std::vector<std::string>{
            "--protocol", std::to_string(GetParam().protocolType), "--name", "large", "--state-dir", state});
        common::PortMap().SetTarget(kCom, emulator->SlavePath());
    }

    std::string Tcp() const { return servers->Tcp(); }
    static vontel::Text T(const std::string& utf8) { return vontel::FromUtf8(utf8); }

    // A driver that sends every call through the server on computer.
    std::unique_ptr<vontel::Vontel> Driver(const std::string& computer)
    {
        auto d = std::make_unique<vontel::Vontel>();
        d->setConnectionType(vontel::kServerConnectionType);
        d->setComputerName(T(computer));
        d->setComNumber(kCom);
        d->setProtocolType(GetParam().protocolType);
        d->setTimeout(500);
        return d;
    }
};

TEST_P(DriverThroughServerTest, DriverReachesTheRegisterThroughTheServer)
{
    auto remote = Driver(Tcp());
    auto here = Driver("");
    ASSERT_EQ(remote->GetECRStatus(), 0) << vontel::ToUtf8(remote->ResultCodeDescription());
    EXPECT_EQ(here->GetECRStatus(), 0) << vontel::ToUtf8(here->ResultCodeDescription());
    EXPECT_EQ(remote->ECRMode(), here->ECRMode());
    EXPECT_FALSE(remote->ECROutput().empty());

    // A request longer than one classic frame travels in parts.
    remote->setStringForPrinting(T(std::string(300, 'x')));
    EXPECT_EQ(remote->PrintString(), 0) << vontel::ToUtf8(remote->ResultCodeDescription());
    EXPECT_GT(remote->ECRInput().size(), 2 * 300u);
}

// An archive larger than a block of the server's protocol (1 MiB) comes through in pieces.
TEST_P(DriverThroughServerTest, AnArchiveOverAMebibyteComesThroughWhole)
{
    ServeLargeArchive();
    auto remote = Driver(Tcp());
    // A piece is half a mebibyte for the register to make and the line to carry: room for a busy machine.
    remote->setTimeout(5000);
    const std::string file = (folder.Path() / "archive.crpt").string();
    ASSERT_EQ(emu::testing::SaveLargeArchive(*remote, file), 0) << vontel::ToUtf8(remote->ResultCodeDescription());
    const auto documents = emu::testing::ReadArchiveFile(file);
    ASSERT_EQ(documents.size(), std::size_t{emu::testing::kLargeArchiveDocuments});
    EXPECT_EQ(documents.back().number, std::uint32_t{emu::testing::kLargeArchiveDocuments});
    EXPECT_GT(std::filesystem::file_size(file), std::uintmax_t{1} << 20);
}

// A link that runs `pause` once, when the answer of the driver's FNSaveArchive has come, before the
// driver sees it and asks for the file's other pieces.
class PausingLink : public vontel::Link {
public:
    PausingLink(std::shared_ptr<vontel::Link> inner, std::function<void()> pause)
        : inner_(std::move(inner)), pause_(std::move(pause))
    {
    }
    vontel::Integer Exchange(std::string_view request, std::string& answer) override
    {
        const vontel::Integer code = inner_->Exchange(request, answer);
        vontel::Request decoded;
        if (pause_ && vontel::DecodeRequest(request, decoded) && decoded.method == vontel::MethodId::FNSaveArchive)
            std::exchange(pause_, nullptr)();
        return code;
    }

private:
    std::shared_ptr<vontel::Link> inner_;
    std::function<void()> pause_;
};

// Two clients of the server export the archive at once: the second one's export replaces the
// first one's in the register while the first is still fetching its pieces. The first is refused
// the rest of its pieces and says so, leaving its old file; the second gets its own file whole.
TEST_P(DriverThroughServerTest, TwoClientsExportingAtOnceEachGetTheirOwnFileOrNone)
{
    ServeLargeArchive();
    // A driver through the server whose link pauses once its archive's first piece has come.
    const auto pausing = [](vontel::Vontel& d, std::function<void()> pause) {
        const vontel::LinkProvider base = vontel::DefaultLinkProvider();
        d.setLinkProvider([pause, base](const vontel::ConnectionParams& params, vontel::Integer& error) {
            std::shared_ptr<vontel::Link> inner = base(params, error);
            return inner ? std::make_shared<PausingLink>(std::move(inner), pause) : std::shared_ptr<vontel::Link>();
        });
        d.setTimeout(5000); // room for a busy machine, as for one archive in pieces
    };
    std::promise<void> bGotItsFirstPiece;
    std::promise<void> aDone;
    auto b = Driver(Tcp());
    pausing(*b, [&] {
        bGotItsFirstPiece.set_value();
        aDone.get_future().wait_for(std::chrono::seconds(60));
    });
    std::thread bExport;
    vontel::Integer bResult = -100;
    const auto bFile = folder.Path() / "b" / "archive.crpt";
    auto a = Driver(Tcp());
    pausing(*a, [&] {
        bExport = std::thread([&] { bResult = emu::testing::SaveLargeArchive(*b, bFile.string(), true); });
        bGotItsFirstPiece.get_future().wait_for(std::chrono::seconds(60));
    });
    std::filesystem::create_directories(folder.Path() / "a");
    std::filesystem::create_directories(bFile.parent_path());
    const auto aFile = folder.Path() / "a" / "archive.crpt";
    common::WriteFileData(aFile.string(), "the archive saved before");

    const vontel::Integer aResult = emu::testing::SaveLargeArchive(*a, aFile.string());
    aDone.set_value();
    if (bExport.joinable())
        bExport.join();

    EXPECT_EQ(aResult, vontel::rc::NoData);
    EXPECT_EQ(vontel::ToUtf8(a->ResultCodeDescription()),
              "Файл не записан: выгрузку, которую драйвер получал по частям, заменила в регистраторе другая "
              "выгрузка; прежний файл не изменён");
    EXPECT_EQ(common::ReadFileData(aFile.string()), "the archive saved before");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(aFile.parent_path()), {}), 1) << "nothing beside it";
    ASSERT_EQ(bResult, 0) << vontel::ToUtf8(b->ResultCodeDescription());
    const auto documents = emu::testing::ReadArchiveFile(bFile.string());
    ASSERT_EQ(documents.size(), std::size_t{emu::testing::kLargeArchiveDocuments});
    for (std::size_t i = 0; i < documents.size(); ++i)
        EXPECT_EQ(documents[i].number, emu::testing::kLargeArchiveDocuments - i) << "its own order";
}

TEST_P(DriverThroughServerTest, TwoTcpDriversAndALocalOneShareTheRegisterAtOnce)
{
    // Each driver calls its own method; an answer that went to the wrong client would be taken
    // for a bad answer (its method differs).
    auto a = Driver(Tcp());
    auto b = Driver(Tcp());
    auto c = Driver("");
    struct Worker {
        vontel::Vontel* driver;
        vontel::Integer (vontel::Vontel::*method)();
    } workers[] = {{a.get(), &vontel::Vontel::GetECRStatus},
                   {b.get(), &vontel::Vontel::GetShortECRStatus},
                   {c.get(), &vontel::Vontel::GetDeviceMetrics}};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (const Worker& w : workers) {
        threads.emplace_back([&failed, w] {
            for (int i = 0; i < 25; ++i)
                if ((w.driver->*w.method)() != 0)
                    ++failed;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failed, 0);
}

TEST_P(DriverThroughServerTest, PrintServerMembersLockAndUnlockTheServersPort)
{
    auto a = Driver(Tcp());
    auto b = Driver("");
    ASSERT_EQ(a->LockPort(), 0) << vontel::ToUtf8(a->ResultCodeDescription());
    EXPECT_EQ(b->LockPort(), -18);
    EXPECT_EQ(vontel::ToUtf8(b->ResultCodeDescription()).rfind("Порт заблокирован ", 0), 0u)
        << vontel::ToUtf8(b->ResultCodeDescription());
    // A driver call waits while another client holds the lock, and goes on once it is free.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        a->UnlockPort();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(b->GetECRStatus(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    release.join();
    ASSERT_EQ(a->LockPort(), 0);
    EXPECT_EQ(b->AdminUnlockPort(), 0);
    EXPECT_EQ(b->LockPort(), 0);
    EXPECT_EQ(a->UnlockPort(), -18) << "b holds it now";
    EXPECT_EQ(a->AdminUnlockPorts(), 0);
    EXPECT_EQ(a->LockPort(), 0);

    // The print-server page: a driver connected locally that connects to the server.
    vontel::Vontel page;
    page.setComputerName(T(Tcp()));
    page.setComNumber(kCom);
    ASSERT_EQ(page.ServerConnect(), 0);
    EXPECT_EQ(page.LockPort(), -18);
    EXPECT_EQ(page.AdminUnlockPort(), 0);
    EXPECT_EQ(page.LockPort(), 0);
    EXPECT_EQ(page.UnlockPort(), 0);
    EXPECT_EQ(page.ServerDisconnect(), 0);

    a.reset(); // its lock goes with its connection
    EXPECT_EQ(b->LockPort(), 0);
}

TEST_P(DriverThroughServerTest, ServerThatCannotBeReachedIsNoLink)
{
    vontel::Vontel page;
    page.setComputerName(T("127.0.0.1:1"));
    EXPECT_EQ(page.ServerConnect(), vontel::rc::NoLink);
    auto d = Driver("127.0.0.1:1");
    EXPECT_EQ(d->GetECRStatus(), vontel::rc::NoLink);
    servers->tcp.SetAllowList(TAllowList::Parse({"10.0.0.1"}));
    auto refused = Driver(Tcp());
    EXPECT_EQ(refused->GetECRStatus(), vontel::rc::NoLink) << "a refused address";
}

INSTANTIATE_TEST_SUITE_P(Protocols, DriverThroughServerTest,
                         ::testing::Values(DriverCase{"Classic", 0}, DriverCase{"Protocol2", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace halvex
