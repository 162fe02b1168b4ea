#include "VirtualRegister.h"

#include "DeviceModel.h"
#include "DocumentFile.h"
#include "FileUtils.h"
#include "StateDirectory.h"
#include "StateFileGuard.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emu {

namespace {

// Another process's write is noticed within this time; checking the files on every call would
// cost more than the call itself.
constexpr auto kFileCheckInterval = std::chrono::milliseconds(100);
// State files this large together (a register that has made many documents) are not written after
// every change, but by the register's thread at most once in this time, or in twenty times what
// the last write took, whichever is longer: writing may take no more than a twentieth of a long
// run's time.
constexpr std::size_t kDeferredSaveSize = 256 * 1024;
constexpr auto kDeferredSaveInterval = std::chrono::milliseconds(250);
constexpr int kSaveShare = 20;
// A state file within this much of the bound a register reads back is written after every change
// that would fit, and a change that would not fit is undone and refused: the memory is full.
constexpr std::size_t kNearFullReserve = 4u << 20;

VirtualRegister::FileStamp Stamp(const std::string& file)
{
    struct stat st {};
    if (file.empty() || ::stat(file.c_str(), &st) != 0)
        return {};
    return {true, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ino};
}

bool NearFull(std::size_t stateSize)
{
    return stateSize + kNearFullReserve > MaxStateFileBytes();
}

// The files of state once written are within the bound a register reads back. The state file
// then names the documents file by lines a little longer than now.
bool FitsBound(const DeviceState& state)
{
    constexpr std::uint64_t kDocumentLines = 64;
    const std::uint64_t documentBytes = state.documents.BytesWhenWritten() + kDocumentLines;
    return documentBytes <= MaxStateFileBytes() && SaveState(state).size() <= MaxStateFileBytes() - documentBytes;
}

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

// The state but its documents, which a copy need not hold: they are written by what changed, and
// a call that may be undone remembers what it changed of them.
DeviceState CopyWithoutDocuments(DeviceState& state)
{
    DocumentStore documents = std::move(state.documents);
    state.documents = documents.WithoutEntries();
    struct PutBack {
        DeviceState& state;
        DocumentStore& documents;
        ~PutBack() { state.documents = std::move(documents); }
    } putBack{state, documents};
    return state;
}

} // namespace

VirtualRegister::VirtualRegister(std::string stateFile) : stateFile_(std::move(stateFile))
{
    std::lock_guard lock(mutex_);
    if (!stateFile_.empty()) {
        MakeStateFilePrivate(stateFile_);
        MakeStateFilePrivate(DocumentsFileName(stateFile_));
    }
    reloadIfChangedLocked();
}

VirtualRegister::~VirtualRegister()
{
    std::unique_lock lock(mutex_);
    closing_ = true;
    wake_.notify_all();
    if (flusher_.joinable()) {
        lock.unlock();
        flusher_.join();
        lock.lock();
    }
    if (dirty_)
        saveLocked();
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
        std::filesystem::path file(stateFile_);
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        tapeFd_ = ::open(file.replace_extension(".tape").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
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

void VirtualRegister::changedLocked()
{
    // A large state's write waits for the disk with the lock released, on the register's thread,
    // also when it is due now: no call waits for it.
    if (lastSize_ < kDeferredSaveSize || NearFull(heldSizeLocked())) {
        saveLocked();
        return;
    }
    dirty_ = true;
    if (!flusher_.joinable())
        flusher_ = std::thread([this] { flushLoop(); });
    wake_.notify_all();
}

// Between writes a fast run makes more than the reserve: what is held counts, not what was written.
std::size_t VirtualRegister::heldSizeLocked() const
{
    return lastSize_ + writingBytes_ + state_.documents.PendingBytes();
}

std::chrono::steady_clock::duration VirtualRegister::saveInterval() const
{
    return std::max<std::chrono::steady_clock::duration>(kDeferredSaveInterval, lastSaveTime_ * kSaveShare);
}

void VirtualRegister::flushLoop()
{
    std::unique_lock lock(mutex_);
    while (!closing_) {
        if (!dirty_) {
            wake_.wait(lock);
            continue;
        }
        if (wake_.wait_until(lock, lastSave_ + saveInterval(), [this] { return closing_; }))
            break;
        if (dirty_)
            save(lock);
    }
}

void VirtualRegister::checkFilesLocked()
{
    auto now = std::chrono::steady_clock::now();
    if (now - lastFileCheck_ < kFileCheckInterval)
        return;
    lastFileCheck_ = now;
    // A change not yet written wins over another process's, as it would have written it already.
    if (!dirty_)
        reloadIfChangedLocked();
    takeFaultFileLocked();
}

void VirtualRegister::reloadIfChangedLocked()
{
    // The file being written is this register's own older state: never taken back in.
    if (writing_)
        return;
    FileStamp stamp = Stamp(stateFile_);
    if (stamp == fileStamp_)
        return;
    fileStamp_ = stamp;
    if (!stamp.exists)
        return;
    // A file that does not load is moved aside and reported; the register keeps what it had.
    DeviceState loaded;
    if (LoadStateFile(stateFile_, loaded)) {
        state_ = std::move(loaded);
        transient_.ejIndex.Forget();
        // What the files hold: a register opened near its bound checks its first change.
        lastSize_ = static_cast<std::size_t>(stamp.size) + state_.documents.file().bytes;
    } else
        fileStamp_ = Stamp(stateFile_); // moved aside: no file now
}

void VirtualRegister::saveLocked()
{
    std::unique_lock<std::mutex> unused;
    save(unused);
}

// With lock given (the flusher's), the text is made from a copy of the state and written with the
// lock released, so calls go on while it reaches the disk. The documents are not in the copy: those
// changed since the last write are appended to the documents file, before the state file that
// names them. One write at a time: a save asked for meanwhile is left to the flusher.
void VirtualRegister::save(std::unique_lock<std::mutex>& lock)
{
    if (writing_) {
        dirty_ = true;
        return;
    }
    dirty_ = false;
    const auto start = std::chrono::steady_clock::now();
    lastSave_ = start;
    if (stateFile_.empty()) {
        state_.documents.DropChanges();
        return;
    }
    if (!StateFileWritable(stateFile_)) {
        saveError_ = stateFile_ + ": the file did not load and is not written over";
        return;
    }
    DocumentStore::Append documents = state_.documents.TakeChanges();
    const std::uint64_t documentBytes = documents.offset + documents.bytes;
    writingBytes_ = documents.bytes;
    std::string text;
    std::string error;
    FileStamp written;
    bool rewriteDocuments = false;
    try {
        if (lock.owns_lock()) {
            // A copy is quicker to make than the text: the text is made with the lock released.
            const DeviceState copy = CopyWithoutDocuments(state_);
            writing_ = true;
            lock.unlock();
            text = SaveState(copy);
        } else {
            text = SaveState(state_);
            writing_ = true;
        }
        MakeStateFolder(stateFile_);
        // Never files the next start would refuse.
        if (documentBytes > MaxStateFileBytes() || text.size() > MaxStateFileBytes() - documentBytes) {
            error = stateFile_ + ": the state is larger than a state file may be and is not written";
        } else {
            if (documents.bytes != 0 &&
                !WriteDocumentFile(DocumentsFileName(stateFile_), documents.offset, documents.Joined())) {
                rewriteDocuments = true;
                throw std::runtime_error(DocumentsFileName(stateFile_) +
                                         ": the documents file is shorter than it was written; it is written anew");
            }
            common::WriteFileData(stateFile_, text, kStateFileMode);
            // Freed and looked at before the lock is taken again: either can wait on the system.
            documents.records.clear();
            written = Stamp(stateFile_);
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (lock.mutex() && !lock.owns_lock())
        lock.lock();
    writing_ = false;
    writingBytes_ = 0;
    if (!error.empty()) {
        state_.documents.GiveBack(std::move(documents));
        if (rewriteDocuments) {
            // From what the register holds, at once: the state file names what is not there now.
            state_.documents.WriteWhole();
            dirty_ = true;
            wake_.notify_all();
        }
        saveError_ = error;
        return;
    }
    fileStamp_ = written;
    saveError_.clear();
    lastSize_ = text.size() + documentBytes;
    lastSave_ = std::chrono::steady_clock::now();
    lastSaveTime_ = lastSave_ - start;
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
    checkFilesLocked();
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
    const std::int32_t documentNumber = state_.documentNumber;
    const std::int64_t cashInDrawer = state_.cashInDrawer;
    // Near the bound the state before the call is kept, so a change that would not fit is undone.
    std::optional<DeviceState> before;
    if (NearFull(heldSizeLocked())) {
        before = CopyWithoutDocuments(state_);
        state_.documents.BeginUndo();
    }
    try {
        answer.resultCode = entry.handler(call);
    } catch (const CounterOverflow&) {
        // Refused whole: the counters as they were before the operation.
        state_.documentNumber = documentNumber;
        state_.cashInDrawer = cashInDrawer;
        answer.resultCode = vontel::rc::MoneyOverflow;
    } catch (const vontel::CurrencyRangeError&) {
        // A price times a quantity past what an amount holds.
        answer.resultCode = vontel::rc::MultiplicationOverflow;
    } catch (const vontel::ConversionError&) {
        // An input of the wrong kind is a bad parameter of the command.
        answer.resultCode = vontel::rc::BadParameters;
    }
    RecordJournal(call, journalMark, request.method, answer.resultCode);
    if (before) {
        if (call.isChanged() && !FitsBound(state_)) {
            DocumentStore documents = std::move(state_.documents);
            documents.Undo();
            state_ = std::move(*before);
            state_.documents = std::move(documents);
            transient_.ejIndex.Forget();
            answer.fields.clear();
            answer.resultCode = kMemoryFull;
            return;
        }
        state_.documents.EndUndo();
    }
    appendTapeLocked(printedBefore);
    TrimPrinted(transient_);
    if (call.isChanged())
        changedLocked();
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
    reloadIfChangedLocked();
    return state_;
}

std::string VirtualRegister::SerialNumber()
{
    std::lock_guard lock(mutex_);
    reloadIfChangedLocked();
    return state_.serialNumber;
}

void VirtualRegister::Update(const std::function<void(DeviceState&)>& change)
{
    std::lock_guard lock(mutex_);
    reloadIfChangedLocked();
    change(state_);
    transient_.ejIndex.Forget();
    saveLocked();
}

void VirtualRegister::SetModelParam(int number, vontel::Value value)
{
    Update([&](DeviceState& s) { s.modelParams[number] = std::move(value); });
}

std::string VirtualRegister::lastSaveError() const
{
    std::lock_guard lock(mutex_);
    return saveError_;
}

} // namespace emu
