#pragma once
// The device engine over a real driver object wired to a ScriptedRegister (or to the in-process
// virtual register), a virtual clock, and a record of every event the engine raised.
#include "Nimbar.h"
#include "VontelObject.h"

#include "Dialogs.h"

#include "BinUtils.h"
#include "Journal.h"
#include "ScriptedRegister.h"
#include "VontelTesting.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace nimbar::testing {

// Time passes only when the engine sleeps.
class FakeClock : public EngineClock {
public:
    qint64 now = 0;
    std::function<void()> onProcessMessages;

    qint64 TickCount() override { return now; }
    void Sleep(int milliseconds) override { now += milliseconds; }
    void ProcessMessages() override
    {
        if (onProcessMessages)
            onProcessMessages();
    }
    QDateTime Now() override { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); }
};

// The driver object with the port list of a test machine in place of the port map's.
class ScriptedPorts : public LateBoundObject {
public:
    ScriptedPorts(std::unique_ptr<LateBoundObject> inner, QString ports) : fInner(std::move(inner)), fPorts(std::move(ports)) {}
    void Set(std::string_view name, const QVariant& value) override { fInner->Set(name, value); }
    QVariant Get(std::string_view name) override { return fInner->Get(name); }
    QVariant Call(std::string_view name) override
    {
        return name == "GetPortNames" ? QVariant(fPorts) : fInner->Call(name);
    }

private:
    std::unique_ptr<LateBoundObject> fInner;
    QString fPorts;
};

struct Events {
    std::vector<std::pair<QString, bool>> status;          // text, replace last
    std::vector<std::tuple<QString, int, int>> devices;    // text, modify, connection type (-1: none)
    std::vector<std::pair<int, int>> progress;             // value, maximum
    std::vector<QString> portLists;
    int advanced() const
    {
        int sum = 0;
        for (auto [value, maximum] : progress)
            if (value > 0)
                sum += value;
        return sum;
    }
    std::vector<QString> statusTexts() const
    {
        std::vector<QString> texts;
        for (const auto& s : status)
            texts.push_back(s.first);
        return texts;
    }
};

// Isolated state folder and port map; the engine created through the driver's creation hook.
class EngineTest : public vontel::testing::IsolatedState {
protected:
    void SetUp() override
    {
        IsolatedState::SetUp();
        clock = std::make_shared<FakeClock>();
    }
    void TearDown() override
    {
        engine.reset();
        IsolatedState::TearDown();
    }

    // wireToScript: the driver talks to reg; otherwise to the port map's virtual registers.
    // ports: the port list the driver reports; nothing = the port map's.
    void CreateEngine(bool wireToScript = true, std::optional<QString> ports = QStringLiteral("COM1\r\n"))
    {
        vontel::ScopedCreateHook hook([this, wireToScript](vontel::Vontel& object) {
            if (wireToScript)
                object.setLink(std::make_shared<vontel::DirectLink>(reg));
            object.setJournal(journal);
        });
        TNimbar::Deps deps;
        LateBoundFactory factory = DefaultDriverFactory();
        if (ports)
            deps.createObject = [factory, ports](std::string_view id) -> std::unique_ptr<LateBoundObject> {
                return std::make_unique<ScriptedPorts>(factory(id), *ports);
            };
        else
            deps.createObject = factory;
        deps.clock = clock;
        deps.cloudBaseUrl = QStringLiteral("https://cloud.test:444/api/");
        engine = std::make_unique<TNimbar>(std::move(deps));
        Connect(*engine);
    }

    void Connect(TNimbar& e)
    {
        e.setOnFindDevicesEventStatus([this](const QString& text, bool replace) { events.status.emplace_back(text, replace); });
        e.setOnFindDevicesEventNewDev([this](const QString& text, const TDeviceParameters* dev, std::uint8_t modify) {
            events.devices.emplace_back(text, modify, dev ? dev->ConnectionType : -1);
        });
        e.setOnNimbarProgressStatus([this](int value, int maximum) { events.progress.emplace_back(value, maximum); });
        e.setOnComPortsListEvent([this](const QString& ports) { events.portLists.push_back(ports); });
    }

    // The journal's lines of one kind of entry: "set X=..." or "call M=...".
    std::vector<std::string> Calls() const { return journal->calls(); }
    std::vector<std::string> Lines() const { return journal->lines(); }

    std::shared_ptr<vontel::ScriptedRegister> reg = std::make_shared<vontel::ScriptedRegister>();
    std::shared_ptr<vontel::MemoryJournal> journal = std::make_shared<vontel::MemoryJournal>();
    std::shared_ptr<FakeClock> clock;
    std::unique_ptr<TNimbar> engine;
    Events events;
    common::RecordingDialogs dialogs;
    common::ScopedDialogs dialogsInUse{dialogs};
};

// The values a register was written in table 23, as "field=value", in order.
inline std::vector<std::string> Table23Writes(const vontel::ScriptedRegister& reg)
{
    std::vector<std::string> writes;
    for (const auto& call : reg.CallsOf("WriteTable"))
        writes.push_back(vontel::ToUtf8(vontel::ToText(*call.Input("FieldNumber"))) + "=" +
                         vontel::ToUtf8(vontel::ToText(*call.Input("ValueOfFieldString"))));
    return writes;
}

// The answer of the device-type command with the given model name (its first 8 bytes are the
// command, the error byte and six type bytes), as hex text.
inline vontel::Text DeviceTypeAnswer(std::string_view modelCp1251)
{
    std::string bytes = std::string("\xFC\x00\x00\x04\x01\x01\x10\x00", 8) + std::string(modelCp1251);
    return vontel::FromUtf8(common::StrToHex(bytes));
}

} // namespace nimbar::testing
