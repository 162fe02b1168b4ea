#include "RegisterStore.h"

#include "FileUtils.h"
#include "LangUtils.h"
#include "LegacyStateFile.h"
#include "RegisterReports.h"
#include "ResultCodes.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace emu {

namespace {

namespace fs = std::filesystem;

std::atomic<long long> gWaitMs{kRegisterWait.count()};
// How often a call that only reads looks whether its database was moved aside or replaced by hand
// (a call that writes looks every time).
constexpr auto kLookInterval = std::chrono::milliseconds(100);
// A database that could not be opened is tried again after this time.
constexpr auto kReopenInterval = std::chrono::seconds(1);

std::chrono::milliseconds Wait()
{
    return std::chrono::milliseconds(gWaitMs.load());
}

#define tr_noop(text) text

[[noreturn]] void Damage()
{
    throw sql::Error(SQLITE_CORRUPT, "a row does not read");
}

template <class Table, class Name>
std::size_t IndexOf(const Table& table, Name name)
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (name == table[i].name)
            return i;
    return table.size();
}

// The files earlier builds kept the register in, beside its database.
std::string Beside(const std::string& database, const char* extension)
{
    return fs::path(database).replace_extension(extension).string();
}

// Temporary files an earlier build's processes left when they were killed ("<file>.tmp<pid>.<n>").
void RemoveLeftTemporaries(const std::string& database)
{
    std::error_code ec;
    const fs::path folder = fs::path(database).parent_path();
    const std::string stem = fs::path(database).stem().string();
    for (const char* extension : {".state.tmp", ".documents.tmp"}) {
        const std::string prefix = stem + extension;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(prefix))
                continue;
            int process = 0;
            const char* digits = name.c_str() + prefix.size();
            std::from_chars(digits, name.c_str() + name.size(), process);
            if (process > 0 && (::kill(process, 0) == 0 || errno != ESRCH))
                continue; // its writer still runs
            fs::remove(entry.path(), ec);
        }
    }
}

// An earlier build's file read whole, when it is a regular file within the bound.
std::optional<std::string> ReadLegacy(const std::string& file, std::string& why)
{
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        return std::nullopt;
    if (!S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > MaxStateFileBytes()) {
        why = common::GetRes(tr_noop("файл больше допустимого или не является обычным файлом"));
        return std::string();
    }
    try {
        return common::ReadFileData(file);
    } catch (const std::exception& e) {
        why = e.what();
        return std::string();
    }
}

} // namespace

void SetRegisterWait(std::chrono::milliseconds wait)
{
    gWaitMs = wait.count() > 0 ? wait.count() : kRegisterWait.count();
}

RegisterStore::RegisterStore(std::string file) : file_(std::move(file)) {}

RegisterStore::~RegisterStore()
{
    // A copy of the state taken before may still read its documents.
    std::lock_guard lock(mutex_);
    db_.reset();
}

void RegisterStore::openDatabase()
{
    db_ = std::make_shared<RegisterDatabase>(file_, Wait());
    if (!db_->inMemory() && !db_->hasSchema())
        layOut();
}

// A new database: laid out once, by whichever process comes first, with what the files of an
// earlier build held.
void RegisterStore::layOut()
{
    const std::string stateFile = Beside(file_, ".state");
    const std::string documentsFile = Beside(file_, ".documents");
    std::string why;
    bool imported = false;
    db_->beginWrite();
    try {
        if (!db_->hasSchema()) {
            db_->create();
            if (const std::optional<std::string> state = ReadLegacy(stateFile, why)) {
                LegacyRegister legacy;
                const std::optional<std::string> documents = ReadLegacy(documentsFile, why);
                if (why.empty() && ReadLegacyRegister(*state, documents.value_or(std::string()), legacy, why)) {
                    StateRows(legacy.state, [this](std::string_view key, std::string_view value) {
                        const std::string text(value);
                        db_->putStateRow(key, &text, 1);
                    });
                    for (const auto& [key, value] : legacy.documents)
                        db_->putDocument(key, value);
                    db_->setMeta("generation", 1);
                    imported = true;
                    if (legacy.changesLeftOut != 0)
                        ReportStateFile(common::GetRes(tr_noop("Последние изменения в файле состояния виртуальной ККТ не "
                                                               "были записаны до конца; ККТ продолжает с изменения перед "
                                                               "ними. Не вошло изменений:")) +
                                        " " + std::to_string(legacy.changesLeftOut) + " (" + stateFile + ")");
                }
            }
        }
        db_->commit();
    } catch (...) {
        db_->rollback();
        throw;
    }
    std::error_code ec;
    if (imported) {
        fs::rename(stateFile, stateFile + ".imported", ec);
        fs::rename(documentsFile, documentsFile + ".imported", ec);
    } else if (!why.empty()) {
        // What did not read is kept for the user, and no longer in the way.
        const std::string aside = common::MoveFileAside(stateFile);
        if (fs::exists(fs::symlink_status(documentsFile, ec)))
            common::MoveFileAside(documentsFile);
        ReportStateFile(common::GetRes(tr_noop("Виртуальная ККТ не прочитала сохраненное состояние и начинает с заводских "
                                               "настроек.")) +
                        "\n\n" + stateFile + ": " + why +
                        (aside.empty() ? std::string() : "\n" + common::GetRes(tr_noop("Файл перенесен в")) + " " + aside));
    }
    fs::remove(Beside(file_, ".lock"), ec);
    RemoveLeftTemporaries(file_);
}

void RegisterStore::open()
{
    lastOpen_ = lastLook_ = std::chrono::steady_clock::now();
    closeDatabase();
    generation_ = -1;
    refused_ = false;
    try {
        try {
            openDatabase();
        } catch (const DatabaseRefused& e) {
            if (!e.damaged)
                throw;
            damaged(e.why);
            openDatabase();
        } catch (const sql::Error& e) {
            if (!e.damaged())
                throw;
            damaged(e.what());
            openDatabase();
        }
        everOpened_ = true;
    } catch (const std::exception& e) {
        closeDatabase();
        const sql::Error* error = dynamic_cast<const sql::Error*>(&e);
        if (error && error->busy()) {
            openFailure_ = vontel::rc::PortBusy;
            return;
        }
        const std::string why = error ? file_ + ": " + error->Problem() : std::string(e.what());
        // A register that never had its database starts from factory settings and saves nothing;
        // one that had it answers that it cannot save until it has it again.
        if (!everOpened_) {
            refuse(why);
            return;
        }
        reportFailure(why);
        openFailure_ = kStorageFault;
    }
}

void RegisterStore::refuse(const std::string& why)
{
    if (!failing_)
        ReportStateFile(common::GetRes(tr_noop("Виртуальная ККТ не может открыть свою базу данных и не сохраняет "
                                               "изменения:")) +
                        " " + why);
    failing_ = true;
    error_ = why;
    refused_ = true;
    db_ = std::make_shared<RegisterDatabase>(std::string(), Wait());
}

// The database is moved aside with its log, never loaded in part: the register starts anew.
void RegisterStore::damaged(const std::string& why)
{
    if (db_)
        db_->rollback();
    closeDatabase();
    const std::string aside = common::MoveFileAside(file_);
    std::error_code ec;
    if (!aside.empty()) {
        fs::rename(DatabaseWal(file_), DatabaseWal(aside), ec);
        fs::remove(DatabaseShm(file_), ec);
    }
    ReportStateFile(common::GetRes(tr_noop("Виртуальная ККТ не прочитала сохраненное состояние и начинает с заводских "
                                           "настроек.")) +
                    "\n\n" + common::GetRes(tr_noop("База данных повреждена:")) + " " + file_ + " (" + why + ")" +
                    (aside.empty() ? std::string() : "\n" + common::GetRes(tr_noop("Файл перенесен в")) + " " + aside));
    generation_ = -1;
}

void RegisterStore::reportFailure(const std::string& why)
{
    error_ = why;
    if (!failing_)
        ReportStateFile(common::GetRes(tr_noop("Виртуальная ККТ не сохранила изменение, операция отклонена:")) + " " + why);
    failing_ = true;
}

vontel::Integer RegisterStore::Begin(Access access, DeviceState& state, Transient& transient)
{
    writing_ = access == Access::Write;
    const auto now = std::chrono::steady_clock::now();
    bool reopen = !db_ || (refused_ && now - lastOpen_ >= kReopenInterval);
    if (!reopen && !refused_ && !db_->inMemory() && (writing_ || now - lastLook_ >= kLookInterval)) {
        lastLook_ = now;
        // Replaced or moved aside by another process; or opened while it could only be read.
        reopen = !db_->sameFile() || (writing_ && db_->readOnly());
    }
    if (reopen)
        open();
    if (!db_)
        return openFailure_;
    // A register of this process alone: nothing to take from others, nothing to hold for a read.
    if (db_->inMemory() && !writing_ && generation_ >= 0)
        return vontel::rc::Ok;
    try {
        if (writing_)
            db_->beginWrite();
        else
            db_->beginRead();
        inTransaction_ = true;
        const std::int64_t generation = db_->generation();
        if (generation_ < 0) {
            state = DeviceState{};
            state.documents.SetReader(db_);
            written_ = DeviceState{};
            transient = Transient{};
            for (std::size_t i = 0; i < blobs_.size(); ++i)
                blobs_[i] = TransientParts()[i].encode(transient);
            for (auto& lines : lines_)
                lines.clear();
            paperEnd_ = 0;
            generation_ = 0;
        }
        if (generation != generation_)
            catchUp(state, transient, generation);
        if (db_->inMemory() && !writing_) {
            db_->rollback();
            inTransaction_ = false;
        }
        return vontel::rc::Ok;
    } catch (const sql::Error& e) {
        // What was taken of the others' changes so far is read again whole at the next call.
        generation_ = -1;
        return failed(e);
    }
}

void RegisterStore::catchUp(DeviceState& state, Transient& transient, std::int64_t generation)
{
    const std::int64_t since = generation_;
    db_->stateRows(since, [&](std::string_view key, const std::string* value) {
        if (!TakeStateRow(key, value, written_))
            Damage();
        TakeStateRow(key, value, state);
    });
    const std::size_t droppedBefore = transient.printedDropped;
    db_->parts(since, [&](std::string_view name, std::string_view data) {
        const std::size_t i = IndexOf(TransientParts(), name);
        if (i == blobs_.size())
            return; // a part of a later build
        if (!TransientParts()[i].decode(data, transient))
            Damage();
        blobs_[i].assign(data);
    });
    db_->lines(since, [&](std::string_view name, int line, const std::string* data) {
        const std::size_t i = IndexOf(TransientLineMaps(), name);
        if (i == lines_.size())
            return;
        auto& lines = transient.*TransientLineMaps()[i].lines;
        if (data) {
            lines[line] = *data;
            lines_[i][line] = *data;
        } else {
            lines.erase(line);
            lines_[i].erase(line);
        }
    });
    takePaper(transient, droppedBefore);
    generation_ = generation;
}

// The paper as the database holds it: lines another process dropped go, lines it printed come.
void RegisterStore::takePaper(Transient& t, std::size_t droppedBefore)
{
    if (t.printedDropped > droppedBefore) {
        const std::size_t drop = std::min(t.printedDropped - droppedBefore, t.printed.size());
        t.printed.erase(t.printed.begin(), t.printed.begin() + static_cast<std::ptrdiff_t>(drop));
        std::map<std::size_t, PrintedFormat> formats;
        for (const auto& [index, format] : t.printedFormats)
            if (index >= drop)
                formats.emplace_hint(formats.end(), index - drop, format);
        t.printedFormats = std::move(formats);
    } else if (t.printedDropped < droppedBefore) {
        t.printed.clear();
        t.printedFormats.clear();
    }
    const auto from = static_cast<std::int64_t>(t.printedDropped + t.printed.size());
    db_->paper(from, [&t](std::int64_t n, std::string_view line, const std::int64_t* format) {
        if (n != static_cast<std::int64_t>(t.printedDropped + t.printed.size()))
            Damage();
        if (format)
            t.printedFormats[t.printed.size()] = PrintedFormatOf(*format);
        t.printed.emplace_back(line);
    });
    paperEnd_ = static_cast<std::int64_t>(t.printedDropped + t.printed.size());
}

vontel::Integer RegisterStore::Commit(DeviceState& state, Transient& transient, bool stateChanged, bool transientTouched)
{
    wrote_ = false;
    // The call's changes against the copy as committed; nothing to write ends the call as a read.
    std::vector<std::pair<std::string, std::optional<std::string>>> rows;
    if (stateChanged)
        StateChanges(state, written_, [&rows](std::string_view key, const std::string* value) {
            rows.emplace_back(std::string(key), value ? std::optional<std::string>(*value) : std::nullopt);
        });
    std::vector<std::pair<std::size_t, std::string>> parts;
    std::vector<std::size_t> maps;
    bool paper = false;
    const auto dropped = static_cast<std::int64_t>(transient.printedDropped);
    const auto end = dropped + static_cast<std::int64_t>(transient.printed.size());
    if (transientTouched) {
        for (std::size_t i = 0; i < blobs_.size(); ++i)
            if (std::string bytes = TransientParts()[i].encode(transient); bytes != blobs_[i])
                parts.emplace_back(i, std::move(bytes));
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (transient.*TransientLineMaps()[i].lines != lines_[i])
                maps.push_back(i);
        paper = end != paperEnd_;
    }
    if (rows.empty() && parts.empty() && maps.empty() && !paper && state.documents.Held().empty()) {
        End();
        return vontel::rc::Ok;
    }
    const std::int64_t generation = generation_ + 1;
    // A reader on a connection that may only read: run again as a writer, which opens it anew.
    if (!writing_ && db_->readOnly() && !refused_) {
        db_->rollback();
        inTransaction_ = false;
        restore(state, transient);
        return kAgainAsWriter;
    }
    try {
        if (!inTransaction_) {
            db_->beginWrite();
            inTransaction_ = true;
        }
        if (const std::uintmax_t bound = MaxStateFileBytes(); bound != maxBytes_) {
            db_->setMaxBytes(static_cast<std::int64_t>(bound));
            maxBytes_ = bound;
        }
        for (const auto& [key, value] : rows)
            db_->putStateRow(key, value ? &*value : nullptr, generation);
        for (const auto& [i, bytes] : parts)
            db_->putPart(TransientParts()[i].name, bytes, generation);
        for (std::size_t i : maps) {
            const auto& now = transient.*TransientLineMaps()[i].lines;
            const char* name = TransientLineMaps()[i].name;
            for (const auto& [line, data] : now)
                if (auto was = lines_[i].find(line); was == lines_[i].end() || was->second != data)
                    db_->putLine(name, line, &data, generation);
            for (const auto& [line, data] : lines_[i])
                if (!now.contains(line))
                    db_->putLine(name, line, nullptr, generation);
        }
        if (paper) {
            db_->dropPaperBefore(dropped);
            for (std::int64_t n = std::max(paperEnd_, dropped); n < end; ++n) {
                const auto index = static_cast<std::size_t>(n - dropped);
                const auto format = transient.printedFormats.find(index);
                const bool plain = format == transient.printedFormats.end();
                const std::int64_t code = plain ? 0 : PrintedFormatCode(format->second);
                db_->putPaper(n, transient.printed[index], plain ? nullptr : &code);
            }
        }
        for (const auto& [key, value] : state.documents.Held())
            db_->putDocument(key, value);
        db_->setMeta("generation", generation);
        if (refused_)
            throw sql::Error(SQLITE_CANTOPEN, error_);
        db_->commit();
        inTransaction_ = false;
    } catch (const sql::Error& e) {
        const bool upgrading = !writing_ && e.busy();
        db_->rollback();
        inTransaction_ = false;
        restore(state, transient);
        if (upgrading)
            return kAgainAsWriter;
        if (e.primary() == SQLITE_FULL && !refused_) {
            // The bound of the register's memory, or a disk that is full.
            bool atBound = false;
            try {
                atBound = static_cast<std::uintmax_t>(db_->bytes()) + 64 * 1024 >= maxBytes_;
            } catch (const sql::Error&) {
            }
            if (atBound) {
                reportFailure(common::GetRes(tr_noop("память ККТ заполнена")) + " (" + file_ + ")");
                return kMemoryFull;
            }
        }
        return failed(e);
    }
    // The committed copy takes the call's rows, not the whole state again.
    for (const auto& [key, value] : rows)
        TakeStateRow(key, value ? &*value : nullptr, written_);
    state.documents.Written();
    for (auto& [i, bytes] : parts)
        blobs_[i] = std::move(bytes);
    for (std::size_t i : maps)
        lines_[i] = transient.*TransientLineMaps()[i].lines;
    paperEnd_ = end;
    generation_ = generation;
    wrote_ = true;
    error_.clear();
    failing_ = false;
    return vontel::rc::Ok;
}

void RegisterStore::End()
{
    if (inTransaction_ && db_)
        db_->rollback(); // a read: nothing to keep
    inTransaction_ = false;
}

void RegisterStore::Abort(DeviceState& state, Transient& transient)
{
    if (db_)
        db_->rollback();
    inTransaction_ = false;
    restore(state, transient);
}

vontel::Integer RegisterStore::Abort(DeviceState& state, Transient& transient, const sql::Error& why)
{
    Abort(state, transient);
    return failed(why);
}

// The copy as the database held it before the call.
void RegisterStore::restore(DeviceState& state, Transient& transient)
{
    // The rows the call changed back, not the whole state copied.
    std::vector<std::pair<std::string, std::optional<std::string>>> rows;
    StateChanges(written_, state, [&rows](std::string_view key, const std::string* value) {
        rows.emplace_back(std::string(key), value ? std::optional<std::string>(*value) : std::nullopt);
    });
    for (const auto& [key, value] : rows)
        TakeStateRow(key, value ? &*value : nullptr, state);
    state.documents.Drop();
    for (std::size_t i = 0; i < blobs_.size(); ++i)
        TransientParts()[i].decode(blobs_[i], transient);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        transient.*TransientLineMaps()[i].lines = lines_[i];
    // The lines printed before the call, read back: the call may have dropped some.
    transient.printed.clear();
    transient.printedFormats.clear();
    try {
        if (db_)
            db_->paper(static_cast<std::int64_t>(transient.printedDropped),
                       [&](std::int64_t n, std::string_view line, const std::int64_t* format) {
                           if (n >= paperEnd_)
                               return;
                           if (format)
                               transient.printedFormats[transient.printed.size()] = PrintedFormatOf(*format);
                           transient.printed.emplace_back(line);
                       });
    } catch (const sql::Error&) {
        generation_ = -1; // read whole at the next call
    }
    if (static_cast<std::int64_t>(transient.printedDropped + transient.printed.size()) != paperEnd_)
        generation_ = -1;
}

vontel::Integer RegisterStore::failed(const sql::Error& e)
{
    if (db_)
        db_->rollback();
    inTransaction_ = false;
    if (e.damaged()) {
        damaged(e.Problem());
        return kStorageFault;
    }
    if (e.busy())
        return vontel::rc::PortBusy;
    reportFailure(e.Problem() + " (" + file_ + ")");
    // Opened again at the next call, so a file or disk that may be written again is; a full disk
    // needs only room.
    if (e.primary() != SQLITE_FULL && !refused_)
        closeDatabase();
    return kStorageFault;
}

// Closed, not only let go: a copy of the state may still read documents through it, and a
// connection of the process that stays open would keep what it opened read-only so for the next.
void RegisterStore::closeDatabase()
{
    if (db_)
        db_->close();
    db_.reset();
}

} // namespace emu
