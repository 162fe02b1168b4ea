#pragma once
// A main window over fresh settings, a fresh virtual register and a scripted register, with the
// message boxes recorded.
#include "Dialogs.h"
#include "MainForm.h"
#include "RegistryKey.h"
#include "ScriptedRegister.h"
#include "VontelTesting.h"
#include "untDriver.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <memory>

namespace quorbin::testing {

class ShellTest : public vontel::testing::IsolatedState {
protected:
    void SetUp() override
    {
        IsolatedState::SetUp();
        FreeDriver();
    }
    void TearDown() override
    {
        window.reset();
        FreeDriver();
        IsolatedState::TearDown();
    }

    // Driver objects made from now on talk to the scripted register.
    void UseScriptedRegister()
    {
        hook = std::make_unique<vontel::ScopedCreateHook>(
            [reg = reg](vontel::Vontel& v) { v.setLink(std::make_shared<vontel::DirectLink>(reg)); });
    }

    TfmMain& Open()
    {
        window = std::make_unique<TfmMain>();
        window->show();
        window->activateWindow();
        // Focus changes, as the password box's, need the window to be the active one.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    void Close() { window.reset(); }

    template <class W = QLineEdit>
    W* Find(const char* name) const
    {
        return window->findChild<W*>(QLatin1String(name));
    }

    static common::RegistryKey Key() { return common::RegistryKey(QString::fromLatin1(kParamsKey)); }

    std::shared_ptr<vontel::ScriptedRegister> reg = std::make_shared<vontel::ScriptedRegister>();
    std::unique_ptr<vontel::ScopedCreateHook> hook;
    common::RecordingDialogs dialogs;
    common::ScopedDialogs dialogScope{dialogs};
    std::unique_ptr<TfmMain> window;
};

} // namespace quorbin::testing
