#pragma once
// The driver's link to a register on a serial line (a device, or the emulator program's
// pseudo-terminal), in the classic protocol or protocol 2 of the server's device layer.
//
// A request of the generic encoding travels as the data of one frame. One that does not fit a
// frame (255 data bytes in the classic protocol, 65532 in protocol 2), and an answer that does
// not, travel in parts with the part command F6 (docs/serial-link.md):
//   F6 01 <offset:4> <bytes>   a part of the request          -> F6 00
//   F6 02 <offset:4> <bytes>   its last part: run the request -> F6 00 <total:4> <first bytes>
//   F6 03 <offset:4>           the answer from offset on      -> F6 00 <total:4> <bytes>
// A request sent whole (first byte F7) is answered whole (F7 ...) or, when the answer is too long,
// like a last part. Offsets and totals are little-endian; a part never overlaps a gap.
#include "Link.h"
#include "Value.h"
#include "Wire.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace halvex {
class IPrinterProtocol;
class ISerialPort;
class TConnectionParams;
struct TCommandRec;
} // namespace halvex

namespace vontel {

namespace serial {
// The most data one frame of the protocol carries.
std::size_t MaxFrameData(Integer protocolType);

// One frame's exchange: 0 with the answer's data, or a negative result code.
using SendFrame = std::function<Integer(std::string_view command, std::string& answer)>;

// A request exchanged over frames of at most maxData bytes: whole when it fits, else in parts; an
// answer given in parts is collected. The serial link and the server's link share it; its
// buffers are kept from one exchange to the next.
class PartedExchange {
public:
    explicit PartedExchange(std::size_t maxData) : maxData_(maxData) {}
    Integer Run(std::string_view request, std::string& answer, const SendFrame& send);

private:
    // Reads the rest of an answer given in parts; first holds the first part.
    Integer CollectParts(const std::string& first, std::string& answer, const SendFrame& send);

    std::size_t maxData_;
    std::string part_;
    std::string partAnswer_;
};
} // namespace serial

class SerialLink : public Link {
public:
    struct Settings {
        // Empty: the port map's device for comNumber, looked up at every open.
        std::string devicePath;
        Integer comNumber = 1;
        Integer baudRate = 6;       // index: 0..9 = 2400..921600
        Integer timeout = 100;      // the general time-out (byte and handshake reads), ms
        Integer protocolType = 0;   // 1 = protocol 2, any other value = classic
        Integer commandTimeout = kAnswerWait; // the wait for the first byte of an answer, ms
        Integer maxCommandSendCount = 0; // writes of a command frame; 0 or less: the protocol's own
        Integer maxAnswerReadCount = 0;  // answer attempts; 0 or less: the protocol's own
    };

    // Makes the serial port for the link's parameter block (which outlives it).
    using PortFactory = std::function<std::shared_ptr<halvex::ISerialPort>(halvex::TConnectionParams& params)>;

    // Over the termios serial port.
    explicit SerialLink(const Settings& settings);
    // Over a port of the caller's making (one that counts or watches the bytes).
    SerialLink(const Settings& settings, const PortFactory& makePort);
    ~SerialLink() override;
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // Opens the port when it is closed (also after the device went away), then exchanges the
    // request, in parts where it must. A failure of the line gives rc::NoLink, a port that cannot
    // be opened rc::PortUnavailable or rc::PortBusy, a malformed answer rc::BadAnswer.
    Integer Exchange(std::string_view request, std::string& answer) override;
    // After rc::PortUnavailable: the device path tried and why it failed.
    std::string ErrorDetail() const override;
    // The port's waits end while cancel is set: the exchange gives rc::Cancelled, the port is
    // closed and the protocol made anew, so an answer the register still sends is not taken for
    // the next request's.
    void UseCancel(std::shared_ptr<const common::WaitCancel> cancel) override;

private:
    // One protocol exchange; 0 or a negative result code.
    Integer Send(std::string_view command, std::string& answer);
    // After a wait was cancelled: the line as after a failure nobody can tell the end of.
    Integer Abandon(std::string& answer);

    mutable std::mutex mutex_;
    std::string errorDetail_;
    std::unique_ptr<halvex::TConnectionParams> params_;
    std::shared_ptr<halvex::ISerialPort> port_;
    std::shared_ptr<halvex::IPrinterProtocol> protocol_;
    std::unique_ptr<halvex::TCommandRec> command_;
    std::shared_ptr<const common::WaitCancel> cancel_;
    Integer commandTimeout_;
    serial::PartedExchange parts_;
};

} // namespace vontel
