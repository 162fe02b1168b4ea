#pragma once
// What a register holds only while it runs: the receipt and the document being built, the port
// lock, the readings under way, the graphics memory, the paper printed. A register shared by
// processes keeps it in its database with the rest (TransientParts), so each process sees the same.
#include "RegisterClient.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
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

// A fault a register answers with in place of the method's own answer (the <name>.faults file),
// for whichever program calls the method next.
struct InjectedFault {
    std::string method;
    std::int64_t code = 0;
    std::int64_t remaining = 0;
    friend bool operator==(const InjectedFault&, const InjectedFault&) = default;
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
    // The electronic journal: the lines a request prepared for GetEKLZData and the next one it
    // gives, the lines printed since the last document, and a code set for the journal's next
    // answer (-1: none).
    std::vector<std::string> ejLines;
    std::size_t ejNext = 0;
    std::vector<std::string> ejPending;
    int ejResultCode = -1;
    // The file being written to the SD card: its type (-1: none), the next block expected, its bytes so far,
    // where its last block begins.
    int sdFileType = -1;
    int sdNextBlock = 0;
    std::size_t sdBytes = 0;
    std::size_t sdLastBlockAt = 0;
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
    // The driver object that holds the port lock (VirtualRegister::ExecuteFor), or none.
    ClientId portLockHolder;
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
    // Faults taken from the fault file, answered to any program; the file they came from (its
    // identity), so that a program that finds it still there does not take it twice.
    std::vector<InjectedFault> faults;
    std::string faultFileTaken;
    // The number of the reading in pieces of each kind (vontel::Reading) begun last, counted on for
    // each kind, never back; the callers name theirs (HeldReadings.h). Empty until one is begun.
    std::vector<std::int32_t> readings;
};

// Printed lines a register keeps in memory (its print buffer and journal ribbon hold no more).
inline constexpr std::size_t kPrintedKept = 4096;

} // namespace emu
