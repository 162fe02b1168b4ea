#include "LogFile.h"

#include "Cp1251.h"
#include "LogMask.h"
#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

constexpr std::string_view kTraceTag = "[TRACE] ";
constexpr std::string_view kInfoTag = "[ INFO] ";
constexpr std::string_view kErrorTag = "[ERROR] ";
constexpr std::string_view kDebugTag = "[DEBUG] ";
constexpr std::int64_t kMiB = 1048576;
// A longer line gives its room back once written.
constexpr std::size_t kKeptLineRoom = 65536;

std::string CopyName(const std::string& fileName, int number)
{
    return fileName + "." + std::to_string(number);
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void CreateParentFolder(const std::string& fileName)
{
    const auto slash = fileName.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    const std::string folder = fileName.substr(0, slash);
    if (!Exists(folder)) ::mkdir(folder.c_str(), 0755);
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// value in decimal, zero-padded to width digits.
void AppendPadded(std::string& out, std::uint64_t value, int width)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (end - p < width) *--p = '0';
    out.append(p, end);
}

// "] [thread id] ", made once per thread: gettid() is a system call. Plain data, so that a thread of
// the host leaves nothing behind that would keep the add-in from unloading.
struct ThreadText {
    std::uint64_t id = 0; // 0: not made yet (also in a forked child, which has a thread of its own)
    std::uint8_t size = 0;
    char text[32];
};
thread_local ThreadText tThread;

void ForgetThreadId()
{
    tThread.id = 0;
}

std::string_view ThreadIdText(std::uint64_t id, ThreadText& into)
{
    std::string text = "] [";
    AppendPadded(text, id, 8);
    text.append("] ");
    into.size = static_cast<std::uint8_t>(text.copy(into.text, sizeof into.text));
    into.id = id;
    return {into.text, into.size};
}

// A number that changes with the second a time stamp shows.
std::int64_t SecondCount(const LogTime& t)
{
    return ((((std::int64_t{t.year} * 12 + t.month) * 31 + t.day) * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
}

} // namespace

TLogFile::TLogFile() = default;

TLogFile::~TLogFile() = default;

void TLogPiece::AppendTo(std::string& out) const
{
    switch (FKind) {
    case Kind::Utf8: out.append(FUtf8); break;
    case Kind::Utf16: AppendUtf16AsUtf8(out, FUtf16); break;
    case Kind::Number: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, FNumber).ptr;
        out.append(digits, end);
        break;
    }
    }
}

std::string TLogFile::GetTimeStamp(const LogTime& t)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2d.%.2d.%.4d %.2d:%.2d:%.2d.%.3d", t.day, t.month, t.year, t.hour, t.minute,
                  t.second, t.millisecond);
    return buf;
}

std::string TLogFile::GetTimeStamp()
{
    return GetTimeStamp(LocalNow());
}

std::string TLogFile::GetLineHeader(const LogTime& time, std::uint64_t threadId)
{
    ThreadText text;
    return "[" + GetTimeStamp(time) + std::string(ThreadIdText(threadId, text));
}

std::string TLogFile::GetLineHeader()
{
    return GetLineHeader(LocalNow(), CurrentThreadId());
}

LogTime TLogFile::LocalNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm {};
    ::localtime_r(&seconds, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
}

std::uint64_t TLogFile::CurrentThreadId()
{
    if (!tThread.id) {
        static const bool forgetOnFork = ::pthread_atfork(nullptr, nullptr, ForgetThreadId) == 0;
        (void)forgetOnFork;
        ThreadIdText(static_cast<std::uint64_t>(::gettid()), tThread);
    }
    return tThread.id;
}

void TLogFile::StampSecond(std::int64_t second, const LogTime& t)
{
    const int size = std::snprintf(FStampText, sizeof FStampText, "[%.2d.%.2d.%.4d %.2d:%.2d:%.2d.", t.day, t.month,
                                   t.year, t.hour, t.minute, t.second);
    FStampSize = size > 0 ? std::min(static_cast<std::size_t>(size), sizeof FStampText - 1) : 0;
    FStampSecond = second;
}

std::int64_t TLogFile::AppendHeader(std::string& line)
{
    // The date and time to the second change once a second: their text is made then, for the lines
    // of that second, whichever clock tells the time.
    std::int64_t second = 0;
    int millisecond = 0;
    if (FClock) {
        const LogTime t = FClock();
        second = SecondCount(t);
        millisecond = t.millisecond;
        if (second != FStampSecond) StampSecond(second, t);
    } else {
        const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
        second = ms / 1000;
        millisecond = static_cast<int>(ms % 1000);
        if (second != FStampSecond) {
            const std::time_t seconds = static_cast<std::time_t>(second);
            std::tm tm {};
            ::localtime_r(&seconds, &tm);
            StampSecond(second, {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0});
        }
    }
    line.append(FStampText, FStampSize);
    AppendPadded(line, static_cast<std::uint64_t>(millisecond), 3);
    if (FThreadId) {
        ThreadText text;
        line.append(ThreadIdText(FThreadId(), text));
    } else {
        CurrentThreadId();
        line.append(tThread.text, tThread.size);
    }
    return second;
}

void TLogFile::SetEnabled(bool value)
{
    std::lock_guard lock(FLock);
    if (FEnabled.load() == value) return;
    FEnabled.store(value);
    CloseLogFile();
}

std::string TLogFile::FileName() const
{
    std::lock_guard lock(FLock);
    return FFileName;
}

void TLogFile::SetFileName(const std::string& value)
{
    std::lock_guard lock(FLock);
    if (FFileName == value) return;
    CloseLogFile();
    FFileName = value;
}

int TLogFile::MaxFileSize() const
{
    std::lock_guard lock(FLock);
    return FMaxFileSize;
}

void TLogFile::SetMaxFileSize(int value)
{
    std::lock_guard lock(FLock);
    FMaxFileSize = value;
}

int TLogFile::MaxFileCount() const
{
    std::lock_guard lock(FLock);
    return FMaxFileCount;
}

void TLogFile::SetMaxFileCount(int value)
{
    std::lock_guard lock(FLock);
    FMaxFileCount = value;
}

void TLogFile::SetHeaderSource(Clock clock, ThreadIdSource threadId)
{
    std::lock_guard lock(FLock);
    FClock = std::move(clock);
    FThreadId = std::move(threadId);
    FStampSecond = -1; // another clock counts its seconds otherwise
}

void TLogFile::Trace(std::string_view data) { WriteLine(kTraceTag, data); }
void TLogFile::Info(std::string_view data) { WriteLine(kInfoTag, data); }
void TLogFile::Error(std::string_view data) { WriteLine(kErrorTag, data); }
void TLogFile::Debug(std::string_view data) { WriteLine(kDebugTag, data); }
void TLogFile::Info(std::span<const TLogPiece> pieces) { WriteLine(kInfoTag, pieces); }
void TLogFile::Debug(std::span<const TLogPiece> pieces) { WriteLine(kDebugTag, pieces); }

void TLogFile::Error(std::string_view data, const std::exception& e)
{
    const TLogPiece pieces[] = {data, " ", e.what()};
    WriteLine(kErrorTag, pieces);
}

void TLogFile::Trace(std::string_view data, const TVariantArray& params) { WriteParams(kTraceTag, data, params); }
void TLogFile::Info(std::string_view data, const TVariantArray& params) { WriteParams(kInfoTag, data, params); }
void TLogFile::Error(std::string_view data, const TVariantArray& params) { WriteParams(kErrorTag, data, params); }
void TLogFile::Debug(std::string_view data, const TVariantArray& params) { WriteParams(kDebugTag, data, params); }

void TLogFile::WriteParams(std::string_view levelTag, std::string_view data, const TVariantArray& params)
{
    if (!Enabled()) return;
    const std::string list = ParamsToText(params);
    const TLogPiece pieces[] = {data, list};
    WriteLine(levelTag, pieces);
}

void TLogFile::Debug(std::string_view data, const TLogValue& result)
{
    if (!Enabled()) return;
    const std::string value = VariantToLogText(result);
    const TLogPiece pieces[] = {data, "=", value};
    WriteLine(kDebugTag, pieces);
}

void TLogFile::Debug(std::string_view data, const TVariantArray& params, const TLogValue& result)
{
    if (!Enabled()) return;
    const std::string list = ParamsToText(params);
    const std::string value = VariantToLogText(result);
    const TLogPiece pieces[] = {data, list, "=", value};
    WriteLine(kDebugTag, pieces);
}

void TLogFile::WriteLine(std::string_view levelTag, std::string_view text)
{
    const TLogPiece piece(text);
    WriteLine(levelTag, std::span(&piece, 1));
}

void TLogFile::WriteLine(std::string_view levelTag, std::span<const TLogPiece> pieces)
{
    if (!Enabled()) return; // the common case in the server: no formatting at all
    std::lock_guard lock(FLock);
    if (!FEnabled.load()) return;
    // Put together, masked and converted in rooms kept from line to line: no allocation once they
    // have grown to the lines of the process.
    FText.clear();
    for (const TLogPiece& piece : pieces) piece.AppendTo(FText);
    FMasked.clear();
    AppendMasked(FMasked, FText, FMaskRoom);
    FLine.clear();
    const std::int64_t second = AppendHeader(FLine);
    FLine.append(levelTag);
    AppendUtf8AsCp1251(FLine, FMasked);
    FLine.append("\r\n");
    WriteText(FLine, second);
    for (std::string* room : {&FLine, &FText, &FMasked, &FMaskRoom})
        if (room->capacity() > kKeptLineRoom) std::string().swap(*room);
}

void TLogFile::WriteText(std::string_view bytes, std::int64_t second)
{
    if (!FHandle) {
        OpenLogFile();
        FCheckedSecond = second;
    } else if (RotationOn() && second != FCheckedSecond) {
        // A process that wrote nothing for a while may hold a file another has rotated away since:
        // it follows to the current one before its line goes into a copy.
        FCheckedSecond = second;
        if (!IsCurrentFile()) {
            CloseLogFile();
            OpenLogFile();
        }
    }
    // Without a file the line is dropped: logging never fails its caller.
    if (!FHandle || !WriteAll(FHandle.Get(), bytes) || !RotationOn()) return;
    // Appending leaves the offset at the end of this line: the file's size with every process's lines.
    const off_t end = ::lseek(FHandle.Get(), 0, SEEK_CUR);
    if (end > static_cast<std::int64_t>(FMaxFileSize) * kMiB) RotateFiles();
}

bool TLogFile::IsCurrentFile() const
{
    struct stat st {};
    return ::stat(FFileName.c_str(), &st) == 0 && st.st_dev == FFileDevice && st.st_ino == FFileNode;
}

void TLogFile::OpenLogFile()
{
    if (FFileName.empty()) return;
    CreateParentFolder(FFileName);
    // Appending: each line lands at the end as it stands then, whatever other processes wrote.
    // Owner only: the lines may hold receipt data.
    FHandle.Reset(::open(FFileName.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    struct stat st {};
    if (FHandle && ::fstat(FHandle.Get(), &st) == 0) {
        FFileDevice = st.st_dev;
        FFileNode = st.st_ino;
    }
}

void TLogFile::CloseLogFile()
{
    FHandle.Reset();
}

void TLogFile::RotateFiles()
{
    // Processes sharing the file take turns here. One that finds the file rotated by another already
    // only follows it to the new file: a file is rotated once, and nobody stays in a copy.
    while (::flock(FHandle.Get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    if (IsCurrentFile()) {
        ::unlink(CopyName(FFileName, FMaxFileCount).c_str());
        for (int n = FMaxFileCount - 1; n >= 1; --n) {
            const std::string from = CopyName(FFileName, n);
            if (Exists(from)) ::rename(from.c_str(), CopyName(FFileName, n + 1).c_str());
        }
        ::rename(FFileName.c_str(), CopyName(FFileName, 1).c_str());
    }
    CloseLogFile(); // also gives the turn to the next process
    OpenLogFile();
}

TLogFile& GetLogFile()
{
    static TLogFile instance; // thread-safe first use; destroyed at program end or library unload
    return instance;
}

} // namespace common
