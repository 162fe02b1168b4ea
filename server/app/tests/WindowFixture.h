#pragma once
// The server window on fake devices and a listener the test scripts, with recorded message boxes
// and a fresh settings key.
#include "Dialogs.h"
#include "EError.h"
#include "MainForm.h"
#include "PortsTesting.h"
#include "QtTimerHost.h"
#include "RegistryKey.h"
#include "ServerSettings.h"
#include "TCPListener.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace halvex::testing {

// Records what the window gives it; Update answers from a script (started when it is empty).
class FakeListener : public ITCPListener {
public:
    enum class Outcome { Started, Declined, Failed };

    std::int32_t Port() const override { return FPort; }
    void SetPort(std::int32_t value) override { FPort = value; }
    bool Enabled() const override { return FEnabled; }
    void SetEnabled(bool value) override { FEnabled = value; }
    bool Update() override
    {
        ++Updates;
        const Outcome outcome = Script.empty() ? Outcome::Started : Script.front();
        if (!Script.empty()) Script.pop_front();
        if (outcome == Outcome::Failed) throw common::EError("Адрес уже используется");
        return outcome == Outcome::Started;
    }

    std::deque<Outcome> Script;
    int Updates = 0;

private:
    std::int32_t FPort = 211;
    bool FEnabled = false;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ClearKey(); }
    void TearDown() override
    {
        window.reset();
        ClearKey();
    }

    static void ClearKey() { common::RegistryKey(QString::fromLatin1(kServerParamsKey)).deleteKey(); }

    // The window as the program makes it, with the listener's answers scripted.
    void Create(const TStartSettings& start, std::deque<FakeListener::Outcome> script = {})
    {
        auto fake = std::make_unique<FakeListener>();
        fake->Script = std::move(script);
        listener = fake.get();
        window = std::make_unique<TfmMain>(std::move(fake), start);
        // The message loop starts, as in the program.
        QCoreApplication::processEvents();
    }
    void Create(const QStringList& params, std::deque<FakeListener::Outcome> script = {})
    {
        Create(StartSettings(params, false), std::move(script));
    }

    template <class T>
    T* Control(const char* name) const
    {
        T* control = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QTreeWidget* Ports() const { return Control<QTreeWidget>("lvPorts"); }
    QTreeWidget* ClientList() const { return Control<QTreeWidget>("lvClients"); }
    QPushButton* Button(const char* name) const { return Control<QPushButton>(name); }
    QCheckBox* Check(const char* name) const { return Control<QCheckBox>(name); }

    static QStringList RowTexts(const QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int c = 0; item && c < item->columnCount(); ++c)
            texts << item->text(c);
        return texts;
    }
    static QStringList Row(const QTreeWidget* list, int index) { return RowTexts(list->topLevelItem(index)); }

    // Lets the queued change events reach the window until the condition holds.
    static bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

    std::vector<QString> MessageTexts() const
    {
        std::vector<QString> texts;
        for (const auto& m : dialogs.messages)
            texts.push_back(m.text);
        return texts;
    }

    TScopedQtTimerHost timers;
    FakeDevices devices;
    common::RecordingDialogs dialogs;
    common::ScopedDialogs dialogsScope{dialogs};
    ScopedServerParams params{TServerParams{}};
    FakeListener* listener = nullptr;
    std::unique_ptr<TfmMain> window;
};

} // namespace halvex::testing
