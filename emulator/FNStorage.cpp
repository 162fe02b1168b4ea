/*
 * Keeps the fiscal storage's state and its signed documents in the device state's named values and
 * document store, and turns a stored document into the TLV records, text lines and barcode the
 * register reports. A document is saved field by field under its number's prefix and read back
 * into an FNDocument. FNDocumentTLV then builds its records, using RegistrationTLV for the
 * registration types, and the text and tag lookups walk those records with ForEachRecord.
 * Notifications live under zero-padded keys so the ordered value map yields them by number.
 * Counters such as unsent documents and registrations are clamped to what the document numbers
 * allow.
 */
#include "FNStorage.h"

#include "FNTagCoding.h"
#include "FNTagDictionary.h"
#include "NotificationCrc.h"
#include "ReceiptSums.h"

#include <cstdio>
#include <ctime>
#include <algorithm>
#include <charconv>
#include <string_view>

namespace emu {

namespace {

using vontel::Integer;

// FNSerialOf answers this while "fn.serial" is empty, so a storage that was never given a serial
// still has one for signs and barcodes.
constexpr const char* kDefaultFNSerial = "9999078900012345";

// The trailing dot keeps a prefix search for document 1 ("fn.doc.1.") from also matching the keys
// of document 12.
std::string DocPrefix(std::int32_t number) { return "fn.doc." + std::to_string(number) + "."; }

// Gives 0 both when the value is missing and when it holds another type, so callers cannot tell
// the two apart.
Integer IntValue(const DeviceState& s, const std::string& name)
{
    auto it = s.values.find(name);
    return it != s.values.end() && std::holds_alternative<Integer>(it->second) ? std::get<Integer>(it->second) : 0;
}

// Empty when missing or not text; FNSerialOf and FNClosed treat empty as unset.
std::string TextValue(const DeviceState& s, const std::string& name)
{
    auto it = s.values.find(name);
    return it != s.values.end() && std::holds_alternative<vontel::Text>(it->second)
               ? vontel::ToUtf8(std::get<vontel::Text>(it->second))
               : std::string();
}

// Value kinds of the registration document's records.
enum class Kind { U32, Byte, Str, Time, Sum, Hex, Fvln, Stlv };

struct TagSpec {
    int tag;
    Kind kind;
    const char* name;
};

// The records in document order.
constexpr TagSpec kRegistrationTags[] = {
    {1012, Kind::Time, "Дата, время"},
    {1040, Kind::U32, "Номер ФД"},
    {1077, Kind::U32, "ФПД"},
    {1018, Kind::Str, "ИНН пользователя"},
    {1037, Kind::Str, "Рег. номер ККТ"},
    {1013, Kind::Str, "Заводской номер ККТ"},
    {1041, Kind::Str, "Номер ФН"},
    {1017, Kind::Str, "ИНН ОФД"},
    {1062, Kind::Byte, "Системы налогообложения"},
    {1056, Kind::Byte, "Шифрование"},
    {1002, Kind::Byte, "Автономный режим"},
    {1001, Kind::Byte, "Автоматический режим"},
    {1109, Kind::Byte, "Применение в сфере услуг"},
    {1110, Kind::Byte, "Режим БСО"},
    {1108, Kind::Byte, "Применение в Интернет"},
    {1036, Kind::Str, "Номер автомата"},
    {1207, Kind::Byte, "Продажа подакцизного товара"},
    {1193, Kind::Byte, "Проведение азартных игр"},
    {1126, Kind::Byte, "Проведение лотереи"},
    {1221, Kind::Byte, "Установка принтера в автомате"},
    {1057, Kind::Byte, "Признак агента"},
    {1101, Kind::Byte, "Код причины перерегистрации"},
    {1205, Kind::U32, "Коды причин изменения сведений о ККТ"},
    // the other documents
    {1038, Kind::U32, "Номер смены"},
    {1054, Kind::Byte, "Признак расчета"},
    {1020, Kind::Sum, "Сумма расчета"},
    {1097, Kind::U32, "Кол-во непереданных ФД"},
    {1098, Kind::Time, "Дата первого непереданного ФД"},
    {1162, Kind::Hex, "Код товара"},
};

// The fixed table is searched first, so its names win over the dictionary's for the same tag.
// Otherwise the dictionary's type code picks the kind, and any code not listed stays Hex. For a
// dictionary tag the pointer refers to one thread-local slot, so it holds only until the next
// SpecOf call on the same thread; AppendRecords reads it before it recurses.
const TagSpec* SpecOf(int tag)
{
    for (const TagSpec& s : kRegistrationTags)
        if (s.tag == tag) return &s;
    // The other tags by the storage's dictionary; amounts are VLN kopecks.
    static thread_local TagSpec found;
    const FNTagInfo* info = FindFNTag(tag);
    if (!info) return nullptr;
    Kind kind = Kind::Hex;
    switch (info->type) {
    case 0: kind = Kind::Byte; break;
    case 1:
    case 2: kind = Kind::U32; break;
    case 3: kind = Kind::Sum; break;
    case 6: kind = Kind::Time; break;
    case 7: kind = Kind::Str; break;
    case 8: kind = Kind::Stlv; break;
    case 11: kind = Kind::Fvln; break;
    default: break;
    }
    found = TagSpec{tag, kind, info->description.data()};
    return &found;
}

// Low byte first: tag 1040 (0x0410) goes out as 10 04.
void PutU16(std::string& out, unsigned v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads at most four little-endian bytes; a shorter value gives a smaller number instead of
// failing, and an empty one gives 0.
std::uint32_t GetU32(std::string_view bytes)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return v;
}

// The header is four bytes, tag then value length, each as PutU16 writes them; ForEachRecord reads
// the same layout back.
void Record(std::string& out, int tag, std::string_view value)
{
    PutU16(out, static_cast<unsigned>(tag));
    PutU16(out, static_cast<unsigned>(value.size()));
    out.append(value);
}

void RecordU32(std::string& out, int tag, std::uint32_t value)
{
    std::string v;
    PutU32(v, value);
    Record(out, tag, v);
}

void RecordByte(std::string& out, int tag, unsigned value) { Record(out, tag, std::string(1, static_cast<char>(value & 0xFF))); }

// Texts travel in the system's 8-bit code page.
void RecordStr(std::string& out, int tag, const std::string& utf8) { Record(out, tag, vontel::TextToBytes(vontel::FromUtf8(utf8))); }

// Calls f(tag, value) for each record; stops at a record that runs past the end.
template <class F>
void ForEachRecord(std::string_view tlv, F f)
{
    // A whole four-byte header must fit before it is read. Trailing bytes shorter than a header,
    // or a record whose length runs past the end, end the walk silently. For 10 04 04 00 followed
    // by four bytes, f gets tag 1040, the 8-byte record and its 4-byte value.
    std::size_t pos = 0;
    while (pos + 4 <= tlv.size()) {
        const unsigned tag = static_cast<unsigned char>(tlv[pos]) | static_cast<unsigned char>(tlv[pos + 1]) << 8;
        const std::size_t len = static_cast<unsigned char>(tlv[pos + 2]) | static_cast<unsigned char>(tlv[pos + 3]) << 8;
        if (pos + 4 + len > tlv.size()) return;
        f(static_cast<int>(tag), tlv.substr(pos, 4 + len), tlv.substr(pos + 4, len));
        pos += 4 + len;
    }
}

std::string TimeText(std::int64_t unixTime)
{
    const std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
                  tm.tm_min);
    return buf;
}

} // namespace

// A missing field reads as 0; Str below gives an empty string for one.
Integer FNDocument::Int(const std::string& name) const
{
    auto it = fields.find(name);
    return it == fields.end() ? 0 : vontel::ToInteger(it->second);
}

std::string FNDocument::Str(const std::string& name) const
{
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : vontel::ToUtf8(vontel::ToText(it->second));
}

// Type, sign and time sit beside the fields, which go under "f.", so a field named "type" cannot
// collide with the document's own type key. Storing the same number again overwrites these keys
// but leaves any older field the new document lacks.
void StoreFNDocument(DeviceState& state, const FNDocument& document)
{
    const std::string prefix = DocPrefix(document.number);
    DocumentStore& store = state.documents;
    store.Set(prefix + "type", static_cast<Integer>(document.type));
    store.Set(prefix + "sign", static_cast<Integer>(document.sign));
    store.Set(prefix + "time", vontel::DateFromUnixTime(document.time));
    for (const auto& [name, value] : document.fields) store.Set(prefix + "f." + name, value);
}

// The "type" key marks a stored document; without it the number counts as unknown even if other
// keys share the prefix. Keys other than type, sign, time and "f." ones are ignored.
std::optional<FNDocument> FindFNDocument(const DeviceState& state, std::int32_t number)
{
    const std::string prefix = DocPrefix(number);
    const DocumentStore::Map entries = state.documents.WithPrefix(prefix);
    if (!entries.contains(prefix + "type")) return std::nullopt;
    FNDocument d;
    d.number = number;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const std::string name = it->first.substr(prefix.size());
        if (name == "type")
            d.type = vontel::ToInteger(it->second);
        else if (name == "sign")
            d.sign = static_cast<std::uint32_t>(vontel::ToInteger(it->second));
        else if (name == "time")
            d.time = vontel::DateToUnixTime(vontel::ToDate(it->second));
        else if (name.starts_with("f."))
            d.fields[name.substr(2)] = it->second;
    }
    return d;
}

std::string FNSerialOf(const DeviceState& state)
{
    const std::string serial = TextValue(state, "fn.serial");
    return serial.empty() ? kDefaultFNSerial : serial;
}

bool FNRegistered(const DeviceState& state)
{
    auto it = state.values.find("fn.registered");
    return it != state.values.end() && std::holds_alternative<bool>(it->second) && std::get<bool>(it->second);
}

// Only a closed serial equal to the current serial counts, so once the serial changes to another
// storage, FNClosed is false again.
bool FNClosed(const DeviceState& state)
{
    const std::string closed = TextValue(state, "fn.closedSerial");
    return !closed.empty() && closed == FNSerialOf(state);
}

void MarkFNClosed(DeviceState& state) { state.values["fn.closedSerial"] = vontel::FromUtf8(FNSerialOf(state)); }

// Worked values: never registered gives 0x01, registered 0x03, closed with unsent documents 0x07,
// closed with all sent 0x0F.
Integer FNLifePhase(const DeviceState& state)
{
    if (FNClosed(state)) return FNUnsentCount(state) == 0 ? 0x0F : 0x07;
    return FNRegistered(state) ? 0x03 : 0x01;
}

// No more than the documents made, however the state file counts them.
Integer FNUnsentCount(const DeviceState& state)
{
    // Example: "ofd.unsent" of 10 while 6 documents exist gives 6; a negative count gives 0.
    return std::clamp(IntValue(state, "ofd.unsent"), 0, std::max(state.documentNumber, 0));
}

bool FNTicketReceived(const DeviceState& state, std::int32_t number)
{
    // With 10 documents and 3 unsent, numbers 1..7 count as confirmed and 8..10 do not.
    return number <= state.documentNumber - FNUnsentCount(state);
}

// Each registration is a document: no more of them than document numbers, however the state file counts.
int FNRegistrationCount(const DeviceState& state)
{
    // A missing or negative count reads 0.
    return std::clamp(IntValue(state, "fn.regCount"), 0, kMaxDocumentNumber - 1);
}

// Appends: the new slot is the count plus one, so the first call writes "fn.reg.1", and the count
// and the slot are written together.
void AddFNRegistration(DeviceState& state, std::int32_t documentNumber)
{
    const int k = FNRegistrationCount(state) + 1;
    state.values["fn.regCount"] = static_cast<Integer>(k);
    state.values["fn.reg." + std::to_string(k)] = static_cast<Integer>(documentNumber);
}

// An out-of-range k gives nullopt without looking at the store; a missing slot reads as document
// number 0 through IntValue.
std::optional<FNDocument> FNRegistrationDocument(const DeviceState& state, int k)
{
    if (k < 1 || k > FNRegistrationCount(state)) return std::nullopt;
    return FindFNDocument(state, IntValue(state, "fn.reg." + std::to_string(k)));
}

// Feeds the serial, then the decimal texts of number and time, byte by byte into one 32-bit state
// (xor, then multiply). The same three inputs always give the same sign, and changing any of them
// or their order changes it.
std::uint32_t FNSignOf(const std::string& fnSerial, std::int32_t document, std::int64_t time)
{
    std::uint32_t h = 2166136261u;
    auto mix = [&h](const std::string& text) {
        for (unsigned char ch : text) {
            h ^= ch;
            h *= 16777619u;
        }
    };
    mix(fnSerial);
    mix(std::to_string(document));
    mix(std::to_string(time));
    return h;
}

// The time is taken in UTC as TimeText does, with no separators. The sum is "Summ1" (0 when
// absent), split into the whole part over kCurrencyScale and the remainder divided by 100. n is
// the "OperationType" field.
std::string FNFiscalBarcode(const FNDocument& d, const std::string& fnSerial)
{
    const std::time_t t = static_cast<std::time_t>(d.time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    const vontel::Currency sum = d.fields.contains("Summ1") ? vontel::ToCurrency(d.fields.at("Summ1")) : 0;
    char buf[160];
    std::snprintf(buf, sizeof buf, "t=%04d%02d%02dT%02d%02d&s=%lld.%02lld&fn=%s&i=%d&fp=%u&n=%d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, static_cast<long long>(sum / vontel::kCurrencyScale),
                  static_cast<long long>(sum % vontel::kCurrencyScale / 100), fnSerial.c_str(), d.number, d.sign,
                  static_cast<int>(d.Int("OperationType")));
    return buf;
}

// Records follow the order of kRegistrationTags. WorkMode bits 0..5 each become a 0/1 byte record
// of modeTags, and bit 2, recorded as 1001, also adds the 1036 number. WorkMode 5 gives 1056=1,
// 1002=0, 1001=1 and the rest 0, then 1036. WorkModeEx bits 0..3 do the same for exTags.
std::string RegistrationTLV(const FNDocument& d, const std::string& kktSerial)
{
    std::string out;
    const auto workMode = static_cast<unsigned>(d.Int("WorkMode"));
    const auto workModeEx = static_cast<unsigned>(d.Int("WorkModeEx"));
    RecordU32(out, 1012, static_cast<std::uint32_t>(d.time));
    RecordU32(out, 1040, static_cast<std::uint32_t>(d.number));
    RecordU32(out, 1077, d.sign);
    RecordStr(out, 1018, d.Str("INN"));
    RecordStr(out, 1037, d.Str("KKTRegistrationNumber"));
    RecordStr(out, 1013, kktSerial);
    RecordStr(out, 1041, d.Str("FNSerial"));
    // Tags 1017, 1057, 1101 and 1205 are optional: each is written only when non-empty, when
    // non-zero, or for a re-registration.
    if (!d.Str("INNOFD").empty()) RecordStr(out, 1017, d.Str("INNOFD"));
    RecordByte(out, 1062, static_cast<unsigned>(d.Int("TaxType")));
    const int modeTags[] = {1056, 1002, 1001, 1109, 1110, 1108};
    for (int bit = 0; bit < 6; ++bit) RecordByte(out, modeTags[bit], (workMode >> bit) & 1);
    if (workMode & 4) RecordStr(out, 1036, d.Str("AutomatNumber"));
    const int exTags[] = {1207, 1193, 1126, 1221};
    for (int bit = 0; bit < 4; ++bit) RecordByte(out, exTags[bit], (workModeEx >> bit) & 1);
    if (d.Int("AgentSign") != 0) RecordByte(out, 1057, static_cast<unsigned>(d.Int("AgentSign")));
    if (d.type == kFNReregistration) RecordByte(out, 1101, static_cast<unsigned>(d.Int("RegistrationReasonCode")));
    if (d.Int("RegistrationReasonCodeEx") != 0) RecordU32(out, 1205, static_cast<std::uint32_t>(d.Int("RegistrationReasonCodeEx")));
    return out;
}

// Returns the first matching record with its four-byte header, not just the value.
std::string RegistrationTLVTag(const std::string& tlv, int tag)
{
    std::string found;
    ForEachRecord(tlv, [&](int t, std::string_view record, std::string_view) {
        if (t == tag && found.empty()) found = record;
    });
    return found;
}

namespace {

// Little-endian unsigned of up to eight bytes.
std::uint64_t GetVLN(std::string_view bytes)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return v;
}

// A document's text is Russian, and writes its amounts and quantities with the decimal comma, as
// a Russian reader has them.
constexpr char kTextPoint = ',';

// One decimal-places byte, then the scaled number: "1,5" for 01 0F.
std::string FvlnText(std::string_view value)
{
    // value is never empty here, because AppendRecords switches an empty value to Hex. With two
    // places and a scaled value of 5, the digits "5" are padded to "005" and become "0,05". More
    // than eight places leaves the raw digits.
    const unsigned places = static_cast<unsigned char>(value[0]);
    std::string digits = std::to_string(GetVLN(value.substr(1)));
    if (places == 0 || places > 8) return digits;
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    digits.insert(digits.size() - places, 1, kTextPoint);
    return digits;
}

// A structured tag's records go one level in, each under its name; deeper nesting stays hex.
constexpr int kMaxTextDepth = 2;

// One "name: value" line per record; tags of no known kind as hex bytes.
void AppendRecords(std::string& text, std::string_view tlv, bool showTags, int depth)
{
    // Each nesting level indents by two more spaces. Every line is prefixed with a newline, so the
    // text stays title first.
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    ForEachRecord(tlv, [&](int tag, std::string_view, std::string_view value) {
        const TagSpec* spec = SpecOf(tag);
        std::string line = indent + (spec ? spec->name : "Тег");
        if (showTags || !spec) line += " (" + std::to_string(tag) + ")";
        line += ": ";
        // An empty value or an unknown tag falls back to Hex, which keeps the value[0] reads of
        // Byte and Fvln within bounds.
        Kind kind = spec && !value.empty() ? spec->kind : Kind::Hex;
        if (kind == Kind::Stlv && depth >= kMaxTextDepth) kind = Kind::Hex;
        switch (kind) {
        case Kind::U32: line += std::to_string(GetU32(value)); break;
        case Kind::Byte: line += std::to_string(static_cast<unsigned char>(value[0])); break;
        case Kind::Time: line += TimeText(GetU32(value)); break;
        case Kind::Str: line += vontel::ToUtf8(vontel::BytesToText(value)); break;
        case Kind::Sum: {
            // Kopecks as a little-endian integer: 12345 prints "123,45".
            const std::uint64_t kop = GetVLN(value);
            char buf[48];
            std::snprintf(buf, sizeof buf, "%llu%c%02u", static_cast<unsigned long long>(kop / 100), kTextPoint,
                          static_cast<unsigned>(kop % 100));
            line += buf;
            break;
        }
        case Kind::Fvln: line += FvlnText(value); break;
        case Kind::Stlv:
            // Drops the trailing space of ": " so the heading ends in a colon, emits it, then
            // lists the inner records one level deeper; the return skips the line append below.
            line.resize(line.size() - 1);
            text += "\n" + line;
            AppendRecords(text, value, showTags, depth + 1);
            return;
        case Kind::Hex:
            for (unsigned char ch : value) {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%02X", ch);
                line += buf;
            }
            break;
        }
        text += "\n" + line;
    });
}

// Takes the title by value and appends the record lines to it.
std::string RecordsText(std::string text, std::string_view tlv, bool showTags)
{
    AppendRecords(text, tlv, showTags, 0);
    return text;
}

const char* TitleOf(int type)
{
    switch (type) {
    case kFNRegistration: return "ОТЧЕТ О РЕГИСТРАЦИИ";
    case kFNReregistration: return "ОТЧЕТ ОБ ИЗМЕНЕНИИ ПАРАМЕТРОВ РЕГИСТРАЦИИ";
    case kFNOpenSession: return "ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ";
    case kFNCloseSession: return "ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ";
    case kFNReceipt: return "КАССОВЫЙ ЧЕК";
    case kFNStrictForm: return "БЛАНК СТРОГОЙ ОТЧЕТНОСТИ";
    case kFNCloseFiscalMode: return "ОТЧЕТ О ЗАКРЫТИИ ФН";
    case kFNCalculationReport: return "ОТЧЕТ О ТЕКУЩЕМ СОСТОЯНИИ РАСЧЕТОВ";
    case kFNCorrectionReceipt: return "КАССОВЫЙ ЧЕК КОРРЕКЦИИ";
    default: return "ФИСКАЛЬНЫЙ ДОКУМЕНТ";
    }
}

} // namespace

// Registration documents take the same path as any other, so their text also comes from
// FNDocumentTLV.
std::string RegistrationText(const FNDocument& d, const std::string& kktSerial, bool showTags)
{
    return FNDocumentText(d, kktSerial, showTags);
}

std::string FNDocumentTLV(const FNDocument& d, const std::string& kktSerial)
{
    // Types 1 and 11 take the registration layout and skip both the common records and the "TLV"
    // extras below.
    if (d.type == kFNRegistration || d.type == kFNReregistration) return RegistrationTLV(d, kktSerial);
    std::string out;
    RecordU32(out, 1012, static_cast<std::uint32_t>(d.time));
    RecordU32(out, 1040, static_cast<std::uint32_t>(d.number));
    RecordU32(out, 1077, d.sign);
    switch (d.type) {
    case kFNOpenSession:
    case kFNCloseSession: RecordU32(out, 1038, static_cast<std::uint32_t>(d.Int("SessionNumber"))); break;
    case kFNReceipt:
    case kFNStrictForm:
    case kFNCorrectionReceipt: {
        RecordByte(out, 1054, static_cast<unsigned>(d.Int("OperationType")));
        const auto sum = d.fields.find("Summ1");
        const vontel::Currency total = sum == d.fields.end() ? 0 : vontel::ToCurrency(sum->second);
        // Four bytes at least, as many as a larger total needs (the tag holds six).
        const std::string kopecks = AmountVLN(total);
        // The padding adds zero bytes at the high end, which the little-endian reading in GetVLN
        // leaves unchanged.
        Record(out, 1020, kopecks.size() < 4 ? kopecks + std::string(4 - kopecks.size(), '\0') : kopecks);
        break;
    }
    case kFNCloseFiscalMode:
        RecordStr(out, 1018, d.Str("INN"));
        RecordStr(out, 1037, d.Str("KKTRegistrationNumber"));
        break;
    case kFNCalculationReport:
        RecordU32(out, 1097, static_cast<std::uint32_t>(d.Int("DocumentCount")));
        RecordU32(out, 1098, static_cast<std::uint32_t>(d.Int("FirstUnconfirmed")));
        break;
    default: break;
    }
    // The records sent into the document follow the built ones; they are kept as 8-bit text in the
    // "TLV" field.
    const auto extra = d.fields.find("TLV");
    if (extra != d.fields.end()) out += vontel::TextToBytes(vontel::ToText(extra->second));
    return out;
}

std::vector<std::string> FNDocumentRecords(const FNDocument& d, const std::string& kktSerial)
{
    std::vector<std::string> records;
    ForEachRecord(FNDocumentTLV(d, kktSerial), [&](int, std::string_view record, std::string_view) { records.emplace_back(record); });
    return records;
}

std::string FNDocumentText(const FNDocument& d, const std::string& kktSerial, bool showTags)
{
    return RecordsText(TitleOf(d.type), FNDocumentTLV(d, kktSerial), showTags);
}

bool FNDocumentHasTag(const FNDocument& d, const std::string& kktSerial, int tag)
{
    bool found = false;
    // The TLV is rebuilt on every call.
    const std::string tlv = FNDocumentTLV(d, kktSerial);
    // Also inside the structured records (the items of a receipt).
    const auto look = [&](auto& self, std::string_view data, int depth) -> void {
        // Only 1059 records are opened, and only at depth 0 and 1. A match sets found, but the
        // walk still runs to the end.
        ForEachRecord(data, [&](int t, std::string_view, std::string_view value) {
            if (t == tag) found = true;
            else if (depth < 2 && t == 1059) self(self, value, depth + 1);
        });
    };
    look(look, tlv, 0);
    return found;
}

namespace {

constexpr char kNoticePrefix[] = "fn.notice.";

// Ten zero-padded digits make the lexicographic order of keys match numeric order: 7 gives
// "fn.notice.0000000007", which sorts before the key of 12.
std::string NoticeKey(std::int32_t number)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "fn.notice.%010u", static_cast<unsigned>(number));
    return buf;
}

} // namespace

void AddFNNotification(DeviceState& state, std::int32_t number, const std::string& bytes)
{
    // Replaces any notification already stored under that number.
    state.values[NoticeKey(number)] = vontel::BytesToText(bytes);
}

std::optional<std::string> FNNotification(const DeviceState& state, std::int32_t number)
{
    auto it = state.values.find(NoticeKey(number));
    if (it == state.values.end()) return std::nullopt;
    return vontel::TextToBytes(vontel::ToText(it->second));
}

std::optional<std::pair<std::int32_t, std::string>> NextFNNotification(const DeviceState& state, std::int32_t number)
{
    constexpr std::string_view prefix = kNoticePrefix;
    // Starts at the key of number, or of 0 for a negative number, and walks forward while keys
    // keep the prefix. A key whose tail is not all digits, or is above kMaxFNNotificationNumber,
    // is passed over and the next one tried.
    for (auto it = state.values.lower_bound(NoticeKey(std::max<std::int32_t>(number, 0)));
         it != state.values.end() && it->first.starts_with(prefix); ++it) {
        const std::string_view digits = std::string_view(it->first).substr(prefix.size());
        std::uint32_t found = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), found);
        if (error == std::errc() && end == digits.data() + digits.size() && found <= kMaxFNNotificationNumber)
            return std::make_pair(static_cast<std::int32_t>(found), vontel::TextToBytes(vontel::ToText(it->second)));
    }
    return std::nullopt;
}

void RemoveFNNotification(DeviceState& state, std::int32_t number) { state.values.erase(NoticeKey(number)); }

int FNNotificationCount(const DeviceState& state)
{
    int count = 0;
    // Counts every key under the prefix, whatever follows it.
    for (auto it = state.values.lower_bound(kNoticePrefix); it != state.values.end() && it->first.starts_with(kNoticePrefix); ++it)
        ++count;
    return count;
}

std::string MakeFNNotification(std::int32_t number, std::size_t size)
{
    // Below 4 bytes the result is 4 long; from 4 up it has exactly size bytes. Bytes 0..1 hold 01
    // 00, bytes 4..7 hold the number low byte first as far as the size reaches, and later bytes
    // hold a filler derived from offset and number.
    std::string data(std::max<std::size_t>(size, 8), '\0');
    data.resize(std::max<std::size_t>(size, 4));
    data[0] = 0x01;
    data[1] = 0x00;
    for (std::size_t i = 4; i < data.size(); ++i)
        data[i] = i < 8 ? static_cast<char>((static_cast<std::uint32_t>(number) >> (8 * (i - 4))) & 0xFF)
                        : static_cast<char>((i * 7 + static_cast<std::size_t>(number)) & 0xFF);
    // The CRC is taken while bytes 2 and 3 are still zero, then stored in them low byte first.
    const std::uint16_t crc = common::NotificationCRC(data);
    data[2] = static_cast<char>(crc & 0xFF);
    data[3] = static_cast<char>(crc >> 8);
    return data;
}

vontel::Currency FNTotal(const DeviceState& state, int type, int index)
{
    // A total never added reads 0.
    auto it = state.values.find("fn.total." + std::to_string(type) + "." + std::to_string(index));
    return it == state.values.end() ? 0 : vontel::ToCurrency(it->second);
}

void AddFNTotal(DeviceState& state, int type, int index, vontel::Currency amount)
{
    // Reads the current total and writes back the sum through AmountSum, so repeated calls
    // accumulate.
    state.values["fn.total." + std::to_string(type) + "." + std::to_string(index)] =
        AmountSum({FNTotal(state, type, index), amount});
}

} // namespace emu
