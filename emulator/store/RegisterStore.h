#pragma once
// A register's state and transient values kept in its database (RegisterDatabase) call by call:
// each call is one transaction, a read transaction for a call that changes nothing and a write
// transaction (taken before the call reads anything) for one that may. At its start the process's
// copy takes what other processes committed since; its change is committed before it answers, or
// refused whole, the copy put back as it was. The process's copy and what it knows of the database:
//   written_  the state as committed (its documents aside), to find a call's changed rows;
//   parts_    each transient part as committed; lines_ the lists of lines as committed;
//   paperEnd_ the number of paper lines printed, as committed.
//
// The database or its log removed or replaced under a running program: the program that finds it
// puts the register back at its name from what its connection still reads (the files it has open),
// and says so once; a program that finds the register put back by another takes it as it is.
#include "DeviceState.h"
#include "RegisterDatabase.h"
#include "ResultCodes.h"
#include "Transient.h"
#include "TransientParts.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace emu {

// The answer to a change that could not be saved (a full disk, a file or folder that may not be
// written, an I/O error).
inline constexpr vontel::Integer kStorageFault = 0x0B;
// How long a call waits for a change of another process to end before it answers that the
// register is busy: the driver's wait for an answer.
inline constexpr std::chrono::milliseconds kRegisterWait{10000};
// For tests: the wait of registers opened from now on (0: back to kRegisterWait).
void SetRegisterWait(std::chrono::milliseconds wait);

class RegisterStore {
public:
    // "" keeps the register in memory only. Nothing is opened before the first call.
    explicit RegisterStore(std::string file);
    ~RegisterStore();
    RegisterStore(const RegisterStore&) = delete;
    RegisterStore& operator=(const RegisterStore&) = delete;

    enum class Access { Read, Write };
    // The outcome of a call's end that is not an answer: the call read the register but must
    // change it, and another process changed it meanwhile; run it again with Access::Write.
    static constexpr vontel::Integer kAgainAsWriter = -1000;

    // Begins a call: 0, with state and transient brought up to the database; or the answer of a
    // register that cannot take the call (rc::PortBusy, kStorageFault).
    vontel::Integer Begin(Access access, DeviceState& state, Transient& transient);
    // Commits the call's changes (stateChanged: c.changed(); transientTouched: it was written to):
    // 0; kAgainAsWriter; or the code the change is refused with, state and transient then as
    // before the call.
    vontel::Integer Commit(DeviceState& state, Transient& transient, bool stateChanged, bool transientTouched);
    // The call is refused whole: state and transient as before it.
    void Abort(DeviceState& state, Transient& transient);
    // The same for a call that could not read the database: reported (a damaged one moved aside),
    // and the code it is refused with.
    vontel::Integer Abort(DeviceState& state, Transient& transient, const sql::Error& why);
    // The call changed nothing.
    void End();
    // The last Commit wrote a change.
    bool wrote() const { return wrote_; }
    // The call began holds the write lock.
    bool writing() const { return writing_; }

    const std::string& file() const { return file_; }
    // Why the last change could not be saved; empty after a good one.
    const std::string& lastError() const { return error_; }
    // Held from a call's Begin to its end, by the caller.
    std::recursive_mutex& mutex() const { return mutex_; }

private:
    // A list of lines as committed.
    struct Lines {
        std::map<int, std::string> map;
        std::vector<std::string> vector;
    };

    void open();
    void openDatabase();
    void refuse(const std::string& why);
    void catchUp(DeviceState& state, Transient& transient, std::int64_t generation);
    void takeLines(Transient& transient, std::int64_t since);
    void takePaper(Transient& transient, std::size_t droppedBefore);
    // transientTouched: the call reached the transient to change it.
    void restore(DeviceState& state, Transient& transient, bool transientTouched);
    // A list's lines that differ from the committed ones; the vector lines written, into written.
    void writeLines(const Transient& transient, std::size_t list, std::int64_t generation,
                    std::vector<std::pair<std::size_t, std::size_t>>& written);
    vontel::Integer failed(const sql::Error& e);
    bool logOverBound();
    void damaged(const std::string& why, const FileIdentity& file);
    void replaced();
    void closeDatabase();
    void reportFailure(const std::string& why);

    const std::string file_;
    mutable std::recursive_mutex mutex_;
    std::shared_ptr<RegisterDatabase> db_;
    bool refused_ = false;    // no database could be opened: changes are refused until one can
    bool everOpened_ = false; // the database was opened once in this run
    vontel::Integer openFailure_ = vontel::rc::PortBusy; // the answer while it cannot be opened again
    std::chrono::steady_clock::time_point lastOpen_{}, lastLook_{};
    std::int64_t generation_ = -1; // of the copy; -1: nothing taken yet
    DeviceState written_;
    std::map<int, std::string> parts_;
    std::vector<Lines> lines_;
    std::int64_t paperEnd_ = 0;
    bool inTransaction_ = false;
    bool writing_ = false;
    bool wrote_ = false;
    std::string error_;
    bool failing_ = false; // a failure reported, until a change is saved again
};

} // namespace emu
