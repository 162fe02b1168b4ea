#include "VirtualRegister.h"

#include "DeviceModel.h"
#include "FileUtils.h"
#include "StateDirectory.h"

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

} // namespace

VirtualRegister::VirtualRegister(std::string stateFile) : stateFile_(std::move(stateFile)), files_(stateFile_)
{
    std::lock_guard lock(mutex_);
    RegisterFiles::Transaction read(files_, state_);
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
    if (stateFile_.empty() || from >= printed.size())
        return;
    if (tapeFd_ < 0) {
        // The paper shows what was sold: the owner's only, as the state.
        MakeStateFolder(stateFile_);
        const std::string tape = std::filesystem::path(stateFile_).replace_extension(".tape").string();
        MakeStateFilePrivate(tape);
        tapeFd_ = ::open(tape.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kStateFileMode);
        if (tapeFd_ < 0)
            return;
    }
    std::string lines;
    for (std::size_t i = from; i < printed.size(); ++i)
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

void VirtualRegister::takeFaultFileLocked()
{
    if (stateFile_.empty())
        return;
    std::string name = FaultFileName(stateFile_);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec))
        return;
    std::string text;
    try {
        text = common::ReadFileData(name);
    } catch (const std::exception&) {
        return;
    }
    std::filesystem::remove(name, ec);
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
        if (auto id = vontel::FindMethod(method); id && count > 0)
            faults_.push_back(Fault{*id, static_cast<vontel::Integer>(code), static_cast<int>(count)});
    }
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
    std::lock_guard lock(mutex_);
    if (client && transient_.portLockHolder == client)
        transient_.portLockHolder = nullptr;
}

void VirtualRegister::ExecuteFor(const vontel::Request& request, vontel::Answer& answer, const void* client)
{
    std::lock_guard lock(mutex_);
    RegisterFiles::Transaction transaction(files_, state_);
    // Documents another process wrote (or a register read anew) are not in the journal's index.
    if (state_.documents.file() != journalSeen_)
        transient_.ejIndex.Forget();
    journalSeen_ = state_.documents.file();
    if (const auto now = std::chrono::steady_clock::now(); now - lastFaultCheck_ >= kFaultFileInterval) {
        lastFaultCheck_ = now;
        takeFaultFileLocked();
    }
    answer.method = request.method;
    answer.fields.clear();

    vontel::Integer injected = 0;
    if (takeFaultLocked(request.method, injected)) {
        answer.resultCode = injected;
        return;
    }
    const HandlerTable::Entry& entry = Handlers().find(request.method);
    if (!entry.handler) {
        answer.resultCode = vontel::rc::NotSupported;
        return;
    }
    Call call(request, answer, state_, *this);
    call.operatorNumber = OperatorForPassword(state_, request.password);
    call.client = client;
    if (entry.access == Access::Operator && call.operatorNumber == 0) {
        answer.resultCode = vontel::rc::WrongPassword;
        return;
    }
    if (call.operatorNumber != 0)
        call.out.setOperatorNumber(call.operatorNumber);
    const std::size_t printedBefore = transient_.printed.size();
    const JournalMark journalMark = MarkJournal(call);
    // An operation that raises is refused whole: the state as it was before it.
    try {
        answer.resultCode = entry.handler(call);
    } catch (const CounterOverflow&) {
        transaction.Abort();
        transient_.ejIndex.Forget();
        answer.resultCode = vontel::rc::MoneyOverflow;
    } catch (const vontel::CurrencyRangeError&) {
        // A price times a quantity past what an amount holds.
        transaction.Abort();
        transient_.ejIndex.Forget();
        answer.resultCode = vontel::rc::MultiplicationOverflow;
    } catch (const vontel::ConversionError&) {
        // An input of the wrong kind is a bad parameter of the command.
        transaction.Abort();
        transient_.ejIndex.Forget();
        answer.resultCode = vontel::rc::BadParameters;
    } catch (const common::EFOpenError&) {
        // A document the files no longer hold as they were written.
        transaction.Abort();
        transient_.ejIndex.Forget();
        answer.fields.clear();
        answer.resultCode = kStorageFault;
        return;
    }
    RecordJournal(call, journalMark, request.method, answer.resultCode);
    if (call.isChanged()) {
        // A change that cannot be kept is refused as a whole, as a register whose memory failed.
        if (const vontel::Integer refused = transaction.Commit(); refused != vontel::rc::Ok) {
            transient_.ejIndex.Forget();
            answer.fields.clear();
            answer.resultCode = refused;
        }
    }
    journalSeen_ = state_.documents.file();
    appendTapeLocked(printedBefore);
    TrimPrinted(transient_);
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
    std::lock_guard lock(mutex_);
    RegisterFiles::Transaction read(files_, state_);
    return state_;
}

std::string VirtualRegister::SerialNumber()
{
    std::lock_guard lock(mutex_);
    RegisterFiles::Transaction read(files_, state_);
    return state_.serialNumber;
}

bool VirtualRegister::Update(const std::function<void(DeviceState&)>& change)
{
    std::lock_guard lock(mutex_);
    RegisterFiles::Transaction transaction(files_, state_);
    change(state_);
    transient_.ejIndex.Forget();
    return transaction.Commit() == vontel::rc::Ok;
}

void VirtualRegister::SetModelParam(int number, vontel::Value value)
{
    Update([&](DeviceState& s) { s.modelParams[number] = std::move(value); });
}

std::string VirtualRegister::lastSaveError() const
{
    return files_.lastError();
}

} // namespace emu
