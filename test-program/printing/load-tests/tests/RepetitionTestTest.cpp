// "Тест" with its worker on a real thread against a scripted register: the calls of two
// repetitions, the stop on an error, a run without a total until "Прервать", the other pages kept
// off the driver meanwhile, and the page destroyed in the middle of a run.
#include "PageFixture.h"
#include "fmuTest.h"
#include "fmuTestReceipt.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

namespace quorbin::testing {
namespace {

class RepetitionTest : public PageTest {
protected:
    TfmTest& Start(const char* total, bool stopOnError = false)
    {
        auto& p = Open<TfmTest>();
        Find<QLineEdit>("edtRepCount")->setText(QString::fromUtf8(total));
        Find<QCheckBox>("chbStopOnError")->setChecked(stopOnError);
        p.SetOnEnd([this] { ended = true; });
        Click("btnStart");
        return p;
    }
    // Runs the event loop until cond holds (the test's time-out bounds it).
    void WaitFor(const std::function<bool()>& cond)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (cond()) loop.quit();
        });
        poll.start(1);
        if (!cond()) loop.exec();
    }
    long Count(const char* method)
    {
        const auto names = reg->CallNames();
        return std::count(names.begin(), names.end(), method);
    }

    bool ended = false;
};

TEST_F(RepetitionTest, TwoRepetitions)
{
    auto& p = Start("2");
    EXPECT_TRUE(p.Running());
    EXPECT_TRUE(p.Timer().isActive());
    EXPECT_FALSE(Find<QWidget>("btnStart")->isEnabled());
    WaitFor([&] { return ended; });
    EXPECT_EQ(Count("PrintString"), 20);
    EXPECT_EQ(Count("WaitForPrinting"), 22);
    EXPECT_EQ(Count("CutCheck"), 2);
    EXPECT_EQ(Count("GetCashReg"), 32);
    EXPECT_EQ(Count("OpenCheck"), 2);
    EXPECT_EQ(Count("CancelCheck"), 2);
    EXPECT_EQ(journal->calls().back(), "Disconnect");
    EXPECT_EQ(Find<QLabel>("lblDone")->text(), QStringLiteral("2"));
    EXPECT_EQ(Find<QLabel>("lblErrors")->text(), QStringLiteral("0"));
    EXPECT_FALSE(p.Timer().isActive());
    EXPECT_TRUE(Find<QWidget>("btnStart")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("btnStop")->isEnabled());
    const auto registers = reg->CallsOf("GetCashReg");
    EXPECT_EQ(vontel::ToInteger(*registers.front().Input("RegisterNumber")), 193);
    EXPECT_EQ(vontel::ToInteger(*registers[15].Input("RegisterNumber")), 208);
}

// With "Останавливать при ошибке", a failed OpenCheck ends the run without its CancelCheck.
TEST_F(RepetitionTest, StopOnError)
{
    reg->Codes("OpenCheck", {0x4A});
    Start("5", true);
    WaitFor([&] { return ended; });
    EXPECT_EQ(Count("OpenCheck"), 1);
    EXPECT_EQ(Count("CancelCheck"), 0);
    EXPECT_EQ(Find<QLabel>("lblErrors")->text(), QStringLiteral("1"));
    const QString error = Find<QLabel>("lblError")->text();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Ошибка: 74, "))) << error.toStdString();
    EXPECT_GT(error.size(), 12);
}

// Without the box the errors only count.
TEST_F(RepetitionTest, ErrorsCountWithoutTheBox)
{
    reg->Codes("CutCheck", {0x37});
    Start("3");
    WaitFor([&] { return ended; });
    EXPECT_EQ(Find<QLabel>("lblErrors")->text(), QStringLiteral("3"));
    EXPECT_TRUE(Find<QLabel>("lblError")->text().isEmpty());
}

// A total of 0 never matches: the run goes on until "Прервать"; other pages wait meanwhile.
TEST_F(RepetitionTest, WithoutTotalUntilStopped)
{
    auto& p = Start("0");
    WaitFor([&] { return p.Repeats() >= 3; });
    TfmTestReceipt other;
    other.show();
    QTest::mouseClick(other.findChild<QAbstractButton*>(QStringLiteral("btnTestReceipt")), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    dialogs.messages.clear();
    EXPECT_EQ(Count("LockPort"), 0);
    Click("btnStop");
    WaitFor([&] { return ended; });
    EXPECT_GE(p.Repeats(), 3);
    EXPECT_FALSE(p.Running());
}

// Destroying the page in the middle of a run stops the worker and waits for it.
TEST_F(RepetitionTest, PageDestroyedMidRun)
{
    auto& p = Start("-1");
    WaitFor([&] { return p.Repeats() >= 2; });
    page.reset();
    const auto before = reg->Calls().size();
    QCoreApplication::processEvents();
    EXPECT_EQ(reg->Calls().size(), before);
    EXPECT_FALSE(ended);
}

} // namespace
} // namespace quorbin::testing
