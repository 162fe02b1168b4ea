#pragma once
// Test helpers for the server layers: a fake device behind each shared port (serial port and
// protocol) that records its commands and notices overlapping exchanges, scoped settings, and a
// timer loop on a manual clock installed as the timer host.
#include "DriverError.h"
#include "PrinterPorts.h"
#include "ServerParams.h"
#include "TimerLoop.h"
#include "Timers.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace halvex::testing {

class FakeSerial : public ISerialPort {
public:
    void Open() override
    {
        std::lock_guard lock(FMutex);
        if (FOpenError != 0)
            throw EDriverError(FOpenError);
        if (!FOpened)
            ++FOpens;
        FOpened = true;
    }
    void Close() override
    {
        std::lock_guard lock(FMutex);
        if (FOpened)
            ++FCloses;
        FOpened = false;
    }
    void Purge() override {}
    void Write(std::string_view) override {}
    void SetCmdTimeout(std::uint32_t) override {}
    bool GetOpened() const override
    {
        std::lock_guard lock(FMutex);
        return FOpened;
    }
    std::string Read(std::uint32_t) override { throw EDriverError(kErrNoConnection); }
    bool ReadChar(char&) override { return false; }
    bool ReadChar2(char&) override { return false; }

    // Every Open raises this code (0: opens succeed).
    void FailOpens(std::int32_t code)
    {
        std::lock_guard lock(FMutex);
        FOpenError = code;
    }
    int Opens() const
    {
        std::lock_guard lock(FMutex);
        return FOpens;
    }
    int Closes() const
    {
        std::lock_guard lock(FMutex);
        return FCloses;
    }

private:
    mutable std::mutex FMutex;
    bool FOpened = false;
    int FOpens = 0;
    int FCloses = 0;
    std::int32_t FOpenError = 0;
};

// Answers each command with Answer(command); the default echoes the command code with error 0.
// TxData and RxData are "tx:" and "rx:" followed by the command and the answer.
class FakeProtocol : public IPrinterProtocol {
public:
    using AnswerFn = std::function<std::string(const std::string& command)>;

    explicit FakeProtocol(std::shared_ptr<FakeSerial> serial) : FSerial(std::move(serial)) {}

    void Send(TCommandRec& command) override
    {
        if (FInFlight.fetch_add(1) != 0)
            ++FOverlaps;
        struct Leave {
            std::atomic<int>& n;
            ~Leave() { --n; }
        } leave{FInFlight};
        AnswerFn answer;
        {
            std::lock_guard lock(FMutex);
            FCommands.push_back(command.Command);
            FTimeouts.push_back(command.Timeout);
            answer = FAnswer;
        }
        if (!FSerial->GetOpened())
            throw EDriverError(kErrNoConnection);
        command.Answer = answer ? answer(command.Command) : DefaultAnswer(command.Command);
        command.TxData = "tx:" + command.Command;
        command.RxData = "rx:" + command.Answer;
    }
    std::string Encode(std::string_view data) override { return std::string(data); }
    void Sync() override {}

    void SetAnswer(AnswerFn answer)
    {
        std::lock_guard lock(FMutex);
        FAnswer = std::move(answer);
    }
    std::vector<std::string> Commands() const
    {
        std::lock_guard lock(FMutex);
        return FCommands;
    }
    std::vector<std::int32_t> Timeouts() const
    {
        std::lock_guard lock(FMutex);
        return FTimeouts;
    }
    // Exchanges that began while another was running on the same port.
    int Overlaps() const { return FOverlaps; }

    static std::string DefaultAnswer(const std::string& command)
    {
        return command.empty() ? std::string() : std::string{command[0], '\0'};
    }

private:
    std::shared_ptr<FakeSerial> FSerial;
    mutable std::mutex FMutex;
    AnswerFn FAnswer;
    std::vector<std::string> FCommands;
    std::vector<std::int32_t> FTimeouts;
    std::atomic<int> FInFlight{0};
    std::atomic<int> FOverlaps{0};
};

// Installs itself as the device factory of new ports for its lifetime and keeps the devices it
// made, by COM number (the latest one for a number).
class FakeDevices {
public:
    struct Device {
        std::shared_ptr<FakeSerial> serial;
        std::shared_ptr<FakeProtocol> protocol;
        std::int32_t protocolType = 0;
    };

    FakeDevices()
    {
        TPrinterPorts::SetDeviceFactory([this](TConnectionParams& params) {
            Device d;
            d.serial = std::make_shared<FakeSerial>();
            d.protocol = std::make_shared<FakeProtocol>(d.serial);
            d.protocolType = params.ProtocolType;
            std::lock_guard lock(FMutex);
            if (FPrepare)
                FPrepare(params.ComNumber, d);
            FDevices[params.ComNumber] = d;
            ++FMade;
            return TPortDevice{d.serial, d.protocol};
        });
    }
    ~FakeDevices() { TPrinterPorts::SetDeviceFactory({}); }
    FakeDevices(const FakeDevices&) = delete;
    FakeDevices& operator=(const FakeDevices&) = delete;

    Device Get(std::int32_t comNumber) const
    {
        std::lock_guard lock(FMutex);
        auto it = FDevices.find(comNumber);
        return it == FDevices.end() ? Device{} : it->second;
    }
    int Made() const
    {
        std::lock_guard lock(FMutex);
        return FMade;
    }
    // Runs on every new device before a port uses it.
    void OnMake(std::function<void(std::int32_t comNumber, Device&)> prepare)
    {
        std::lock_guard lock(FMutex);
        FPrepare = std::move(prepare);
    }

private:
    mutable std::mutex FMutex;
    std::map<std::int32_t, Device> FDevices;
    std::function<void(std::int32_t, Device&)> FPrepare;
    int FMade = 0;
};

// Settings for the lifetime of the object.
class ScopedServerParams {
public:
    explicit ScopedServerParams(const TServerParams& params) : FSaved(GetServerParams()) { SetServerParams(params); }
    ~ScopedServerParams() { SetServerParams(FSaved); }
    ScopedServerParams(const ScopedServerParams&) = delete;
    ScopedServerParams& operator=(const ScopedServerParams&) = delete;

private:
    TServerParams FSaved;
};

inline TServerParams LockTimerParams(bool autoPortClose, bool autoRecCancel, std::int32_t closeTimeout)
{
    TServerParams p;
    p.AutoPortClose = autoPortClose;
    p.AutoRecCancel = autoRecCancel;
    p.CloseTimeout = closeTimeout;
    return p;
}

// A timer loop on a manual clock, the timer host for its lifetime; this thread is the main thread.
class ManualTimers {
public:
    ManualTimers() : FLoop(std::make_shared<TTimerLoop>(FClock.Function())) { FPrevious = Timers().SetHost(FLoop); }
    ~ManualTimers() { Timers().SetHost(FPrevious); }
    ManualTimers(const ManualTimers&) = delete;
    ManualTimers& operator=(const ManualTimers&) = delete;

    void Advance(std::chrono::milliseconds by) { halvex::Advance(*FLoop, FClock, by); }
    void ProcessEvents() { FLoop->ProcessEvents(); }
    TTimerLoop& Loop() { return *FLoop; }

private:
    TManualClock FClock;
    std::shared_ptr<TTimerLoop> FLoop;
    std::shared_ptr<ITimerHost> FPrevious;
};

} // namespace halvex::testing
