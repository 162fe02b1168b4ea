// The fiscal storage's data going out: TLV sent into the open document or operation, a stored
// document read back as TLV records (8 after the last), as text or printed; the OFD exchange
// (status, unconfirmed count, the operator's ticket); the non-clearable totals; the archive read
// document by document and saved as a file (docs/fiscal-storage-archive.md); the notifications on
// sold marked goods read block by block and removed when their CRC is confirmed. The three
// readings are each their caller's (HeldReadings.h).
#include "FNStorage.h"
#include "Handlers.h"
#include "HeldReadings.h"
#include "NamedValues.h"
#include "NotificationCrc.h"
#include "VirtualRegister.h"

#include "BinUtils.h"
#include "Cp1251.h"
#include "Utf8.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

// Returned as a raw 8 instead of an rc code by the TLV reading and the notification reading once
// nothing is left.
constexpr Integer kNoMoreData = 8; // the storage has nothing more to give

// Each call adds one record to the given list; an empty TLV is refused. Document tags go into the
// receipt's TLV at close, operation tags into the item being formed.
Integer SendTLV(Call& c, std::vector<std::string>& into)
{
    const std::string data = vontel::TextToBytes(c.in.TLVData());
    if (data.empty()) return rc::BadParameters;
    into.push_back(data);
    return rc::Ok;
}

// Document tags are taken even when no receipt is open, unlike operation tags.
Integer FNSendTLV(Call& c) { return SendTLV(c, c.device.transient().documentTags); }

Integer FNSendTLVOperation(Call& c)
{
    if (!c.device.transient().receiptOpen) return rc::NotInMode;
    return SendTLV(c, c.device.transient().operationTags);
}

// Starts reading the document's records: DocumentType and DataLength answer.
Integer BeginTLV(Call& c)
{
    const auto d = FindFNDocument(c.state, c.in.DocumentNumber());
    if (!d) return rc::NoData;
    Transient& t = c.device.transient();
    t.fnTlvReading = true;
    t.fnTlvDocument = d->number;
    // The records are built once here and served from fnTlvRecords, so DataLength is their total
    // size: records of 12 and 30 bytes give 42.
    t.fnTlvRecords = FNDocumentRecords(*d, c.state.serialNumber);
    t.fnTlvNext = 0;
    // Ties the reading to the caller, which NamedReading checks on later reads.
    BeginReading(c);
    std::size_t length = 0;
    for (const std::string& r : t.fnTlvRecords) length += r.size();
    c.out.setDocumentType(d->type);
    c.out.setDataLength(static_cast<Integer>(length));
    return rc::Ok;
}

// Always starts the document over, the same path a read takes when no reading of this document is
// open.
Integer FNRequestFiscalDocumentTLV(Call& c) { return BeginTLV(c); }

// One record per call; 8 after the last, and the next call starts the document again. A caller
// reading none (or another document) starts one.
Integer FNReadFiscalDocumentTLV(Call& c)
{
    bool own = false;
    // A refusal from NamedReading is passed back as it is; own tells whether the held reading is
    // this caller's.
    if (const Integer refused = NamedReading(c, own)) return refused;
    const Transient& seen = c.device.view();
    if (!own || !seen.fnTlvReading || seen.fnTlvDocument != c.in.DocumentNumber()) {
        if (const Integer r = BeginTLV(c)) return r;
    }
    Transient& t = c.device.transient();
    // For a document of three records the calls give three records, then 8 and release the
    // reading, then the first record again.
    if (t.fnTlvNext >= t.fnTlvRecords.size()) {
        t.fnTlvReading = false;
        EndReading(c);
        return kNoMoreData;
    }
    c.out.setTLVData(vontel::BytesToText(t.fnTlvRecords[t.fnTlvNext++]));
    return rc::Ok;
}

// RequestDocumentType 0: the document DocumentNumber; 1: the registration RegistrationNumber.
std::optional<std::string> DocumentText(Call& c)
{
    const bool tags = c.in.ShowTagNumber();
    // Only types 0 and 1 give text; callers check the range first so a bad type answers
    // BadParameters rather than NoData.
    switch (c.in.RequestDocumentType()) {
    case 0:
        if (auto d = FindFNDocument(c.state, c.in.DocumentNumber())) return FNDocumentText(*d, c.state.serialNumber, tags);
        return std::nullopt;
    case 1:
        if (auto d = FNRegistrationDocument(c.state, c.in.RegistrationNumber())) return RegistrationText(*d, c.state.serialNumber, tags);
        return std::nullopt;
    default: return std::nullopt;
    }
}

Integer FNGetDocumentAsString(Call& c)
{
    if (c.in.RequestDocumentType() > 1 || c.in.RequestDocumentType() < 0) return rc::BadParameters;
    const auto text = DocumentText(c);
    if (!text) return rc::NoData;
    c.out.setStringForPrinting(vontel::FromUtf8(*text));
    return rc::Ok;
}

void PrintLines(Call& c, const std::string& text)
{
    std::istringstream in(text);
    // Each line becomes its own printed entry; a trailing newline adds no empty line.
    for (std::string line; std::getline(in, line);) c.device.transient().printed.push_back(line);
}

Integer FNPrintDocument(Call& c)
{
    if (c.in.RequestDocumentType() > 1 || c.in.RequestDocumentType() < 0) return rc::BadParameters;
    const auto text = DocumentText(c);
    if (!text) return rc::NoData;
    // Prints and also answers the text, like FNGetDocumentAsString.
    PrintLines(c, *text);
    c.out.setStringForPrinting(vontel::FromUtf8(*text));
    return rc::Ok;
}

Integer FNGetUnconfirmedDocCount(Call& c)
{
    c.out.setDocumentCount(FNUnsentCount(c.state));
    return rc::Ok;
}

void SetDateTime(Call& c, std::int64_t unixTime)
{
    const vontel::DateAndTime when = vontel::SplitDateTime(vontel::DateFromUnixTime(unixTime));
    c.out.setDate(when.date);
    c.out.setTime(when.time);
}

// The operator's fiscal sign: 18 bytes derived from the document's own sign.
std::string OperatorSign(const FNDocument& d)
{
    std::string sign;
    // Seeded from the document's sign and number, so the same document always gives the same sign;
    // each step advances a linear congruential generator and keeps bits 16 to 23.
    std::uint32_t x = d.sign ^ 0x5A17C3E1u ^ static_cast<std::uint32_t>(d.number);
    for (int i = 0; i < 18; ++i) {
        x = x * 1103515245u + 12345u;
        sign.push_back(static_cast<char>((x >> 16) & 0xFF));
    }
    return sign;
}

// A ticket exists for the documents the OFD has confirmed.
std::optional<FNDocument> ConfirmedDocument(Call& c)
{
    auto d = FindFNDocument(c.state, c.in.DocumentNumber());
    // A document without a received ticket answers like a missing one.
    if (!d || !FNTicketReceived(c.state, d->number)) return std::nullopt;
    return d;
}

Integer FNGetOFDTicketByDocNumber(Call& c)
{
    const auto d = ConfirmedDocument(c);
    if (!d) return rc::NoData;
    // The ticket's time is reported as the document's time plus 60 seconds.
    SetDateTime(c, d->time + 60);
    c.out.setFiscalSignOFD(vontel::BytesToText(OperatorSign(*d)));
    c.out.setDocumentNumber(d->number);
    return rc::Ok;
}

Integer FNPrintOperatorConfirm(Call& c)
{
    const auto d = ConfirmedDocument(c);
    if (!d) return rc::NoData;
    std::string hex;
    // Two uppercase hex digits per byte, so the 18 bytes print as 36 characters.
    for (unsigned char ch : OperatorSign(*d)) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", ch);
        hex += buf;
    }
    PrintLines(c, "ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА\nФД: " + std::to_string(d->number) + "\nФПО: " + hex);
    return rc::Ok;
}

Integer FNGetNonClearableSumm(Call& c)
{
    // The first counter of each operation type 1 to 4.
    c.out.setSumm1(FNTotal(c.state, 1, 1));
    c.out.setSumm2(FNTotal(c.state, 2, 1));
    c.out.setSumm3(FNTotal(c.state, 3, 1));
    c.out.setSumm4(FNTotal(c.state, 4, 1));
    return rc::Ok;
}

Integer FNGetNonClearableSummEx(Call& c)
{
    const int type = c.in.CheckType();
    if (type < 1 || type > 4) return rc::BadParameters;
    using P = vontel::PropertyId;
    constexpr P sums[16] = {P::Summ1,  P::Summ2,  P::Summ3,  P::Summ4,  P::Summ5,  P::Summ6,  P::Summ7,  P::Summ8,
                            P::Summ9,  P::Summ10, P::Summ11, P::Summ12, P::Summ13, P::Summ14, P::Summ15, P::Summ16};
    // All 16 counters of the one type asked for.
    for (int k = 0; k < 16; ++k) c.out.setTypedValue(sums[k], vontel::Value{FNTotal(c.state, type, k + 1)});
    c.out.setCheckType(type);
    return rc::Ok;
}

Integer FNBeginReadArchive(Call& c)
{
    Transient& t = c.device.transient();
    // Beginning again drops documents already chosen.
    t.fnArchiveOpen = true;
    t.fnArchiveItems.clear();
    BeginReading(c);
    return rc::Ok;
}

// 0 when the caller's archive reading is open.
Integer ArchiveOpen(Call& c)
{
    bool own = false;
    if (const Integer refused = NamedReading(c, own)) return refused;
    // NotInMode when the reading is another caller's or no archive reading is open.
    return own && c.device.view().fnArchiveOpen ? rc::Ok : rc::NotInMode;
}

Integer FNReadArchiveItem(Call& c)
{
    if (const Integer closed = ArchiveOpen(c)) return closed;
    // Only existing documents are listed; a number given twice is listed and written twice.
    if (!FindFNDocument(c.state, c.in.DocumentNumber())) return rc::NoData;
    c.device.transient().fnArchiveItems.push_back(c.in.DocumentNumber());
    return rc::Ok;
}

bool IsReceipt(int type) { return type == kFNReceipt || type == kFNStrictForm || type == kFNCorrectionReceipt; }

// The two archive files (docs/fiscal-storage-archive.md).
std::string ArchiveBytes(const DeviceState& state, const std::vector<FNDocument>& docs, bool text)
{
    std::string serial = FNSerialOf(state);
    if (text) {
        // Text form: a heading, then each document's text with tag numbers, its line ends made
        // CRLF and blank lines around it, all in CP1251.
        std::string out = "АРХИВ ФН " + serial + "\r\n";
        for (const FNDocument& d : docs) {
            std::string t = FNDocumentText(d, state.serialNumber, true);
            std::string crlf;
            for (char ch : t) {
                if (ch == '\n') crlf += '\r';
                crlf += ch;
            }
            out += "\r\n" + crlf + "\r\n";
        }
        return common::Utf8ToCp1251(out);
    }
    // Binary form: LFNA, version byte 1, a 16-byte serial, the document count, then per document
    // its number, type byte, TLV length and TLV. One document with a 20-byte TLV makes 54 bytes.
    std::string out = "LFNA";
    out.push_back(1);
    // Pads a short serial with spaces and cuts a long one, so it always takes 16 bytes.
    serial.resize(16, ' ');
    out += serial.substr(0, 16);
    out += common::IntToBin(static_cast<std::uint32_t>(docs.size()), 4);
    for (const FNDocument& d : docs) {
        const std::string tlv = FNDocumentTLV(d, state.serialNumber);
        out += common::IntToBin(static_cast<std::uint32_t>(d.number), 4);
        out.push_back(static_cast<char>(d.type));
        out += common::IntToBin(static_cast<std::uint32_t>(tlv.size()), 4);
        out += tlv;
    }
    return out;
}

Integer FNSaveArchive(Call& c)
{
    if (const Integer closed = ArchiveOpen(c)) return closed;
    Transient& t = c.device.transient();
    const Integer type = c.in.FNArchiveType();
    // 0 asks for the binary form, 1 for the text form.
    if (type != 0 && type != 1) return rc::BadParameters;
    std::vector<FNDocument> docs;
    for (std::int32_t n : t.fnArchiveItems) {
        auto d = FindFNDocument(c.state, n);
        // Documents gone since they were chosen are skipped without error.
        if (!d) continue;
        // With MarkingOnly, only receipts, strict forms and correction receipts carrying tag 1162
        // are kept.
        if (c.in.MarkingOnly() && !(IsReceipt(d->type) && FNDocumentHasTag(*d, c.state.serialNumber, 1162))) continue;
        docs.push_back(std::move(*d));
    }
    // Checked after gathering; a refusal here leaves the archive reading open with its list.
    if (c.in.FileName().empty()) return rc::BadParameters;
    // The caller's driver writes the file.
    GiveFile(c, ArchiveBytes(c.state, docs, type == 1));
    // The reading closes only once the file has been given.
    t.fnArchiveOpen = false;
    t.fnArchiveItems.clear();
    EndReading(c);
    return rc::Ok;
}

// The fault planned for notification number, if any ("fn.noticeFault": "end N", "offset N", "overrun N").
std::string NoticeFault(const DeviceState& state, std::int32_t number)
{
    const std::string plan = vontel::ToUtf8(TextValue(state, "fn.noticeFault"));
    // A plan of "offset 5" gives "offset" for notification 5 and nothing for any other number or a
    // plan without a space.
    const auto space = plan.find(' ');
    if (space == std::string::npos || plan.substr(space + 1) != std::to_string(number)) return {};
    return plan.substr(0, space);
}

Integer FNBeginReadNotifications(Call& c)
{
    Transient& t = c.device.transient();
    // Starts from the first notification NextFNNotification finds from 0; number 0 is answered
    // when there is none.
    const auto first = NextFNNotification(c.state, 0);
    t.fnNoticesOpen = true;
    t.fnNoticeNumber = first ? first->first : 0;
    t.fnNoticeOffset = 0;
    BeginReading(c);
    c.out.setNotificationNumber(first ? first->first : 0);
    c.out.setNotificationCount(FNNotificationCount(c.state));
    return rc::Ok;
}

Integer FNReadNotificationBlock(Call& c)
{
    bool own = false;
    if (const Integer refused = NamedReading(c, own)) return refused;
    if (!own || !c.device.view().fnNoticesOpen) return rc::NotInMode;
    Transient& t = c.device.transient();
    // Looks up from the current number, so a removed notification makes the reading go on with the
    // next one.
    auto notice = NextFNNotification(c.state, t.fnNoticeNumber);
    if (!notice) return kNoMoreData;
    // Another notification, or this one changed under the reading: from its start.
    if (notice->first != t.fnNoticeNumber || t.fnNoticeOffset >= notice->second.size()) t.fnNoticeOffset = 0;
    const auto& [number, data] = *notice;
    const std::string fault = NoticeFault(c.state, number);
    // The "end" fault stops after the first block of the planned notification.
    if (fault == "end" && t.fnNoticeOffset > 0) return kNoMoreData;
    // The last block holds whatever is left.
    const std::size_t size = std::min(kFNNoticeBlock, data.size() - t.fnNoticeOffset);
    c.out.setNotificationNumber(number);
    // The "overrun" fault reports one byte fewer than is sent; the "offset" fault reports offset 1
    // for the first block.
    c.out.setNotificationSize(static_cast<Integer>(fault == "overrun" ? data.size() - 1 : data.size()));
    c.out.setDataOffset(static_cast<Integer>(fault == "offset" && t.fnNoticeOffset == 0 ? 1 : t.fnNoticeOffset));
    c.out.setDataBlock(vontel::BytesToText(std::string_view(data).substr(t.fnNoticeOffset, size)));
    t.fnNoticeOffset += size;
    t.fnNoticeNumber = number;
    // After the whole notification the reading moves to the number after it, and the next call
    // looks that one up.
    if (t.fnNoticeOffset >= data.size()) {
        t.fnNoticeNumber = number + 1;
        t.fnNoticeOffset = 0;
    }
    return rc::Ok;
}

Integer FNConfirmNotificationRead(Call& c)
{
    // Needs no open reading: any caller naming a stored notification with a matching CRC removes
    // it.
    const auto data = FNNotification(c.state, c.in.NotificationNumber());
    if (!data) return rc::NoData;
    // The checksum is compared as 16 bits; on a mismatch the notification stays.
    if (static_cast<std::uint16_t>(c.in.CheckSum()) != common::NotificationCRC(*data)) return rc::BadParameters;
    RemoveFNNotification(c.state, c.in.NotificationNumber());
    c.changed();
    return rc::Ok;
}

} // namespace

void RegisterFNExchangeHandlers(HandlerTable& table)
{
    // These handlers are added with the table's default access, unlike those added with
    // Access::Anyone.
    table.add(vontel::MethodId::FNSendTLV, FNSendTLV);
    table.add(vontel::MethodId::FNSendTLVOperation, FNSendTLVOperation);
    table.add(vontel::MethodId::FNRequestFiscalDocumentTLV, FNRequestFiscalDocumentTLV);
    table.add(vontel::MethodId::FNReadFiscalDocumentTLV, FNReadFiscalDocumentTLV);
    table.add(vontel::MethodId::FNGetDocumentAsString, FNGetDocumentAsString);
    table.add(vontel::MethodId::FNPrintDocument, FNPrintDocument);
    table.add(vontel::MethodId::FNGetUnconfirmedDocCount, FNGetUnconfirmedDocCount);
    table.add(vontel::MethodId::FNGetOFDTicketByDocNumber, FNGetOFDTicketByDocNumber);
    table.add(vontel::MethodId::FNPrintOperatorConfirm, FNPrintOperatorConfirm);
    table.add(vontel::MethodId::FNGetNonClearableSumm, FNGetNonClearableSumm);
    table.add(vontel::MethodId::FNGetNonClearableSummEx, FNGetNonClearableSummEx);
    table.add(vontel::MethodId::FNBeginReadArchive, FNBeginReadArchive);
    table.add(vontel::MethodId::FNReadArchiveItem, FNReadArchiveItem);
    table.add(vontel::MethodId::FNSaveArchive, FNSaveArchive);
    table.add(vontel::MethodId::FNBeginReadNotifications, FNBeginReadNotifications);
    table.add(vontel::MethodId::FNReadNotificationBlock, FNReadNotificationBlock);
    table.add(vontel::MethodId::FNConfirmNotificationRead, FNConfirmNotificationRead);
}

} // namespace emu
