#pragma once
// The driver's link to a register through Halvex, the server that shares registers on serial
// ports: commands go as hex text through the server's automation object to the port it shares
// (OpenPort with the driver's port, baud rate, time-out and protocol, then SendData). A request
// too long for one frame of that protocol travels in parts, as on a serial line (SerialLink.h).
//
// The server is chosen by ComputerName: empty or "." is this computer (its local socket; the
// server is started when none runs), anything else is "host" or "host:port" over TCP (port 211
// when omitted). ConnectionType 1 sends every call through the server; ServerConnect does the
// same until ServerDisconnect. The print-server members (LockPort, UnlockPort, AdminUnlockPort,
// AdminUnlockPorts) are then answered by the server itself, with its result code and text.
//
// A driver call may take several frames (a long request or answer in parts), and the register
// keeps one call's parts at a time: another client's call in between would spoil them. So each
// call holds the server's lock of the port for its frames, unless the driver holds that lock
// already (its own LockPort); while another client holds it, the call waits, at most the command
// time-out, and then ends with the server's "port locked" code and text.
#include "Link.h"
#include "Members.h"
#include "SerialLink.h"
#include "Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace halvex {
class THalvexClient;
}

namespace vontel {

// ConnectionType: through the server.
inline constexpr Integer kServerConnectionType = 1;

// One connection to the server with its automation object, introduced as this process
// (Connect with the process id, program name and computer name). A broken connection is made
// anew at the next call; locks held through the old one went with it.
class ServerSession {
public:
    explicit ServerSession(std::string computerName);
    ~ServerSession();
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    // Connects unless connected; 0 or rc::NoLink.
    Integer Connect();
    const std::string& ComputerName() const { return computerName_; }

    // What a call made under the session's lock sees of its connection.
    struct Connection {
        unsigned number = 0;   // counts up with each new connection
        bool userLock = false; // the driver's own LockPort holds the port's lock
    };
    using Call = std::function<Integer(halvex::THalvexClient& client, Connection& connection)>;
    // Runs call on the connected client under the session's lock; a broken connection or a call
    // the server failed gives rc::NoLink (and the connection is dropped when it broke).
    Integer Run(const Call& call);

private:
    Integer ConnectLocked();

    std::string computerName_;
    std::mutex mutex_;
    std::unique_ptr<halvex::THalvexClient> client_;
    Connection connection_;
};

class ServerLink : public Link {
public:
    struct Settings {
        Integer comNumber = 1;
        Integer baudRate = 6;
        Integer timeout = 100;          // the port's general time-out, ms
        Integer protocolType = 0;       // the server's protocol of the port (1 = protocol 2)
        Integer commandTimeout = kAnswerWait; // SendData's wait for an answer, ms
    };

    ServerLink(std::shared_ptr<ServerSession> session, const Settings& settings);

    // A print-server member is answered by the server; every other request is sent to the
    // register through it. Negative codes: rc::NoLink, rc::PortUnavailable, rc::PortBusy.
    Integer Exchange(std::string_view request, std::string& answer) override;
    const std::shared_ptr<ServerSession>& Session() const { return session_; }

private:
    // One command through the server's port; opens it on first use.
    Integer Send(halvex::THalvexClient& client, std::string_view command, std::string& answer);
    // LockPort, UnlockPort, AdminUnlockPort, AdminUnlockPorts.
    Integer PrintServerCall(halvex::THalvexClient& client, ServerSession::Connection& connection, MethodId method,
                            std::string& answer);
    // Takes the port's lock for one call, waiting while another client holds it; the server's code.
    std::int32_t LockForCall(halvex::THalvexClient& client);

    std::shared_ptr<ServerSession> session_;
    Settings settings_;
    unsigned opened_ = 0; // the session's connection on which the port was opened
    serial::PartedExchange parts_;
};

// ServerConnect: a session to the server on computerName, connected now. Null, with the code in
// error, when the server cannot be reached.
std::shared_ptr<ServerSession> ConnectServer(const Text& computerName, Integer& error);
// The link for the connection properties: through the session of ServerConnect when there is
// one, else through a session of its own to the server on the properties' computer.
std::shared_ptr<Link> MakeServerLink(const ConnectionParams& params);

} // namespace vontel
