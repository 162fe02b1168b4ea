#include "StateFileGuard.h"

#include "FileUtils.h"
#include "StateDirectory.h"
#include "StateLock.h"
#include "UniqueFd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <vector>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emu {

namespace {

std::mutex gReporterMutex;
StateFileReporter gReporter;
std::mutex gKeptMutex;
std::set<std::string> gKept; // refused files left in place
std::atomic<std::uintmax_t> gMaxBytes{kMaxStateFileBytes};

void KeepInPlace(const std::string& file)
{
    std::lock_guard lock(gKeptMutex);
    gKept.insert(file);
}

// Reports made while this thread holds a register's lock wait until it lets go: a reporter that
// waits for its user must not keep other processes from the register meanwhile.
thread_local int tLocks = 0;
thread_local std::vector<std::string> tHeld;

void Deliver(const std::string& message)
{
    std::lock_guard lock(gReporterMutex);
    if (gReporter)
        gReporter(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

void Report(const std::string& message)
{
    if (tLocks > 0)
        tHeld.push_back(message);
    else
        Deliver(message);
}

// The state file of size and the documents file it names are more than a register reads.
bool OverBound(std::uintmax_t size, const DeviceState& loaded)
{
    return loaded.documents.file().bytes > MaxStateFileBytes() - size;
}

} // namespace

std::uintmax_t MaxStateFileBytes()
{
    return gMaxBytes.load();
}

void SetMaxStateFileBytes(std::uintmax_t bytes)
{
    gMaxBytes = bytes ? bytes : kMaxStateFileBytes;
}

void SetStateFileReporter(StateFileReporter reporter)
{
    std::lock_guard lock(gReporterMutex);
    gReporter = std::move(reporter);
}

bool StateFileWritable(const std::string& file)
{
    std::lock_guard lock(gKeptMutex);
    return gKept.count(file) == 0;
}

namespace {

// Bytes of the documents file read at a time while it is loaded: the memory a load takes.
constexpr std::size_t kLoadChunk = 1u << 20;

enum class Reached { Yes, Short, Bad };

// Takes the documents file's records into documents up to target bytes, checking that they read
// and end where a record ends.
Reached ReadDocumentsTo(DocumentStore& documents, int fd, std::uint64_t fileSize, std::uint64_t target,
                        const std::string& name)
{
    if (target > fileSize)
        return Reached::Short;
    std::string carry;
    std::uint64_t pos = documents.file().bytes;
    while (pos < target) {
        const std::string bytes = ReadAt(fd, pos, static_cast<std::size_t>(std::min<std::uint64_t>(kLoadChunk, target - pos)), name);
        if (bytes.empty())
            return Reached::Short; // cut since it was looked at
        pos += bytes.size();
        carry += bytes;
        const std::size_t whole = carry.rfind('\n');
        if (whole == std::string::npos)
            continue;
        if (!documents.TakeIn(std::string_view(carry).substr(0, whole + 1)))
            return Reached::Bad;
        carry.erase(0, whole + 1);
    }
    return carry.empty() ? Reached::Yes : Reached::Bad;
}

} // namespace

void ReportStateFile(const std::string& message)
{
    Report(message);
}

void HoldStateFileReports()
{
    ++tLocks;
}

void ReleaseStateFileReports()
{
    if (--tLocks > 0)
        return;
    std::vector<std::string> held = std::move(tHeld);
    tHeld.clear();
    for (const std::string& message : held)
        Deliver(message);
}

bool LoadStateFile(const std::string& file, DeviceState& state)
{
    StateLock lock(file);
    StateLockHold hold(lock);
    return LoadStateFileLocked(file, state, nullptr);
}

bool LoadStateFileLocked(const std::string& file, DeviceState& state, LoadedFiles* loadedFiles)
{
    common::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    const int openError = errno;
    if (!fd && openError == ENOENT)
        return false; // missing, or gone since: nothing to lose
    const std::string documentsFile = DocumentsFileName(file);
    std::string why;
    try {
        if (!fd)
            throw common::EFOpenError(std::generic_category().message(openError));
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
            throw common::EFOpenError(std::generic_category().message(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
        const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
        DeviceState loaded;
        StateLayout layout;
        std::string text;
        if (size > MaxStateFileBytes())
            why = "larger than " + std::to_string(MaxStateFileBytes()) + " bytes";
        else if (text = ReadAt(fd.Get(), 0, static_cast<std::size_t>(size), file); !LoadState(text, loaded, &layout))
            why = "a line does not load";
        else if (OverBound(layout.complete, loaded))
            // Both files over the bound are refused unread.
            why = "with its documents file larger than " + std::to_string(MaxStateFileBytes()) + " bytes";
        if (why.empty()) {
            // The register appends to the documents file it reads.
            common::UniqueFd documentsFd = OpenForAppending(documentsFile);
            struct stat documentsStat {};
            if (documentsFd && (::fstat(documentsFd.Get(), &documentsStat) != 0 || !S_ISREG(documentsStat.st_mode)))
                throw common::EFOpenError(documentsFile + ": " + std::generic_category().message(EISDIR));
            if (!documentsFd && errno != ENOENT)
                throw common::EFOpenError(documentsFile + ": " + std::generic_category().message(errno));
            const std::uint64_t documentsSize = documentsFd ? static_cast<std::uint64_t>(documentsStat.st_size) : 0;
            DocumentStore& documents = loaded.documents;
            documents.SetFile({});
            const int documentsRead = documentsFd.Get();
            if (documentsFd)
                documents.SetSource(std::make_shared<DocumentSource>(std::move(documentsFd), documentsFile));
            // Each section names the documents file as it was once the section was written.
            std::size_t kept = layout.sections.size();
            for (std::size_t i = 0; i < layout.sections.size() && why.empty(); ++i) {
                const DocumentStore::FileMark& mark = layout.sections[i].documents;
                const Reached reached =
                    mark.bytes == 0 ? Reached::Yes : ReadDocumentsTo(documents, documentsRead, documentsSize, mark.bytes, documentsFile);
                if (reached == Reached::Short && i > 0) {
                    kept = i;
                    break;
                }
                if (reached == Reached::Short)
                    why = "its documents file " + documentsFile + " is missing or shorter than the state file says";
                else if (reached == Reached::Bad || documents.file() != mark)
                    why = "its documents file " + documentsFile + " does not match it";
            }
            if (why.empty() && kept < layout.sections.size()) {
                // The writes of the last changes did not all reach the disk: the state as it was before them.
                DeviceState before;
                StateLayout shorter;
                const std::uint64_t end = layout.sections[kept - 1].end;
                LoadState(std::string_view(text).substr(0, end), before, &shorter);
                before.documents = std::move(documents);
                Report("Virtual register state file " + file + ": its last " +
                       std::to_string(layout.sections.size() - kept) +
                       " change(s) name documents its documents file does not hold (a write that did not "
                       "finish); the register goes on from the change before them");
                loaded = std::move(before);
                layout = std::move(shorter);
            }
        }
        if (why.empty()) {
            state = std::move(loaded);
            if (loadedFiles)
                *loadedFiles = LoadedFiles{std::move(layout), IdOf(fd.Get())};
            return true;
        }
    } catch (const std::exception& e) {
        // Unreadable now (permissions, a folder): leave it alone and keep off it.
        KeepInPlace(file);
        Report("Virtual register state file " + file + " cannot be read (" + e.what() +
               "); the register starts from factory settings and does not write it");
        return false;
    }
    fd.Reset();
    const std::string aside = common::MoveFileAside(file);
    if (aside.empty()) {
        KeepInPlace(file);
        Report("Virtual register state file " + file + " is refused (" + why +
               ") and could not be moved aside; the register starts from factory settings and does not write it");
        return false;
    }
    // The documents file goes with it: the register's next write would start it afresh.
    std::error_code ec;
    std::string documentsAside;
    if (std::filesystem::exists(std::filesystem::symlink_status(documentsFile, ec)))
        documentsAside = common::MoveFileAside(documentsFile);
    Report("Virtual register state file " + file + " is refused (" + why + "); it was moved to " + aside +
           (documentsAside.empty() ? "" : ", its documents file to " + documentsAside) +
           " and the register starts from factory settings");
    return false;
}

} // namespace emu
