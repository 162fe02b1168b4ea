#pragma once
// The process-wide log file: levels, one lock, rotation by size. Off until Enabled and FileName
// are set. Lines are "[time stamp] [thread id] [LEVEL] text" + CR LF, written in the system's
// 8-bit code page, with secrets masked (LogMask.h). Each line is one write to the file before the
// call that logs it returns, so a process killed right afterwards still leaves it there. Several
// processes may share the file: it is opened for appending, and one of them rotates it.
#include "LogValue.h"
#include "UniqueFd.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace common {

// Local time of a line, broken down as the time stamp shows it.
struct LogTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class TLogFile {
public:
    using Clock = std::function<LogTime()>;
    using ThreadIdSource = std::function<std::uint64_t()>;

    TLogFile();
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // "dd.mm.yyyy hh:nn:ss.zzz"
    static std::string GetTimeStamp(const LogTime& time);
    static std::string GetTimeStamp();
    // "[time stamp] [thread id, at least 8 digits] "
    static std::string GetLineHeader(const LogTime& time, std::uint64_t threadId);
    static std::string GetLineHeader();
    static LogTime LocalNow();
    static std::uint64_t CurrentThreadId();

    bool Enabled() const { return FEnabled.load(std::memory_order_relaxed); }
    // A different value closes the file.
    void SetEnabled(bool value);
    std::string FileName() const;
    // A different name closes the file; the next line opens the new one.
    void SetFileName(const std::string& value);
    // Rotation threshold in MiB; 0 never rotates.
    int MaxFileSize() const;
    void SetMaxFileSize(int value);
    // Numbered copies kept on rotation; 0 keeps none (and so never rotates).
    int MaxFileCount() const;
    void SetMaxFileCount(int value);

    void Trace(std::string_view data);
    void Info(std::string_view data);
    void Error(std::string_view data);
    void Debug(std::string_view data);
    // Data + " " + the exception's message.
    void Error(std::string_view data, const std::exception& e);

    // Data followed by the parameter list text, "(p1, p2)".
    void Trace(std::string_view data, const TVariantArray& params);
    void Info(std::string_view data, const TVariantArray& params);
    void Error(std::string_view data, const TVariantArray& params);
    void Debug(std::string_view data, const TVariantArray& params);
    // Data + "=" + the value text.
    void Debug(std::string_view data, const TLogValue& result);
    void Debug(std::string_view data, const TVariantArray& params, const TLogValue& result);

    // Where the header takes its time and thread id from; empty functions restore the system's.
    void SetHeaderSource(Clock clock, ThreadIdSource threadId);

private:
    void WriteLine(std::string_view levelTag, std::string_view text);
    void WriteParams(std::string_view levelTag, std::string_view data, const TVariantArray& params);
    // Lock held by the callers of these.
    // The header of a line written now; returns the second it shows, as a count.
    std::int64_t AppendHeader(std::string& line);
    void WriteText(std::string_view bytes, std::int64_t second);
    bool RotationOn() const { return FMaxFileSize > 0 && FMaxFileCount > 0; }
    // Whether FFileName still names the open file (another process may have rotated it away).
    bool IsCurrentFile() const;
    void OpenLogFile();
    void CloseLogFile();
    void RotateFiles();

    UniqueFd FHandle;
    dev_t FFileDevice = 0; // identity of the open file
    ino_t FFileNode = 0;
    std::string FFileName;
    std::atomic<bool> FEnabled{false};
    int FMaxFileSize = 0;
    int FMaxFileCount = 0;
    Clock FClock;
    ThreadIdSource FThreadId;
    std::string FLine; // the line being written; its room is kept for the next
    std::int64_t FStampSecond = -1;
    std::string FStampText; // "[dd.mm.yyyy hh:nn:ss." of FStampSecond
    std::int64_t FCheckedSecond = -1; // when the file's identity was last checked
    mutable std::mutex FLock; // guards every field above
};

// The one log file of the process, created on first use.
TLogFile& GetLogFile();

} // namespace common
