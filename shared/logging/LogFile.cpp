#include "LogFile.h"

#include "Cp1251.h"
#include "LogMask.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

constexpr std::string_view kTraceTag = "[TRACE] ";
constexpr std::string_view kInfoTag = "[ INFO] ";
constexpr std::string_view kErrorTag = "[ERROR] ";
constexpr std::string_view kDebugTag = "[DEBUG] ";
constexpr std::int64_t kMiB = 1048576;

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

// gettid() is a system call; a forked child starts with a thread of its own.
thread_local std::uint64_t tThreadId = 0;

void ForgetThreadId()
{
    tThreadId = 0;
}

std::string Joined(std::string_view a, std::string_view b)
{
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a).append(b);
    return out;
}

} // namespace

TLogFile::TLogFile() = default;

TLogFile::~TLogFile()
{
    {
        std::lock_guard lock(FLock);
        FStopping = true;
    }
    FBatchWaiting.notify_all();
    if (FFlusher.joinable()) FFlusher.join();
    std::lock_guard lock(FLock);
    CloseLogFile();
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
    char buf[48];
    std::snprintf(buf, sizeof buf, "] [%.8llu] ", static_cast<unsigned long long>(threadId));
    return "[" + GetTimeStamp(time) + buf;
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
    if (!tThreadId) {
        static const bool forgetOnFork = ::pthread_atfork(nullptr, nullptr, ForgetThreadId) == 0;
        (void)forgetOnFork;
        tThreadId = static_cast<std::uint64_t>(::gettid());
    }
    return tThreadId;
}

std::string TLogFile::CurrentHeader()
{
    const std::uint64_t threadId = FThreadId ? FThreadId() : CurrentThreadId();
    if (FClock) return GetLineHeader(FClock(), threadId);
    const auto now = std::chrono::system_clock::now();
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::int64_t second = ms / 1000;
    if (second != FStampSecond) {
        const std::time_t seconds = static_cast<std::time_t>(second);
        std::tm tm {};
        ::localtime_r(&seconds, &tm);
        const std::string stamp = GetTimeStamp(
            {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0});
        FStampText = "[" + stamp.substr(0, stamp.size() - 3);
        FStampSecond = second;
    }
    char tail[48];
    std::snprintf(tail, sizeof tail, "%.3d] [%.8llu] ", static_cast<int>(ms % 1000),
                  static_cast<unsigned long long>(threadId));
    return FStampText + tail;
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

void TLogFile::Flush()
{
    std::lock_guard lock(FLock);
    WriteBatch();
}

void TLogFile::SetHeaderSource(Clock clock, ThreadIdSource threadId)
{
    std::lock_guard lock(FLock);
    FClock = std::move(clock);
    FThreadId = std::move(threadId);
}

void TLogFile::Trace(std::string_view data) { WriteLine(kTraceTag, data); }
void TLogFile::Info(std::string_view data) { WriteLine(kInfoTag, data); }
void TLogFile::Error(std::string_view data) { WriteLine(kErrorTag, data); }
void TLogFile::Debug(std::string_view data) { WriteLine(kDebugTag, data); }

void TLogFile::Error(std::string_view data, const std::exception& e)
{
    if (!Enabled()) return;
    WriteLine(kErrorTag, Joined(data, Joined(" ", e.what())));
}

void TLogFile::Trace(std::string_view data, const TVariantArray& params) { WriteParams(kTraceTag, data, params); }
void TLogFile::Info(std::string_view data, const TVariantArray& params) { WriteParams(kInfoTag, data, params); }
void TLogFile::Error(std::string_view data, const TVariantArray& params) { WriteParams(kErrorTag, data, params); }
void TLogFile::Debug(std::string_view data, const TVariantArray& params) { WriteParams(kDebugTag, data, params); }

void TLogFile::WriteParams(std::string_view levelTag, std::string_view data, const TVariantArray& params)
{
    if (Enabled()) WriteLine(levelTag, Joined(data, ParamsToText(params)));
}

void TLogFile::Debug(std::string_view data, const TLogValue& result)
{
    if (Enabled()) WriteLine(kDebugTag, Joined(data, "=" + VariantToLogText(result)));
}

void TLogFile::Debug(std::string_view data, const TVariantArray& params, const TLogValue& result)
{
    if (Enabled()) WriteLine(kDebugTag, Joined(data, ParamsToText(params) + "=" + VariantToLogText(result)));
}

void TLogFile::WriteLine(std::string_view levelTag, std::string_view text)
{
    if (!Enabled()) return; // the common case in the server: no formatting at all
    const std::string masked = MaskSecrets(text);
    std::lock_guard lock(FLock);
    if (!FEnabled.load()) return;
    std::string line = CurrentHeader();
    line.append(levelTag).append(masked).append("\r\n");
    const bool wasEmpty = FBatch.empty();
    if (wasEmpty) {
        FBatch.reserve(kBatchSize * 2);
        FBatchSince = std::chrono::steady_clock::now();
    }
    FBatch.append(Utf8ToCp1251(line));

    const std::int64_t limit = static_cast<std::int64_t>(FMaxFileSize) * kMiB;
    const bool mayRotate = FMaxFileSize > 0 && FMaxFileCount > 0;
    // An error line may be the last before a crash: it goes out at once.
    if (levelTag == kErrorTag || FBatch.size() >= kBatchSize
        || (mayRotate && FFileSize + static_cast<std::int64_t>(FBatch.size()) > limit)) {
        WriteBatch();
        if (mayRotate && FHandle >= 0 && FFileSize > limit) RotateFiles();
        return;
    }
    if (FFlusher.joinable()) {
        if (wasEmpty) FBatchWaiting.notify_one();
        return;
    }
    try {
        FFlusher = std::thread([this] { RunFlusher(); });
    } catch (const std::exception&) {
        WriteBatch(); // no thread to write it later: write it now
    }
}

void TLogFile::RunFlusher()
{
    std::unique_lock lock(FLock);
    while (!FStopping) {
        if (FBatch.empty()) {
            FBatchWaiting.wait(lock);
            continue;
        }
        const auto due = FBatchSince + kFlushDelay;
        if (std::chrono::steady_clock::now() >= due)
            WriteBatch();
        else
            FBatchWaiting.wait_until(lock, due);
    }
}

void TLogFile::WriteBatch()
{
    if (FBatch.empty()) return;
    if (FHandle < 0) OpenLogFile();
    // Without a file the lines are dropped: logging never fails its caller.
    if (FHandle >= 0 && WriteAll(FHandle, FBatch)) FFileSize += static_cast<std::int64_t>(FBatch.size());
    FBatch.clear();
}

void TLogFile::OpenLogFile()
{
    if (FFileName.empty()) return;
    CreateParentFolder(FFileName);
    FHandle = ::open(FFileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); // the lines may hold receipt data
    if (FHandle >= 0) FFileSize = std::max<std::int64_t>(::lseek(FHandle, 0, SEEK_END), 0);
}

void TLogFile::CloseLogFile()
{
    WriteBatch();
    if (FHandle < 0) return;
    ::close(FHandle);
    FHandle = -1;
}

void TLogFile::RotateFiles()
{
    if (FMaxFileCount <= 0) return;
    ::unlink(CopyName(FFileName, FMaxFileCount).c_str());
    for (int n = FMaxFileCount - 1; n >= 1; --n) {
        const std::string from = CopyName(FFileName, n);
        if (Exists(from)) ::rename(from.c_str(), CopyName(FFileName, n + 1).c_str());
    }
    CloseLogFile();
    ::rename(FFileName.c_str(), CopyName(FFileName, 1).c_str());
    OpenLogFile();
}

TLogFile& GetLogFile()
{
    static TLogFile instance; // thread-safe first use; destroyed at program end or library unload
    return instance;
}

} // namespace common
