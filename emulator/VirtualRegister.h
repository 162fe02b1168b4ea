#pragma once
// The virtual cash register: answers the driver's requests from its state, which it keeps in its
// database (RegisterStore) with everything a call depends on, so every process that works on the
// register (two programs, the emulator program, 1C) works on one register: each call is one
// transaction, and a change is committed before it is answered.
//
// Fault injection: InjectFault(method, code, n) makes the next n calls of the method answer code
// without running it; injections queue up, so 80, 80 then the real answer is
// InjectFault(m, 80, 2); they are this process's. For trying programs by hand, a file <name>.faults
// beside the database with lines "MethodName code [count]" is taken into the register's database
// (and removed) at the next call of any program, and its faults answer whichever program calls next.
// What the register prints is also appended to <name>.tape beside the database, one line each,
// once the call's change is committed, so a test or an operator can read the paper of a register in
// another process. In memory and in the database it keeps only the newest lines
// (Transient::printed): the paper of a long run is in the file.
#include "DeviceState.h"
#include "Handlers.h"
#include "Register.h"
#include "RegisterStore.h"
#include "Transient.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace emu {

class VirtualRegister : public vontel::Register {
public:
    // The register whose database is file (StateDirectory's <name>.db); an empty name keeps the
    // state in memory only. The state is read at once.
    explicit VirtualRegister(std::string file);
    ~VirtualRegister() override;
    void Execute(const vontel::Request& request, vontel::Answer& answer) override;
    // The port lock tells the driver objects sharing this register apart by their links.
    void ExecuteFor(const vontel::Request& request, vontel::Answer& answer, const void* client) override;
    void ClientGone(const void* client) override;

    void InjectFault(vontel::MethodId method, vontel::Integer code, int count = 1);
    void ClearFaults();

    // The state, read or changed as a call does. Update commits the change; false when it could
    // not, and the change is undone (lastSaveError says why).
    DeviceState Snapshot();
    std::string SerialNumber();
    bool Update(const std::function<void(DeviceState&)>& change);
    // Convenience for tests: a model parameter of this device.
    void SetModelParam(int number, vontel::Value value);

    // Handlers only, during their call: transient() for a handler that may change it, view() to read.
    Transient& transient()
    {
        touched_ = true;
        return transient_;
    }
    const Transient& view() const { return transient_; }
    // The database; empty for a register in memory.
    const std::string& file() const { return store_.file(); }
    // Why the last change could not be saved; empty after a good one. Each failure is also
    // reported through SetStateFileReporter, once until a change is saved again.
    std::string lastSaveError() const;

private:
    struct Fault {
        vontel::MethodId method;
        vontel::Integer code;
        int remaining;
    };
    bool takeFaultFileLocked();
    bool takeSharedFaultLocked(vontel::MethodId method, vontel::Integer& code);
    void removeFaultFileLocked();
    // The lines printed from number from on (counted from the register's start), to the tape file.
    void appendTapeLocked(std::size_t from);
    bool takeFaultLocked(vontel::MethodId method, vontel::Integer& code);
    // One call, as a reader or a writer of the database; false when it must run again as a writer.
    bool run(const vontel::Request& request, vontel::Answer& answer, const void* client, RegisterStore::Access access);

    mutable std::mutex mutex_;
    RegisterStore store_;
    DeviceState state_;
    Transient transient_;
    bool touched_ = false;
    std::deque<Fault> faults_;
    std::chrono::steady_clock::time_point lastFaultCheck_{};
    std::string faultFileDone_; // the fault file taken by the call, removed once it is committed
    int tapeFd_ = -1; // the tape file, opened at the first line printed
};

} // namespace emu
