#pragma once
// The virtual register's fiscal storage: its life phase, serial number and validity, the closed
// fiscal mode, and the store of the documents it signed, found by number. Everything persists in
// the state's named values, "fn.*" for the storage, and in its document store, "fn.doc.<number>.*"
// for each document; "fn.reg.<k>" holds the document number of the k-th registration (1 the
// registration, then each re-registration). The registration document's TLV encoding is described in
// docs/fiscal-storage-documents.md.
#include "DeviceState.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace emu {

// Document types as the storage reports a found document.
enum FNDocumentType : int {
    kFNRegistration = 1,
    kFNOpenSession = 2,
    kFNReceipt = 3,
    kFNStrictForm = 4,
    kFNCloseSession = 5,
    kFNCloseFiscalMode = 6,
    kFNReregistration = 11,
    kFNCalculationReport = 21,
    kFNCorrectionReceipt = 31,
};

// Codes of the document open in the storage, as its status reports them.
enum FNOpenDocument : int {
    kFNNoOpenDocument = 0,
    kFNOpenRegistration = 1,
    kFNOpenSessionReport = 2,
    kFNOpenReceipt = 4,
    kFNOpenCloseSession = 8,
    kFNOpenCloseFiscalMode = 16,
    kFNOpenReregistrationNewFN = 18,
    kFNOpenReregistration = 19,
    kFNOpenCalculationReport = 23,
};

struct FNDocument {
    int type = 0;
    std::int32_t number = 0;
    std::uint32_t sign = 0;
    std::int64_t time = 0; // Unix time on the device clock
    // By document type (names as the driver's properties: "INN", "INNOFD", "KKTRegistrationNumber",
    // "TaxType", "WorkMode", "WorkModeEx", "RegistrationReasonCode", "RegistrationReasonCodeEx",
    // "AutomatNumber", "FNSerial", "SessionNumber", "DocumentCount", "FirstUnconfirmed" (Unix time),
    // "OperationType", "Summ1"; and "AgentSign", tag 1057, which no property answers).
    std::map<std::string, vontel::Value> fields;

    vontel::Integer Int(const std::string& name) const;
    std::string Str(const std::string& name) const; // UTF-8
};

void StoreFNDocument(DeviceState& state, const FNDocument& document);
std::optional<FNDocument> FindFNDocument(const DeviceState& state, std::int32_t number);

// The storage's serial number ("fn.serial", a default until a registration set one).
std::string FNSerialOf(const DeviceState& state);
bool FNRegistered(const DeviceState& state);
// The fiscal mode of the current storage was closed; only a replaced storage registers again.
bool FNClosed(const DeviceState& state);
void MarkFNClosed(DeviceState& state);
// Bits 0 set up, 1 fiscal mode opened, 2 fiscal mode closed, 3 all data sent to the OFD.
vontel::Integer FNLifePhase(const DeviceState& state);
// Documents not yet confirmed by the OFD ("ofd.unsent").
vontel::Integer FNUnsentCount(const DeviceState& state);
// A document the OFD has confirmed: every one but the last unsent ones.
bool FNTicketReceived(const DeviceState& state, std::int32_t number);

// The registrations: how many, and the document of the k-th (1-based).
int FNRegistrationCount(const DeviceState& state);
void AddFNRegistration(DeviceState& state, std::int32_t documentNumber);
std::optional<FNDocument> FNRegistrationDocument(const DeviceState& state, int k);

// The storage's sign of a document: a mix of storage serial, document number and time.
std::uint32_t FNSignOf(const std::string& fnSerial, std::int32_t document, std::int64_t time);

// The fiscal barcode text of a document: "t=YYYYMMDDTHHMM&s=<sum>&fn=<serial>&i=<number>&fp=<sign>&n=<type>".
std::string FNFiscalBarcode(const FNDocument& document, const std::string& fnSerial);

// The registration document (types 1 and 11) as TLV records (docs/fiscal-storage-documents.md).
std::string RegistrationTLV(const FNDocument& document, const std::string& kktSerial);
// One record of that TLV; empty when the document has no such tag.
std::string RegistrationTLVTag(const std::string& tlv, int tag);
// As text, one "name: value" line per record; with tag numbers "name (tag): value".
std::string RegistrationText(const FNDocument& document, const std::string& kktSerial, bool showTags);

// Any stored document as TLV records: the registration's, or the time, number, sign and the
// fields of its type, then the records sent into it ("TLV" field, 8-bit bytes).
std::string FNDocumentTLV(const FNDocument& document, const std::string& kktSerial);
// The same records one by one.
std::vector<std::string> FNDocumentRecords(const FNDocument& document, const std::string& kktSerial);
// As text: its title and one "name: value" line per record, "name (tag): value" with showTags.
std::string FNDocumentText(const FNDocument& document, const std::string& kktSerial, bool showTags);
// A record of tag, also inside the structured item records (1059).
bool FNDocumentHasTag(const FNDocument& document, const std::string& kktSerial, int tag);

// Notifications on sold marked goods ("fn.notice.<number>", the bytes as 8-bit text), numbered
// upwards; reading them gives blocks of kFNNoticeBlock bytes. "fn.noticeFault" (text) makes the
// next reading go wrong for notification N: "end N" answers 8 after its first block, "offset N"
// gives its first block a non-zero offset, "overrun N" announces it one byte shorter than it is.
inline constexpr std::size_t kFNNoticeBlock = 512;
// The highest number a notification takes, so the number after it is still a number.
inline constexpr std::int32_t kMaxFNNotificationNumber = 0x7FFFFFFE;
void AddFNNotification(DeviceState& state, std::int32_t number, const std::string& bytes);
std::optional<std::string> FNNotification(const DeviceState& state, std::int32_t number);
// The first notification numbered number or above (an entry of the state file whose key is no
// notification number is passed over).
std::optional<std::pair<std::int32_t, std::string>> NextFNNotification(const DeviceState& state, std::int32_t number);
void RemoveFNNotification(DeviceState& state, std::int32_t number);
int FNNotificationCount(const DeviceState& state);
// A notification of size bytes (at least 4) with its CRC at offsets 2 and 3; its number in bytes 4..7.
std::string MakeFNNotification(std::int32_t number, std::size_t size);

// Non-clearable totals by receipt type (1..4) and index (1..16), "fn.total.<type>.<index>". A
// total that would pass what an amount holds raises CounterOverflow.
vontel::Currency FNTotal(const DeviceState& state, int type, int index);
void AddFNTotal(DeviceState& state, int type, int index, vontel::Currency amount);

class Call;
// Keep the document the session handlers just numbered (after the shift state changed), with its
// fiscal sign in the answer; the calculation state report also answers the count and the date of
// the first document the OFD has not confirmed.
void RecordSessionDocument(Call& c, bool open);
void RecordCalculationReport(Call& c);

} // namespace emu
