/*
 * Runs one shared device port: its serial port and protocol, the client lock with its lock timer,
 * and the hand-off of client exchanges between callers' threads and one worker thread. RunExchange
 * runs the work on the caller when the port is idle and otherwise queues it. CallerDone passes the
 * queue to the worker, which runs the items in order and wakes each client once the next exchange
 * waits on the device. Lock data lives under FStateCS and device data under FCS. The lock timer's
 * event goes through the exchange lock to cancel an open receipt and release the lock.
 */
#include "PrinterPort.h"

#include "ComPort.h"
#include "PrinterPorts.h"
#include "PrinterProtocolFactory.h"
#include "ServerParams.h"
#include "WaitHook.h"

#include <atomic>
#include <exception>
#include <optional>

namespace halvex {

namespace {

// Port IDs count up from 1 across the process, so each port gets its own; the list's change event
// carries this ID.
std::atomic<std::int32_t> gNextPortID{1};

constexpr std::uint8_t kReadStatusCommand = 0x11;
constexpr std::uint8_t kCancelReceiptCommand = 0x88;
constexpr std::int32_t kInternalCommandTimeout = 10000;
// Mode 8: a receipt is open.
constexpr std::uint8_t kModeReceiptOpen = 8;

// The command byte followed by the password's four bytes, lowest first; e.g. code 0x11 with
// password 30 gives 0x11, 0x1E, 0x00, 0x00, 0x00. A negative password keeps its bit pattern
// through the unsigned cast.
std::string CommandWithPassword(std::uint8_t code, std::int32_t password)
{
    const auto p = static_cast<std::uint32_t>(password);
    return {static_cast<char>(code), static_cast<char>(p & 0xFF), static_cast<char>((p >> 8) & 0xFF),
            static_cast<char>((p >> 16) & 0xFF), static_cast<char>((p >> 24) & 0xFF)};
}

// Reads the byte as unsigned, so bytes from 0x80 up compare correctly with 0xFF where char is
// signed.
std::uint8_t Byte(std::string_view data, std::size_t index)
{
    return static_cast<std::uint8_t>(data[index]);
}

} // namespace

TPortDevice MakeComPortDevice(TConnectionParams& params)
{
    auto serial = std::make_shared<TComPort>(params);
    auto protocol = GetProtocolFactory(params.ProtocolType).Instance(serial, params);
    return {std::move(serial), std::move(protocol)};
}

// E.g. {0xFF, 0x12, 0x03} gives 3 and {0x10, 0x05} gives 5, while {0xFF, 0x12} or a single byte
// gives 0.
std::int32_t AnswerResultCode(std::string_view answer)
{
    if (answer.size() >= 3)
        return Byte(answer, 0) == 0xFF ? Byte(answer, 2) : 0;
    if (answer.size() == 2 && Byte(answer, 0) != 0xFF)
        return Byte(answer, 1);
    return 0;
}

TPrinterPort::TPrinterPort(std::weak_ptr<TPrinterPorts> owner, std::int32_t portNumber, std::int32_t protocolType)
    : FID(gNextPortID++), FPortNumber(portNumber), FProtocolType(protocolType), FOwner(std::move(owner))
{
    FParams.ComNumber = portNumber;
    FParams.ProtocolType = protocolType;
}

std::shared_ptr<TPrinterPort> TPrinterPort::Create(const std::shared_ptr<TPrinterPorts>& owner, std::int32_t portNumber,
                                                   std::int32_t protocolType, const TPortDeviceFactory& factory)
{
    // Uses new rather than make_shared because the constructor is private; the device is made over
    // FParams, which belongs to the port.
    std::shared_ptr<TPrinterPort> port(new TPrinterPort(owner, portNumber, protocolType));
    port->FDevice = factory(port->FParams);
    port->FTimer = std::make_unique<TTimer>();
    // The timer's event may come after the port is gone; it holds the port only while it runs.
    std::weak_ptr<TPrinterPort> weak = port;
    port->FTimer->SetOnTimer([weak] {
        if (auto p = weak.lock())
            p->LockTimerExpired();
    });
    // Applies the current settings, so a new port's timer already follows AutoPortClose and
    // CloseTimeout.
    port->UpdateTimer();
    return port;
}

TPrinterPort::~TPrinterPort()
{
    // The worker is joined first: it does not return while it holds the Worker role with exchanges
    // queued, so those run before Shutdown closes the serial port.
    StopWorker();
    Shutdown();
}

void TPrinterPort::RunExchange(const std::function<void(const TExchangeLock&)>& work)
{
    std::unique_lock queue(FQueueCS);
    // On an idle port this thread claims the runner role and runs the work itself, outside
    // FQueueCS, so that others can queue meanwhile.
    if (FRunner == TRunner::None) {
        FRunner = TRunner::Caller;
        queue.unlock();
        RunOnCaller(work);
        return;
    }
    // The runner takes it up: a caller hands the queue to the worker when it is done, and the
    // worker looks at the queue before it rests, so nobody needs waking here.
    TQueuedExchange item{&work, {}};
    std::future<void> done = item.done.get_future();
    // Started under FQueueCS, so at most one worker thread exists; it runs until StopWorker.
    if (!FWorker.joinable())
        FWorker = std::thread([this] { RunWorker(); });
    FQueue.push_back(&item);
    queue.unlock();
    done.get(); // rethrows what the work threw
}

void TPrinterPort::RunOnCaller(const std::function<void(const TExchangeLock&)>& work)
{
    // The guard runs CallerDone even when work throws, so the queue is never left behind a Caller
    // role that nobody will hand on.
    struct THandOn {
        TPrinterPort& port;
        ~THandOn() { port.CallerDone(); }
    } handOn{*this};
    // Given back before the worker is woken, so that it does not wake only to wait for the lock.
    TExchangeLock lock = Lock();
    work(lock);
}

void TPrinterPort::CallerDone()
{
    {
        std::lock_guard queue(FQueueCS);
        // With nothing queued the port goes idle. Otherwise the role passes to the worker under
        // this same lock, so a newcomer sees Worker and queues instead of running alongside it.
        if (FQueue.empty()) {
            FRunner = TRunner::None;
            return;
        }
        FRunner = TRunner::Worker;
    }
    // The worker's wait predicate checks FRunner, so a worker that is not yet waiting still sees
    // the change.
    FQueueWake.notify_one();
}

std::size_t TPrinterPort::QueuedExchanges() const
{
    std::lock_guard queue(FQueueCS);
    return FQueue.size();
}

void TPrinterPort::RunWorker()
{
    // The client whose exchange ended last is told when the next exchange first waits for the
    // device (or ends), so waking it keeps no exchange off the line; with nothing queued, at once.
    std::optional<std::promise<void>> ended;
    // Fulfils the previous client's promise at most once; only this thread touches ended.
    auto tell = [&ended] {
        if (ended) {
            ended->set_value();
            ended.reset();
        }
    };
    std::unique_lock queue(FQueueCS);
    for (;;) {
        // When the last queued item is done, the port goes idle here and its client is told
        // outside FQueueCS.
        if (FRunner == TRunner::Worker && FQueue.empty()) {
            // Nothing waits: the next caller runs its own exchange.
            FRunner = TRunner::None;
            queue.unlock();
            tell();
            queue.lock();
            continue;
        }
        // A stop also wakes it, but items still queued under the Worker role run before it
        // returns.
        FQueueWake.wait(queue, [this] { return FStopWorker || (FRunner == TRunner::Worker && !FQueue.empty()); });
        if (FRunner != TRunner::Worker)
            return; // stopping, nothing left, every client told
        TQueuedExchange* item = FQueue.front();
        FQueue.pop_front();
        queue.unlock();
        // The caller's item may go as soon as its result is set: the promise is taken out first.
        std::promise<void> done = std::move(item->done);
        // Hooks tell into this exchange's first wait on the device; it is cleared after the work
        // so the hook does not outlive this frame's tell.
        SetBeforeWait(tell);
        std::exception_ptr error;
        try {
            TExchangeLock lock = Lock();
            (*item->work)(lock);
        } catch (...) {
            error = std::current_exception();
        }
        SetBeforeWait(nullptr);
        tell(); // the work never waited
        // A failed exchange's client gets its error at once. A successful one waits in ended until
        // the next exchange waits or the queue empties; e.g. with B queued behind A, A's client
        // wakes when B first waits for the device.
        if (error)
            done.set_exception(error);
        else
            ended = std::move(done);
        queue.lock();
    }
}

void TPrinterPort::StopWorker()
{
    {
        std::lock_guard queue(FQueueCS);
        // Set under FQueueCS so a worker between its predicate check and its wait cannot miss it.
        FStopWorker = true;
    }
    FQueueWake.notify_all();
    if (FWorker.joinable())
        FWorker.join();
}

void TPrinterPort::Shutdown()
{
    std::lock_guard lock(FCS);
    // Called from the last link and again from the destructor; the flag makes the second call do
    // nothing.
    if (FShutdown)
        return;
    FShutdown = true;
    try {
        if (FDevice.Serial)
            FDevice.Serial->Close();
    } catch (const std::exception& e) {
        // Close errors are logged rather than thrown, because the destructor calls this.
        FLogger.Error("Shutdown", &e);
    }
    if (FTimer)
        FTimer->SetEnabled(false);
}

void TPrinterPort::RaiseChange(TChangeType type) const
{
    // Once the list is gone, no event is raised.
    if (auto owner = FOwner.lock())
        owner->RaiseChange(FID, type);
}

TPrinterPort::TExchangeLock TPrinterPort::Lock()
{
    return TExchangeLock(FCS);
}

bool TPrinterPort::Opened(const TExchangeLock&) const
{
    // False when no serial port was made.
    return FDevice.Serial && FDevice.Serial->GetOpened();
}

void TPrinterPort::SetBaudRate(const TExchangeLock&, std::int32_t value)
{
    FParams.BaudRate = value;
}

void TPrinterPort::SetTimeout(const TExchangeLock&, std::int32_t value)
{
    FParams.Timeout = value;
}

std::int32_t TPrinterPort::BaudRate(const TExchangeLock&) const
{
    return FParams.BaudRate;
}

std::int32_t TPrinterPort::Timeout(const TExchangeLock&) const
{
    return FParams.Timeout;
}

bool TPrinterPort::HoldsLock(std::int32_t clientID) const
{
    std::lock_guard lock(FStateCS);
    return FLocked && FLocker.ID == clientID;
}

void TPrinterPort::OpenPort(const TExchangeLock&, std::int32_t clientID)
{
    if (HoldsLock(clientID))
        RestartTimer();
    FDevice.Serial->Open();
    FTimer->SetEnabled(GetServerParams().AutoPortClose);
}

void TPrinterPort::ClosePort(const TExchangeLock&, std::int32_t clientID)
{
    if (HoldsLock(clientID))
        RestartTimer();
    FDevice.Serial->Close();
    FTimer->SetEnabled(false);
}

void TPrinterPort::ClosePort(std::int32_t clientID)
{
    TExchangeLock lock = Lock();
    ClosePort(lock, clientID);
}

bool TPrinterPort::LockPort(const TLockerRec& locker, TLockerRec* holder)
{
    {
        std::lock_guard lock(FStateCS);
        // A client that already holds the lock succeeds and overwrites the record, renewing it;
        // e.g. with client 5 holding, LockPort from client 7 fails and holder->ID is 5.
        if (FLocked && FLocker.ID != locker.ID) {
            if (holder)
                *holder = FLocker;
            return false;
        }
        FLocked = true;
        FLocker = locker;
    }
    // Both run after FStateCS is released, which keeps that lock a leaf.
    RestartTimer();
    RaiseChange(TChangeType::ctChange);
    return true;
}

TUnlockResult TPrinterPort::UnlockPort(std::int32_t id)
{
    TUnlockResult result;
    {
        std::lock_guard lock(FStateCS);
        result.WasLocked = FLocked;
        result.Holder = FLocker;
        // E.g. with client 5 holding, UnlockPort(7) returns Done false, WasLocked true and
        // Holder.ID 5, and raises nothing. On a free port FLocker.ID is 0, so any nonzero id
        // fails; id 0 always unlocks and raises ctChange.
        if (id != 0 && FLocker.ID != id)
            return result;
        FLocked = false;
        // Only the ID is cleared; the rest of the record stays for State.
        FLocker.ID = 0;
        result.Done = true;
    }
    RaiseChange(TChangeType::ctChange);
    return result;
}

TPortState TPrinterPort::State() const
{
    std::lock_guard lock(FStateCS);
    // One copy under FStateCS, so Locked, Locker and CheckOpened agree with each other.
    return {FLocked, FLocker, FCheckOpened};
}

void TPrinterPort::OpenCheck(std::int32_t password)
{
    std::lock_guard lock(FStateCS);
    FCheckOpened = true;
    // Kept for CancelReceipt, which sends it with both of its commands.
    FPassword = password;
}

void TPrinterPort::CloseCheck()
{
    std::lock_guard lock(FStateCS);
    FCheckOpened = false;
}

TExchangeResult TPrinterPort::SendData(const TExchangeLock&, std::uint32_t cmdTimeout, std::string_view data)
{
    // Every exchange restarts the lock timer, whichever client sends it.
    RestartTimer();
    FCommand.Timeout = static_cast<std::int32_t>(cmdTimeout);
    FCommand.Command.assign(data);
    FDevice.Protocol->Send(FCommand);
    return {FCommand.Answer, FCommand.RxData, FCommand.TxData, AnswerResultCode(FCommand.Answer)};
}

void TPrinterPort::UpdateTimer()
{
    const TServerParams params = GetServerParams();
    FTimer->SetEnabled(params.AutoPortClose);
    // A negative CloseTimeout clamps to 0; e.g. -5 gives an interval of 0.
    FTimer->SetInterval(static_cast<std::uint32_t>(std::max<std::int32_t>(params.CloseTimeout, 0)));
}

void TPrinterPort::RestartTimer()
{
    FTimer->SetEnabled(false);
    UpdateTimer();
}

bool TPrinterPort::TimerEnabled() const
{
    return FTimer->Enabled();
}

bool TPrinterPort::SendInternalCommand(const TExchangeLock&, std::string_view data)
{
    // Unlike SendData, this does not restart the lock timer, so the timer's own commands do not
    // postpone its next event.
    FCommand.Command.assign(data);
    FCommand.Timeout = kInternalCommandTimeout;
    FDevice.Protocol->Send(FCommand);
    const std::string& a = FCommand.Answer;
    if (a.size() < 2)
        return false;
    std::uint8_t error = 0;
    // E.g. {0x11, 0x00, ...} gives code 0x11 with error 0, and {0xFF, 0x01, 0x00} gives code
    // 0x01FF with error 0; any nonzero error byte returns false.
    if (Byte(a, 0) == 0xFF) {
        if (a.size() < 3)
            return false;
        FCommand.Code = static_cast<std::uint16_t>(Byte(a, 0) | (Byte(a, 1) << 8));
        error = Byte(a, 2);
    } else {
        FCommand.Code = Byte(a, 0);
        error = Byte(a, 1);
    }
    if (error != 0)
        return false;
    // Only the status answer fills FStatus, with at most 50 bytes taken from offset 2; a shorter
    // answer leaves the later bytes as they were.
    if (FCommand.Code == kReadStatusCommand) {
        const std::size_t n = std::min<std::size_t>(a.size() - 2, FStatus.Data.size());
        std::copy_n(a.begin() + 2, n, FStatus.Data.begin());
    }
    return true;
}

void TPrinterPort::CancelReceipt(const TExchangeLock& lock)
{
    std::int32_t password = 0;
    {
        std::lock_guard state(FStateCS);
        // Copied under FStateCS, which is taken inside the exchange lock as the lock order allows.
        password = FPassword;
    }
    if (!SendInternalCommand(lock, CommandWithPassword(kReadStatusCommand, password)))
        return;
    // Compares the low four bits of the mode byte; e.g. 0x28 counts as a receipt open, 0x29 does
    // not.
    if ((FStatus.ModeFr() & 0x0F) != kModeReceiptOpen)
        return;
    if (SendInternalCommand(lock, CommandWithPassword(kCancelReceiptCommand, password))) {
        std::lock_guard state(FStateCS);
        // Cleared only when the cancel succeeds, so a failed cancel is tried again at the next
        // timer event.
        FCheckOpened = false;
    }
}

void TPrinterPort::LockTimerExpired()
{
    // Read once as a copy, so settings changed during this event take effect at the next one.
    const TServerParams params = GetServerParams();
    if (params.AutoRecCancel) {
        try {
            // Waits for any running exchange, so the timer's commands never interleave with a
            // client's commands.
            TExchangeLock lock = Lock();
            if (!FShutdown && Opened(lock) && State().CheckOpened)
                CancelReceipt(lock);
        } catch (const std::exception& e) {
            // Tried again at the next event: the receipt flag stays set.
            FLogger.Error("LockTimerExpired", &e);
        }
    }
    // A forced unlock: it releases whoever holds the lock and raises ctChange at every event, even
    // when the port was already free.
    if (params.AutoPortClose)
        UnlockPort(0);
}

} // namespace halvex
