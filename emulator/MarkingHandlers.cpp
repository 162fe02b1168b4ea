// Marking codes under the fiscal storage: item code data for the current item, a code recognised
// by type, checked locally and by the marking server, accepted or declined, the status of the work
// with codes and of the notification exchange, the saved results cleared; the codes a receipt
// sold become a notification when it closes (MarkingCodes.h).
#include "DeviceModel.h"
#include "FNStorage.h"
#include "Handlers.h"
#include "MarkingCodes.h"
#include "NamedValues.h"
#include "VirtualRegister.h"

#include "BinUtils.h"
#include "NotificationCrc.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

// Returned by FNMarkingClearBuffer while a receipt is open, in place of an rc code.
constexpr Integer kReceiptOpen = 0x4A;     // a receipt is open, the command is not allowed
// StoragePercent divides by this, so with 100 the percentage equals the notification count, capped
// at 100. For example, 37 stored notifications give 37, and 100 or more block new checks in the
// work status.
constexpr int kNoticeCapacity = 100;       // notifications the storage holds when full
constexpr char kChecked[] = "km.checked";
constexpr char kCheckedStatus[] = "km.checkedStatus";
// The item status (1..4) given with the checked code; MarkingDecision appends it as one byte to
// km.acceptedStatus on accept.
constexpr char kCheckedItemStatus[] = "km.checkedItemStatus";
// Set by FNSendItemBarcode and erased by FNCheckItemBarcode or a buffer clear; while it is set and
// nothing is checked, the work status reports 2.
constexpr char kSent[] = "km.sent";
constexpr char kAccepted[] = "km.accepted";
constexpr char kAcceptedStatus[] = "km.acceptedStatus";
constexpr char kServerScript[] = "km.server";
// The number of the last notification MarkedGoodsSold formed; the search for the next free number
// starts after it.
constexpr char kLastNotice[] = "km.noticeLast";
// Joins the accepted codes in km.accepted; Split breaks them apart again when a receipt closes.
constexpr char kRecordSeparator = '\x1E';

// Bits of the checking status (KMServerCheckingStatus).
constexpr int kCodeChecked = 1;
constexpr int kKeyCheckPositive = 2;
constexpr int kStatusChecked = 4;
constexpr int kPlannedStatusCorrect = 8;

// Each char goes through unsigned char first because the <cctype> tests are undefined for negative
// values other than EOF, which 8-bit text produces. Empty text passes, so callers check the length
// themselves.
bool AllOf(std::string_view text, int (*test)(int))
{
    return std::all_of(text.begin(), text.end(), [test](char ch) { return test(static_cast<unsigned char>(ch)) != 0; });
}

// "CC-DDDDDD-CCCCCCCCCC": two letters, six digits, ten letters or digits.
bool IsFurCode(std::string_view code)
{
    // The positions are fixed: 0–1 upper-case letters, 2 and 9 dashes, 3–8 digits, 10–19 letters
    // or digits. For example, "AB-123456-ABCDEFGHIJ" passes, while a lower-case prefix or a
    // 19-character code fails.
    return code.size() == 20 && code[2] == '-' && code[9] == '-' && AllOf(code.substr(0, 2), isupper)
        && AllOf(code.substr(3, 6), isdigit) && AllOf(code.substr(10), isalnum);
}

// One record is a two-byte tag, a two-byte value length, then the value; TlvTags reads the
// two-byte fields low byte first.
std::string Tlv(int tag, std::string_view value)
{
    std::string out;
    out += common::IntToBin(static_cast<std::uint16_t>(tag), 2);
    out += common::IntToBin(static_cast<std::uint16_t>(value.size()), 2);
    return out.append(value);
}

// The tags of TLV records; nullopt when the records do not add up.
std::optional<std::vector<int>> TlvTags(std::string_view tlv)
{
    std::vector<int> tags;
    while (!tlv.empty()) {
        // Fewer than four bytes left cannot hold a tag and a length, so stray trailing bytes make
        // the whole buffer invalid.
        if (tlv.size() < 4) return std::nullopt;
        const auto byte = [&tlv](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(tlv[i])); };
        // Example: bytes 3C 08 01 00 xx give tag 0x083C = 2108 with a one-byte value, five bytes
        // in all. A declared length running past the end fails at the next check. An empty buffer
        // yields an empty list, not nullopt.
        const std::size_t length = byte(2) | byte(3) << 8;
        if (tlv.size() < 4 + length) return std::nullopt;
        tags.push_back(static_cast<int>(byte(0) | byte(1) << 8));
        tlv.remove_prefix(4 + length);
    }
    return tags;
}

std::string Bytes(const DeviceState& s, const char* name) { return vontel::TextToBytes(TextValue(s, name)); }

void SetBytes(DeviceState& s, const char* name, std::string_view bytes) { s.values[name] = vontel::BytesToText(bytes); }

// Empty text gives no parts at all rather than one empty part, so an empty accepted list splits to
// zero codes; "a;b;" gives "a", "b" and a trailing empty part.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

void WriteKind(Call& c, const MarkingCodeKind& kind)
{
    c.out.setMarkingType(kind.type);
    c.out.setMarkingTypeEx(kind.typeEx);
    c.out.setMarkingType2(kind.type2);
    c.out.setCheckItemLocalError(kind.localError);
    c.out.setCheckItemLocalResult(kind.localResult);
}

// Item code data (tag 1162) for the item being registered: the type in two bytes, then for a GS1
// code the GTIN as a six-byte number and the serial, for the others the code itself.
Integer FNSendItemCodeData(Call& c)
{
    const Integer type = c.in.MarkingType();
    const std::string code = vontel::TextToBytes(c.in.BarCode());
    std::string data;
    // The type goes high byte first: 17485 is 68 * 256 + 77, so it is written as 0x44 then 0x4D.
    data.push_back(static_cast<char>((type >> 8) & 0xFF));
    data.push_back(static_cast<char>(type & 0xFF));
    // The length test comes first, so AllOf's pass on empty text cannot make an empty code valid.
    const auto digits = [&code](std::size_t n) { return code.size() == n && AllOf(code, isdigit); };
    bool valid = false;
    switch (type) {
    // Type 0 takes any code of 1 to 30 bytes; an unlisted type stays invalid and is rejected
    // below.
    case 0: valid = !code.empty() && code.size() <= 30; break;
    case 17672: valid = digits(8); break;
    case 17677: valid = digits(13); break;
    case 18702: valid = digits(14); break;
    case 21062: valid = IsFurCode(code); break;
    case 50452: valid = code.size() == 23; break;
    case 50462: valid = code.size() == 14; break;
    case 17485: {
        const std::string gtin = vontel::ToUtf8(c.in.GTIN());
        const std::string serial = vontel::TextToBytes(c.in.SerialNumber());
        valid = gtin.size() == 14 && AllOf(gtin, isdigit) && !serial.empty() && serial.size() <= 24;
        if (valid) {
            // Fourteen digits are at most 99,999,999,999,999, which is under 2^47, so six bytes
            // written most significant first hold any GTIN without loss.
            const std::uint64_t number = std::stoull(gtin);
            for (int i = 5; i >= 0; --i) data.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
            data += serial;
        }
        break;
    }
    default: break;
    }
    if (!valid) return rc::BadParameters;
    // The GS1 branch has already appended the GTIN and serial, so only the other types append the
    // raw code.
    if (type != 17485) data += code;
    // The record is queued on transient state for the item registration, not saved in the device
    // state, which is why no changed() call follows.
    c.device.transient().operationTags.push_back(Tlv(1162, data));
    return rc::Ok;
}

// Sent for recognition: the storage names its type and checks it with its key.
Integer FNSendItemBarcode(Call& c)
{
    const std::string code = vontel::TextToBytes(c.in.BarCode());
    if (code.empty()) return rc::BadParameters;
    WriteKind(c, RecogniseMarkingCode(code));
    // No server exchange happens at recognition, so the server error code comes back as -1.
    c.out.setKMServerErrorCode(-1);
    c.state.values[kSent] = true;
    c.changed();
    return rc::Ok;
}

// The marking server's answer: the scripted one first, else one that follows the local check.
struct ServerAnswer {
    Integer code = 0;
    Integer status = 0;
};

ServerAnswer AskServer(Call& c, const MarkingCodeKind& kind)
{
    // Example: with "answer 3;255" stored, the first call returns code 0 and status 3 and leaves
    // "255". The second returns code 255 with the key bits and leaves empty text, after which the
    // default answer applies.
    std::vector<std::string> script = Split(vontel::ToUtf8(TextValue(c.state, kServerScript)), ';');
    // Only bits 0 and 1 of the local result carry over; a code the storage did not check (-1)
    // contributes none.
    const int keyBits = kind.localResult < 0 ? 0 : kind.localResult & (kCodeChecked | kKeyCheckPositive);
    // The default depends only on whether the type was recognised: type 0 gives 1|4 = 5, any other
    // type gives 1|2|4|8 = 15.
    ServerAnswer answer{0, kind.type == 0 ? kCodeChecked | kStatusChecked : kCodeChecked | kKeyCheckPositive | kStatusChecked | kPlannedStatusCorrect};
    if (script.empty()) return answer;
    const std::string step = script.front();
    script.erase(script.begin());
    std::string rest;
    // The remaining steps are joined back with ';' and saved, so each server check consumes
    // exactly one step, even a step that is not understood.
    for (const std::string& s : script) rest += (rest.empty() ? "" : ";") + s;
    c.state.values[kServerScript] = vontel::FromUtf8(rest);
    // atoi turns a malformed number into 0. An unknown step, such as "32" without a trailing
    // space, leaves the default answer.
    if (step.starts_with("answer ")) answer.status = std::atoi(step.c_str() + 7);
    else if (step.starts_with("32 ")) answer = {32, std::atoi(step.c_str() + 3)};
    else if (step == "255") answer = {255, keyBits};
    return answer;
}

// The server's requisites in its answer: the processing code and the checking result.
std::string ServerRequisites(const ServerAnswer& answer)
{
    // Tag 2105 carries a single zero byte and tag 2106 the low byte of the status, so a status
    // above 255 loses its high bits. The records leave as hex text.
    return common::StrToHex(Tlv(2105, std::string(1, '\0')) + Tlv(2106, std::string(1, static_cast<char>(answer.status))));
}

Integer FNCheckItemBarcode(Call& c)
{
    const std::string code = vontel::TextToBytes(c.in.BarCode());
    const Integer status = c.in.ItemStatus();
    // Only mode 0 is accepted, and the item status must be 1 to 4.
    if (code.empty() || status < 1 || status > 4 || c.in.CheckItemMode() != 0) return rc::BadParameters;
    // A measured or partly returned item comes with its measure and quantity.
    std::string hex = vontel::ToUtf8(c.in.TLVDataHex());
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    const auto tags = TlvTags(common::HexToStr(hex));
    // The decoded byte count times two must equal the digit count. Hex that HexToStr does not turn
    // wholly into bytes, such as an odd number of digits, is refused, as is TLV whose records do
    // not add up.
    if (!tags || common::HexToStr(hex).size() * 2 != hex.size()) return rc::BadParameters;
    const auto has = [&tags](int tag) { return std::find(tags->begin(), tags->end(), tag) != tags->end(); };
    // Statuses 2 and 4 need tag 2108 and either 1023 or 1291 among the records; other statuses
    // take any well-formed TLV, including none.
    if ((status == 2 || status == 4) && !(has(2108) && (has(1023) || has(1291)))) return rc::BadParameters;

    const MarkingCodeKind kind = RecogniseMarkingCode(code);
    WriteKind(c, kind);
    const ServerAnswer answer = AskServer(c, kind);
    c.out.setKMServerErrorCode(answer.code);
    c.out.setKMServerCheckingStatus(answer.status);
    // Requisites accompany only an answer with code 0; codes 32 and 255 return empty TLV.
    c.out.setTLVDataHex(answer.code == 0 ? vontel::FromUtf8(ServerRequisites(answer)) : vontel::Text{});
    SetBytes(c.state, kChecked, code);
    // A code-32 answer is saved as status 0, so a later accept or decline reports 0. Code 255
    // saves the key bits AskServer put in its status.
    c.state.values[kCheckedStatus] = answer.code == 32 ? 0 : answer.status;
    c.state.values[kCheckedItemStatus] = status;
    // A new check supersedes a pending recognition; it also replaces any earlier checked code that
    // was never accepted or declined.
    c.state.values.erase(kSent);
    c.changed();
    return rc::Ok;
}

// One status byte is stored per accepted code, so the byte count is the code count.
int AcceptedCount(const DeviceState& s) { return static_cast<int>(Bytes(s, kAcceptedStatus).size()); }

// The checked code accepted (into the next receipt) or declined; either ends its check.
Integer MarkingDecision(Call& c, bool accept)
{
    DeviceState& s = c.state;
    // Accept and decline need a checked code; after either one the keys are gone, so a second
    // decision fails with NotInMode.
    if (!s.values.contains(kChecked)) return rc::NotInMode;
    c.out.setKMServerCheckingStatus(IntValue(s, kCheckedStatus));
    if (accept) {
        const std::string accepted = Bytes(s, kAccepted);
        // The first code is stored alone and later ones after 0x1E. Example: accepting "A" with
        // status 1, then "B" with status 3, leaves "A\x1EB" and the status bytes 01 03.
        SetBytes(s, kAccepted, AcceptedCount(s) == 0 ? Bytes(s, kChecked) : accepted + kRecordSeparator + Bytes(s, kChecked));
        SetBytes(s, kAcceptedStatus, Bytes(s, kAcceptedStatus) + static_cast<char>(IntValue(s, kCheckedItemStatus)));
    }
    s.values.erase(kChecked);
    s.values.erase(kCheckedStatus);
    s.values.erase(kCheckedItemStatus);
    c.changed();
    return rc::Ok;
}

Integer FNAcceptMarkingCode(Call& c) { return MarkingDecision(c, true); }

Integer FNDeclineMarkingCode(Call& c) { return MarkingDecision(c, false); }

// Integer division: 99 notifications give 99, and 150 give 150, capped to 100.
int StoragePercent(const DeviceState& s) { return std::min(100, FNNotificationCount(s) * 100 / kNoticeCapacity); }

Integer FNGetMarkingCodeWorkStatus(Call& c)
{
    const DeviceState& s = c.state;
    const int percent = StoragePercent(s);
    const bool blocked = percent >= 100;
    const bool checked = s.values.contains(kChecked);
    // Priority: a full storage reports 0 even with a pending check, then 4 for a checked code
    // awaiting a decision, 2 for a code sent for recognition, otherwise 1.
    c.out.setMCCheckStatus(blocked ? 0 : checked ? 4 : BoolValue(s, kSent) ? 2 : 1);
    c.out.setMCNotificationStatus(AcceptedCount(s) > 0 ? 1 : 0);
    // Bit 0 a check may start, bit 1 the checked code may be accepted or declined, bit 2 the
    // saved results may be cleared.
    const bool receiptOpen = c.device.transient().receiptOpen;
    // Example: storage not full, a code checked and no receipt open give 1|2|4 = 7. With a receipt
    // open the clear bit drops, matching FNMarkingClearBuffer's refusal.
    c.out.setMCCommandFlags((blocked ? 0 : 1) | (checked ? 2 : 0) | (receiptOpen ? 0 : 4));
    c.out.setMCCheckResultSavedCount(AcceptedCount(s));
    // Accepted codes count as being sold only while a receipt is open.
    c.out.setMCRealizationCount(receiptOpen ? AcceptedCount(s) : 0);
    // Buckets: below 50 gives 0, 50–79 gives 1, 80–89 gives 2, and 90 or over gives 3; for
    // example, 85 stored notifications report 2.
    c.out.setMCStorageSize(percent < 50 ? 0 : percent < 80 ? 1 : percent < 90 ? 2 : 3);
    c.out.setMessageCount(FNNotificationCount(s));
    return rc::Ok;
}

// Example: notification 5 keeps its forming time under "km.noticeTime.5", set by MarkedGoodsSold.
std::string NoticeTimeKey(std::int32_t number) { return "km.noticeTime." + std::to_string(number); }

Integer FNGetKMServerExchangeStatus(Call& c)
{
    const DeviceState& s = c.state;
    // The search from 0 finds the first stored notification; its number is in ->first.
    const auto first = NextFNNotification(s, 0);
    // The state is 0 when nothing waits, 1 while the transient fnNoticesOpen flag is set, and 2
    // otherwise.
    c.out.setMessageState(!first ? 0 : c.device.transient().fnNoticesOpen ? 1 : 2);
    c.out.setMessageCount(FNNotificationCount(s));
    c.out.setMessageNumber(first ? first->first : 0);
    // A missing or zero forming time reports a default-constructed Date.
    const Integer when = first ? IntValue(s, NoticeTimeKey(first->first)) : 0;
    const vontel::DateAndTime date = vontel::SplitDateTime(when != 0 ? vontel::DateFromUnixTime(when) : vontel::Date{});
    c.out.setDate(date.date);
    c.out.setTime(date.time);
    // Reports the same fill percentage that FNGetMarkingCodeWorkStatus uses.
    c.out.setFreeMemorySize(StoragePercent(s));
    return rc::Ok;
}

Integer FNMarkingClearBuffer(Call& c)
{
    // Refused while a receipt is open, so codes already accepted for it stay until it closes or is
    // cancelled.
    if (c.device.transient().receiptOpen) return kReceiptOpen;
    // Only the check and acceptance keys are erased; the server script, stored notifications and
    // km.noticeLast stay.
    for (const char* name : {kChecked, kCheckedStatus, kCheckedItemStatus, kSent, kAccepted, kAcceptedStatus})
        c.state.values.erase(name);
    c.changed();
    return rc::Ok;
}

// The GS1 application identifiers after the serial: "91" the key's id, "92" the check code, "93"
// the short check code.
MarkingCodeKind RecogniseGS1(std::string_view code)
{
    MarkingCodeKind kind;
    kind.type = 17485;
    std::vector<std::string> groups = Split(std::string(code), kGroupSeparator);
    std::string key, check, shortCheck;
    // Group 0 holds the 01 GTIN and 21 serial part, so the scan starts at 1; a repeated identifier
    // keeps its last value.
    for (std::size_t i = 1; i < groups.size(); ++i) {
        const std::string_view g = groups[i];
        if (g.starts_with("91")) key = g.substr(2);
        else if (g.starts_with("92")) check = g.substr(2);
        else if (g.starts_with("93")) shortCheck = g.substr(2);
    }
    // Branch order matters: a short check code marks tobacco even when 91 or 92 are also present,
    // and such a code is not checked with the key.
    if (!shortCheck.empty()) {
        kind.typeEx = 2;
        kind.type2 = 5;
        kind.localResult = 0;
    } else if (check.empty() && key.empty()) {
        // With no key and no check code, the code has no check tail: type2 1, and typeEx stays -1.
        kind.type2 = 1;
        kind.localResult = 0;
    } else if (key.size() == 4 && (check.size() == 88 || check.size() == 44)) {
        // A four-character key with an 88- or 44-character check code passes the local check, with
        // bits 0 and 1 set and error 0.
        kind.typeEx = check.size() == 88 ? 0 : 3;
        kind.type2 = check.size() == 88 ? 2 : 4;
        kind.localError = 0;
        kind.localResult = kCodeChecked | kKeyCheckPositive;
    } else {
        // Anything else, such as a key of another length or a check code alone, is local error 3
        // with typeEx -1.
        kind.localError = 3;
        kind.localResult = 0;
    }
    return kind;
}

} // namespace

MarkingCodeKind RecogniseMarkingCode(std::string_view code)
{
    const auto digits = [code](std::size_t n) { return code.size() == n && AllOf(code, isdigit); };
    // GS1 form means more than 18 bytes, "01", fourteen digits, then "21" at offset 16. Because
    // this test runs first, a 68- or 150-character code of that shape is taken as GS1, while a
    // 14-digit code is too short for it.
    if (code.size() > 18 && code.starts_with("01") && AllOf(code.substr(2, 14), isdigit) && code.substr(16, 2) == "21")
        return RecogniseGS1(code);
    MarkingCodeKind kind;
    kind.localResult = 0; // a code of another kind is not checked with the key
    if (digits(8)) kind.type = 17672;
    else if (digits(13)) kind.type = 17677;
    else if (digits(14)) kind.type = 18702;
    else if (IsFurCode(code)) kind.type = 21062;
    else if (code.size() == 68 && AllOf(code, isalnum)) kind.type = 50452;
    else if (code.size() == 150 && AllOf(code, isalnum)) kind.type = 50462;
    else kind.localResult = -1; // unknown: the storage does not check it at all
    return kind;
}

void MarkedGoodsSold(Call& c)
{
    DeviceState& s = c.state;
    const std::string statuses = Bytes(s, kAcceptedStatus);
    // With no accepted codes no notification is formed and nothing is changed.
    if (statuses.empty()) return;
    const std::vector<std::string> codes = Split(Bytes(s, kAccepted), kRecordSeparator);
    // The last number is clamped into range before adding 1, so with 0 the search starts at 1.
    // Numbers already in storage are skipped: last 7 with 8 and 9 stored gives 10.
    std::int32_t number = std::clamp(IntValue(s, kLastNotice), 0, kMaxFNNotificationNumber - 1) + 1;
    while (number < kMaxFNNotificationNumber && FNNotification(s, number)) ++number;
    // Head (format, CRC), the notification's and the receipt's numbers, then each code with its
    // planned status.
    std::string data(4, '\0');
    // Byte 0 is the format, byte 1 stays zero, and bytes 2 and 3 hold zeros until the CRC is
    // known.
    data[0] = 0x01;
    data += common::IntToBin(static_cast<std::uint32_t>(number), 4);
    // The receipt's number must already be in documentNumber, which is why the receipt handlers
    // call this after numbering the document.
    data += common::IntToBin(static_cast<std::uint32_t>(s.documentNumber), 4);
    // Codes and statuses are paired by position up to the shorter list.
    for (std::size_t i = 0; i < codes.size() && i < statuses.size(); ++i)
        data += Tlv(2000, codes[i]) + Tlv(2003, statuses.substr(i, 1));
    // The CRC is computed over the whole record with its own bytes still zero, so any change to
    // the layout must happen before this line; it is stored low byte first.
    const std::uint16_t crc = common::NotificationCRC(data);
    data[2] = static_cast<char>(crc & 0xFF);
    data[3] = static_cast<char>(crc >> 8);
    AddFNNotification(s, number, data);
    s.values[kLastNotice] = number;
    // This is the forming time read back by FNGetKMServerExchangeStatus.
    s.values[NoticeTimeKey(number)] = static_cast<Integer>(DeviceNow(s));
    // The accepted codes are consumed, so the next receipt starts with an empty list.
    s.values.erase(kAccepted);
    s.values.erase(kAcceptedStatus);
    c.changed();
}

void MarkedGoodsCancelled(Call& c)
{
    // Nothing accepted means nothing to drop, and no state change is reported.
    if (!c.state.values.contains(kAcceptedStatus)) return;
    c.state.values.erase(kAccepted);
    c.state.values.erase(kAcceptedStatus);
    c.changed();
}

void RegisterMarkingHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::FNSendItemCodeData, FNSendItemCodeData);
    table.add(vontel::MethodId::FNSendItemBarcode, FNSendItemBarcode);
    table.add(vontel::MethodId::FNCheckItemBarcode, FNCheckItemBarcode);
    table.add(vontel::MethodId::FNAcceptMarkingCode, FNAcceptMarkingCode);
    // A second method id is routed to the same accept handler.
    table.add(vontel::MethodId::FNAcceptMakringCode, FNAcceptMarkingCode);
    table.add(vontel::MethodId::FNDeclineMarkingCode, FNDeclineMarkingCode);
    table.add(vontel::MethodId::FNGetKMServerExchangeStatus, FNGetKMServerExchangeStatus);
    table.add(vontel::MethodId::FNGetMarkingCodeWorkStatus, FNGetMarkingCodeWorkStatus);
    table.add(vontel::MethodId::FNMarkingClearBuffer, FNMarkingClearBuffer);
}

} // namespace emu
