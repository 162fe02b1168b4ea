#pragma once
// The seam between the driver object and a register: one request's bytes out, the answer's bytes
// back. DirectLink reaches an in-process register; the serial and server links sit behind the
// same interface.
#include "Register.h"
#include "Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace common {
class WaitCancel;
}

namespace vontel {

class ServerSession;

// The driver's wait for an answer, ms: for the first byte from a register, and for a server or
// another program that holds the port.
inline constexpr Integer kAnswerWait = 10000;

// The connection properties that choose a link.
struct ConnectionParams {
    Integer comNumber = 1;
    Integer baudRate = 0;
    Integer timeout = 0;
    Integer protocolType = 0; // on a serial line: 1 = protocol 2, any other value = classic
    Integer connectionType = 0; // 1: through the server (ServerLink.h); 6: a network register (TcpPort.h)
    Text computerName;          // the server's computer, or the network register's name or address
    bool useIPAddress = false;  // the network register is reached at ipAddress instead of computerName
    Text ipAddress;
    Integer tcpPort = 0;        // the network register's port
    Integer tcpConnectionTimeout = 0; // ms
    Integer maxCommandSendCount = 0;  // writes of a command frame; 0 or less: the protocol's own
    Integer maxAnswerReadCount = 0;   // answer attempts; 0 or less: the protocol's own
    std::shared_ptr<ServerSession> server; // the server connected by ServerConnect, if any
    friend bool operator==(const ConnectionParams&, const ConnectionParams&) = default;
};

class Link {
public:
    virtual ~Link() = default;
    // One exchange. Returns 0 with the answer bytes, or a negative result code (rc::NoLink...)
    // when no answer came; answer then holds whatever bytes did arrive.
    virtual Integer Exchange(std::string_view request, std::string& answer) = 0;
    // What the last failed exchange tried, for its description (the device path of a port that
    // could not be opened); empty when there is nothing to add.
    virtual std::string ErrorDetail() const { return {}; }
    // The driver object's cancel (Vontel::CancelWait): while it is set, an exchange waiting for the
    // register ends with rc::Cancelled and the line starts afresh at the next one. A link whose
    // exchanges do not wait ignores it.
    virtual void UseCancel(std::shared_ptr<const common::WaitCancel> cancel) { (void)cancel; }
};

// In-process: the request is decoded, handed to the register and the answer encoded, so the bytes
// shown in ECRInput/ECROutput are the ones a serial link would carry.
class DirectLink : public Link {
public:
    explicit DirectLink(std::shared_ptr<Register> target);
    ~DirectLink() override;
    Integer Exchange(std::string_view request, std::string& answer) override;
    const std::shared_ptr<Register>& target() const { return target_; }

private:
    std::shared_ptr<Register> target_;
    std::mutex mutex_; // one link may be shared by several driver objects in tests
    Request request_;
    Answer answer_;
};

// Makes the link for the connection properties; null with a negative code in error when it cannot.
using LinkProvider = std::function<std::shared_ptr<Link>(const ConnectionParams&, Integer& error)>;
// The port map's choice: a serial device (SerialLink), the server (ServerLink), or an in-process
// register behind a virtual port, as the installed opener makes it.
LinkProvider DefaultLinkProvider();

// Opens the in-process register of a virtual port by its port-map name. The driver alone knows
// none: a program's composition installs the virtual register's (vontel_default); until then a
// virtual port is unavailable.
using VirtualRegisterOpener = std::function<std::shared_ptr<Register>(const std::string& name)>;
void SetVirtualRegisterOpener(VirtualRegisterOpener opener);

} // namespace vontel
