// A cancel confirmed while a step runs, offscreen: the step unwinds first, then the device's own
// settings are written back, the window closes and frees the engine. Built and run under the
// address sanitizer too, which catches an engine freed under its own loop.
#include "WizardTesting.h"

#include "pages/ComplimentPage.h"

#include "ResultCodes.h"

#include <QTcpServer>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>

using namespace nimbar;
using namespace nimbar::testing;

namespace {

// A register slow to run one method: the call waits until the test opens the gate.
class GatedRegister : public vontel::Register {
public:
    GatedRegister(std::shared_ptr<vontel::Register> inner, std::string method)
        : fInner(std::move(inner)), fMethod(std::move(method))
    {
    }
    void Execute(const vontel::Request& request, vontel::Answer& answer) override
    {
        if (vontel::Name(request.method) == fMethod) {
            std::unique_lock lock(fMutex);
            fWaiting = true;
            fChanged.wait(lock, [this] { return fOpen; });
            fWaiting = false;
        }
        fInner->Execute(request, answer);
    }
    bool Waiting()
    {
        std::lock_guard lock(fMutex);
        return fWaiting;
    }
    void Open()
    {
        std::lock_guard lock(fMutex);
        fOpen = true;
        fChanged.notify_all();
    }

private:
    std::shared_ptr<vontel::Register> fInner;
    std::string fMethod;
    std::mutex fMutex;
    std::condition_variable fChanged;
    bool fWaiting = false;
    bool fOpen = false;
};

class WizardCancel : public WizardTest {
protected:
    // Confirms the cancel from inside the step, the first time the condition holds while it lets
    // messages run.
    void CancelWhen(std::function<bool()> condition)
    {
        clock->onProcessMessages = [this, condition = std::move(condition), done = false]() mutable {
            QCoreApplication::processEvents();
            if (done || !condition())
                return;
            done = true;
            dialogs.answers = {QMessageBox::Yes};
            window->CancelButton()->click();
            EXPECT_TRUE(window->isVisible()) << "still open while the step runs";
            EXPECT_TRUE(window->HasEngine());
        };
    }
    // The window on the search page, its register holding the check-host ping until the test opens it.
    std::shared_ptr<GatedRegister> OpenWithThePingHeld()
    {
        ScriptDevice();
        ScriptReads(0, DeviceOwnSettings());
        ScriptToken();
        auto gated = std::make_shared<GatedRegister>(reg, "Ping");
        target = gated;
        Open();
        Forward();
        EXPECT_EQ(Page(), kFindDevicesPage);
        return gated;
    }
    // Forward to the device's set-up, the cancel confirmed once the ping is held, then afterCancel
    // (while the ping is still held). Whether the cancel came.
    bool ForwardAndCancelDuringThePing(GatedRegister& gated, const std::function<void()>& afterCancel)
    {
        bool cancelled = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (cancelled || !gated.Waiting())
                return;
            cancelled = true;
            dialogs.answers = {QMessageBox::Yes};
            window->CancelButton()->click();
            afterCancel();
        });
        poll.start(10);
        Forward();
        poll.stop();
        return cancelled;
    }
    void ExpectClosedAfterTheQuestionOnly()
    {
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->HasEngine());
        EXPECT_FALSE(window->IsBusy());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, u"Прервать работу мастера настройки?"_qs);
        EXPECT_EQ(dialogs.messages[0].defaultButton, QMessageBox::No) << "Enter must not end the wizard";
    }
};

TEST_F(WizardCancel, DuringTheSearch)
{
    ScriptDevice();
    reg->Codes("Connect2", {-1});
    Open(u"COM1\r\nCOM2\r\nCOM3\r\n"_qs);
    CancelWhen([this] { return reg->CallsOf("Connect2").size() == 1; });
    Forward();
    ExpectClosedAfterTheQuestionOnly();
    EXPECT_EQ(reg->CallsOf("Connect2").size(), 1u) << "no further port was tried";
    EXPECT_LT(clock->now, 12000) << "no wait for announcements";
}

TEST_F(WizardCancel, DuringTheTokenWait)
{
    ScriptDevice();
    ScriptReads(0, DeviceOwnSettings());
    reg->Codes("GenerateQuilToken", {54});
    Open();
    Forward();
    CancelWhen([this] { return reg->CallsOf("GenerateQuilToken").size() == 2; });
    Forward();
    ExpectClosedAfterTheQuestionOnly();
    EXPECT_EQ(reg->CallsOf("GenerateQuilToken").size(), 2u);
    EXPECT_EQ(DevicePage().StatusMemo()->Lines().last(), u"Получение токена из Финансового сервера отменено пользователем"_qs);
    EXPECT_EQ(Table23Writes(), (std::vector<std::string>{"2=1", "4=30", "1=1", "3=120", // trial
                                                         "2=0", "4=600", "1=0", "3=900", "5=0", "12=1"}))
        << "the device's own settings written back after the loop ended";
}

// A cancel while a register call runs on its thread (the check-host ping, here held 100 ms after the
// cancel): the window waits for it, saying so, and only then writes the device's own settings back.
TEST_F(WizardCancel, DuringARegisterCallTheDeviceGetsItsOwnSettingsBack)
{
    std::shared_ptr<GatedRegister> gated = OpenWithThePingHeld();
    bool openWhileFinishing = false;
    bool buttonsIdleWhileFinishing = false;
    QString headerWhileFinishing;
    const bool cancelled = ForwardAndCancelDuringThePing(*gated, [&] {
        QTimer::singleShot(100, [&] {
            openWhileFinishing = window->isVisible() && window->HasEngine();
            buttonsIdleWhileFinishing = !window->CancelButton()->isEnabled() && !window->BackButton()->isEnabled() &&
                                        !window->ForwardButton()->isEnabled();
            headerWhileFinishing = window->HeaderText();
            gated->Open();
        });
    });
    // Whatever came of it, the register answers, so that its thread can end.
    gated->Open();

    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(openWhileFinishing) << "the window stays while the register finishes its call";
    EXPECT_TRUE(buttonsIdleWhileFinishing);
    EXPECT_EQ(headerWhileFinishing, u"\r\nЗАВЕРШЕНИЕ ОПЕРАЦИИ С ККТ. ПОДОЖДИТЕ, ПОЖАЛУЙСТА..."_qs);
    ExpectClosedAfterTheQuestionOnly();
    EXPECT_EQ(reg->CallsOf("Ping").size(), 1u) << "no second ping after the cancel";
    EXPECT_EQ(Table23Writes(), (std::vector<std::string>{"2=1", "4=30", "1=1", "3=120", // trial
                                                         "2=0", "4=600", "1=0", "3=900", "5=0", "12=1"}))
        << "the device's own settings written back after the ping ended";
    const QString log = window->Log().ReadText();
    EXPECT_EQ(log.count(u"APP EXCEPT"_qs), 1) << "only the ping given up on: " << log.toStdString();
}

// A register that no longer answers after the cancel keeps the trial values: the user is told so,
// why, and what the table held before, and the window closes.
TEST_F(WizardCancel, ARegisterThatKeepsTheTrialValuesIsNamed)
{
    struct Case {
        const char* name;
        bool answersTheCallGivenUp; // the ping held at the cancel ends, with the register's answer
        QString reason;
    };
    const Case cases[] = {
        {"the register refuses the writes", true, u"(-1) Нет связи"_qs},
        {"the register does not answer the call given up on", false, u"касса не отвечает"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg = std::make_shared<vontel::ScriptedRegister>();
        dialogs.messages.clear();
        callGivenUpBoundMs = 300;
        std::shared_ptr<GatedRegister> gated = OpenWithThePingHeld();
        const bool cancelled = ForwardAndCancelDuringThePing(*gated, [&] {
            reg->Codes("WriteTable", {vontel::rc::NoLink});
            if (c.answersTheCallGivenUp)
                gated->Open();
        });

        ASSERT_TRUE(cancelled);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->HasEngine());
        ASSERT_EQ(dialogs.messages.size(), 2u) << Boxes().join(u'\n').toStdString();
        EXPECT_EQ(dialogs.messages[0].text, u"Прервать работу мастера настройки?"_qs);
        EXPECT_EQ(dialogs.messages[1].text,
                  Shown(u"Не удалось вернуть ККТ прежние настройки серверов мониторинга: "_qs + c.reason +
                        u".\r\nВ таблице 23 ККТ могут остаться пробные значения полей: 1=1, 2=1, 3=120, 4=30.\r\n"
                        u"Прежние значения: 1=0, 2=0, 3=900, 4=600, 5=0, 12=1."_qs));
        EXPECT_EQ(dialogs.messages[1].icon, QMessageBox::Critical);
        std::vector<std::string> writes{"2=1", "4=30", "1=1", "3=120"}; // the trial values
        if (c.answersTheCallGivenUp)
            writes.push_back("2=0"); // refused
        EXPECT_EQ(Table23Writes(), writes);
        // The register answers again, so that the call given up on can end.
        gated->Open();
        window.reset();
    }
}

TEST_F(WizardCancel, DuringACloudCall)
{
    // A server that takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    scriptedCloud = false;
    cloudBaseUrl = QStringLiteral("https://127.0.0.1:%1/api/").arg(silent.serverPort());
    ScriptDevice();
    ScriptToken();
    Open();
    ToTokenPage();
    ToAuthPage(TAccountChoice::UseProfile);
    TypeCredentials(u"shop-owner"_qs, u"secret"_qs);
    QTimer::singleShot(200, window.get(), [this] {
        EXPECT_TRUE(window->Transport().IsBusy()) << "the post is waiting";
        dialogs.answers = {QMessageBox::Yes};
        window->CancelButton()->click();
    });
    Forward();
    ExpectClosedAfterTheQuestionOnly();
    EXPECT_FALSE(window->Transport().IsBusy());
    EXPECT_FALSE(window->ProgressTimerActive());
    const QString log = window->Log().ReadText();
    EXPECT_EQ(log.count(u"POST EXCEPT"_qs), 1) << "one attempt, ended by the cancel";
    EXPECT_FALSE(log.contains(u"secret"_qs)) << "the password stays out of the log";
}

// The window takes its messages while a device call waits; a click that would start another step
// meanwhile is dropped, so two steps never drive the register at once.
TEST_F(WizardCancel, WhileAStepRunsOnlyTheCancelComesIn)
{
    ScriptDevice();
    ScriptReads(0, DeviceOwnSettings());
    ScriptToken();
    auto gated = std::make_shared<GatedRegister>(reg, "PrintString");
    target = gated;
    Open();
    ToTokenPage();
    QAbstractButton* print = PageAs<TComplimentPage>(kComplimentPage).findChild<QPushButton*>(u"btnPrintToken"_qs);
    ASSERT_NE(print, nullptr);
    bool clicked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (clicked || !gated->Waiting())
            return;
        clicked = true;
        gated->Open();
        EXPECT_TRUE(window->BackButton()->isEnabled());
        window->BackButton()->click();
        window->ForwardButton()->click();
        print->click();
    });
    poll.start(10);
    print->click();
    poll.stop();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(Page(), kComplimentPage);
    EXPECT_EQ(reg->CallsOf("PrintString").size(), 2u) << "one print: the serial number and the UIN";
    EXPECT_EQ(reg->CallsOf("WriteTable").size(), 4u) << "only the trial values; Back wrote nothing back";
    EXPECT_TRUE(dialogs.messages.empty());
    // Once the step has ended, Back does what it does.
    Back();
    EXPECT_EQ(Page(), kFindDevicesPage);
    EXPECT_EQ(reg->CallsOf("WriteTable").size(), 10u) << "the device's own settings written back";
}

TEST_F(WizardCancel, NoAnswerKeepsTheWizardGoing)
{
    ScriptDevice();
    Open();
    dialogs.answers = {QMessageBox::No};
    window->CancelButton()->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->HasEngine());
    // The close box asks as the cancel button does.
    dialogs.answers = {QMessageBox::Yes};
    window->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

} // namespace
