/*
 * Moves a register's state from an earlier build's two files beside its database, <name>.state and
 * <name>.documents, into the database. Fill reads both and writes their state rows and documents
 * into the given database, keeping any read or parse failure in why_. Finish, called after it,
 * renames imported files to .imported or moves unreadable ones aside and reports why, then always
 * removes the old .lock file and temporaries of writers no longer running.
 */
#include "LegacyImport.h"

#include "FileUtils.h"
#include "LangUtils.h"
#include "LegacyStateFile.h"
#include "RegisterReports.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace emu {

namespace {

namespace fs = std::filesystem;

#define tr_noop(text) text

// Replaces the name's extension: "/r/reg.db" with ".state" gives "/r/reg.state".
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
            // from_chars stops at the first non-digit, so "reg.state.tmp1234.0" gives 1234; a name
            // with no digits keeps process 0 and is removed.
            std::from_chars(digits, name.c_str() + name.size(), process);
            // Signal 0 only probes: success, or any error but ESRCH (such as EPERM for another
            // user's process), means the process exists.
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
    // No file at all is no error: nullopt, and why stays empty.
    if (::lstat(file.c_str(), &st) != 0)
        return std::nullopt;
    // lstat does not follow links, so a symbolic link is refused like any other non-regular file;
    // the empty string with why set makes Fill stop.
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

LegacyImport::LegacyImport(const std::string& database)
    : database_(database), stateFile_(Beside(database, ".state")), documentsFile_(Beside(database, ".documents"))
{
}

void LegacyImport::Fill(RegisterDatabase& db)
{
    const std::optional<std::string> state = ReadLegacy(stateFile_, why_);
    if (!state)
        return;
    LegacyRegister legacy;
    const std::optional<std::string> documents = ReadLegacy(documentsFile_, why_);
    // A failed read of either file stops the import; a missing documents file reads as empty text.
    if (!why_.empty() || !ReadLegacyRegister(*state, documents.value_or(std::string()), legacy, why_))
        return;
    StateRows(legacy.state, [&db](std::string_view key, std::string_view value) {
        const std::string text(value);
        db.putStateRow(key, &text, 1);
    });
    for (const auto& [key, value] : legacy.documents)
        db.putDocument(key, value);
    db.setGeneration(1);
    // This flag, not why_, decides whether Finish renames the old files or moves them aside.
    imported_ = true;
    if (legacy.changesLeftOut != 0 || legacy.documentsLeftOut != 0)
        leftOut_ = common::GetRes(tr_noop("Последние изменения в файле состояния виртуальной ККТ не были записаны до конца; "
                                          "ККТ продолжает с изменения перед ними. Не вошло изменений:")) +
                   " " + std::to_string(legacy.changesLeftOut) + ", " + common::GetRes(tr_noop("документов:")) + " " +
                   std::to_string(legacy.documentsLeftOut) + " (" + stateFile_ + ")";
}

void LegacyImport::Finish()
{
    std::error_code ec;
    if (imported_) {
        // Once renamed, the files are gone from the names Fill reads, so a later start finds
        // nothing to import.
        fs::rename(stateFile_, stateFile_ + ".imported", ec);
        fs::rename(documentsFile_, documentsFile_ + ".imported", ec);
        if (!leftOut_.empty())
            ReportStateFile(leftOut_);
    } else if (!why_.empty()) {
        // What did not read is kept for the user, and no longer in the way.
        const std::string aside = common::MoveFileAside(stateFile_);
        // symlink_status also sees a dangling link, which is moved aside too.
        if (fs::exists(fs::symlink_status(documentsFile_, ec)))
            common::MoveFileAside(documentsFile_);
        ReportStateFile(common::GetRes(tr_noop("Виртуальная ККТ не прочитала сохраненное состояние и начинает с заводских "
                                               "настроек.")) +
                        "\n\n" + stateFile_ + ": " + why_ +
                        (aside.empty() ? std::string() : "\n" + common::GetRes(tr_noop("Файл перенесен в")) + " " + aside));
    }
    fs::remove(Beside(database_, ".lock"), ec);
    RemoveLeftTemporaries(database_);
}

} // namespace emu
