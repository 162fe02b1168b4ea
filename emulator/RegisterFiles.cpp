#include "RegisterFiles.h"

#include "DiskSync.h"
#include "FileUtils.h"
#include "StateDirectory.h"
#include "StateFileGuard.h"

#include <algorithm>
#include <optional>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace emu {

namespace {

// The state is written whole again once its sections of changes are larger than it and than this.
constexpr std::uint64_t kMinChangesRewritten = 64 * 1024;
// A rewrite that failed is tried again after this time.
constexpr auto kCompactRetry = std::chrono::seconds(1);
// The lines that name the documents file in a state file written whole, at most.
constexpr std::uint64_t kDocumentLines = 64;

// A change refused with a code of its own.
class Refusal : public std::runtime_error {
public:
    Refusal(vontel::Integer code, const std::string& why) : std::runtime_error(why), code(code) {}
    vontel::Integer code;
};

// The state but its documents, whose mark it keeps.
DeviceState WithoutDocuments(const DeviceState& state)
{
    DeviceState copy;
    copy.serialNumber = state.serialNumber;
    copy.inn = state.inn;
    copy.clockOffset = state.clockOffset;
    copy.sessionNumber = state.sessionNumber;
    copy.sessionOpen = state.sessionOpen;
    copy.sessionOpenedAt = state.sessionOpenedAt;
    copy.documentNumber = state.documentNumber;
    copy.logicalNumber = state.logicalNumber;
    copy.cashInDrawer = state.cashInDrawer;
    copy.modelParams = state.modelParams;
    copy.tableCells = state.tableCells;
    copy.values = state.values;
    copy.documents.SetFile(state.documents.file());
    return copy;
}

// state but its documents made what other is.
void TakeAllButDocuments(DeviceState& state, const DeviceState& other)
{
    DocumentStore documents = std::move(state.documents);
    state = other;
    state.documents = std::move(documents);
}

// How often a register that keeps its lock looks whether its files were replaced by hand.
constexpr auto kLookInterval = std::chrono::milliseconds(100);

} // namespace

RegisterFiles::RegisterFiles(std::string stateFile)
    : stateFile_(std::move(stateFile)), documentsFile_(stateFile_.empty() ? "" : DocumentsFileName(stateFile_)),
      lock_(stateFile_, true)
{
    if (!stateFile_.empty()) {
        MakeStateFilePrivate(stateFile_);
        MakeStateFilePrivate(documentsFile_);
    }
}

RegisterFiles::~RegisterFiles()
{
    std::unique_lock lock(mutex_);
    closing_ = true;
    wake_.notify_all();
    if (writer_.joinable()) {
        lock.unlock();
        writer_.join();
        lock.lock();
    }
    // A program that ends leaves its register's files on the disk.
    if (wrote_)
        common::SyncPending();
}

std::string RegisterFiles::lastError() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

RegisterFiles::Transaction::Transaction(RegisterFiles& files, DeviceState& state)
    : files_(files), state_(state), lock_(files.mutex_)
{
    // Under a lock kept since the call before nobody else wrote, so the files are looked at only
    // now and then, and by a call that changes them (write), for files replaced or removed by hand.
    if (!files_.stateFile_.empty()) {
        const bool kept = files_.lock_.Lock();
        const auto now = std::chrono::steady_clock::now();
        files_.unchecked_ = kept && files_.loaded_ && !files_.failing_ && now - files_.checked_ < kLookInterval;
        if (!files_.unchecked_) {
            files_.catchUp(state_);
            files_.checked_ = now;
        }
    }
    state_.documents.BeginUndo();
}

RegisterFiles::Transaction::~Transaction()
{
    if (!done_)
        state_.documents.EndUndo();
    if (!files_.stateFile_.empty())
        files_.lock_.Unlock();
}

vontel::Integer RegisterFiles::Transaction::Commit()
{
    done_ = true;
    return files_.write(state_);
}

void RegisterFiles::Transaction::Abort()
{
    done_ = true;
    files_.undo(state_);
}

// Documents that reached the file stay known where they are, so nothing is written over them
// unnamed.
void RegisterFiles::undo(DeviceState& state)
{
    TakeAllButDocuments(state, written_);
    state.documents.Undo();
}

// The documents file as last read or written, for the thread that writes the state whole.
void RegisterFiles::keepSource(const DeviceState& state)
{
    documents_ = state.documents.source();
}

void RegisterFiles::catchUp(DeviceState& state)
{
    if (!loaded_) {
        fullLoad(state);
        return;
    }
    struct stat st {};
    if (::stat(stateFile_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Gone (removed, moved aside): what the register holds is written anew at the next write.
        if (stateFd_)
            anew_ = true;
        seenSize_ = 0;
        return;
    }
    seenSize_ = static_cast<std::uint64_t>(st.st_size);
    if (!stateFd_ || IdOf(st) != stateId_) {
        reread(state); // written anew by another process
        return;
    }
    if (seenSize_ == stateEnd_)
        return;
    if (seenSize_ < stateEnd_) {
        fullLoad(state); // cut: not as this register wrote it
        return;
    }
    try {
        takeSections(state, ReadAt(stateFd_->Get(), stateEnd_, static_cast<std::size_t>(seenSize_ - stateEnd_), stateFile_));
    } catch (const std::exception&) {
        fullLoad(state);
    }
}

// The sections another process appended; a section that did not finish is left for its writer's
// next call, or for this register's next write to replace.
void RegisterFiles::takeSections(DeviceState& state, std::string_view tail)
{
    const DocumentStore::FileMark known = state.documents.file();
    const std::optional<std::size_t> taken = ApplyStateChanges(tail, written_);
    if (!taken) {
        fullLoad(state);
        return;
    }
    const std::string_view whole = tail.substr(0, *taken);
    ApplyStateChanges(whole, state);
    state.documents.SetFile(known);
    if (!takeDocuments(state, written_.documents.file())) {
        fullLoad(state);
        return;
    }
    stateEnd_ += *taken;
}

bool RegisterFiles::takeDocuments(DeviceState& state, const DocumentStore::FileMark& mark)
{
    DocumentStore& documents = state.documents;
    const DocumentStore::FileMark known = documents.file();
    if (mark == known)
        return true;
    if (mark.bytes < known.bytes)
        return false;
    if (!documents.source()) {
        if (known.bytes != 0)
            return false;
        common::UniqueFd fd = OpenForAppending(documentsFile_);
        if (!fd)
            return false;
        documents.SetSource(std::make_shared<DocumentSource>(std::move(fd), documentsFile_));
    }
    const std::size_t length = static_cast<std::size_t>(mark.bytes - known.bytes);
    const std::string bytes = ReadAt(documents.source()->fd(), known.bytes, length, documentsFile_);
    if (bytes.size() != length || !documents.TakeIn(bytes))
        return false;
    keepSource(state);
    return documents.file() == mark;
}

// The state file written anew by another process: read whole (it is small), its documents from
// where this register's end.
void RegisterFiles::reread(DeviceState& state)
{
    try {
        common::UniqueFd fd = OpenForAppending(stateFile_);
        struct stat st {};
        if (!fd || ::fstat(fd.Get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) > MaxStateFileBytes()) {
            fullLoad(state);
            return;
        }
        const std::string text = ReadAt(fd.Get(), 0, static_cast<std::size_t>(st.st_size), stateFile_);
        DeviceState fresh;
        StateLayout layout;
        struct stat documentsStat {};
        const bool sameDocuments =
            documents_ && ::stat(documentsFile_.c_str(), &documentsStat) == 0 && IdOf(documentsStat) == IdOf(documents_->fd());
        // A documents file made anew is read from its start, one the register knows from where it ends.
        if (!sameDocuments && state.documents.file().bytes == 0)
            state.documents.SetSource(nullptr);
        if (!LoadState(text, fresh, &layout) || fresh.documents.WholePending() ||
            (!sameDocuments && state.documents.file().bytes != 0) || !takeDocuments(state, fresh.documents.file())) {
            fullLoad(state);
            return;
        }
        TakeAllButDocuments(state, fresh);
        state.documents.SetFile(fresh.documents.file());
        written_ = WithoutDocuments(state);
        stateId_ = IdOf(fd.Get());
        stateFd_ = std::make_shared<common::UniqueFd>(std::move(fd));
        stateEnd_ = layout.complete;
        snapshotEnd_ = layout.sections.front().end;
        seenSize_ = static_cast<std::uint64_t>(st.st_size);
        anew_ = false;
    } catch (const std::exception&) {
        fullLoad(state);
    }
}

void RegisterFiles::fullLoad(DeviceState& state)
{
    const bool first = !loaded_;
    loaded_ = true;
    DeviceState fresh;
    LoadedFiles files;
    if (LoadStateFileLocked(stateFile_, fresh, &files)) {
        common::UniqueFd fd = OpenForAppending(stateFile_);
        if (fd && IdOf(fd.Get()) == files.state) {
            state = std::move(fresh);
            written_ = WithoutDocuments(state);
            stateId_ = files.state;
            stateFd_ = std::make_shared<common::UniqueFd>(std::move(fd));
            stateEnd_ = files.layout.complete;
            snapshotEnd_ = files.layout.sections.front().end;
            struct stat st {};
            seenSize_ = ::fstat(stateFd_->Get(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : stateEnd_;
            // An older file's documents are written to the documents file at the first write.
            anew_ = state.documents.WholePending();
            keepSource(state);
            return;
        }
    }
    // Missing, refused and moved aside, or left in place: a register opening starts from factory
    // settings; one running keeps what it holds, to write it anew.
    if (first)
        state = DeviceState();
    written_ = WithoutDocuments(state);
    stateFd_.reset();
    stateId_ = {};
    stateEnd_ = snapshotEnd_ = seenSize_ = 0;
    anew_ = !first;
}

// The documents file to append to, made at the first document.
int RegisterFiles::documentsFd(DocumentStore& documents)
{
    if (!documents.source() || documents.source()->fd() < 0) {
        common::UniqueFd fd(::open(documentsFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kStateFileMode));
        if (!fd)
            throw std::runtime_error(documentsFile_ + ": " + std::generic_category().message(errno));
        documents.SetSource(std::make_shared<DocumentSource>(std::move(fd), documentsFile_));
        documents_ = documents.source();
    }
    return documents.source()->fd();
}

bool RegisterFiles::documentsGone(const DeviceState& state) const
{
    const DocumentStore& documents = state.documents;
    if (documents.file().bytes == 0)
        return false;
    if (!documents.source() || documents.source()->fd() < 0)
        return true;
    struct stat st {};
    return ::stat(documentsFile_.c_str(), &st) != 0 || IdOf(st) != IdOf(documents.source()->fd());
}

vontel::Integer RegisterFiles::write(DeviceState& state)
{
    if (stateFile_.empty()) {
        // Without files the state kept is what a later refused call goes back to.
        written_ = WithoutDocuments(state);
        state.documents.KeepInMemory();
        state.documents.EndUndo();
        return vontel::rc::Ok;
    }
    vontel::Integer code = kStorageFault;
    try {
        std::string lines = StateChanges(state, written_);
        if (lines.empty() && state.documents.PendingRecords().empty() && !state.documents.WholePending()) {
            state.documents.EndUndo(); // nothing the files do not hold
            return vontel::rc::Ok;
        }
        if (!StateFileWritable(stateFile_))
            throw Refusal(kStorageFault, stateFile_ + ": the file did not load and is not written over");
        if (unchecked_ && stateFd_ && !anew_) {
            struct stat st {};
            if (::stat(stateFile_.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                anew_ = true; // removed: written anew, as a call that had looked would
            else if (IdOf(st) != stateId_)
                throw Refusal(kStorageFault, stateFile_ + ": replaced by another file; it is read at the next call");
        }
        if (anew_ || !stateFd_ || state.documents.WholePending() || documentsGone(state))
            writeAnew(state);
        else
            append(state, std::move(lines));
        state.documents.EndUndo();
        error_.clear();
        failing_ = false;
        wrote_ = true;
        if (compactionDue()) {
            if (!writer_.joinable())
                writer_ = std::thread([this] { writerLoop(); });
            wake_.notify_all();
        }
        return vontel::rc::Ok;
    } catch (const Refusal& e) {
        code = e.code;
        error_ = e.what();
    } catch (const std::exception& e) {
        error_ = e.what();
    }
    // Not written: the call's change is undone, as the answer says.
    undo(state);
    if (!failing_)
        ReportStateFile("Virtual register state file " + stateFile_ + " cannot be written (" + error_ +
                        "); the register refuses its changes until it can");
    failing_ = true;
    return code;
}

void RegisterFiles::append(DeviceState& state, std::string lines)
{
    DocumentStore& documents = state.documents;
    const std::string& records = documents.PendingRecords();
    const DocumentStore::FileMark mark = documents.MarkWhenWritten();
    const std::string section = ChangeSection(std::move(lines), records.empty() ? nullptr : &mark);
    if (stateEnd_ + section.size() > MaxStateFileBytes() || mark.bytes > MaxStateFileBytes() - stateEnd_ - section.size()) {
        // Written whole, the changes take less room.
        if (stateEnd_ > snapshotEnd_) {
            writeAnew(state);
            return;
        }
        throw Refusal(kMemoryFull, stateFile_ + ": the state is larger than a state file may be");
    }
    if (!records.empty())
        WriteAt(documentsFd(documents), documents.file().bytes, records, documentsFile_);
    try {
        WriteAt(stateFd_->Get(), stateEnd_, section, stateFile_);
        // What a write that did not finish left past the sections goes.
        if (seenSize_ > stateEnd_ + section.size() && ::ftruncate(stateFd_->Get(), static_cast<off_t>(stateEnd_ + section.size())) != 0)
            throw std::runtime_error(stateFile_ + ": " + std::generic_category().message(errno));
    } catch (...) {
        (void)::ftruncate(stateFd_->Get(), static_cast<off_t>(stateEnd_));
        throw;
    }
    stateEnd_ += section.size();
    seenSize_ = std::max(seenSize_, stateEnd_);
    ApplyStateChanges(section, written_);
    documents.Written();
    if (!records.empty())
        common::SyncSoon(documentsFile_);
    common::SyncSoon(stateFile_);
}

// Both files written from what the register holds: at its first write, after they went or did not
// load, for an older state file, and when the sections of changes take too much room. The state
// file is renamed into place last: until then the files are as they were.
void RegisterFiles::writeAnew(DeviceState& state)
{
    MakeStateFolder(stateFile_);
    DocumentStore& documents = state.documents;
    const bool wholeDocuments = documents.WholePending() || documentsGone(state);
    std::string documentsText;
    DocumentStore::FileMark mark = documents.MarkWhenWritten();
    if (wholeDocuments) {
        documentsText = documents.WholeText();
        mark = {documentsText.size(), DocumentStore::Hash(DocumentStore::kHashBasis, documentsText)};
    }
    DeviceState named = WithoutDocuments(state);
    named.documents.SetFile(mark);
    const std::string text = SaveState(named);
    if (mark.bytes > MaxStateFileBytes() || text.size() > MaxStateFileBytes() - mark.bytes)
        throw Refusal(kMemoryFull, stateFile_ + ": the state is larger than a state file may be");
    // A file replaced must never be left without its bytes; a new one loses nothing if it is.
    struct stat st {};
    const bool replacing = ::lstat(stateFile_.c_str(), &st) == 0;
    // A file that is a link to another is written where it leads, as the register always did.
    std::optional<TempFile> documentsTemp;
    if (wholeDocuments) {
        documentsTemp.emplace(common::ResolveFileLinks(documentsFile_), documentsText, true);
    } else if (!documents.PendingRecords().empty()) {
        const int fd = documentsFd(documents);
        WriteAt(fd, documents.file().bytes, documents.PendingRecords(), documentsFile_);
        if (replacing)
            ::fdatasync(fd); // what the new state file names is on the disk before it
    }
    TempFile stateTemp(common::ResolveFileLinks(stateFile_), text, replacing);
    if (documentsTemp) {
        common::UniqueFd fd = documentsTemp->RenameIntoPlace();
        documents.Rewritten(std::make_shared<DocumentSource>(std::move(fd), documentsFile_), documentsText);
        anew_ = true; // the state file no longer names the documents file until it is replaced too
    }
    common::UniqueFd fd = stateTemp.RenameIntoPlace();
    if (!documentsTemp)
        documents.Written();
    keepSource(state);
    stateId_ = IdOf(fd.Get());
    stateFd_ = std::make_shared<common::UniqueFd>(std::move(fd));
    stateEnd_ = snapshotEnd_ = seenSize_ = text.size();
    written_ = std::move(named);
    anew_ = false;
    SyncFilesSoon();
}

// Both files and the folder their names are in.
void RegisterFiles::SyncFilesSoon() const
{
    common::SyncSoon(documentsFile_);
    common::SyncSoon(stateFile_);
    common::SyncSoon(std::filesystem::path(stateFile_).parent_path().string());
}

bool RegisterFiles::compactionDue() const
{
    const std::uint64_t changes = stateEnd_ - snapshotEnd_;
    return stateFd_ && changes > kMinChangesRewritten && changes > snapshotEnd_;
}

void RegisterFiles::writerLoop()
{
    std::unique_lock lock(mutex_);
    while (!closing_) {
        if (!compactionDue())
            wake_.wait(lock);
        else if (const auto retry = compactFailed_ + kCompactRetry; std::chrono::steady_clock::now() < retry)
            wake_.wait_until(lock, retry);
        else
            compact(lock);
    }
}

// The state written whole again, from what the files held when it began; the sections written
// meanwhile (by this process or another) are copied after it when it is renamed into place.
void RegisterFiles::compact(std::unique_lock<std::mutex>& lock)
{
    const DeviceState copy = written_;
    const std::uint64_t copyEnd = stateEnd_;
    const FileId id = stateId_;
    const std::shared_ptr<const DocumentSource> documents = documents_;
    lock.unlock();
    try {
        const std::string text = SaveState(copy);
        TempFile temp(common::ResolveFileLinks(stateFile_), text, true);
        if (documents && documents->fd() >= 0)
            ::fdatasync(documents->fd()); // what the new file names is on the disk before it
        lock.lock();
        StateLockHold hold(lock_);
        struct stat st {};
        if (stateId_ != id || !stateFd_ || ::stat(stateFile_.c_str(), &st) != 0 || IdOf(st) != id ||
            static_cast<std::uint64_t>(st.st_size) < copyEnd)
            return; // written anew meanwhile
        const std::string tail = ReadAt(stateFd_->Get(), copyEnd, static_cast<std::size_t>(st.st_size - copyEnd), stateFile_);
        const std::size_t whole = CompleteSections(tail);
        WriteAt(temp.fd(), text.size(), std::string_view(tail).substr(0, whole), stateFile_);
        common::UniqueFd fd = temp.RenameIntoPlace();
        stateEnd_ = text.size() + (stateEnd_ - copyEnd);
        snapshotEnd_ = text.size();
        seenSize_ = text.size() + whole;
        stateId_ = IdOf(fd.Get());
        stateFd_ = std::make_shared<common::UniqueFd>(std::move(fd));
        SyncFilesSoon();
    } catch (const std::exception&) {
        if (!lock.owns_lock())
            lock.lock();
        compactFailed_ = std::chrono::steady_clock::now();
    }
}

} // namespace emu
