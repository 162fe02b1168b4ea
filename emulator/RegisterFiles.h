#pragma once
// A register's files as one process keeps them: the state file (the state written whole, then a
// section for each call's changes) and the documents file beside it, shared with every other
// process (and register object) through the lock of StateLock. A call holds the lock from start to
// end (a Transaction): it first reads what the others changed, and writes its own changes before it
// lets go, so document numbers stay unique and no change is lost or taken for damage.
//
// Durability: a change is in the kernel's hands (written to the files) before the call returns, so
// a process killed at any point loses no change it answered; it is on the disk (fdatasync) within
// common::kDiskSyncDelay after (common::SyncSoon), and at once when the register goes. A thread of
// the register writes the state whole again (fsync, then a rename) once the sections of changes
// outgrow it. A change that cannot be written is undone and refused with an error code.
#include "DeviceState.h"
#include "RegisterFileIo.h"
#include "StateLock.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace emu {

// The answer to a change that could not be written to the files (a full disk, a folder in a file's
// place, a file that may not be written).
inline constexpr vontel::Integer kStorageFault = 0x0B;

class RegisterFiles {
public:
    // An empty file name: a register kept in memory only.
    explicit RegisterFiles(std::string stateFile);
    // What was written is made durable.
    ~RegisterFiles();
    RegisterFiles(const RegisterFiles&) = delete;
    RegisterFiles& operator=(const RegisterFiles&) = delete;

    // One call: the lock taken and state brought up to the files from construction to destruction;
    // Commit writes the call's changes.
    class Transaction {
    public:
        Transaction(RegisterFiles& files, DeviceState& state);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // 0, or the code the change is refused with: state is then as it was before the call.
        vontel::Integer Commit();
        // The call changes nothing after all: state as it was before it.
        void Abort();

    private:
        RegisterFiles& files_;
        DeviceState& state_;
        std::unique_lock<std::mutex> lock_;
        bool done_ = false;
    };

    // Why the last change could not be written; empty after a good write.
    std::string lastError() const;

private:
    void catchUp(DeviceState& state);
    void fullLoad(DeviceState& state);
    void reread(DeviceState& state);
    void takeSections(DeviceState& state, std::string_view tail);
    // Reads the documents file from what state knows of it to mark; false when it does not match.
    bool takeDocuments(DeviceState& state, const DocumentStore::FileMark& mark);
    vontel::Integer write(DeviceState& state);
    void undo(DeviceState& state);
    void append(DeviceState& state, std::string lines);
    void writeAnew(DeviceState& state);
    bool documentsGone(const DeviceState& state) const;
    int documentsFd(DocumentStore& documents);
    void keepSource(const DeviceState& state);
    void writerLoop();
    bool compactionDue() const;
    void compact(std::unique_lock<std::mutex>& lock);
    void SyncFilesSoon() const;

    const std::string stateFile_;
    const std::string documentsFile_;
    StateLock lock_;
    mutable std::mutex mutex_; // everything below; held by a Transaction from start to end
    bool loaded_ = false;
    std::shared_ptr<common::UniqueFd> stateFd_; // the state file as last read or written
    FileId stateId_;
    std::uint64_t stateEnd_ = 0;    // the end of its last whole section
    std::uint64_t snapshotEnd_ = 0; // the end of the state written whole
    std::uint64_t seenSize_ = 0;    // its size when the call began: more than stateEnd_ is a write that did not finish
    bool anew_ = false;             // the files went or did not load: the next write writes them anew
    bool unchecked_ = false;        // this call did not look at the files (its lock was kept)
    std::chrono::steady_clock::time_point checked_{};
    std::shared_ptr<const DocumentSource> documents_;
    DeviceState written_; // the state as the files hold it, its documents but their mark
    std::string error_;
    bool failing_ = false;
    bool wrote_ = false;
    // The thread that writes the state whole again.
    std::condition_variable wake_;
    std::thread writer_;
    bool closing_ = false;
    std::chrono::steady_clock::time_point compactFailed_{};
};

} // namespace emu
