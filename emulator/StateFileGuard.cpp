#include "StateFileGuard.h"

#include "DocumentFile.h"
#include "FileUtils.h"
#include "StateDirectory.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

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

void Report(const std::string& message)
{
    std::lock_guard lock(gReporterMutex);
    if (gReporter)
        gReporter(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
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

bool LoadStateFile(const std::string& file, DeviceState& state)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec)
        return false; // missing, or gone since: nothing to lose
    const std::string documentsFile = DocumentsFileName(file);
    std::string why;
    if (size > MaxStateFileBytes()) {
        why = "larger than " + std::to_string(MaxStateFileBytes()) + " bytes";
    } else {
        std::optional<std::string> documents;
        DeviceState loaded;
        bool stateLoads = false;
        try {
            stateLoads = LoadState(common::ReadFileData(file), loaded);
            // Both files over the bound are refused below, unread.
            if (stateLoads && !OverBound(size, loaded))
                documents = ReadDocumentFile(documentsFile, loaded.documents.file().bytes);
        } catch (const std::exception& e) {
            // Unreadable now (permissions, a folder): leave it alone and keep off it.
            KeepInPlace(file);
            Report("Virtual register state file " + file + " cannot be read (" + e.what() +
                   "); the register starts from factory settings and does not write it");
            return false;
        }
        if (!stateLoads)
            why = "a line does not load";
        else if (OverBound(size, loaded))
            why = "with its documents file larger than " + std::to_string(MaxStateFileBytes()) + " bytes";
        else if (!documents)
            why = "its documents file " + documentsFile + " is missing or shorter than the state file says";
        else if (!LoadDocuments(*documents, loaded))
            why = "its documents file " + documentsFile + " does not match it";
        else {
            state = std::move(loaded);
            return true;
        }
    }
    const std::string aside = common::MoveFileAside(file);
    if (aside.empty()) {
        KeepInPlace(file);
        Report("Virtual register state file " + file + " is refused (" + why +
               ") and could not be moved aside; the register starts from factory settings and does not write it");
        return false;
    }
    // The documents file goes with it: the register's next write would start it afresh.
    std::string documentsAside;
    if (std::filesystem::exists(std::filesystem::symlink_status(documentsFile, ec)))
        documentsAside = common::MoveFileAside(documentsFile);
    Report("Virtual register state file " + file + " is refused (" + why + "); it was moved to " + aside +
           (documentsAside.empty() ? "" : ", its documents file to " + documentsAside) +
           " and the register starts from factory settings");
    return false;
}

} // namespace emu
