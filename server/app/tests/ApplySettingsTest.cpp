// The settings tab: what a start shows and stores, the Apply flow against a listener that starts,
// declines or fails, and the controls' enabling rules.
#include "WindowFixture.h"

#include "untVInfo.h"

#include <QSystemTrayIcon>

namespace halvex::testing {
namespace {

using Outcome = FakeListener::Outcome;

// Reads back what a start or an apply wrote. exists tells whether the key was written at all,
// since LoadServerParams returns the defaults either way.
TServerParams Stored(bool& exists)
{
    const common::RegistryKey key{QString::fromLatin1(kServerParamsKey)};
    exists = key.keyExists();
    return LoadServerParams();
}

class HalvexApplyTest : public WindowTest {};

TEST_F(HalvexApplyTest, StartWithoutParametersShowsAndStoresTheRegistryDefaults)
{
    // An empty parameter list takes the stored settings; with no key present, these are the
    // TServerParams defaults.
    Create(QStringList{});
    EXPECT_FALSE(Check("chbTCPEnabled")->isChecked());
    EXPECT_EQ(Control<QLineEdit>("edtTCPPort")->text(), "211");
    EXPECT_FALSE(Control<QLineEdit>("edtTCPPort")->isEnabled());
    // The registry default CloseTimeout of 10 ms shows in whole seconds as 0, and the apply at
    // start then stores that 0.
    EXPECT_EQ(Control<QSpinBox>("udTimeout")->value(), 0) << "10 ms shows as 0 seconds";
    EXPECT_FALSE(Button("btnApply")->isEnabled());
    // There is exactly one Update at start, from the constructor's apply, even with TCP off.
    EXPECT_EQ(listener->Updates, 1);
    EXPECT_FALSE(listener->Enabled());
    bool exists = false;
    const TServerParams stored = Stored(exists);
    EXPECT_TRUE(exists);
    EXPECT_EQ(stored.CloseTimeout, 0) << "the apply at start stores what the window shows";
    EXPECT_EQ(GetServerParams().CloseTimeout, 0);
    EXPECT_FALSE(window->isVisible()) << "the window starts hidden";
    EXPECT_EQ(window->windowTitle(),
              QString("Сервер ККТ%1 (%2-bit)").arg(QString::fromStdString(common::GetFileVersionInfoStr())).arg(QT_POINTER_SIZE * 8));
}

TEST_F(HalvexApplyTest, StartWithParametersAppliesAndStoresThem)
{
    // Stored settings that the command line has to replace in force and in the registry.
    SaveServerParams({5000, false, false, true, 1000});
    Create(QStringList{"/t2002", "/a", "/p30"});
    EXPECT_TRUE(Check("chbTCPEnabled")->isChecked());
    EXPECT_EQ(Control<QLineEdit>("edtTCPPort")->text(), "2002");
    // "/p30" shows as 30 seconds here and is stored as 30000 ms.
    EXPECT_EQ(Control<QSpinBox>("udTimeout")->value(), 30);
    EXPECT_TRUE(Check("chbAutoUnlock")->isChecked());
    // "/r" is absent, so receipt cancelling stays off whatever was stored.
    EXPECT_FALSE(Check("chbAutoCancel")->isChecked());
    EXPECT_EQ(listener->Port(), 2002);
    EXPECT_TRUE(listener->Enabled());
    bool exists = false;
    const TServerParams stored = Stored(exists);
    EXPECT_EQ(stored.TCPPort, 2002);
    EXPECT_TRUE(stored.TCPEnabled);
    EXPECT_TRUE(stored.AutoPortClose);
    EXPECT_FALSE(stored.AutoRecCancel);
    EXPECT_EQ(stored.CloseTimeout, 30000);
}

TEST_F(HalvexApplyTest, ActivationStartRunsTheSavedSettingsAndLeavesThemAlone)
{
    SaveServerParams({2002, true, true, true, 10});
    // With activation true, "-Embedding" is not parsed and the stored settings run.
    Create(StartSettings({"-Embedding"}, true));
    EXPECT_EQ(listener->Port(), 2002);
    EXPECT_TRUE(listener->Enabled());
    EXPECT_TRUE(Check("chbAutoCancel")->isChecked());
    bool exists = false;
    // The stored 10 ms survives because an activation start sets SaveAtStart to false.
    EXPECT_EQ(Stored(exists).CloseTimeout, 10) << "not rewritten as the 0 seconds the window shows";
}

TEST_F(HalvexApplyTest, CommandLineWarningsAreShown)
{
    // "/t70000" is refused and "/p99999" is clamped, giving one warning each.
    Create(QStringList{"/t70000", "/p99999"});
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(dialogs.messages[0].text.contains("/t70000"));
    EXPECT_EQ(Control<QSpinBox>("udTimeout")->value(), 32767);
}

TEST_F(HalvexApplyTest, ListenerThatCannotStartLeavesTheServerRunningWithTCPOff)
{
    SaveServerParams({5000, false, false, false, 0});
    // The fake listener's first Update fails, as a port already in use would.
    Create(QStringList{"/t211", "/a", "/p5"}, {Outcome::Failed});
    ASSERT_EQ(MessageTexts(), std::vector<QString>{"Адрес уже используется"});
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(Check("chbTCPEnabled")->isChecked());
    // TCP is switched off both in the settings in force and on the check box.
    EXPECT_FALSE(GetServerParams().TCPEnabled);
    EXPECT_FALSE(listener->Enabled());
    EXPECT_TRUE(GetServerParams().AutoPortClose) << "the rest of the settings are in force";
    bool exists = false;
    // TCPPort is still the 5000 saved before the start, so the failed start wrote nothing.
    EXPECT_EQ(Stored(exists).TCPPort, 5000) << "nothing stored";
}

TEST_F(HalvexApplyTest, DeclinedDisconnectRestoresSettingsAndListenerAndKeepsWhatWasTyped)
{
    Create(QStringList{"/t2002", "/p30"});
    const TServerParams before = GetServerParams();
    // The next Update is scripted to decline, as if the user answered No to disconnecting the
    // clients.
    listener->Script = {Outcome::Declined};
    Control<QLineEdit>("edtTCPPort")->setText("3000");
    Control<QSpinBox>("udTimeout")->setValue(45);
    Check("chbAutoUnlock")->setChecked(true);
    ASSERT_TRUE(Button("btnApply")->isEnabled());
    QTest::mouseClick(Button("btnApply"), Qt::LeftButton);

    // The declined Update ran once more and the listener is back at 2002 and on. The settings in
    // force are unchanged, yet the edits stay in the controls and Apply stays enabled, so they can
    // be applied again.
    EXPECT_EQ(listener->Updates, 2);
    EXPECT_EQ(listener->Port(), 2002);
    EXPECT_TRUE(listener->Enabled());
    EXPECT_EQ(GetServerParams().TCPPort, before.TCPPort);
    EXPECT_EQ(GetServerParams().CloseTimeout, before.CloseTimeout);
    EXPECT_FALSE(GetServerParams().AutoPortClose);
    EXPECT_EQ(Control<QLineEdit>("edtTCPPort")->text(), "3000");
    EXPECT_EQ(Control<QSpinBox>("udTimeout")->value(), 45);
    EXPECT_TRUE(Check("chbAutoUnlock")->isChecked());
    EXPECT_TRUE(Button("btnApply")->isEnabled());
    bool exists = false;
    EXPECT_EQ(Stored(exists).TCPPort, 2002);
    // A decline is the user's own answer, so no message follows it.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HalvexApplyTest, ListenerFailingOnApplySwitchesTCPOffAndShowsTheError)
{
    Create(QStringList{});
    listener->Script = {Outcome::Failed};
    // TCP is switched on with the default port 211, so this apply reaches Update, which fails.
    Check("chbTCPEnabled")->setChecked(true);
    Check("chbAutoUnlock")->setChecked(true);
    Control<QSpinBox>("udTimeout")->setValue(20);
    QTest::mouseClick(Button("btnApply"), Qt::LeftButton);

    EXPECT_EQ(MessageTexts(), std::vector<QString>{"Адрес уже используется"});
    EXPECT_FALSE(Check("chbTCPEnabled")->isChecked());
    EXPECT_FALSE(GetServerParams().TCPEnabled);
    EXPECT_FALSE(listener->Enabled());
    // The lock timeout takes effect although the listener failed: 20 s becomes 20000 ms.
    EXPECT_EQ(GetServerParams().CloseTimeout, 20000);
    bool exists = false;
    // The registry still holds the 0 stored by the parameterless start.
    EXPECT_EQ(Stored(exists).CloseTimeout, 0) << "the failed apply stored nothing";
}

TEST_F(HalvexApplyTest, BadPortIsRefusedBeforeAnythingChanges)
{
    // Non-numeric, empty, above 65535 and negative port texts all give the same message.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"abc", "Некорректное значение в поле \"Порт TCP\""},
        {"", "Некорректное значение в поле \"Порт TCP\""},
        {"70000", "Некорректное значение в поле \"Порт TCP\""},
        {"-1", "Некорректное значение в поле \"Порт TCP\""},
    };
    Create(QStringList{"/t2002"});
    const TServerParams before = GetServerParams();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs.messages.clear();
        Control<QLineEdit>("edtTCPPort")->setText(c.text);
        // Flipping the unlock box enables Apply and gives a setting whose change must not take
        // effect.
        Check("chbAutoUnlock")->setChecked(!Check("chbAutoUnlock")->isChecked());
        QTest::mouseClick(Button("btnApply"), Qt::LeftButton);
        EXPECT_EQ(MessageTexts(), std::vector<QString>{c.message});
        // This is still the single Update from the start: the port check stops the apply before
        // the listener is touched.
        EXPECT_EQ(listener->Updates, 1);
        EXPECT_EQ(GetServerParams().AutoPortClose, before.AutoPortClose);
        EXPECT_TRUE(Check("chbTCPEnabled")->isChecked());
    }
}

TEST_F(HalvexApplyTest, ApplyPutsTheLockTimerSettingsInForceAndStoresThem)
{
    Create(QStringList{});
    Check("chbAutoUnlock")->setChecked(true);
    Check("chbAutoCancel")->setChecked(true);
    Control<QSpinBox>("udTimeout")->setValue(15);
    Check("chbTCPEnabled")->setChecked(true);
    Control<QLineEdit>("edtTCPPort")->setText("2100");
    QTest::mouseClick(Button("btnApply"), Qt::LeftButton);

    const TServerParams now = GetServerParams();
    EXPECT_TRUE(now.AutoPortClose);
    EXPECT_TRUE(now.AutoRecCancel);
    EXPECT_EQ(now.CloseTimeout, 15000);
    EXPECT_EQ(listener->Port(), 2100);
    EXPECT_TRUE(listener->Enabled());
    // A successful apply disables Apply until the next edit.
    EXPECT_FALSE(Button("btnApply")->isEnabled());
    bool exists = false;
    EXPECT_EQ(Stored(exists).CloseTimeout, 15000);
}

TEST_F(HalvexApplyTest, ControlsEnableApplyAndEachOther)
{
    Create(QStringList{"/a", "/r"});
    QCheckBox* unlock = Check("chbAutoUnlock");
    QCheckBox* cancel = Check("chbAutoCancel");
    // With "/a" and "/r" at start, the cancel box is enabled because the unlock box is checked.
    EXPECT_TRUE(cancel->isEnabled());
    QTest::mouseClick(unlock, Qt::LeftButton);
    EXPECT_FALSE(cancel->isEnabled()) << "receipt cancel needs the unlock";
    EXPECT_TRUE(Button("btnApply")->isEnabled());
    QTest::mouseClick(unlock, Qt::LeftButton);
    EXPECT_TRUE(cancel->isEnabled());

    // Clearing Apply first shows that the TCP check box alone enables it.
    QTest::mouseClick(Button("btnApply"), Qt::LeftButton);
    ASSERT_FALSE(Button("btnApply")->isEnabled());
    QTest::mouseClick(Check("chbTCPEnabled"), Qt::LeftButton);
    EXPECT_TRUE(Control<QLineEdit>("edtTCPPort")->isEnabled());
    // The port's label follows the check box too.
    EXPECT_TRUE(window->findChild<QWidget*>("lblTCPPort")->isEnabled());
    EXPECT_TRUE(Button("btnApply")->isEnabled());

    QTest::mouseClick(Button("btnApply"), Qt::LeftButton);
    ASSERT_FALSE(Button("btnApply")->isEnabled());
    QSpinBox* timeout = Control<QSpinBox>("udTimeout");
    timeout->setFocus();
    timeout->selectAll();
    // Typed over the selected text, only the digits 2 and 5 are kept, giving 25.
    QTest::keyClicks(timeout, "x2y5");
    EXPECT_EQ(timeout->value(), 25) << "letters are dropped";
    EXPECT_TRUE(Button("btnApply")->isEnabled());

    // The port is no control of Apply: typed alone it leaves the button as it was, and OK applies it.
    QTest::mouseClick(Button("btnApply"), Qt::LeftButton);
    ASSERT_FALSE(Button("btnApply")->isEnabled());
    QLineEdit* port = Control<QLineEdit>("edtTCPPort");
    port->setFocus();
    port->selectAll();
    QTest::keyClicks(port, "2003");
    EXPECT_FALSE(Button("btnApply")->isEnabled());
    QTest::mouseClick(Button("btnOK"), Qt::LeftButton);
    EXPECT_EQ(listener->Port(), 2003);
}

// The window has no default button: Enter in the timeout takes the number typed and leaves the
// applying to the buttons.
TEST_F(HalvexApplyTest, EnterInTheTimeoutTakesTheNumberAndAppliesNothing)
{
    Create(QStringList{});
    window->SetTrayAvailable(true);
    window->ShowWindow();
    ASSERT_FALSE(Button("btnApply")->isEnabled());
    QSpinBox* timeout = Control<QSpinBox>("udTimeout");
    timeout->setFocus();
    timeout->selectAll();
    QTest::keyClicks(timeout, "40");
    // Return commits the spin box text but presses no button. The window stays shown, the Update
    // count stays at 1, and 40 s is not in force.
    QTest::keyClick(timeout, Qt::Key_Return);
    EXPECT_EQ(timeout->value(), 40);
    EXPECT_TRUE(Button("btnApply")->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(listener->Updates, 1);
    EXPECT_NE(GetServerParams().CloseTimeout, 40000);
}

TEST_F(HalvexApplyTest, ShowingTheWindowRefreshesTheSettingsAndKeepsApplyAsItWas)
{
    Create(QStringList{"/t2002"});
    window->SetTrayAvailable(true);
    ASSERT_FALSE(Button("btnApply")->isEnabled());
    // Showing refreshes the controls from the settings in force but leaves Apply enabled or
    // disabled as it was.
    window->ShowWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(Button("btnApply")->isEnabled());

    Control<QLineEdit>("edtTCPPort")->setText("9999");
    Check("chbAutoUnlock")->setChecked(true);
    ASSERT_TRUE(Button("btnApply")->isEnabled());
    QTest::mouseClick(Button("btnCancel"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(listener->Updates, 1) << "Cancel applies nothing";
    window->ShowWindow();
    EXPECT_EQ(Control<QLineEdit>("edtTCPPort")->text(), "2002") << "the settings in force again";
    EXPECT_FALSE(Check("chbAutoUnlock")->isChecked());
    // Apply stays enabled from the edits made before Cancel, although the controls now show the
    // settings in force.
    EXPECT_TRUE(Button("btnApply")->isEnabled());
}

TEST_F(HalvexApplyTest, OKAppliesAndHides)
{
    Create(QStringList{});
    window->SetTrayAvailable(true);
    window->ShowWindow();
    Check("chbAutoUnlock")->setChecked(true);
    QTest::mouseClick(Button("btnOK"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(GetServerParams().AutoPortClose);

    window->ShowWindow();
    Control<QLineEdit>("edtTCPPort")->setText("x");
    QTest::mouseClick(Button("btnOK"), Qt::LeftButton);
    // The bad port "x" makes the apply refuse with a message, so OK does not hide the window.
    EXPECT_TRUE(window->isVisible()) << "a refused apply keeps the window open";
}

TEST_F(HalvexApplyTest, MinimisingHidesTheWindow)
{
    Create(QStringList{});
    window->SetTrayAvailable(true);
    window->ShowWindow();
    window->showMinimized();
    // The hide that follows minimising happens after showMinimized returns, so the test polls for
    // it.
    EXPECT_TRUE(WaitFor([&] { return !window->isVisible(); }));
    window->ShowWindow();
    EXPECT_TRUE(window->isVisible());
    // ShowWindow brings the window back restored, not minimised.
    EXPECT_FALSE(window->isMinimized());
}

// Without a tray nothing could bring a hidden window back: OK, Cancel and minimising leave it on
// the task bar, minimised.
TEST_F(HalvexApplyTest, WithoutATrayTheWindowIsMinimisedNeverHidden)
{
    Create(QStringList{});
    // Without a tray the icon is hidden, so a hidden window would have no way back.
    window->SetTrayAvailable(false);
    EXPECT_FALSE(window->TrayIcon()->isVisible());
    const struct {
        const char* name;
        std::function<void()> putAway;
    } ways[] = {
        {"OK", [&] { QTest::mouseClick(Button("btnOK"), Qt::LeftButton); }},
        {"Отмена", [&] { QTest::mouseClick(Button("btnCancel"), Qt::LeftButton); }},
        {"minimise", [&] { window->showMinimized(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        window->ShowWindow();
        // Each way of putting the window away starts from a shown, restored window.
        ASSERT_FALSE(window->isMinimized());
        way.putAway();
        // Lets the minimise settle before the state is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->isMinimized());
        EXPECT_FALSE(window->isHidden());
    }
    window->ShowWindow();
    EXPECT_FALSE(window->isMinimized()) << "shown again, restored";
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace halvex::testing
