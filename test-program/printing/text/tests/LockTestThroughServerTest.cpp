// The print test with port lock end to end: two driver objects, as two programs would, run it
// against one register behind the server (Halvex's TCP listener, the emulator program on a
// pseudo-terminal). Both print, each cycle's separator and ten lines stand together on the tape,
// and the locks the other held show as cycles without errors.
#include "EmulatorProcess.h"
#include "LockedPrintRun.h"
#include "PageFixture.h"
#include "PortMap.h"
#include "TCPServer.h"

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

namespace quorbin::testing {
namespace {

constexpr int kCom = 7;
constexpr int kBlocksEach = 3;

class LockTestThroughServer : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        emulator = std::make_unique<emu::EmulatorProcess>(std::vector<std::string>{"--state-dir", dir_ / "emulator"});
        common::PortMap().SetTarget(kCom, emulator->SlavePath());
        server.SetPort(0);
        server.SetEnabled(true);
        ASSERT_TRUE(server.Update());
    }
    void TearDown() override
    {
        server.SetEnabled(false);
        server.Update();
        emulator.reset();
        PageTest::TearDown();
    }

    // A program's driver object on the server's register.
    std::unique_ptr<TDriver> Client()
    {
        auto drv = std::make_unique<TDriver>();
        drv->setComputerName(QStringLiteral("127.0.0.1:%1").arg(server.ActivePort()).toStdU16String());
        drv->setComNumber(kCom);
        drv->setTimeout(2000);
        EXPECT_EQ(drv->ServerConnect(), 0);
        return drv;
    }

    struct Program {
        std::unique_ptr<TDriver> drv;
        std::shared_ptr<vontel::MemoryJournal> journal = std::make_shared<vontel::MemoryJournal>();
        qint64 cycles = 0, errors = 0, clock = 0;
    };

    // Runs the test until the program has printed kBlocksEach cycles. Its waits pass on a clock
    // that moves 20 ms at each look, while each turn of its "event loop" gives the other a moment.
    void RunProgram(Program& p, qint64 id)
    {
        p.drv->setJournal(p.journal);
        TLockedPrintRun run(*p.drv, id, [&p] { return p.clock += 20; },
                            [](qint64) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
        run.OnStats = [&](const TLockTestStats&) {
            const auto calls = p.journal->calls();
            if (std::count(calls.begin(), calls.end(), "UnlockPort") >= kBlocksEach || run.Cycles() > 5000) run.Stop();
        };
        run.Run([] { return false; });
        p.cycles = run.Cycles();
        p.errors = run.Errors();
    }

    std::unique_ptr<emu::EmulatorProcess> emulator;
    halvex::TTCPServer server;
};

TEST_F(LockTestThroughServer, TwoProgramsTakeTurnsUnderTheLock)
{
    Program first{Client()}, second{Client()};
    std::thread other([&] { RunProgram(second, 2222); });
    RunProgram(first, 1111);
    other.join();

    // The tape as the register's print buffer holds it.
    auto reader = Client();
    reader->setPrintBufferFormat(0);
    ASSERT_EQ(reader->ReadPrintBufferLineNumber(), 0) << vontel::ToUtf8(reader->ResultCodeDescription());
    QStringList tape;
    for (vontel::Integer i = 0; i < reader->PrintBufferLineNumber(); ++i) {
        reader->setLineNumber(i);
        ASSERT_EQ(reader->ReadPrintBufferLine(), 0);
        tape << QString::fromStdU16String(reader->StringForPrinting());
    }

    const QString separator(31, u'-');
    const QRegularExpression numbered(QString::fromUtf8("^(\\d+): Строка для печати\\(ID:(\\d+)\\)$"));
    std::map<QString, int> blocks;
    for (qsizetype at = 0; at < tape.size();) {
        ASSERT_EQ(tape[at], separator) << at << ": " << tape[at].toStdString();
        QString id;
        for (int i = 1; i <= 10; ++i) {
            ASSERT_LT(at + i, tape.size());
            const auto m = numbered.match(tape[at + i]);
            ASSERT_TRUE(m.hasMatch()) << tape[at + i].toStdString();
            EXPECT_EQ(m.captured(1).toInt(), i);
            if (i == 1) id = m.captured(2);
            EXPECT_EQ(m.captured(2), id) << "another program printed inside a locked cycle";
        }
        ASSERT_LT(at + 11, tape.size());
        EXPECT_EQ(tape[at + 11].toStdString(), "-- отрезка (частичная) --");
        ++blocks[id];
        at += 12;
    }
    EXPECT_EQ(blocks[QStringLiteral("1111")], kBlocksEach);
    EXPECT_EQ(blocks[QStringLiteral("2222")], kBlocksEach);
    EXPECT_EQ(first.errors, 0);
    EXPECT_EQ(second.errors, 0);
    // Cycles that found the port taken count, without errors.
    EXPECT_GT(first.cycles + second.cycles, 2 * kBlocksEach);
}

} // namespace
} // namespace quorbin::testing
