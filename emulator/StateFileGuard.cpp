#include "StateFileGuard.h"

#include "FileUtils.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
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
    std::string why;
    if (size > MaxStateFileBytes()) {
        why = "larger than " + std::to_string(MaxStateFileBytes()) + " bytes";
    } else {
        std::string text;
        try {
            text = common::ReadFileData(file);
        } catch (const std::exception& e) {
            // Unreadable now (permissions, a folder): leave it alone and keep off it.
            KeepInPlace(file);
            Report("Virtual register state file " + file + " cannot be read (" + e.what() +
                   "); the register starts from factory settings and does not write it");
            return false;
        }
        DeviceState loaded;
        if (LoadState(text, loaded)) {
            state = std::move(loaded);
            return true;
        }
        why = "a line does not load";
    }
    const std::string aside = common::MoveFileAside(file);
    if (aside.empty()) {
        KeepInPlace(file);
        Report("Virtual register state file " + file + " is refused (" + why +
               ") and could not be moved aside; the register starts from factory settings and does not write it");
    } else {
        Report("Virtual register state file " + file + " is refused (" + why + "); it was moved to " + aside +
               " and the register starts from factory settings");
    }
    return false;
}

} // namespace emu
