#include "RegisterStore.h"

#include "FileUtils.h"
#include "LangUtils.h"
#include "LegacyImport.h"
#include "RegisterReports.h"
#include "ResultCodes.h"

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace emu {

namespace {

namespace fs = std::filesystem;

std::atomic<long long> gWaitMs{kRegisterWait.count()};
// How often a call that only reads looks whether its database was moved aside or replaced by hand
// (a call that writes looks every time, under the write lock).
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

using Rows = std::vector<std::pair<std::string, std::optional<std::string>>>;

Rows ChangedRows(const DeviceState& now, const DeviceState& before)
{
    Rows rows;
    StateChanges(now, before, [&rows](std::string_view key, const std::string* value) {
        rows.emplace_back(std::string(key), value ? std::optional<std::string>(*value) : std::nullopt);
    });
    return rows;
}

// A text with %1, %2... put in.
std::string Filled(std::string text, std::initializer_list<std::string> values)
{
    int n = 0;
    for (const std::string& value : values) {
        const std::string mark = "%" + std::to_string(++n);
        if (const std::size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), value);
    }
    return text;
}

std::string Megabytes(std::int64_t bytes)
{
    return std::to_string((bytes + (1 << 20) - 1) >> 20);
}

} // namespace

void SetRegisterWait(std::chrono::milliseconds wait)
{
    gWaitMs = wait.count() > 0 ? wait.count() : kRegisterWait.count();
}

RegisterStore::RegisterStore(std::string file) : file_(std::move(file)), lines_(TransientLineLists().size()) {}

RegisterStore::~RegisterStore()
{
    // A copy of the state taken before may still read its documents.
    std::lock_guard lock(mutex_);
    db_.reset();
}

void RegisterStore::openDatabase()
{
    if (file_.empty()) {
        db_ = std::make_shared<RegisterDatabase>(std::string(), Wait());
        return;
    }
    LegacyImport import(file_);
    db_ = std::make_shared<RegisterDatabase>(file_, Wait(), [&import](RegisterDatabase& db) { import.Fill(db); });
    if (db_->madeNow())
        import.Finish();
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
            damaged(e.why, e.identity);
            openDatabase();
        } catch (const sql::Error& e) {
            if (!e.damaged())
                throw;
            damaged(e.what(), IdentityOf(file_));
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

// The database is moved aside with its log, never loaded in part: the register starts anew. Only the
// file found damaged: another program may have put a new one at its name since.
void RegisterStore::damaged(const std::string& why, const FileIdentity& file)
{
    if (db_)
        db_->rollback();
    closeDatabase();
    std::string aside;
    if (file && IdentityOf(file_) == file) {
        aside = common::MoveFileAside(file_);
        std::error_code ec;
        if (!aside.empty()) {
            fs::rename(DatabaseWal(file_), DatabaseWal(aside), ec);
            fs::remove(DatabaseShm(file_), ec);
        }
    }
    ReportStateFile(common::GetRes(tr_noop("Виртуальная ККТ не прочитала сохраненное состояние и начинает с заводских "
                                           "настроек.")) +
                    "\n\n" + common::GetRes(tr_noop("База данных повреждена:")) + " " + file_ + " (" + why + ")" +
                    (aside.empty() ? std::string() : "\n" + common::GetRes(tr_noop("Файл перенесен в")) + " " + aside));
    generation_ = -1;
}

// The database or its log at their names are not the files this connection has open: removed or
// replaced by hand while the register ran. What the connection still reads through the files it
// has open is the register: put back whole at its name. No program commits to the files it has open
// once they are not at their names any more (a writer looks under the write lock); one that did just
// before has the newer register, and finds ours older than its own and puts its own back. A
// program that finds the register put back by another with no less than it has takes it as it is.
void RegisterStore::replaced()
{
    std::vector<std::string> moved;
    std::string failure;
    db_->rollback();
    inTransaction_ = false;
    try {
        db_->beginRead();
        const std::int64_t ours = db_->generation();
        db_->rollback();
        auto newerThere = [&] {
            const FileIdentity there = IdentityOf(file_);
            return there && there != db_->identity() && RegisterDatabase::GenerationAt(file_) >= ours;
        };
        if (newerThere()) {
            closeDatabase();
            generation_ = -1;
            return;
        }
        const std::string copy = file_ + ".restore-" + std::to_string(::getpid());
        std::error_code ec;
        fs::remove(copy, ec);
        try {
            db_->copyTo(copy);
        } catch (...) {
            fs::remove(copy, ec);
            throw;
        }
        if (newerThere()) {
            fs::remove(copy, ec);
            closeDatabase();
            generation_ = -1;
            return;
        }
        // What is at the names now goes out of the way, kept when it is more than SQLite's files:
        // a database a program made meanwhile with its log, anything that is no regular file.
        auto away = [&moved](const std::string& name, const char* why) {
            const std::string aside = common::MoveFileAside(name, why);
            if (!aside.empty())
                moved.push_back(aside);
            return aside;
        };
        if (const FileIdentity there = IdentityOf(file_); there && there != db_->identity()) {
            if (const std::string aside = away(file_, "replaced"); !aside.empty())
                fs::rename(DatabaseWal(file_), DatabaseWal(aside), ec);
        } else if (!there && fs::exists(fs::symlink_status(file_, ec))) {
            away(file_, "moved");
        }
        for (const std::string& name : {DatabaseWal(file_), DatabaseShm(file_)}) {
            if (IdentityOf(name))
                fs::remove(name, ec);
            else if (fs::exists(fs::symlink_status(name, ec)))
                away(name, "moved");
        }
        if (::rename(copy.c_str(), file_.c_str()) != 0)
            throw sql::Error(SQLITE_CANTOPEN, "the register could not be put back");
    } catch (const sql::Error& e) {
        failure = e.Problem();
    }
    closeDatabase();
    generation_ = -1;
    std::string message =
        common::GetRes(tr_noop("База данных виртуальной ККТ была удалена или заменена, пока с ней работали программы:")) +
        " " + file_ + "\n\n";
    if (failure.empty())
        message += common::GetRes(tr_noop("ККТ восстановлена из копии, открытой этой программой; ничего не потеряно. "
                                          "Чтобы начать с новой ККТ, закройте все программы, работающие с ней, и "
                                          "только потом удалите ее файлы."));
    else
        message += common::GetRes(tr_noop("Восстановить ее не удалось, начата новая ККТ с заводскими настройками:")) +
                   " " + failure;
    for (const std::string& aside : moved)
        message += "\n" + common::GetRes(tr_noop("Файл перенесен в")) + " " + aside;
    ReportStateFile(message);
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
    const bool shared = !reopen && !refused_ && !db_->inMemory();
    if (shared && !writing_ && now - lastLook_ >= kLookInterval) {
        lastLook_ = now;
        if (!db_->sameFiles())
            replaced();
    }
    // A connection opened while the file could only be read is opened anew for a change.
    if (shared && db_ && writing_ && db_->readOnly())
        reopen = true;
    if (reopen || !db_)
        open();
    if (!db_)
        return openFailure_;
    // A register of this process alone: nothing to take from others, nothing to hold for a read.
    if (db_->inMemory() && !writing_ && generation_ >= 0)
        return vontel::rc::Ok;
    // Refused before the write lock is taken: the checkpoint that would end the refusals needs it.
    if (writing_ && !db_->inMemory() && !refused_ && logOverBound())
        return vontel::rc::PortBusy;
    try {
        if (writing_) {
            db_->beginWrite();
            // Under the write lock no program commits to the files at their names meanwhile.
            if (!db_->inMemory() && !refused_ && !db_->sameFiles()) {
                replaced();
                open();
                if (!db_)
                    return openFailure_;
                db_->beginWrite();
            }
        } else {
            db_->beginRead();
        }
        inTransaction_ = true;
        const std::int64_t generation = db_->generation();
        if (generation_ < 0) {
            state = DeviceState{};
            state.documents.SetReader(db_);
            written_ = DeviceState{};
            transient = Transient{};
            parts_.clear();
            for (const TransientPart& part : TransientParts())
                parts_[part.id] = part.encode(transient);
            lines_.assign(TransientLineLists().size(), Lines{});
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
    db_->parts(since, [&](int id, std::string_view data) {
        const TransientPart* part = FindTransientPart(id);
        if (!part)
            return; // a part of a later build
        if (!part->decode(data, transient))
            Damage();
        parts_[id].assign(data);
    });
    takeLines(transient, since);
    takePaper(transient, droppedBefore);
    generation_ = generation;
}

void RegisterStore::takeLines(Transient& transient, std::int64_t since)
{
    const auto& lists = TransientLineLists();
    // A vector is cut at its first line gone, once its lines are all taken.
    std::vector<std::size_t> cut(lists.size(), SIZE_MAX);
    db_->lines(since, [&](std::int64_t row, const std::string* data) {
        int id = 0, line = 0;
        TransientLineOfRow(row, id, line);
        const TransientLines* list = FindTransientLines(id);
        if (!list)
            return; // a list of a later build
        const auto i = static_cast<std::size_t>(list - lists.data());
        Lines& committed = lines_[i];
        if (list->map) {
            auto& lines = transient.*list->map;
            if (data) {
                lines[line] = *data;
                committed.map[line] = *data;
            } else {
                lines.erase(line);
                committed.map.erase(line);
            }
            return;
        }
        const auto at = static_cast<std::size_t>(static_cast<std::uint32_t>(line));
        if (!data) {
            cut[i] = std::min(cut[i], at);
            return;
        }
        for (auto* v : {&(transient.*list->vector), &committed.vector}) {
            if (v->size() <= at)
                v->resize(at + 1);
            (*v)[at] = *data;
        }
    });
    for (std::size_t i = 0; i < lists.size(); ++i)
        if (lists[i].vector && cut[i] != SIZE_MAX)
            for (auto* v : {&(transient.*lists[i].vector), &lines_[i].vector})
                if (v->size() > cut[i])
                    v->resize(cut[i]);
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
    db_->paper(from, INT64_MAX, [&t](std::int64_t n, std::string_view line, const std::int64_t* format) {
        if (n != static_cast<std::int64_t>(t.printedDropped + t.printed.size()))
            Damage();
        if (format)
            t.printedFormats[t.printed.size()] = PrintedFormatOf(*format);
        t.printed.emplace_back(line);
    });
    paperEnd_ = static_cast<std::int64_t>(t.printedDropped + t.printed.size());
}

bool RegisterStore::logOverBound()
{
    const std::int64_t bytes = db_->logBytes();
    if (bytes <= MaxLogBytes())
        return false;
    db_->checkpointSoon();
    if (failing_)
        return true; // told once, until a change is saved again
    const LogReader reader = LogReaderOf(file_);
    error_ = Filled(common::GetRes(tr_noop("журнал базы данных (%1) вырос до %2 МБ")), {DatabaseWal(file_), Megabytes(bytes)});
    if (reader.process != 0)
        error_ += ": " + Filled(common::GetRes(tr_noop("чтение базы данных держит открытым программа \"%1\" (процесс %2)")),
                                {reader.name, std::to_string(reader.process)});
    ReportStateFile(common::GetRes(tr_noop("Виртуальная ККТ отвечает, что порт занят, и не сохраняет изменения, пока журнал "
                                           "ее базы данных не будет перенесен в базу:")) +
                    " " + error_);
    failing_ = true;
    return true;
}

vontel::Integer RegisterStore::Commit(DeviceState& state, Transient& transient, bool stateChanged, bool transientTouched)
{
    wrote_ = false;
    // The call's changes against the copy as committed; nothing to write ends the call as a read.
    const Rows rows = stateChanged ? ChangedRows(state, written_) : Rows{};
    std::vector<std::pair<int, std::string>> parts;
    std::vector<std::size_t> lists;
    std::vector<std::pair<std::size_t, std::size_t>> vectorLines;
    bool paper = false;
    const auto dropped = static_cast<std::int64_t>(transient.printedDropped);
    const auto end = dropped + static_cast<std::int64_t>(transient.printed.size());
    if (transientTouched) {
        for (const TransientPart& part : TransientParts())
            if (std::string bytes = part.encode(transient); bytes != parts_[part.id])
                parts.emplace_back(part.id, std::move(bytes));
        const auto& all = TransientLineLists();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].map ? transient.*all[i].map != lines_[i].map : transient.*all[i].vector != lines_[i].vector)
                lists.push_back(i);
        paper = end != paperEnd_;
    }
    if (rows.empty() && parts.empty() && lists.empty() && !paper && state.documents.Held().empty()) {
        End();
        return vontel::rc::Ok;
    }
    const std::int64_t generation = generation_ + 1;
    const bool shared = !db_->inMemory() && !refused_;
    // A reader on a connection that may only read: run again as a writer, which opens it anew.
    if (!writing_ && shared && db_->readOnly()) {
        db_->rollback();
        inTransaction_ = false;
        restore(state, transient, transientTouched);
        return kAgainAsWriter;
    }
    // A log that a reader keeps from starting again: refused as busy until it can.
    if (shared && logOverBound()) {
        db_->rollback();
        inTransaction_ = false;
        restore(state, transient, transientTouched);
        return vontel::rc::PortBusy;
    }
    try {
        if (!inTransaction_) {
            db_->beginWrite();
            inTransaction_ = true;
        }
        db_->keepWithin(MaxStateFileBytes());
        // The write lock is taken here by a call that only read until now.
        db_->setGeneration(generation);
        if (!writing_ && shared && !db_->sameFiles()) {
            restore(state, transient, transientTouched);
            db_->rollback();
            inTransaction_ = false;
            replaced();
            return kAgainAsWriter;
        }
        for (const auto& [key, value] : rows)
            db_->putStateRow(key, value ? &*value : nullptr, generation);
        for (const auto& [id, bytes] : parts)
            db_->putPart(id, bytes, generation);
        for (std::size_t i : lists)
            writeLines(transient, i, generation, vectorLines);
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
        if (refused_)
            throw sql::Error(SQLITE_CANTOPEN, error_);
        db_->commit();
        inTransaction_ = false;
    } catch (const sql::Error& e) {
        const bool upgrading = !writing_ && e.busy();
        db_->rollback();
        inTransaction_ = false;
        restore(state, transient, transientTouched);
        if (upgrading)
            return kAgainAsWriter;
        if (e.primary() == SQLITE_FULL && !refused_) {
            // The bound of the register's memory, or a disk that is full.
            bool atBound = false;
            try {
                atBound = static_cast<std::uintmax_t>(db_->bytes()) + 64 * 1024 >= MaxStateFileBytes();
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
    for (auto& [id, bytes] : parts)
        parts_[id] = std::move(bytes);
    for (std::size_t i : lists) {
        const TransientLines& list = TransientLineLists()[i];
        if (list.map) {
            lines_[i].map = transient.*list.map;
            continue;
        }
        const auto& now = transient.*list.vector;
        std::vector<std::string>& was = lines_[i].vector;
        was.resize(now.size());
    }
    for (const auto& [i, at] : vectorLines)
        lines_[i].vector[at] = (transient.*TransientLineLists()[i].vector)[at];
    paperEnd_ = end;
    generation_ = generation;
    wrote_ = true;
    error_.clear();
    failing_ = false;
    return vontel::rc::Ok;
}

// The lines of a list that differ from the committed ones, and those gone. A vector's committed copy
// takes only these once committed (compared, not copied whole: a long receipt costs an item a call).
void RegisterStore::writeLines(const Transient& transient, std::size_t i, std::int64_t generation,
                               std::vector<std::pair<std::size_t, std::size_t>>& written)
{
    const TransientLines& list = TransientLineLists()[i];
    Lines& was = lines_[i];
    if (list.map) {
        const auto& now = transient.*list.map;
        for (const auto& [line, data] : now)
            if (auto it = was.map.find(line); it == was.map.end() || it->second != data)
                db_->putLine(TransientLineRow(list.id, line), &data, generation);
        for (const auto& [line, data] : was.map)
            if (!now.contains(line))
                db_->putLine(TransientLineRow(list.id, line), nullptr, generation);
        return;
    }
    const auto& now = transient.*list.vector;
    for (std::size_t at = 0; at < now.size(); ++at)
        if (at >= was.vector.size() || was.vector[at] != now[at]) {
            db_->putLine(TransientLineRow(list.id, static_cast<int>(at)), &now[at], generation);
            written.emplace_back(i, at);
        }
    for (std::size_t at = now.size(); at < was.vector.size(); ++at)
        db_->putLine(TransientLineRow(list.id, static_cast<int>(at)), nullptr, generation);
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
    restore(state, transient, true);
}

vontel::Integer RegisterStore::Abort(DeviceState& state, Transient& transient, const sql::Error& why)
{
    Abort(state, transient);
    return failed(why);
}

// The copy as the database held it before the call.
void RegisterStore::restore(DeviceState& state, Transient& transient, bool transientTouched)
{
    // The rows the call changed back, not the whole state copied.
    for (const auto& [key, value] : ChangedRows(written_, state))
        TakeStateRow(key, value ? &*value : nullptr, state);
    state.documents.Drop();
    if (!transientTouched)
        return;
    const std::size_t droppedByCall = transient.printedDropped;
    for (const TransientPart& part : TransientParts())
        if (const std::string& was = parts_[part.id]; part.encode(transient) != was)
            part.decode(was, transient);
    const auto& lists = TransientLineLists();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (lists[i].map && transient.*lists[i].map != lines_[i].map)
            transient.*lists[i].map = lines_[i].map;
        else if (lists[i].vector && transient.*lists[i].vector != lines_[i].vector)
            transient.*lists[i].vector = lines_[i].vector;
    }
    // The lines the call printed go; lines it dropped from the front are read back.
    const std::size_t dropped = transient.printedDropped;
    if (droppedByCall == dropped) {
        const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(0, paperEnd_ - static_cast<std::int64_t>(dropped)));
        if (transient.printed.size() > keep)
            transient.printed.resize(keep);
        transient.printedFormats.erase(transient.printedFormats.lower_bound(keep), transient.printedFormats.end());
    } else {
        transient.printed.clear();
        transient.printedFormats.clear();
        try {
            if (db_)
                db_->paper(static_cast<std::int64_t>(dropped), paperEnd_,
                           [&](std::int64_t, std::string_view line, const std::int64_t* format) {
                               if (format)
                                   transient.printedFormats[transient.printed.size()] = PrintedFormatOf(*format);
                               transient.printed.emplace_back(line);
                           });
        } catch (const sql::Error&) {
            generation_ = -1; // read whole at the next call
        }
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
        damaged(e.Problem(), db_ ? db_->identity() : FileIdentity{});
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
