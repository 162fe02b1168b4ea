#pragma once
// One shared device port: the serial port and protocol of one COM number, used by every client
// that selects that number. Every device exchange runs under the port's exchange lock, the lock
// timer's own commands included. A client lock does not gate exchanges; it only makes other
// clients' LockPort fail.
//
// Lock order, outermost first (written once here for the whole server):
//   client list (TClients) | port list (TPrinterPorts)  -- never both at once
//   a port's exchange lock (FCS)
//   a port's state lock (FStateCS)                      -- leaf for the port's lock data
//   the timer list (TTimers), then the timer host's queue
//   the log file
// No list lock is taken while an exchange lock is held.
// Clients' exchanges (RunExchange): a client that finds the port idle runs its exchange on its own
// thread, so a lone client pays no hand-off. Exchanges that come while one runs wait in a queue,
// and the port's worker thread runs them one after another, so the line goes from one to the next
// without a thread woken in between; the client of one exchange is woken while the next one waits
// for the device's answer. Whoever runs an exchange takes the exchange lock for it, so the lock
// timer's commands and the other users of the lock interleave as before.
#include "ChangeType.h"
#include "CommandRec.h"
#include "ConnectionParams.h"
#include "IPrinterProtocol.h"
#include "ISerialPort.h"
#include "LockerRec.h"
#include "Logger.h"
#include "Timers.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace halvex {

class TPrinterPorts;

// The serial port and device protocol behind one shared port.
struct TPortDevice {
    std::shared_ptr<ISerialPort> Serial;
    std::shared_ptr<IPrinterProtocol> Protocol;
};
// Makes them over the port's parameter block (which outlives both).
using TPortDeviceFactory = std::function<TPortDevice(TConnectionParams& params)>;
// The serial port of the port map and the protocol of params.ProtocolType.
TPortDevice MakeComPortDevice(TConnectionParams& params);

// The data of the device's answer to command 0x11 after the command code and error byte; only
// the mode byte is read.
struct TStatusRec {
    std::array<std::uint8_t, 50> Data{};
    std::uint8_t ModeFr() const { return Data[15]; }
};

// The result code of an answer: the device's error byte where the answer carries one, else 0.
std::int32_t AnswerResultCode(std::string_view answer);

// What a client gets back from one exchange; copied while the exchange lock is held, because the
// port's command record is reused by the next exchange and by the lock timer.
struct TExchangeResult {
    std::string Answer;    // answer bytes without framing
    std::string RawAnswer; // the frames read
    std::string RawTxData; // the frames written
    std::int32_t ResultCode = 0;
};

// The port's lock data as one consistent copy.
struct TPortState {
    bool Locked = false;
    TLockerRec Locker;      // the holder, kept after unlocking
    bool CheckOpened = false;
};

// UnlockPort's outcome.
struct TUnlockResult {
    bool Done = false;      // the port is now free
    bool WasLocked = false; // it was locked before the call
    TLockerRec Holder;      // the holder when it was locked
};

class TPrinterPort : public std::enable_shared_from_this<TPrinterPort> {
public:
    // Holding one proves the exchange lock is held.
    using TExchangeLock = std::unique_lock<std::mutex>;

    // CreatePort: the parameter block, device and timer; the serial port stays closed. The caller
    // (the list) enters it into the list.
    static std::shared_ptr<TPrinterPort> Create(const std::shared_ptr<TPrinterPorts>& owner, std::int32_t portNumber,
                                                std::int32_t protocolType, const TPortDeviceFactory& factory);
    ~TPrinterPort();
    TPrinterPort(const TPrinterPort&) = delete;
    TPrinterPort& operator=(const TPrinterPort&) = delete;

    std::int32_t ID() const { return FID; }
    std::int32_t PortNumber() const { return FPortNumber; }
    std::int32_t ProtocolType() const { return FProtocolType; }

    // The exchange lock.
    TExchangeLock Lock();
    bool Opened(const TExchangeLock& lock) const;
    void SetBaudRate(const TExchangeLock& lock, std::int32_t value);
    void SetTimeout(const TExchangeLock& lock, std::int32_t value);
    std::int32_t BaudRate(const TExchangeLock& lock) const;
    std::int32_t Timeout(const TExchangeLock& lock) const;

    // Restarts the lock timer when clientID holds the lock, opens the serial port, and enables the
    // timer as AutoPortClose says.
    void OpenPort(const TExchangeLock& lock, std::int32_t clientID);
    // Restarts the lock timer when clientID holds the lock, closes the serial port (for every
    // client; the next exchange opens it again) and stops the timer.
    void ClosePort(const TExchangeLock& lock, std::int32_t clientID);
    // The same, taking the exchange lock.
    void ClosePort(std::int32_t clientID);

    // False, with the holder, when another client holds the lock; otherwise takes or renews it,
    // restarts the lock timer and raises ctChange. Atomic.
    bool LockPort(const TLockerRec& locker, TLockerRec* holder = nullptr);
    // Unlocks when id holds the lock or id is 0 (forced) and raises ctChange. Atomic.
    TUnlockResult UnlockPort(std::int32_t id);
    TPortState State() const;

    // A client has a receipt open with this operator password; the lock timer may cancel it.
    void OpenCheck(std::int32_t password);
    void CloseCheck();

    // One device exchange: restarts the lock timer, sends data with the command time-out (ms).
    // Device errors raise EDriverError or EPacketFormatError.
    TExchangeResult SendData(const TExchangeLock& lock, std::uint32_t cmdTimeout, std::string_view data);

    // Runs work with the exchange lock held and returns when it is done; what work throws is thrown
    // here. On the calling thread when no exchange runs or waits, else on the port's worker after
    // the work queued before it.
    void RunExchange(const std::function<void(const TExchangeLock&)>& work);
    // The exchanges waiting for the worker, the one it runs not counted.
    std::size_t QueuedExchanges() const;

    // UpdateTimer: the lock timer follows AutoPortClose and CloseTimeout.
    void UpdateTimer();
    // Disables the lock timer and updates it again, so the countdown starts anew.
    void RestartTimer();
    // The lock timer's event (main thread): cancels a receipt left open, then releases the lock.
    void LockTimerExpired();
    // The timer exists and is enabled.
    bool TimerEnabled() const;

    // The port has left the list: closes the serial port and stops the timer for good.
    void Shutdown();

private:
    TPrinterPort(std::weak_ptr<TPrinterPorts> owner, std::int32_t portNumber, std::int32_t protocolType);
    void RaiseChange(TChangeType type) const;
    TTimer& EnsureTimer();
    bool HoldsLock(std::int32_t clientID) const;
    // One of the port's own commands (10 s time-out); true when the device reports no error.
    bool SendInternalCommand(const TExchangeLock& lock, std::string_view data);
    void CancelReceipt(const TExchangeLock& lock);
    void RunOnCaller(const std::function<void(const TExchangeLock&)>& work);
    // The caller's exchange has ended: the worker takes over when exchanges wait.
    void CallerDone();
    void RunWorker();
    void StopWorker();

    const std::int32_t FID;
    const std::int32_t FPortNumber;
    const std::int32_t FProtocolType;
    const std::weak_ptr<TPrinterPorts> FOwner;
    common::TLogger FLogger{"TPrinterPort"};

    // Exchange lock: the serial port, the protocol, the command record, the parameter block.
    mutable std::mutex FCS;
    TConnectionParams FParams;
    TPortDevice FDevice;
    TCommandRec FCommand;
    TStatusRec FStatus;
    bool FShutdown = false;

    // State lock.
    mutable std::mutex FStateCS;
    bool FLocked = false;
    TLockerRec FLocker;
    bool FCheckOpened = false;
    std::int32_t FPassword = 0;
    std::unique_ptr<TTimer> FTimer; // created on first use

    // Worker lock (a leaf: nothing else is taken under it): who runs the clients' exchanges and
    // the exchanges waiting for the worker.
    enum class TRunner {
        None,   // no exchange runs or waits: the next caller runs its own
        Caller, // a client's thread runs its own exchange; others queue behind it
        Worker, // the worker runs the queued exchanges until none is left
    };
    struct TQueuedExchange {
        const std::function<void(const TExchangeLock&)>* work;
        std::promise<void> done;
    };
    mutable std::mutex FQueueCS;
    std::condition_variable FQueueWake;
    TRunner FRunner = TRunner::None;
    std::deque<TQueuedExchange*> FQueue; // empty while FRunner is None
    bool FStopWorker = false;
    std::thread FWorker; // started by the first exchange
};

} // namespace halvex
