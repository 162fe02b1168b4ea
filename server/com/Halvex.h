#pragma once
// The server's automation object: one per client. It selects one shared port, sends device
// commands as hex text, locks and unlocks the port, and reports every outcome as a result code
// with a text (HalvexResultCodes.h). Members that map their errors return the code; the others let
// the exception go, and the dispatcher turns it into a failed call.
//
// One object is used by one thread at a time (its client's connection); the window reads its
// identity through the client list.
#include "Clients.h"
#include "PrinterPorts.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace halvex {

class THalvex {
public:
    // Initialize: a new client number; holds on the port and client lists. Not listed yet.
    THalvex();
    // Destroy: UnlockPort, ClosePort, leaves the client list.
    ~THalvex();
    THalvex(const THalvex&) = delete;
    THalvex& operator=(const THalvex&) = delete;

    std::int32_t OpenPort(std::int32_t portNumber, std::int32_t baudRate, std::int32_t timeout);
    std::int32_t ClosePort();
    std::string SendData(std::int32_t cmdTimeout, const std::string& txData, std::int32_t& resultCode);
    std::string FileVersion() const;
    std::string ResultDescription() const { return FResultDescription; }
    std::int32_t OpenCheck(std::int32_t portNumber, std::int32_t password);
    std::int32_t CloseCheck(std::int32_t portNumber);
    std::int32_t Connect(std::int32_t appPID, const std::string& appName, const std::string& compName);
    std::string GetComputerName() const;
    std::int32_t ResultCode() const { return FResultCode; }
    std::int32_t LockPort(std::int32_t portNumber);
    std::int32_t UnlockPort();
    std::int32_t AdminUnlockPort(std::int32_t portNumber);
    std::int32_t AdminUnlockPorts();
    std::int32_t ProtocolType() const { return FProtocolType; }
    void SetProtocolType(std::int32_t value) { FProtocolType = value; }
    std::string RawAnswer() const { return FRawAnswer; }
    std::string RawTxData() const { return FRawTxData; }

    std::int32_t ID() const { return FID; }
    // Position in the client list, -1 before Connect.
    int Index() const;
    // The selected port, null when none.
    TPrinterPort* Port() const { return FPortLink ? &FPortLink->Port() : nullptr; }

private:
    friend class TClients; // keeps the identity fields under its lock
    std::int32_t Success();
    std::int32_t HandleException(const std::exception& e);
    std::int32_t PortLockedError(const TLockerRec& holder);
    TPrinterPort& SelectPort(std::int32_t portNumber);

    const std::int32_t FID;
    std::uint32_t FAppPID = 0;
    std::string FAppName;
    std::string FCompName;
    TPrinterPortsLink FPortsLink;
    std::unique_ptr<TPrinterPortLink> FPortLink;
    std::int32_t FResultCode = 0;
    std::string FResultDescription;
    TClientsLink FClientsLink;
    std::int32_t FProtocolType = 0;
    std::string FRawAnswer;
    std::string FRawTxData;
};

// Live automation objects of the process: the count the TCP listener's stop waits on, and the
// hook that ends a server COM started once its last object is gone.
namespace ComObjects {
std::size_t Count();
// Waits until no object is left; false at the deadline.
bool WaitUntilNone(std::chrono::steady_clock::time_point deadline);
// Runs on the thread that released the last object, without any lock held.
void SetOnLastRelease(std::function<void()> handler);
} // namespace ComObjects

} // namespace halvex
