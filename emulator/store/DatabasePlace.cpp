#include "DatabasePlace.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <thread>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace emu {

namespace {

// SQLite's locks on the shared memory of a database in WAL mode: one byte each from offset 120, the
// readers' marks from the fourth on (a reader on mark 0 reads the database file only and holds no
// part of the log), and beyond them the byte each connection's process keeps a shared lock on.
constexpr long long kFirstLogReaderByte = 120 + 3 + 1;
constexpr long long kLastLogReaderByte = 120 + 7;
constexpr long long kInUseByte = 128;

struct HeldLock {
    int process = 0;
    bool shared = false;
    long long first = 0;
    long long last = 0;
};

// The POSIX locks held on the file (its device and inode) as /proc/locks lists them, for each
// lock visit(lock) until it returns true.
template <class Visit>
bool AnyLock(const FileIdentity& file, Visit visit)
{
    std::ifstream in("/proc/locks");
    std::string line;
    while (std::getline(in, line)) {
        // "1: POSIX  ADVISORY  READ 1234 fe:01:5678 128 128" (or "... 0 EOF").
        std::istringstream words(line);
        std::string id, kind, advisory, mode, place, first, last;
        long long process = 0;
        if (!(words >> id >> kind)) continue;
        if (kind == "->") // a lock waiting for another: its words follow
            words >> kind;
        if (kind != "POSIX" || !(words >> advisory >> mode >> process >> place >> first >> last)) continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(place.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
        if (inode != file.inode || ::makedev(major, minor) != file.device) continue;
        HeldLock lock;
        lock.process = static_cast<int>(process);
        lock.shared = mode == "READ";
        lock.first = std::stoll(first);
        lock.last = last == "EOF" ? std::numeric_limits<long long>::max() : std::stoll(last);
        if (visit(lock)) return true;
    }
    return false;
}

std::string ProcessName(int process)
{
    std::ifstream in("/proc/" + std::to_string(process) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

} // namespace

std::string DatabaseWal(const std::string& file)
{
    return file + "-wal";
}

std::string DatabaseShm(const std::string& file)
{
    return file + "-shm";
}

FileIdentity IdentityOf(const std::string& file)
{
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return FileIdentity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

bool DatabaseInUse(const std::string& file)
{
    const FileIdentity shm = IdentityOf(DatabaseShm(file));
    return shm && AnyLock(shm, [](const HeldLock& l) { return l.first <= kInUseByte && l.last >= kInUseByte; });
}

LogReader LogReaderOf(const std::string& file)
{
    const FileIdentity shm = IdentityOf(DatabaseShm(file));
    LogReader reader;
    if (!shm)
        return reader;
    const int self = static_cast<int>(::getpid());
    // The readers of the moment; a call reads for a moment, the one that holds the log holds on.
    auto readers = [&] {
        std::set<int> found;
        AnyLock(shm, [&](const HeldLock& l) {
            // A writer or a checkpoint holds the marks for a moment, exclusively: no reader.
            if (l.shared && l.process != self && l.last >= kFirstLogReaderByte && l.first <= kLastLogReaderByte)
                found.insert(l.process);
            return false;
        });
        return found;
    };
    std::set<int> holding = readers();
    for (int look = 0; look < 4 && holding.size() > 1; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::set<int> still;
        for (int process : readers())
            if (holding.contains(process))
                still.insert(process);
        holding = std::move(still);
    }
    if (holding.size() == 1) {
        reader.process = *holding.begin();
        reader.name = ProcessName(reader.process);
    }
    return reader;
}

} // namespace emu
