#pragma once
// The serial port over POSIX termios: exclusive open (flock and TIOCEXCL), 8N1 at the indexed baud
// rate, raw, no flow control, DTR and RTS off, time-outs kept with poll(). Every failure is an
// EDriverError: -3 when another program holds the port, -2 when it cannot be opened otherwise,
// -1 for every failed call on an open port and for short reads. A hang-up or I/O error (the
// device went away) closes the port; the next Open tries again.
#include "ConnectionParams.h"
#include "ISerialPort.h"
#include "Logger.h"
#include "UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

struct termios;

namespace halvex {

// The time-outs of the next transfers, in ms.
struct TComTimeouts {
    std::uint32_t ReadInterval = 0;         // longest pause between two bytes of one read
    std::uint32_t ReadTotalConstant = 0;    // longest wait for a whole read
    std::uint32_t WriteTotalMultiplier = 0; // per byte written
    bool operator==(const TComTimeouts&) const = default;
};

// The time-outs SetCmdTimeout(value) sets; a 0 anywhere is the device layer's default.
TComTimeouts ComputeTimeouts(const TConnectionParams& params, std::uint32_t value);

// Fills t for raw 8N1 at bitsPerSecond, no flow control; false for a rate the system lacks.
bool MakeRawTermios(termios& t, int bitsPerSecond);

// The device path behind a COM number; empty when the number leads to no serial device. The
// second value says why.
using DevicePathResolver = std::function<std::string(std::int32_t comNumber, std::string& why)>;
// Resolves through the port map file (empty: the default file, read at every call).
DevicePathResolver PortMapResolver(std::string mapFileName = {});

// Event code of a completed device removal.
inline constexpr int kDeviceRemoveComplete = 0x8004;

class TComPort : public ISerialPort {
public:
    // The device for params.ComNumber, looked up at every Open.
    TComPort(TConnectionParams& params, DevicePathResolver resolver = PortMapResolver());
    // A fixed device path.
    TComPort(TConnectionParams& params, std::string devicePath);
    ~TComPort() override;
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    void Open() override;
    void Close() override;
    // Drops received bytes: when some are waiting, it waits until written bytes are sent, then
    // drops them. The output queue is not flushed: on a pseudo-terminal that would drop bytes the
    // other end has not read yet.
    void Purge() override;
    void Write(std::string_view data) override;
    void SetCmdTimeout(std::uint32_t value) override;
    bool GetOpened() const override { return FHandle.Valid(); }
    std::string Read(std::uint32_t count) override;
    bool ReadChar(char& c) override;
    bool ReadChar2(char& c) override;
    void SetCancel(std::shared_ptr<const common::WaitCancel> cancel) override { FCancel = std::move(cancel); }

    bool Opened() const { return GetOpened(); }
    // "COM" and the port number.
    std::string DeviceName() const;
    // The descriptor after opening, "InvalidHandle" after a failed open, "Invalid Handle" after closing.
    const std::string& HandleStr() const { return FHandleStr; }
    // Why the last Open failed, naming the device path tried ("/dev/ttyS2: No such file or
    // directory"); empty after a successful one.
    const std::string& LastOpenError() const { return FLastOpenError; }
    const TComTimeouts& Timeouts() const { return FTimeouts; }
    // The device-change handler: a completed removal closes the port.
    void DeviceChanged(int event);

private:
    struct Transfer {
        std::size_t done = 0;
        int error = 0; // errno of a failed call; 0 on success or time-out
    };

    common::UniqueFd OpenDevice(int& error, std::string& why, std::string& path);
    void Configure(const common::UniqueFd& fd);
    Transfer ReadBytes(char* buffer, std::size_t count);
    // Moves up to count bytes already read ahead into buffer.
    std::size_t TakeReadAhead(char* buffer, std::size_t count);
    // Whether bytes are waiting, read ahead or in the driver's input queue.
    bool InputPending() const;
    Transfer WriteBytes(std::string_view data);
    // Logs "<name> ERROR", reports line errors, closes a removed device and raises -1.
    [[noreturn]] void ErrorReport(const char* name, int error);
    // The cancel was set: no error of the line, so nothing is reported; raises -1.
    [[noreturn]] void WaitCancelled();
    bool CancelSet() const;
    void CommErrorReport();
    void DeviceRemoved();
    void ResetErrorCounters();

    common::TLogger FLogger{"TComPort"};
    std::shared_ptr<const common::WaitCancel> FCancel;
    common::UniqueFd FHandle;
    std::string FHandleStr = "Invalid Handle";
    std::string FLastOpenError;
    TConnectionParams& FParams;
    DevicePathResolver FResolver;
    TComTimeouts FTimeouts;
    // Bytes read beyond what the last read asked for (an answer arrives in one piece, but the
    // protocol reads it a few bytes at a time), and where the unread ones start.
    std::string FReadAhead;
    std::size_t FReadAheadPos = 0;
    // A command was just written: its answer is rarely there yet, so the next read waits first.
    bool FAwaitingAnswer = false;
    // Line error counters at the last report, to tell new errors from old ones.
    struct Counters {
        int frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
    } FCounters;
};

} // namespace halvex
