#pragma once
// The wizard's window over a driver wired to a ScriptedRegister, on a virtual clock that lets the
// window's messages run at every wait, with its boxes recorded, a cloud service that answers from a
// script, and a temporary program folder.
#include "EngineTesting.h"

#include "Navigation.h"
#include "WizardPage.h"
#include "frmNimbar.h"
#include "pages/AccountChoicePage.h"
#include "pages/AuthAccountPage.h"
#include "pages/CurrentDevicePage.h"
#include "pages/FindDevicesPage.h"

#include "CloudSettings.h"
#include "Cp1251.h"
#include "ErrorLog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace nimbar::testing {

// The cloud service as the engine's transport sees it: the requests made, answers in order.
struct ScriptedCloud {
    QStringList bodies, methods;
    QStringList answers;

    TSendDataToHTTP Func()
    {
        return [this](const QString& data, const QString& url, QString&) {
            bodies << data;
            methods << url.section(u'/', -1);
            return answers.isEmpty() ? QStringLiteral("{\"IsSucess\":false}") : answers.takeFirst();
        };
    }
};

inline const QString kPorts = QStringLiteral("COM1\r\n");

class WizardTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        clock->onProcessMessages = [] { QCoreApplication::processEvents(); };
        programDir = QString::fromStdString(dir_ / "program");
        QDir().mkpath(programDir);
    }
    void TearDown() override
    {
        window.reset();
        EngineTest::TearDown();
    }

    TfrmNimbar::Options WindowOptions(QString ports)
    {
        TfrmNimbar::Options o;
        o.programDir = programDir;
        o.engineDeps = [this, ports] {
            TNimbar::Deps deps;
            LateBoundFactory factory = DefaultDriverFactory();
            deps.createObject = failDriver ? LateBoundFactory([](std::string_view) -> std::unique_ptr<LateBoundObject> {
                throw std::runtime_error("no driver");
            })
                                           : LateBoundFactory([factory, ports](std::string_view id) {
                                                 return std::make_unique<ScriptedPorts>(factory(id), ports);
                                             });
            deps.clock = clock;
            deps.cloudBaseUrl = cloudBaseUrl;
            deps.callGivenUpBoundMs = callGivenUpBoundMs;
            return deps;
        };
        o.transportSettings = [this] {
            TransportSettings s;
            s.programDir = programDir;
            s.privateDir = QString::fromStdString(dir_ / "private");
            s.caFile = caFile;
            s.keyPassPhrase = keyPassPhrase;
            s.retryPauseMs = 10;
            return s;
        };
        o.announcementPort = 0; // any free port
        return o;
    }

    // Creates and shows the window (its engine is made as it is shown); the ports are those the
    // driver lists.
    void Open(QString ports = kPorts)
    {
        vontel::ScopedCreateHook hook([this](vontel::Vontel& object) {
            object.setLink(std::make_shared<vontel::DirectLink>(target ? target : std::shared_ptr<vontel::Register>(reg)));
            object.setJournal(journal);
        });
        window = std::make_unique<TfrmNimbar>(WindowOptions(std::move(ports)));
        window->show();
        if (window->HasEngine() && scriptedCloud)
            window->Engine().setSendTessoraFunc(cloud.Func());
    }

    // A register that answers the model query, with its serial number.
    void ScriptDevice(const char16_t* serial = u"0012345678")
    {
        reg->Answer("ExchangeBytes", 0, {{"TransferBytes", DeviceTypeAnswer(common::Utf8ToCp1251("ККТ-Тест"))}});
        reg->Answer("ReadSerialNumber", 0, {{"SerialNumber", vontel::Text(serial)}});
    }
    // The reads of one device read, in the engine's order: SD card, DNS, UIN, then Quil on,
    // period, hide goods, Zarn on, period, upgrade.
    void ScriptReads(int sdCard, const TMonitoringSettings& m)
    {
        reg->Answer("GetTableStruct", 0, {{"FieldNumber", vontel::Integer{12}}});
        for (vontel::Integer v : {sdCard, 8, 8, 8, 8})
            reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", v}});
        reg->Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::Text(u"UIN-77")}});
        for (vontel::Integer v : {m.QuilEnabled, m.QuilTimeout, m.QuilHide, m.ZarnEnabled, m.ZarnTimeout, m.ZarnUpgrade})
            reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", v}});
    }
    static TMonitoringSettings DeviceOwnSettings()
    {
        TMonitoringSettings m;
        m.QuilEnabled = 0;
        m.QuilTimeout = 600;
        m.QuilHide = 1;
        m.ZarnEnabled = 0;
        m.ZarnTimeout = 900;
        m.ZarnUpgrade = 0;
        return m;
    }
    void ScriptToken(const char16_t* token = u"TOKEN-1")
    {
        reg->Answer("GenerateQuilToken", 0, {{"Token", vontel::Text(token)}});
    }

    // ---- driving the window
    int Page() const { return window->ActivePageIndex(); }
    void Forward() { window->ForwardButton()->click(); }
    void Back() { window->BackButton()->click(); }
    template <class P>
    P& PageAs(int index) const
    {
        return window->PageAs<P>(index);
    }
    TCurrentDevicePage& DevicePage() const { return PageAs<TCurrentDevicePage>(kCurrentDevicePage); }
    // From the welcome page to the token page: the search, then the device set-up.
    void ToTokenPage()
    {
        Forward();
        ASSERT_EQ(Page(), kFindDevicesPage);
        Forward();
        ASSERT_EQ(Page(), kComplimentPage) << DevicePage().StatusMemo()->Lines().join(u'\n').toStdString();
    }
    // On to the account choice (through the settings pages), then to the login page.
    void ToAuthPage(TAccountChoice choice)
    {
        while (Page() < kAccountChoicePage) {
            const int before = Page();
            Forward();
            ASSERT_GT(Page(), before);
        }
        PageAs<TAccountChoicePage>(kAccountChoicePage).ChoiceButton(choice)->click();
        Forward();
        ASSERT_EQ(Page(), kAuthAccountPage);
    }
    void TypeCredentials(const QString& login, const QString& password)
    {
        TAuthAccountPage& auth = PageAs<TAuthAccountPage>(kAuthAccountPage);
        auth.LoginField()->setText(login);
        auth.PasswordField()->setText(password);
        auth.RepeatedPasswordField()->setText(password);
    }
    // A settings file in the program's folder.
    void WriteSettingsFile(const QByteArray& text, const QString& name = QStringLiteral("auto.zvk"))
    {
        QFile f(programDir + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The texts of the boxes shown, line breaks as the boxes show them.
    QStringList Boxes() const
    {
        QStringList texts;
        for (const auto& m : dialogs.messages)
            texts << m.text;
        return texts;
    }
    static QString Shown(QString text)
    {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return text.replace(u'\r', u'\n');
    }
    std::vector<std::string> Table23Writes() const { return nimbar::testing::Table23Writes(*reg); }

    QString programDir;
    ScriptedCloud cloud;
    // False: the window's own transport posts to cloudBaseUrl.
    bool scriptedCloud = true;
    QString cloudBaseUrl = QStringLiteral("https://cloud.test:444/api/");
    // The transport's CA file and the pass phrase of the client key it finds.
    QString caFile;
    QString keyPassPhrase = CloudSettings().keyPassPhrase; // opens the built-in key
    bool failDriver = false;
    // How long a cancel waits for a register call it gave up on, before the settings are written back.
    int callGivenUpBoundMs = kDriverCallBoundMs;
    // The register the driver talks to, when not reg itself (one that wraps it).
    std::shared_ptr<vontel::Register> target;
    std::unique_ptr<TfrmNimbar> window;
};

} // namespace nimbar::testing
