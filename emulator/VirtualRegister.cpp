#include "VirtualRegister.h"

#include "DeviceModel.h"
#include "FileUtils.h"
#include "RegisterReports.h"
#include "StateDirectory.h"

#include <array>
#include <atomic>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emu {

namespace {

// The fault file is looked for this often: looking on every call would cost more than the call.
constexpr auto kFaultFileInterval = std::chrono::milliseconds(100);

std::string FaultFileName(const std::string& stateFile)
{
    std::filesystem::path p(stateFile);
    return p.replace_extension(".faults").string();
}

// Drops all but the newest kPrintedKept lines once twice as many are held, so the memory of a long
// run stays flat; the positions kept as indices move with them.
void TrimPrinted(Transient& t)
{
    if (t.printed.size() <= 2 * kPrintedKept)
        return;
    const std::size_t drop = t.printed.size() - kPrintedKept;
    t.printed.erase(t.printed.begin(), t.printed.begin() + static_cast<std::ptrdiff_t>(drop));
    std::map<std::size_t, PrintedFormat> formats;
    for (const auto& [index, format] : t.printedFormats) {
        if (index >= drop)
            formats.emplace_hint(formats.end(), index - drop, format);
    }
    t.printedFormats = std::move(formats);
    t.printBufferStart -= std::min(t.printBufferStart, drop);
    t.journalStart -= std::min(t.journalStart, drop);
    t.printedDropped += drop;
}

// How often each method changed the register in this process. A method that changes it more often
// than not takes the database's write lock before it reads, so it never reads what another process
// changes meanwhile; one that mostly only reads (a status, a port lock refused) reads without it.
class MethodHabits {
public:
    bool Writes(vontel::MethodId method) const
    {
        const Habit& h = habits_[static_cast<std::size_t>(method)];
        return 2 * h.writes.load(std::memory_order_relaxed) > h.calls.load(std::memory_order_relaxed);
    }
    void Ran(vontel::MethodId method, bool wrote)
    {
        Habit& h = habits_[static_cast<std::size_t>(method)];
        // The recent calls weigh: both counts halve now and then.
        if (h.calls.fetch_add(1, std::memory_order_relaxed) > 1000) {
            h.calls.store(h.calls.load(std::memory_order_relaxed) / 2, std::memory_order_relaxed);
            h.writes.store(h.writes.load(std::memory_order_relaxed) / 2, std::memory_order_relaxed);
        }
        if (wrote)
            h.writes.fetch_add(1, std::memory_order_relaxed);
    }

private:
    struct Habit {
        std::atomic<std::uint32_t> calls{0};
        std::atomic<std::uint32_t> writes{0};
    };
    std::array<Habit, vontel::kMethodCount> habits_{};
};

MethodHabits& Habits()
{
    static MethodHabits habits;
    return habits;
}

// The reports of a call reach the program once the call has let the register go.
using HeldReports = HeldStateFileReports;

} // namespace

VirtualRegister::VirtualRegister(std::string file) : store_(std::move(file))
{
    HeldReports reports;
    std::lock_guard lock(mutex_);
    std::lock_guard database(store_.mutex());
    if (store_.Begin(RegisterStore::Access::Read, state_, transient_) == vontel::rc::Ok)
        store_.End();
}

VirtualRegister::~VirtualRegister()
{
    if (tapeFd_ >= 0)
        ::close(tapeFd_);
}

// The paper is best effort: a failed write costs the tape file its lines and nothing else.
void VirtualRegister::appendTapeLocked(std::size_t from)
{
    const std::vector<std::string>& printed = transient_.printed;
    const std::size_t dropped = transient_.printedDropped;
    if (file().empty() || from >= dropped + printed.size())
        return;
    if (tapeFd_ < 0) {
        // The paper shows what was sold: the owner's only, as the database.
        MakeStateFolder(file());
        const std::string tape = std::filesystem::path(file()).replace_extension(".tape").string();
        MakeStateFilePrivate(tape);
        tapeFd_ = ::open(tape.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, kStateFileMode);
        if (tapeFd_ < 0)
            return;
    }
    std::string lines;
    for (std::size_t i = std::max(from, dropped) - dropped; i < printed.size(); ++i)
        lines.append(printed[i]).push_back('\n');
    // One write a call: a reader in another process sees whole calls' lines.
    std::string_view rest(lines);
    while (!rest.empty()) {
        const ssize_t n = ::write(tapeFd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The fault file, once a writer holds the register: its faults go into the register for every
// program, and the file is removed once that is committed (faultFileDone). The file's identity is
// kept with them, so a program that finds the file before its taker removed it does not take it twice.
bool VirtualRegister::takeFaultFileLocked()
{
    const std::string name = FaultFileName(file());
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const std::string identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
                                 std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
                                 std::to_string(st.st_size);
    if (view().faultFileTaken == identity) {
        // Taken and committed by another program, which had not removed it yet.
        std::error_code ec;
        std::filesystem::remove(name, ec);
        return false;
    }
    faultFileDone_ = name;
    std::string text;
    try {
        text = common::ReadFileData(name);
    } catch (const std::exception&) {
        faultFileDone_.clear();
        return false;
    }
    Transient& t = transient();
    t.faultFileTaken = identity;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string method;
        long code = 0, count = 1;
        if (!(words >> method >> code) || method.front() == '#')
            continue;
        if (!(words >> count))
            count = 1;
        if (vontel::FindMethod(method) && count > 0)
            t.faults.push_back(InjectedFault{method, code, count});
    }
    return true;
}

bool VirtualRegister::takeSharedFaultLocked(vontel::MethodId method, vontel::Integer& code)
{
    const std::string_view name = vontel::Name(method);
    const auto& faults = view().faults;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        if (faults[i].method != name)
            continue;
        auto& fault = transient().faults[i];
        code = static_cast<vontel::Integer>(fault.code);
        if (--fault.remaining <= 0)
            transient().faults.erase(transient().faults.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

bool VirtualRegister::takeFaultLocked(vontel::MethodId method, vontel::Integer& code)
{
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->method != method)
            continue;
        code = it->code;
        if (--it->remaining == 0)
            faults_.erase(it);
        return true;
    }
    return false;
}

void VirtualRegister::Execute(const vontel::Request& request, vontel::Answer& answer)
{
    ExecuteFor(request, answer, nullptr);
}

void VirtualRegister::ClientGone(const void* client)
{
    HeldReports reports;
    std::lock_guard lock(mutex_);
    std::lock_guard database(store_.mutex());
    const ClientId gone = ClientOf(client);
    if (!gone || store_.Begin(RegisterStore::Access::Write, state_, transient_) != vontel::rc::Ok)
        return;
    const bool held = transient_.portLockHolder == gone;
    if (held)
        transient_.portLockHolder = {};
    if (!held || store_.Commit(state_, transient_, false, true) != vontel::rc::Ok)
        store_.End();
}

void VirtualRegister::ExecuteFor(const vontel::Request& request, vontel::Answer& answer, const void* client)
{
    HeldReports reports;
    std::lock_guard lock(mutex_);
    std::lock_guard database(store_.mutex());
    answer.method = request.method;
    answer.fields.clear();
    vontel::Integer injected = 0;
    if (takeFaultLocked(request.method, injected)) {
        answer.resultCode = injected;
        return;
    }
    const bool writes = Habits().Writes(request.method);
    if (!run(request, answer, client, writes ? RegisterStore::Access::Write : RegisterStore::Access::Read)) {
        // It read the register and then had to change it while another process changed it too:
        // once more, as a writer from its start.
        answer.fields.clear();
        run(request, answer, client, RegisterStore::Access::Write);
    }
}

bool VirtualRegister::run(const vontel::Request& request, vontel::Answer& answer, const void* client,
                          RegisterStore::Access access)
{
    const HandlerTable::Entry& entry = Handlers().find(request.method);
    if (!entry.handler) {
        answer.resultCode = vontel::rc::NotSupported;
        return true;
    }
    // A fault file is taken by a writer only: its faults are the register's for every program.
    const auto now = std::chrono::steady_clock::now();
    const bool lookForFaults = !file().empty() && now - lastFaultCheck_ >= kFaultFileInterval;
    if (lookForFaults && access == RegisterStore::Access::Read && std::filesystem::exists(FaultFileName(file())))
        return false;
    if (const vontel::Integer refused = store_.Begin(access, state_, transient_); refused != vontel::rc::Ok) {
        answer.resultCode = refused;
        return true;
    }
    touched_ = false;
    faultFileDone_.clear();
    if (lookForFaults) {
        lastFaultCheck_ = now;
        takeFaultFileLocked();
    }
    if (vontel::Integer injected = 0; !view().faults.empty() && takeSharedFaultLocked(request.method, injected)) {
        answer.resultCode = injected;
        const vontel::Integer committed = store_.Commit(state_, transient_, false, true);
        if (committed == RegisterStore::kAgainAsWriter)
            return false;
        if (committed != vontel::rc::Ok)
            answer.resultCode = committed;
        else
            removeFaultFileLocked();
        return true;
    }
    Call call(request, answer, state_, *this);
    call.operatorNumber = OperatorForPassword(state_, request.password);
    call.client = client;
    if (entry.access == Access::Operator && call.operatorNumber == 0) {
        store_.End();
        answer.resultCode = vontel::rc::WrongPassword;
        return true;
    }
    if (call.operatorNumber != 0)
        call.out.setOperatorNumber(call.operatorNumber);
    const std::size_t printedBefore = transient_.printedDropped + transient_.printed.size();
    const JournalMark journalMark = MarkJournal(call);
    // An operation that raises is refused whole: the register as it was before it.
    vontel::Integer refused = vontel::rc::Ok;
    try {
        answer.resultCode = entry.handler(call);
    } catch (const CounterOverflow&) {
        refused = vontel::rc::MoneyOverflow;
    } catch (const vontel::CurrencyRangeError&) {
        // A price times a quantity past what an amount holds.
        refused = vontel::rc::MultiplicationOverflow;
    } catch (const vontel::ConversionError&) {
        // An input of the wrong kind is a bad parameter of the command.
        refused = vontel::rc::BadParameters;
    } catch (const sql::Error& e) {
        // A document that could not be read.
        answer.fields.clear();
        answer.resultCode = store_.Abort(state_, transient_, e);
        return true;
    }
    if (refused != vontel::rc::Ok) {
        store_.Abort(state_, transient_);
        answer.fields.clear();
        answer.resultCode = refused;
        return true;
    }
    RecordJournal(call, journalMark, request.method, answer.resultCode);
    if (transient_.printedDropped + transient_.printed.size() != printedBefore) {
        touched_ = true;
        TrimPrinted(transient_);
    }
    if (!call.isChanged() && !touched_ && state_.documents.Held().empty()) {
        store_.End();
        Habits().Ran(request.method, false);
        return true;
    }
    const vontel::Integer committed = store_.Commit(state_, transient_, call.isChanged(), touched_);
    if (committed == RegisterStore::kAgainAsWriter)
        return false;
    Habits().Ran(request.method, committed == vontel::rc::Ok && store_.wrote());
    if (committed != vontel::rc::Ok) {
        // A change that cannot be kept is refused as a whole, as by a register whose memory failed.
        answer.fields.clear();
        answer.resultCode = committed;
        return true;
    }
    removeFaultFileLocked();
    appendTapeLocked(printedBefore);
    if (!call.committed()) {
        answer.fields.clear();
        answer.resultCode = vontel::rc::BadOperation;
    }
    return true;
}

void VirtualRegister::removeFaultFileLocked()
{
    if (faultFileDone_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove(faultFileDone_, ec);
    faultFileDone_.clear();
}

void VirtualRegister::InjectFault(vontel::MethodId method, vontel::Integer code, int count)
{
    if (count <= 0)
        return;
    std::lock_guard lock(mutex_);
    faults_.push_back(Fault{method, code, count});
}

void VirtualRegister::ClearFaults()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

DeviceState VirtualRegister::Snapshot()
{
    HeldReports reports;
    std::lock_guard lock(mutex_);
    std::lock_guard database(store_.mutex());
    if (store_.Begin(RegisterStore::Access::Read, state_, transient_) == vontel::rc::Ok)
        store_.End();
    return state_;
}

std::string VirtualRegister::SerialNumber()
{
    return Snapshot().serialNumber;
}

bool VirtualRegister::Update(const std::function<void(DeviceState&)>& change)
{
    HeldReports reports;
    std::lock_guard lock(mutex_);
    std::lock_guard database(store_.mutex());
    if (store_.Begin(RegisterStore::Access::Write, state_, transient_) != vontel::rc::Ok)
        return false;
    change(state_);
    return store_.Commit(state_, transient_, true, false) == vontel::rc::Ok;
}

void VirtualRegister::SetModelParam(int number, vontel::Value value)
{
    Update([&](DeviceState& s) { s.modelParams[number] = std::move(value); });
}

std::string VirtualRegister::lastSaveError() const
{
    std::lock_guard lock(mutex_);
    return store_.lastError();
}

} // namespace emu
