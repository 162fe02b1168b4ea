// A page's work on a worker thread: where its end runs, what it refuses meanwhile, and what
// destroying the page does to it.
#include "DriverUse.h"
#include "PageFixture.h"
#include "RunPages.h"

#include <QThread>

namespace quorbin::testing {
namespace {

class WorkerRunTest : public PageTest {
protected:
    TWorkerPage& StartWorker()
    {
        auto& w = Open<TWorkerPage>();
        w.setWindowTitle(QStringLiteral("Проверка связи"));
        Driver(); // made before the worker shares it
        QTest::mouseClick(w.btnStart, Qt::LeftButton);
        EXPECT_TRUE(w.FWorker.Running());
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.checks > 3; }, 10000));
        return w;
    }
};

TEST_F(WorkerRunTest, TheWorkRunsOnItsThreadAndItsEndOnTheGuiThread)
{
    TWorkerPage& w = StartWorker();
    w.FWorker.Stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.ends == 1; }, 10000));
    EXPECT_NE(w.workThread.load(), QThread::currentThread());
    EXPECT_EQ(w.endThread, QThread::currentThread());
    EXPECT_FALSE(w.endError);
    EXPECT_FALSE(w.FWorker.Running());
    EXPECT_FALSE(TDriverUse::InUse());
    // A new run after the end.
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    EXPECT_TRUE(w.FWorker.Running());
    w.FWorker.Stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.ends == 2; }, 10000));
}

TEST_F(WorkerRunTest, WhileItRunsOtherPagesAreRefusedAndTheDriverStays)
{
    TWorkerPage& w = StartWorker();
    TLoopPage other;
    other.Initialize();
    other.show();
    QTest::mouseClick(other.btnRead, Qt::LeftButton);
    EXPECT_EQ(other.reads, 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(),
              "Драйвер занят: с ним работает страница \"Проверка связи\". Дождитесь окончания или прервите работу.");
    EXPECT_TRUE(other.btnRead->isEnabled());
    EXPECT_THROW(FreeDriver(), common::EError);
    EXPECT_TRUE(DriverExists());

    // The page's own operations are not refused.
    dialogs.messages.clear();
    QTest::mouseClick(w.btnOther, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(reg->CallsOf("GetECRStatus").empty());

    w.FWorker.Stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.ends == 1; }, 10000));
    QTest::mouseClick(other.btnRead, Qt::LeftButton);
    EXPECT_EQ(other.reads, 100);
    FreeDriver();
    EXPECT_FALSE(DriverExists());
}

TEST_F(WorkerRunTest, DestroyingThePageStopsTheWorkAndWaitsForIt)
{
    TWorkerPage& w = StartWorker();
    const QPointer<TWorkerPage> watched(&w);
    page.reset();
    EXPECT_TRUE(watched.isNull());
    EXPECT_FALSE(TDriverUse::InUse());
    // The work has ended: no call arrives any more, and the dropped end runs nowhere.
    const std::size_t calls = reg->Calls().size();
    QCoreApplication::processEvents();
    EXPECT_EQ(reg->Calls().size(), calls);
    FreeDriver();
}

TEST_F(WorkerRunTest, ClosingThePageAsksTheWorkToStop)
{
    TWorkerPage& w = StartWorker();
    w.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.ends == 1; }, 10000));
}

} // namespace
} // namespace quorbin::testing
