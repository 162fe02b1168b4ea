/*
 * Drives a numbered COM port on Linux. It resolves a device path, opens it non-blocking under an
 * exclusive flock, sets raw 8N1 at the configured speed, and runs timed writes and reads whose
 * polls also watch a cancel descriptor. Bytes read beyond a request wait in FReadAhead for the
 * next read, and a successful Write sets FAwaitingAnswer for the read that follows. Failures are
 * logged and end in EDriverError through ErrorReport, while Write and Purge first retry after
 * Close and Open.
 */
#include "ComPort.h"

#include "BaudRate.h"
#include "DriverError.h"
#include "PortMap.h"
#include "WaitCancel.h"
#include "WaitHook.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace halvex {

namespace {

using Clock = std::chrono::steady_clock;

// Open retries only when ReconnectPort is set; SetCmdTimeout, Purge and Write count attempts
// including the first.
constexpr int kOpenAttempts = 3;
constexpr int kTimeoutAttempts = 3;
constexpr int kPurgeAttempts = 3;
constexpr int kWriteAttempts = 2;

struct SpeedEntry {
    int bitsPerSecond;
    speed_t speed;
};

// MakeRawTermios accepts only these speeds.
constexpr SpeedEntry kSpeeds[] = {
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Line error flags, in the order the report names them.
struct CommErrorFlag {
    std::uint32_t bit;
    const char* name;
};

constexpr std::uint32_t kBreak = 0x10;
constexpr std::uint32_t kFrame = 0x8;
constexpr std::uint32_t kOverrun = 0x2;
constexpr std::uint32_t kRxOver = 0x1;
constexpr std::uint32_t kRxParity = 0x4;

// The report lists names in this order; each name starts with a space, so joined they read "
// CE_BREAK CE_FRAME".
constexpr CommErrorFlag kCommErrorFlags[] = {
    {kBreak, " CE_BREAK"}, {0x800, " CE_DNS"},       {kFrame, " CE_FRAME"},   {0x400, " CE_IOE"},
    {0x8000, " CE_MODE"},  {0x1000, " CE_OOP"},      {kOverrun, " CE_OVERRUN"}, {0x200, " CE_PTO"},
    {kRxOver, " CE_RXOVER"}, {kRxParity, " CE_RXPARITY"}, {0x100, " CE_TXFULL"},
};

// This needs the GNU strerror_r, which returns a pointer to the text; that pointer may point to a
// static string rather than buf.
std::string ErrorText(int error)
{
    char buf[256];
    return ::strerror_r(error, buf, sizeof buf);
}

// The format must take a string, an unsigned and a string, in that order; code 5 with %.8x prints
// 00000005. Output is cut at 511 characters.
std::string Format(const char* format, const char* name, int code, const std::string& text)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, format, name, static_cast<unsigned>(code), text.c_str());
    return buf;
}

// The device is gone (unplugged adapter, closed pseudo-terminal master).
bool IsRemoval(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV;
}

int RemainingMs(Clock::time_point deadline)
{
    // Rounding up means a deadline 0.3 ms away waits 1 ms instead of timing out early; a past
    // deadline gives 0, and the cap keeps the value within int for poll.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

} // namespace

// value becomes the whole-read limit, and also the gap limit when AdjustRITimeout is set; writes
// allow params.Timeout per byte.
TComTimeouts ComputeTimeouts(const TConnectionParams& params, std::uint32_t value)
{
    TComTimeouts t;
    t.ReadInterval = EffectiveTimeout(params.AdjustRITimeout ? static_cast<std::int64_t>(value) : params.Timeout);
    t.ReadTotalConstant = EffectiveTimeout(value);
    t.WriteTotalMultiplier = EffectiveTimeout(params.Timeout);
    return t;
}

bool MakeRawTermios(termios& t, int bitsPerSecond)
{
    const auto entry = std::find_if(std::begin(kSpeeds), std::end(kSpeeds),
                                    [&](const SpeedEntry& e) { return e.bitsPerSecond == bitsPerSecond; });
    // An unsupported speed returns false before t is touched.
    if (entry == std::end(kSpeeds)) return false;
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    // With VMIN and VTIME at 0, read returns at once with what is there, or 0 if nothing is.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, entry->speed);
    ::cfsetospeed(&t, entry->speed);
    return true;
}

DevicePathResolver PortMapResolver(std::string mapFileName)
{
    // The map file is read on each call, so edits apply at the next open. An empty path with why
    // set tells OpenDevice the port has no device.
    return [mapFileName = std::move(mapFileName)](std::int32_t comNumber, std::string& why) {
        const common::PortMap map(mapFileName.empty() ? common::PortMap::DefaultFileName() : mapFileName);
        const common::PortTarget target = map.Target(comNumber);
        switch (target.kind) {
        case common::PortTarget::Kind::Device: return target.path;
        case common::PortTarget::Kind::Virtual: why = "COM" + std::to_string(comNumber) + " is a virtual register"; break;
        case common::PortTarget::Kind::Invalid: why = target.error; break;
        }
        return std::string();
    };
}

TComPort::TComPort(TConnectionParams& params, DevicePathResolver resolver)
    : FParams(params), FResolver(std::move(resolver)), FTimeouts(ComputeTimeouts(params, 0))
{
}

TComPort::TComPort(TConnectionParams& params, std::string devicePath)
    : TComPort(params, [path = std::move(devicePath)](std::int32_t, std::string&) { return path; })
{
}

TComPort::~TComPort()
{
    Close();
}

std::string TComPort::DeviceName() const
{
    return "COM" + std::to_string(FParams.ComNumber);
}

common::UniqueFd TComPort::OpenDevice(int& error, std::string& why, std::string& path)
{
    path = FResolver(FParams.ComNumber, why);
    if (path.empty()) {
        error = ENOENT;
        return {};
    }
    // O_NONBLOCK makes reads and writes return EAGAIN instead of blocking, which the transfer
    // loops handle with poll.
    common::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        error = errno;
        return {};
    }
    // TIOCEXCL keeps other programs out, but root passes it; the lock holds for everyone.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        // A lock held elsewhere is reported as EBUSY, which Open throws as port busy without
        // retrying.
        error = errno == EWOULDBLOCK ? EBUSY : errno;
        return {};
    }
    ::ioctl(fd.Get(), TIOCEXCL);
    return fd;
}

void TComPort::Open()
{
    // Does nothing when a handle is already open.
    if (FHandle) return;
    for (int attempt = 1;; ++attempt) {
        int error = 0;
        std::string why;
        std::string path;
        common::UniqueFd fd = OpenDevice(error, why, path);
        if (fd) {
            FLastOpenError.clear();
            // Configure runs before the handle is stored, so if it throws the port stays closed.
            Configure(fd);
            FHandle = std::move(fd);
            FHandleStr = std::to_string(FHandle.Get());
            // A new snapshot means CommErrorReport shows only line errors counted after this open.
            ResetErrorCounters();
            return;
        }
        FHandleStr = "InvalidHandle";
        // The path tried is named, so a port map entry that leads nowhere can be found.
        const std::string reason = why.empty() ? ErrorText(error) : why;
        FLastOpenError = path.empty() ? reason : path + ": " + reason;
        FLogger.Error(Format("%s ERROR: 0x%.8x, %s", "CreateFile", error, reason) + (path.empty() ? "" : " (" + path + ")"));
        if (error == EBUSY) throw EDriverError(kErrPortBusy);
        // Without ReconnectPort the first failure throws; with it, the third does, and there is no
        // pause between attempts.
        if (!FParams.ReconnectPort || attempt == kOpenAttempts) throw EDriverError(kErrPortUnavailable);
    }
}

void TComPort::Configure(const common::UniqueFd& fd)
{
    termios t {};
    int error = 0;
    if (::tcgetattr(fd.Get(), &t) != 0) {
        error = errno;
    } else if (!MakeRawTermios(t, common::IntToBaudRate(FParams.BaudRate))) {
        // An unsupported baud rate is reported as EINVAL.
        error = EINVAL;
    } else if (::tcsetattr(fd.Get(), TCSANOW, &t) != 0) {
        error = errno;
    }
    if (error != 0) {
        // The descriptor is not ours yet: it closes when this fails.
        FLogger.Error(Format("%s ERROR: 0x%.8x, %s", "SetCommState", error, ErrorText(error)));
        throw EDriverError(kErrNoConnection);
    }
    // Where the device has modem lines; a pseudo-terminal has none.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd.Get(), TIOCMBIC, &lines);
}

void TComPort::Close()
{
    FLogger.Debug("Close.1");
    if (!FHandle) return;
    FLogger.Debug("Close.2");
    // Another holder of the device (an emulator keeping its end open) must not find it locked.
    ::ioctl(FHandle.Get(), TIOCNXCL);
    FHandle.Reset();
    // Read-ahead bytes belong to the closed connection, so they are dropped with it.
    FReadAhead.clear();
    FReadAheadPos = 0;
    FLogger.Debug("Close.3");
    FHandleStr = "Invalid Handle";
}

void TComPort::DeviceChanged(int event)
{
    FLogger.Debug("DeviceChanged: " + std::to_string(event));
    // Only the remove-complete event closes the port.
    if (event == kDeviceRemoveComplete) {
        FLogger.Debug("Device closed by deviceremovecomplete");
        Close();
    }
}

void TComPort::DeviceRemoved()
{
    if (FLogger.Enabled()) {
        char text[32];
        std::snprintf(text, sizeof text, "DEVICECHANGE: %.4X", kDeviceRemoveComplete);
        FLogger.Debug(text);
    }
    DeviceChanged(kDeviceRemoveComplete);
}

void TComPort::ResetErrorCounters()
{
    serial_icounter_struct ic {};
    if (FHandle && ::ioctl(FHandle.Get(), TIOCGICOUNT, &ic) == 0) {
        // Snapshot of the kernel's line error counters; without a handle, or if the query fails,
        // the snapshot is zero.
        FCounters = {ic.frame, ic.overrun, ic.parity, ic.brk, ic.buf_overrun};
    } else {
        FCounters = {};
    }
}

void TComPort::CommErrorReport()
{
    serial_icounter_struct ic {};
    if (!FHandle || ::ioctl(FHandle.Get(), TIOCGICOUNT, &ic) != 0) {
        // Devices without line counters (pseudo-terminals, some adapters) have nothing to report.
        if (FHandle && (errno == ENOTTY || errno == EINVAL)) return;
        FLogger.Error("ClearCommError function failed");
        return;
    }
    std::uint32_t flags = 0;
    if (ic.brk != FCounters.brk) flags |= kBreak;
    if (ic.frame != FCounters.frame) flags |= kFrame;
    if (ic.overrun != FCounters.overrun) flags |= kOverrun;
    if (ic.buf_overrun != FCounters.bufOverrun) flags |= kRxOver;
    if (ic.parity != FCounters.parity) flags |= kRxParity;
    // Updating the snapshot makes each change reported once. A frame count going from 3 to 5 with
    // the others unchanged gives flags 0x8 and " CE_FRAME".
    FCounters = {ic.frame, ic.overrun, ic.parity, ic.brk, ic.buf_overrun};
    if (flags == 0) return;
    std::string names;
    for (const auto& flag : kCommErrorFlags) {
        if (flags & flag.bit) names += flag.name;
    }
    FLogger.Error(Format("%s: 0x%.8x, %s", "ClearCommError.Errors", static_cast<int>(flags), names));
}

// Never returns: it logs, reports line errors, closes the port on a removal error, then throws.
void TComPort::ErrorReport(const char* name, int error)
{
    FLogger.Error(Format("%s ERROR: 0x%.8x, %s", name, error, ErrorText(error)));
    CommErrorReport();
    if (IsRemoval(error)) DeviceRemoved();
    throw EDriverError(kErrNoConnection);
}

void TComPort::WaitCancelled()
{
    FLogger.Debug("Wait cancelled");
    throw EDriverError(kErrNoConnection);
}

bool TComPort::CancelSet() const
{
    // With no cancel object set, this is never true.
    return FCancel && FCancel->IsSet();
}

void TComPort::SetCmdTimeout(std::uint32_t value)
{
    for (int attempt = 1; attempt <= kTimeoutAttempts; ++attempt) {
        if (FHandle) {
            // This becomes ReadTotalConstant, and also ReadInterval when AdjustRITimeout is set.
            FTimeouts = ComputeTimeouts(FParams, value);
            return;
        }
        if (attempt < kTimeoutAttempts) CommErrorReport();
    }
    // Reached only when no handle was open on any attempt.
    ErrorReport("SetCommTimeOuts", EBADF);
}

bool TComPort::InputPending() const
{
    int queued = 0;
    // A device that cannot tell is purged as before.
    return FReadAheadPos < FReadAhead.size() || ::ioctl(FHandle.Get(), TIOCINQ, &queued) != 0 || queued > 0;
}

void TComPort::Purge()
{
    for (int attempt = 1;; ++attempt) {
        int error = EBADF;
        // With nothing pending, the drain and flush are skipped.
        if (FHandle && !InputPending()) return; // nothing to drop: two system calls saved per exchange
        FReadAhead.clear();
        FReadAheadPos = 0;
        if (FHandle) {
            // Written bytes go out first: flushing output on a pseudo-terminal discards what the
            // other end has not read yet, such as the ACK that ended the last exchange.
            int rc = 0;
            // tcdrain is restarted if a signal interrupts it.
            do rc = ::tcdrain(FHandle.Get());
            while (rc != 0 && errno == EINTR);
            if (rc == 0 && ::tcflush(FHandle.Get(), TCIFLUSH) == 0) return;
            error = errno;
        }
        // The third failure throws; earlier ones reopen the port, and Open may itself throw.
        if (attempt == kPurgeAttempts) ErrorReport("PurgeComm", error);
        CommErrorReport();
        Close();
        Open();
    }
}

TComPort::Transfer TComPort::WriteBytes(std::string_view data)
{
    Transfer t;
    if (!FHandle) {
        t.error = EBADF;
        return t;
    }
    // The deadline allows WriteTotalMultiplier ms per byte: 10 ms for 20 bytes gives 200 ms for
    // the whole write.
    const auto deadline = Clock::now() + std::chrono::milliseconds(
                                             static_cast<std::int64_t>(FTimeouts.WriteTotalMultiplier) * data.size());
    while (t.done < data.size()) {
        const ssize_t n = ::write(FHandle.Get(), data.data() + t.done, data.size() - t.done);
        if (n > 0) {
            t.done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            t.error = errno;
            return t;
        }
        pollfd p[2] = {{FHandle.Get(), POLLOUT, 0}, {FCancel ? FCancel->Fd() : -1, POLLIN, 0}};
        const int wait = RemainingMs(deadline);
        // A multiplier of 0 makes the first would-block time out at once.
        if (wait == 0) {
            t.error = ETIMEDOUT;
            return t;
        }
        // A poll interrupted by a signal goes back to writing.
        if (::poll(p, 2, wait) < 0 && errno != EINTR) {
            t.error = errno;
            return t;
        }
        // Cancel is checked before a device error; a negative fd in the second slot is ignored by
        // poll.
        if (p[1].revents) {
            t.error = ECANCELED;
            return t;
        }
        if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            t.error = EIO;
            return t;
        }
    }
    return t;
}

void TComPort::Write(std::string_view data)
{
    if (data.empty()) return;
    if (CancelSet()) WaitCancelled();
    for (int attempt = 1;; ++attempt) {
        const Transfer t = WriteBytes(data);
        if (t.error == 0 && t.done == data.size()) {
            // The next ReadBytes polls before its first read.
            FAwaitingAnswer = true;
            return;
        }
        if (t.error == ECANCELED) WaitCancelled();
        // A short write without an error code counts as EIO.
        const int error = t.error != 0 ? t.error : EIO;
        if (attempt == kWriteAttempts) ErrorReport("WriteFile", error);
        if (FHandle) ::tcflush(FHandle.Get(), TCOFLUSH); // the part already written is garbage
        if (IsRemoval(error)) DeviceRemoved();
        Close();
        // The retry sends the whole data again from the start.
        Open();
    }
}

std::size_t TComPort::TakeReadAhead(char* buffer, std::size_t count)
{
    // With 10 bytes held, position 4 and count 8, this copies 6; the position then reaches the end
    // and the buffer is cleared.
    const std::size_t n = std::min(count, FReadAhead.size() - FReadAheadPos);
    std::memcpy(buffer, FReadAhead.data() + FReadAheadPos, n);
    FReadAheadPos += n;
    if (FReadAheadPos == FReadAhead.size()) {
        FReadAhead.clear();
        FReadAheadPos = 0;
    }
    return n;
}

// A read as the device layer has always seen one: done when count bytes arrived, when the whole
// read took ReadTotalConstant, or when ReadInterval passed after a byte without the next one.
// The bytes come from the read-ahead first; each read from the device takes all that is there.
TComPort::Transfer TComPort::ReadBytes(char* buffer, std::size_t count)
{
    Transfer t;
    if (!FHandle) {
        t.error = EBADF;
        return t;
    }
    t.done = TakeReadAhead(buffer, count);
    // A request met from read-ahead makes no system call and skips the cancel check.
    if (t.done == count) return t;
    if (CancelSet()) {
        t.error = ECANCELED;
        return t;
    }
    const auto start = Clock::now();
    const auto total = start + std::chrono::milliseconds(FTimeouts.ReadTotalConstant);
    auto lastByte = start;
    char chunk[4096];
    // Right after a command the answer is rarely there: wait for it before reading.
    bool waitFirst = FAwaitingAnswer;
    // Only the first read after a Write waits first.
    FAwaitingAnswer = false;
    // Takes what one read gave: into buffer, the rest read ahead.
    auto take = [&](ssize_t n) {
        const std::size_t got = static_cast<std::size_t>(n);
        const std::size_t used = std::min(got, count - t.done);
        std::memcpy(buffer + t.done, chunk, used);
        t.done += used;
        // Bytes beyond count go to the read-ahead: with count 1 and 5 bytes read, 4 wait for the
        // next read.
        FReadAhead.append(chunk + used, got - used);
        lastByte = Clock::now();
    };
    while (t.done < count) {
        if (!waitFirst) {
            const ssize_t n = ::read(FHandle.Get(), chunk, sizeof chunk);
            if (n > 0) {
                take(n);
                continue;
            }
            // A raw terminal answers 0 when nothing is there; only poll tells a hang-up.
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                t.error = errno;
                return t;
            }
        }
        waitFirst = false;
        auto deadline = total;
        // The gap limit applies once any byte, read-ahead included, is in this call. lastByte
        // starts at the call's start, so with ReadInterval 50 and 3 bytes followed by 50 ms of
        // silence, the read returns those 3.
        if (t.done > 0 && FTimeouts.ReadInterval > 0)
            deadline = std::min(deadline, lastByte + std::chrono::milliseconds(FTimeouts.ReadInterval));
        const int wait = RemainingMs(deadline);
        // A short result with no error: Read turns it into ETIMEDOUT, and ReadChar returns false.
        if (wait == 0) return t; // time-out: what arrived is kept
        RunBeforeWait();
        pollfd p[2] = {{FHandle.Get(), POLLIN, 0}, {FCancel ? FCancel->Fd() : -1, POLLIN, 0}};
        // A poll that times out or is interrupted loops back to read once more; the next
        // RemainingMs then decides.
        const int rc = ::poll(p, 2, wait);
        if (rc < 0 && errno != EINTR) {
            t.error = errno;
            return t;
        }
        if (rc > 0 && p[1].revents) {
            t.error = ECANCELED;
            return t;
        }
        if (rc > 0 && (p[0].revents & (POLLERR | POLLHUP | POLLNVAL))) {
            // Bytes that came before the hang-up are still taken.
            const ssize_t last = ::read(FHandle.Get(), chunk, sizeof chunk);
            if (last > 0) {
                take(last);
                continue;
            }
            // A read that returns 0 after a hang-up is reported as EIO.
            t.error = last < 0 && errno != EAGAIN ? errno : EIO;
            return t;
        }
    }
    return t;
}

std::string TComPort::Read(std::uint32_t count)
{
    if (count == 0) return {};
    std::string data(count, '\0');
    const Transfer t = ReadBytes(data.data(), count);
    data.resize(t.done);
    if (t.error == ECANCELED) WaitCancelled();
    // Read gives all count bytes or throws; a short read is reported as ETIMEDOUT.
    if (t.error != 0 || t.done < count) ErrorReport("ReadFile", t.error != 0 ? t.error : ETIMEDOUT);
    return data;
}

bool TComPort::ReadChar(char& c)
{
    const Transfer t = ReadBytes(&c, 1);
    if (t.error == ECANCELED) WaitCancelled();
    if (t.error != 0) ErrorReport("ReadFile", t.error);
    // A time-out with no byte reports line errors and returns false; other errors throw.
    if (t.done == 0) {
        CommErrorReport();
        return false;
    }
    return true;
}

bool TComPort::ReadChar2(char& c)
{
    const Transfer t = ReadBytes(&c, 1);
    // Reports nothing itself: cancel, errors and time-outs all return false.
    return t.error == 0 && t.done == 1;
}

} // namespace halvex
