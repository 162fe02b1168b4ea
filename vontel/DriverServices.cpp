/*
 * Implements the methods the driver serves itself: the result reset, the receipt database and a
 * firmware update that only waits and then reports. Run dispatches any method that Handles
 * accepts. The DB queries read one text file per fiscal storage serial, collect or show records in
 * the shared properties, and print through the Exchange callback one line at a time. AfterExchange
 * appends each receipt the register reported in DBRecord to that file. The firmware update runs a
 * jthread that waits under the object's mutex for the set time or a cancel, then writes the final
 * status into the properties.
 */
#include "DriverServices.h"

#include "DiskSync.h"
#include "DriverTypes.h"
#include "FileUtils.h"
#include "ResultCodes.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vontel {

namespace {

// The database: a document asked for is not there; the shift's list has ended.
constexpr Integer kDocumentNotFound = -40;
constexpr Integer kNoMoreDocuments = -41;
// A database file larger than this is not read.
constexpr std::uintmax_t kMaxDatabaseFile = 64ull * 1024 * 1024;
// A firmware file must fit the device's flash.
constexpr std::uintmax_t kMaxFirmwareFile = 4ull * 1024 * 1024;

// The update's wait in ms. It is atomic so that SetFirmwareUpdateTime and a starting update can
// touch it from different threads.
std::atomic<long long> gFirmwareUpdateMs{1500};

// Firmware update states.
enum : Integer { kIdle = 0, kUpdating = 1, kUpdated = 2, kUpdateFailed = 3, kUpdateCancelled = 4 };

} // namespace

// request_stop ends the thread's stop-aware wait, and the thread then returns without touching the
// properties, so join does not wait out the full update time.
DriverServices::~DriverServices()
{
    if (update_.joinable()) {
        update_.request_stop();
        wake_.notify_all();
        update_.join();
    }
}

bool DriverServices::Handles(MethodId id)
{
    switch (id) {
    case MethodId::ClearResult:
    case MethodId::DBFindDocument:
    case MethodId::DBPrintDocument:
    case MethodId::DBQueryDocumentsInSession:
    case MethodId::DBGetNextDocument:
    case MethodId::DBPrintNextDocument:
    case MethodId::UpdateFirmware:
    case MethodId::CancelFirmwareUpdate: return true;
    default: return false;
    }
}

std::string DriverServices::DefaultDatabaseFolder()
{
    // A non-empty environment value wins; an empty one counts as unset.
    if (const char* dir = std::getenv("LORVIK_RECEIPT_DB"); dir && *dir)
        return dir;
    return common::UserDataHome() + "/Lorvik/Vontel/receipts";
}

std::string DriverServices::DatabaseFile(const std::string& folder, const std::string& serial)
{
    // For example, folder /data and serial 1234 give /data/1234.rdb.
    return (std::filesystem::path(folder) / (serial + ".rdb")).string();
}

std::vector<ReceiptRecord> DriverServices::ReadDatabase(const std::string& file)
{
    std::vector<ReceiptRecord> records;
    std::error_code ec;
    // The size is checked before reading, so a missing or oversized file gives an empty list
    // rather than a large read; a read that throws does the same.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxDatabaseFile)
        return records;
    std::string data;
    try {
        data = common::ReadFileData(file);
    } catch (const std::exception&) {
        return records;
    }
    std::istringstream lines(data);
    std::string line;
    // Each line is parsed on its own; a malformed line is dropped and the rest still load.
    while (std::getline(lines, line)) {
        if (auto record = ParseRecord(line))
            records.push_back(std::move(*record));
    }
    return records;
}

void DriverServices::AddToDatabase(const std::string& file, const ReceiptRecord& record)
{
    std::error_code ec;
    // Errors are ignored here: if the folder cannot be made, open fails below and the record is
    // not stored.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // Appended, not rewritten: a rewrite of the whole file for each receipt slows a long run of
    // receipts down as the file grows. Made private: the customers' receipts.
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat st {};
    std::string line = FormatRecord(record) + "\n";
    // Nothing is added to a file already past kMaxDatabaseFile, which ReadDatabase would refuse to
    // read anyway.
    if (::fstat(fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) <= kMaxDatabaseFile) {
        // A last line cut short (a write that did not end) stays a line of its own.
        char last = '\n';
        // pread reads the last byte without moving the offset, and O_APPEND still sends the write
        // to the end.
        if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
            line.insert(line.begin(), '\n');
        std::size_t done = 0;
        // write may take fewer bytes than asked. The loop resumes where it stopped, retries on
        // EINTR, and gives up on any other error or a zero-byte write.
        while (done < line.size()) {
            const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // On the disk soon, by a thread of the process: the call does not wait for it.
        common::SyncSoon(file);
    }
    ::close(fd);
}

void DriverServices::SetFirmwareUpdateTime(std::chrono::milliseconds time) { gFirmwareUpdateMs = time.count(); }

void DriverServices::AfterExchange()
{
    // DBRecord is cleared as soon as it is read, so a reported receipt is handled once even when
    // the exchange failed.
    Text& reported = prop<Text>(PropertyId::DBRecord);
    if (reported.empty())
        return;
    const std::string line = TextToBytes(reported);
    reported.clear();
    auto record = ParseRecord(line);
    // A record is stored only when the line parses and the exchange's result code is Ok.
    if (!record || prop<Integer>(PropertyId::ResultCode) != rc::Ok)
        return;
    try {
        // The file is named by the record's own serial in the default folder; DBFilePath is not
        // consulted here.
        AddToDatabase(DatabaseFile(DefaultDatabaseFolder(), record->fnSerial), *record);
    } catch (const std::exception&) {
        // The receipt is closed on the device whatever becomes of the driver's copy.
    }
}

Integer DriverServices::Run(MethodId id, const Exchange& exchange)
{
    switch (id) {
    case MethodId::ClearResult: return rc::Ok;
    case MethodId::DBFindDocument:
    case MethodId::DBPrintDocument:
    case MethodId::DBQueryDocumentsInSession: return query(id, exchange);
    case MethodId::DBGetNextDocument: return nextDocument(false, exchange);
    case MethodId::DBPrintNextDocument: return nextDocument(true, exchange);
    case MethodId::UpdateFirmware: return startFirmwareUpdate();
    case MethodId::CancelFirmwareUpdate:
        // Run holds the object's lock, the same mutex the update thread waits on, so the wait
        // predicate sees the flag on wake. It returns Ok even when no update runs.
        cancel_ = true;
        wake_.notify_all();
        return rc::Ok;
    default: return rc::NotSupportedByDriver;
    }
}

Integer DriverServices::query(MethodId id, const Exchange& exchange)
{
    // Every query restarts the walk. A single-document query leaves found_ empty, so a following
    // next-document call reports no more documents.
    found_.clear();
    next_ = 0;
    std::string serial = ToUtf8(prop<Text>(PropertyId::SerialNumber));
    // With no serial set, FNGetSerial is run over the link and is expected to fill SerialNumber;
    // its failure code is returned unchanged.
    if (serial.empty()) {
        // The storage of the register connected.
        if (Integer code = exchange(MethodId::FNGetSerial))
            return code;
        serial = ToUtf8(prop<Text>(PropertyId::SerialNumber));
    }
    // The serial must be 1 to 20 digits, since it becomes the file's name.
    if (!ValidFNSerial(serial))
        return rc::BadParameters;
    std::string folder = ToUtf8(prop<Text>(PropertyId::DBFilePath));
    if (folder.empty())
        folder = DefaultDatabaseFolder();
    const std::vector<ReceiptRecord> records = ReadDatabase(DatabaseFile(folder, serial));
    // A session query only collects matches for later next-document calls and shows nothing yet.
    if (id == MethodId::DBQueryDocumentsInSession) {
        const Integer session = prop<Integer>(PropertyId::SessionNumber);
        for (const ReceiptRecord& r : records)
            if (r.sessionNumber == session && r.fnSerial == serial)
                found_.push_back(r);
        return rc::Ok;
    }
    const Integer number = prop<Integer>(PropertyId::DocumentNumber);
    // The search runs from the end, so when one document number was stored more than once, the
    // latest line wins.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->documentNumber != number || it->fnSerial != serial)
            continue;
        show(*it);
        return id == MethodId::DBPrintDocument ? printRecord(*it, exchange) : rc::Ok;
    }
    return kDocumentNotFound;
}

Integer DriverServices::nextDocument(bool print, const Exchange& exchange)
{
    // After the last record, each further call returns kNoMoreDocuments until a new query is made.
    if (next_ >= found_.size())
        return kNoMoreDocuments;
    // next_ advances before printing, so a failed print does not repeat this record on the next
    // call.
    const ReceiptRecord record = found_[next_++];
    show(record);
    return print ? printRecord(record, exchange) : rc::Ok;
}

void DriverServices::show(const ReceiptRecord& r)
{
    // Date and Time both hold Date values, split from the record's single stored date-time.
    const DateAndTime when = SplitDateTime(r.dateTime);
    prop<Integer>(PropertyId::DocumentNumber) = r.documentNumber;
    prop<Integer>(PropertyId::SessionNumber) = r.sessionNumber;
    prop<Integer>(PropertyId::DBDocType) = r.docType;
    prop<Currency>(PropertyId::Summ1) = r.total;
    prop<Date>(PropertyId::Date) = when.date;
    prop<Date>(PropertyId::Time) = when.time;
    prop<Text>(PropertyId::FiscalSignAsString) = FromUtf8(r.fiscalSign);
    prop<Text>(PropertyId::StringForPrinting) = FromUtf8(r.text);
}

Integer DriverServices::printRecord(const ReceiptRecord& record, const Exchange& exchange)
{
    // The text goes out one line per PrintString exchange; the first failing code stops printing
    // and is returned.
    std::istringstream lines(record.text);
    std::string line;
    while (std::getline(lines, line)) {
        prop<Text>(PropertyId::StringForPrinting) = FromUtf8(line);
        if (Integer code = exchange(MethodId::PrintString))
            return code;
    }
    // Afterwards StringForPrinting holds the whole text again, as show left it.
    prop<Text>(PropertyId::StringForPrinting) = FromUtf8(record.text);
    return rc::Ok;
}

void DriverServices::finishFirmwareUpdate(Integer status, const std::string& message)
{
    prop<Integer>(PropertyId::UpdateFirmwareStatus) = status;
    prop<Text>(PropertyId::UpdateFirmwareStatusMessage) = FromUtf8(message);
}

Integer DriverServices::startFirmwareUpdate()
{
    // While an update is running, a new start is refused; a finished thread is joined before
    // update_ is replaced.
    if (update_.joinable()) {
        if (prop<Integer>(PropertyId::UpdateFirmwareStatus) == kUpdating)
            return rc::BadOperation;
        update_.join();
    }
    const Integer method = prop<Integer>(PropertyId::UpdateFirmwareMethod);
    const std::string file = ToUtf8(prop<Text>(PropertyId::FileName));
    std::error_code ec;
    // Both rejections also record status 3 with a message, so a program that polls the status sees
    // why.
    if (method != 0 && method != 1) {
        finishFirmwareUpdate(kUpdateFailed, "Неверный способ обновления");
        return rc::BadParameters;
    }
    const bool regular = std::filesystem::is_regular_file(file, ec);
    const auto size = regular ? std::filesystem::file_size(file, ec) : 0;
    // The file must be a regular file of 1 byte to 4 MiB; for example, an empty or 5 MiB file
    // fails.
    if (!regular || ec || size == 0 || size > kMaxFirmwareFile) {
        finishFirmwareUpdate(kUpdateFailed, "Файл прошивки не найден или неверного размера");
        return rc::BadParameters;
    }
    // cancel_ is reset before the thread starts, so a cancel left from an earlier update does not
    // end this one.
    cancel_ = false;
    finishFirmwareUpdate(kUpdating, "Идет обновление прошивки");
    const auto time = std::chrono::milliseconds(gFirmwareUpdateMs.load());
    update_ = std::jthread([this, time](std::stop_token stop) {
        std::unique_lock lock(mutex_);
        // The mutex is released while waiting. The call returns true once cancel_ is set and false
        // when the time runs out; a stop request also ends the wait.
        const bool cancelled = wake_.wait_for(lock, stop, time, [this] { return cancel_; });
        // Only the destructor requests a stop, and the thread then returns without writing the
        // properties.
        if (stop.stop_requested())
            return;
        // The status is written with the object's mutex held, so a caller holding the lock sees it
        // change only between its own calls.
        if (cancelled)
            finishFirmwareUpdate(kUpdateCancelled, "Обновление прервано");
        else
            finishFirmwareUpdate(kUpdated, "Прошивка обновлена");
    });
    return rc::Ok;
}

} // namespace vontel
