#pragma once
// The virtual cash register: answers the driver's requests from its state, which it keeps in its
// files (RegisterFiles): every call takes the lock of the files shared with other processes, reads
// what they changed, and writes its own change before it answers, so two programs on one register
// share one register.
//
// Fault injection: InjectFault(method, code, n) makes the next n calls of the method answer code
// without running it; injections queue up, so 80, 80 then the real answer is
// InjectFault(m, 80, 2). For trying a program by hand, a file <name>.faults beside the state file
// with lines "MethodName code [count]" is taken in (and removed) at the next call.
// What the register prints is also appended to <name>.tape beside the state file, one line each, so
// a test or an operator can read the paper of a register in another process. In memory it keeps
// only the newest lines (Transient::printed): the paper of a long run is in the file.
#include "DeviceState.h"
#include "Handlers.h"
#include "JournalIndex.h"
#include "Register.h"
#include "RegisterFiles.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace emu {

// How a line of the tape was printed: its font, its ribbons, double width.
struct PrintedFormat {
    int font = 1;
    bool receipt = true;
    bool journal = true;
    bool slip = false;
    bool wide = false;
    friend bool operator==(const PrintedFormat&, const PrintedFormat&) = default;
};

// What a register holds only while it runs: a date waiting for its confirmation, the structured
// tag being built, the tags sent for the current document and its current item.
struct Transient {
    bool datePending = false;
    double pendingDate = 0;
    bool stlvOpen = false;
    int stlvTag = 0;
    std::string stlvData;
    std::vector<std::string> documentTags;  // TLV bytes
    std::vector<std::string> operationTags; // TLV bytes
    // The receipt being built: its type (1..4) and total so far, in ten-thousandths.
    bool receiptOpen = false;
    int receiptType = 0;
    std::int64_t receiptTotal = 0;
    // A correction receipt (FNOpenCheckCorrection); the finished items as 1059 records; the item
    // being formed, its records without the tags bound to it (operationTags); a correction receipt
    // begun (FNBeginCorrectionReceipt), taking the document's tags until it is built.
    bool receiptCorrection = false;
    std::vector<std::string> receiptItems;
    std::string receiptItem;
    bool correctionBegun = false;
    // A marking code checked and waiting to be accepted or declined.
    std::string markingCode;
    // The report type of a registration report begun (FNBeginRegistrationReport), or -1.
    int registrationReport = -1;
    // The fiscal-storage document begun by FNBeginOpenSession, FNBeginCloseSession,
    // FNBeginCloseFiscalMode or FNBeginCalculationStateReport (its status code), or 0.
    int fnDocumentBegun = 0;
    // Fiscal-storage data being read out: the document read as TLV (its number, its records, the
    // next one), the archive's documents read so far, the notification being read and where.
    bool fnTlvReading = false;
    std::int32_t fnTlvDocument = 0;
    std::vector<std::string> fnTlvRecords;
    std::size_t fnTlvNext = 0;
    bool fnArchiveOpen = false;
    std::vector<std::int32_t> fnArchiveItems;
    bool fnNoticesOpen = false;
    std::int32_t fnNoticeNumber = 0;
    std::size_t fnNoticeOffset = 0;
    // What was printed since the register was opened, one entry per line (UTF-8): the newest
    // lines, at least kPrintedKept of them; printedDropped older ones are on the tape file only.
    std::vector<std::string> printed;
    std::size_t printedDropped = 0;
    // The electronic journal: the lines a request prepared for GetEKLZData, the lines printed since
    // the last document, and a code set for the journal's next answer (-1: none).
    std::deque<std::string> ejLines;
    std::vector<std::string> ejPending;
    int ejResultCode = -1;
    // The journal's documents by session and day; forgotten wherever the state changes but by a call.
    JournalIndex ejIndex;
    // The file being written to the SD card: its type (-1: none) and the next block expected.
    int sdFileType = -1;
    int sdNextBlock = 0;
    std::string sdData;
    // How the lines of printed were printed, by index; a line not here is font 1 on both ribbons.
    std::map<std::size_t, PrintedFormat> printedFormats;
    // The print buffer holds the lines of printed from this one on (ClearPrintBuffer moves it).
    std::size_t printBufferStart = 0;
    // The journal ribbon holds the lines of printed from this one on (its clearing moves it).
    std::size_t journalStart = 0;
    // Lines printed with DelayedPrint, waiting for the next line printed without it.
    std::vector<std::pair<std::string, PrintedFormat>> delayed;
    bool nonfiscalOpen = false;
    bool testRunning = false;
    // The driver object that holds the port lock (VirtualRegister::ExecuteFor), or null.
    const void* portLockHolder = nullptr;
    // Graphics memory by line number: the 40-byte lines of extended graphics and the 64-byte lines
    // of the 512-dot buffer (a real device loses both when switched off); 2D barcode data blocks.
    std::map<int, std::string> graphicLines;
    std::map<int, std::string> graphicLines512;
    std::map<int, std::string> barcodeBlocks;
    // The memory dump being read: its device code (-1: none), blocks in all, blocks given.
    int dumpDevice = -1;
    int dumpBlocks = 0;
    int dumpNext = 0;
    // A file given in pieces (GiveFile) until its last piece is taken: its bytes, its pieces, and
    // the export that made it, which every piece asked for must name. Exports are counted on, never
    // back, so an export of another client (all clients of a server are one to the register) is
    // never taken for the one replaced.
    std::string fileOut;
    std::int32_t fileOutPieces = 0;
    std::int32_t fileOutExport = 0;
};

// Printed lines a register keeps in memory (its print buffer and journal ribbon hold no more).
inline constexpr std::size_t kPrintedKept = 4096;

class VirtualRegister : public vontel::Register {
public:
    // An empty file name keeps the state in memory only. The state is read at once.
    explicit VirtualRegister(std::string stateFile);
    ~VirtualRegister() override;
    void Execute(const vontel::Request& request, vontel::Answer& answer) override;
    // The port lock tells the driver objects sharing this register apart by their links.
    void ExecuteFor(const vontel::Request& request, vontel::Answer& answer, const void* client) override;
    void ClientGone(const void* client) override;

    void InjectFault(vontel::MethodId method, vontel::Integer code, int count = 1);
    void ClearFaults();

    // The state, read or changed under the register's lock. Update writes the change; false when it
    // could not, and the change is undone (lastSaveError says why).
    DeviceState Snapshot();
    // The serial number alone: a copy of the state holds every document's place.
    std::string SerialNumber();
    bool Update(const std::function<void(DeviceState&)>& change);
    // Convenience for tests: a model parameter of this device.
    void SetModelParam(int number, vontel::Value value);

    Transient& transient() { return transient_; } // handlers only (under the lock)
    const std::string& stateFile() const { return stateFile_; }
    // Why the last change could not be written; empty after a good write. Each failure is also
    // reported through SetStateFileReporter, once until a write succeeds again.
    std::string lastSaveError() const;

private:
    struct Fault {
        vontel::MethodId method;
        vontel::Integer code;
        int remaining;
    };
    void takeFaultFileLocked();
    // The lines printed from index from on, appended to the tape file.
    void appendTapeLocked(std::size_t from);
    bool takeFaultLocked(vontel::MethodId method, vontel::Integer& code);

    mutable std::mutex mutex_;
    std::string stateFile_;
    DeviceState state_;
    Transient transient_;
    DocumentStore::FileMark journalSeen_; // the documents file as the journal's index last knew it
    std::deque<Fault> faults_;
    std::chrono::steady_clock::time_point lastFaultCheck_{};
    int tapeFd_ = -1; // the tape file, opened at the first line printed
    RegisterFiles files_; // last: its writer thread goes first
};

} // namespace emu
