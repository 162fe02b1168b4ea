/*
 * Implements the per-client automation object and the process-wide count of live objects. Each
 * THalvex takes a unique id from an atomic counter and raises the shared count. Its destructor
 * unlocks and closes its port, leaves the client list and drops its port hold. It lowers the count
 * last, which can run the last-release hook and wake WaitUntilNone. Port work goes through
 * SelectPort, which keeps one port link per object. Members that map errors route exceptions
 * through HandleException into FResultCode and FResultDescription.
 */
#include "Halvex.h"

#include "DriverError.h"
#include "EError.h"
#include "Frame2.h"
#include "HexData.h"
#include "LangUtils.h"
#include "HalvexResultCodes.h"
#include "untVInfo.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <unistd.h>

namespace halvex {

namespace {

// Ids start at 1, and the atomic increment gives each constructor its own number across threads.
std::atomic<std::int32_t> gNextClientID{1};

// Live objects.
std::mutex gObjectsCS;
std::condition_variable gObjectsGone;
std::size_t gObjects = 0;
std::function<void()> gOnLastRelease;

void ObjectCreated()
{
    std::lock_guard lock(gObjectsCS);
    ++gObjects;
}

void ObjectReleased()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(gObjectsCS);
        // The hook is copied under the lock and run after it is released, so it may call back into
        // ComObjects without deadlocking.
        if (--gObjects == 0)
            handler = gOnLastRelease;
    }
    gObjectsGone.notify_all();
    if (handler)
        handler();
}

// A client's time-out in range, else the error the client sees.
std::uint32_t CheckedTimeout(std::int32_t value)
{
    // A negative value or any value above kMaxClientTimeout is refused with the timeout message.
    if (value < 0 || value > kMaxClientTimeout)
        throw common::EError(common::GetRes("Некорректное значение таймаута"));
    return static_cast<std::uint32_t>(value);
}

} // namespace

namespace ComObjects {

std::size_t Count()
{
    std::lock_guard lock(gObjectsCS);
    return gObjects;
}

bool WaitUntilNone(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(gObjectsCS);
    // The predicate is rechecked on every wake. The result is true once the count reaches zero,
    // and false only if the deadline passes first.
    return gObjectsGone.wait_until(lock, deadline, [] { return gObjects == 0; });
}

void SetOnLastRelease(std::function<void()> handler)
{
    std::lock_guard lock(gObjectsCS);
    gOnLastRelease = std::move(handler);
}

} // namespace ComObjects

THalvex::THalvex() : FID(gNextClientID++)
{
    ObjectCreated();
}

THalvex::~THalvex()
{
    // UnlockPort may throw, and an exception must not leave a destructor, so it is dropped here.
    try {
        UnlockPort();
    } catch (const std::exception&) {
    }
    ClosePort();
    FClientsLink.Clients().Remove(this);
    // The port link is reset only after the unlock and close steps, because both of them reach the
    // port through it.
    FPortLink.reset();
    ObjectReleased();
}

std::int32_t THalvex::Success()
{
    FResultDescription = common::GetRes("Ошибок нет");
    return kResultOk;
}

std::int32_t THalvex::HandleException(const std::exception& e)
{
    // An EDriverError supplies its own code, and any other exception becomes kResultGeneric.
    const auto* driverError = dynamic_cast<const EDriverError*>(&e);
    const std::int32_t code = driverError ? driverError->ErrorCode() : kResultGeneric;
    FResultCode = code;
    FResultDescription = e.what();
    return code;
}

std::int32_t THalvex::PortLockedError(const TLockerRec& holder)
{
    char details[64];
    // Builds the tail so the text reads: message, space, computer name, ".pid.'", application
    // name, "'".
    std::snprintf(details, sizeof details, ".%d.'", static_cast<std::int32_t>(holder.AppPID));
    FResultDescription = common::GetRes("Порт заблокирован") + " " + holder.CompName + details + holder.AppName + "'";
    return kResultPortLocked;
}

TPrinterPort& THalvex::SelectPort(std::int32_t portNumber)
{
    // Asking for another port number drops the old link first, so this object holds at most one
    // port.
    if (FPortLink && FPortLink->Port().PortNumber() != portNumber)
        FPortLink.reset();
    if (!FPortLink)
        FPortLink = std::make_unique<TPrinterPortLink>(portNumber, FProtocolType);
    return FPortLink->Port();
}

int THalvex::Index() const
{
    return FClientsLink.Clients().IndexOf(this);
}

std::int32_t THalvex::Connect(std::int32_t appPID, const std::string& appName, const std::string& compName)
{
    FClientsLink.Clients().Add(this, static_cast<std::uint32_t>(appPID), appName, compName);
    return Success();
}

std::int32_t THalvex::OpenPort(std::int32_t portNumber, std::int32_t baudRate, std::int32_t timeout)
{
    // A refused argument leaves the port selected before, open or not, as it was.
    std::uint32_t checked = 0;
    try {
        // The timeout is checked before SelectPort, so a bad value changes neither the selection
        // nor the port.
        checked = CheckedTimeout(timeout);
    } catch (const std::exception& e) {
        return HandleException(e);
    }
    try {
        TPrinterPort& port = SelectPort(portNumber);
        // The lock is held across the open check and the opening, so two clients cannot both open
        // the port.
        auto lock = port.Lock();
        // A port already open keeps the settings of the client that opened it.
        if (!port.Opened(lock)) {
            port.SetBaudRate(lock, baudRate);
            port.SetTimeout(lock, static_cast<std::int32_t>(checked));
            port.OpenPort(lock, FID);
        }
        return Success();
    } catch (const std::exception& e) {
        // After any failure this client's use of the port is closed.
        ClosePort();
        return HandleException(e);
    }
}

std::int32_t THalvex::ClosePort()
{
    try {
        if (FPortLink)
            FPortLink->Port().ClosePort(FID);
        return Success();
    } catch (const std::exception& e) {
        return HandleException(e);
    }
}

std::string THalvex::SendData(std::int32_t cmdTimeout, const std::string& txData, std::int32_t& resultCode)
{
    resultCode = kResultOk;
    // With no port selected, nothing is sent and the call reports kResultOk with an empty answer.
    if (!FPortLink)
        return {};
    try {
        const std::uint32_t timeout = CheckedTimeout(cmdTimeout);
        // The +1 allows one trailing odd digit, which HexToData drops.
        if (txData.size() > 2 * kMaxFrame2Data + 1)
            throw EPacketFormatError();
        const std::string data = HexToData(txData);
        TPrinterPort& port = FPortLink->Port();
        TExchangeResult r;
        // The port is reopened inside the exchange lock if it was closed since this client's
        // OpenPort.
        port.RunExchange([&](const TPrinterPort::TExchangeLock& lock) {
            if (!port.Opened(lock))
                port.OpenPort(lock, FID);
            r = port.SendData(lock, timeout, data);
        });
        FRawAnswer = DataToHex(r.RawAnswer);
        FRawTxData = DataToHex(r.RawTxData);
        resultCode = r.ResultCode;
        FResultCode = r.ResultCode;
        // The device's own result code is kept, and the description is cleared rather than set.
        FResultDescription.clear();
        return DataToHex(r.Answer);
    } catch (const std::exception& e) {
        resultCode = HandleException(e);
        return {};
    }
}

std::string THalvex::FileVersion() const
{
    return common::GetFileVersionInfoStr();
}

std::int32_t THalvex::OpenCheck(std::int32_t portNumber, std::int32_t password)
{
    // Errors here are not mapped and propagate to the caller.
    SelectPort(portNumber).OpenCheck(password);
    return Success();
}

std::int32_t THalvex::CloseCheck(std::int32_t portNumber)
{
    SelectPort(portNumber).CloseCheck();
    return Success();
}

std::string THalvex::GetComputerName() const
{
    char name[256] = {};
    // Passing one byte less than the buffer size keeps a final zero, so the name is terminated
    // even if gethostname truncates it.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    // Only the first 15 characters are kept.
    return std::string(name).substr(0, 15);
}

std::int32_t THalvex::LockPort(std::int32_t portNumber)
{
    // The identity comes from Connect, and before Connect its fields are empty or zero.
    const TLockerRec me{FID, FAppPID, FAppName, FCompName};
    TLockerRec holder;
    // On refusal the port fills holder with the current locker, which goes into the error text.
    if (SelectPort(portNumber).LockPort(me, &holder))
        return Success();
    return PortLockedError(holder);
}

std::int32_t THalvex::UnlockPort()
{
    const std::int32_t result = Success();
    if (!FPortLink)
        return result;
    const TUnlockResult r = FPortLink->Port().UnlockPort(FID);
    // An error comes back only when the port was locked and this client could not unlock it. An
    // unlocked port or a done unlock counts as success.
    if (!r.Done && r.WasLocked)
        return PortLockedError(r.Holder);
    return result;
}

std::int32_t THalvex::AdminUnlockPort(std::int32_t portNumber)
{
    // Only a port some client uses; none is created for this.
    if (auto port = FPortsLink.Ports().ItemByPortNumber(portNumber))
        port->UnlockPort(0);
    return Success();
}

std::int32_t THalvex::AdminUnlockPorts()
{
    // Only ports currently in the port list are unlocked.
    for (const auto& port : FPortsLink.Ports().Items())
        port->UnlockPort(0);
    return Success();
}

} // namespace halvex
