#pragma once
// A client of the server's automation object over the wire protocol: the object is created on
// the server when the client connects and released when it goes. Every IHalvex member is a
// method here with the server's own result codes; a failed call (transport, or a member that
// raised on the server) is an exception.
//
//   auto client = THalvexClient::Connect("");              // this computer, started if needed
//   auto client = THalvexClient::Connect("host:2002");     // over TCP (port 211 when omitted)
//   client->Connect(getpid(), "app", "comp");
//   std::int32_t code = 0;
//   std::string answer = client->SendData(5000, "FC", code);
#include "BlockChannel.h"
#include "Messages.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvex {

// A member failed on the server (its HRESULT and text), or the server refused the object.
class EHalvexCallError : public std::runtime_error {
public:
    EHalvexCallError(std::int32_t status, const std::string& text) : std::runtime_error(text), FStatus(status) {}
    std::int32_t Status() const { return FStatus; }

private:
    std::int32_t FStatus;
};

// Where the server runs: empty or "." is this computer (the local socket); anything else is a
// TCP address, "host", "host:port" or "[v6 address]:port".
struct TServerAddress {
    bool Local = true;
    std::string Host;
    int Port = 0;

    // Raises EConnectionError for a port that is no number in 1..65535.
    static TServerAddress Parse(const std::string& computerName);
};

struct TClientOptions {
    std::chrono::milliseconds ConnectTimeout{5000};
    // The longest wait for any answer; SendData adds its command time-out.
    std::chrono::milliseconds CallTimeout{60000};
    // How long a local client waits for a server it started.
    std::chrono::milliseconds StartTimeout{10000};
};

// Connects to the local server; when none listens, starts the registered server program with
// -Embedding and waits for its socket. Raises EConnectionError.
TSocket ConnectLocalServer(const TClientOptions& options = {});

class THalvexClient {
public:
    // Connects and creates the server's object. Raises EConnectionError or EHalvexCallError.
    static std::unique_ptr<THalvexClient> Connect(const std::string& computerName, const TClientOptions& options = {});
    THalvexClient(TSocket socket, const TClientOptions& options);
    // Releases the object (when the connection still stands) and closes.
    ~THalvexClient();
    THalvexClient(const THalvexClient&) = delete;
    THalvexClient& operator=(const THalvexClient&) = delete;

    std::int32_t OpenPort(std::int32_t portNumber, std::int32_t baudRate, std::int32_t timeout);
    std::int32_t ClosePort();
    // The answer as hex text; resultCode gets the device's code or the server's error code.
    std::string SendData(std::int32_t cmdTimeout, const std::string& txData, std::int32_t& resultCode);
    std::string FileVersion();
    std::string ResultDescription();
    std::int32_t OpenCheck(std::int32_t portNumber, std::int32_t password);
    std::int32_t CloseCheck(std::int32_t portNumber);
    std::int32_t Connect(std::int32_t appPID, const std::string& appName, const std::string& compName);
    std::string GetComputerName();
    std::int32_t ResultCode();
    std::int32_t LockPort(std::int32_t portNumber);
    std::int32_t UnlockPort();
    std::int32_t AdminUnlockPort(std::int32_t portNumber);
    std::int32_t AdminUnlockPorts();
    std::int32_t ProtocolType();
    void SetProtocolType(std::int32_t value);
    std::string RawAnswer();
    std::string RawTxData();

    // Any member by dispatch number; a failed status raises EHalvexCallError.
    TInvokeResult Invoke(std::int32_t dispID, std::uint16_t flags, std::vector<TVariant> args,
                         std::chrono::milliseconds extraTime = {});
    bool Connected() const { return FChannel.Connected(); }

private:
    std::int32_t IntCall(std::int32_t dispID, std::vector<TVariant> args = {}, std::uint16_t flags = kDispatchMethod);
    std::string TextCall(std::int32_t dispID, std::uint16_t flags = kDispatchMethod);
    TDeadline Deadline(std::chrono::milliseconds extra) const;

    TClientOptions FOptions;
    TDataBlockInterpreter FInterpreter{nullptr}; // this end serves no classes
    TBlockChannel FChannel;
    std::uint32_t FHandle = 0;
};

} // namespace halvex
