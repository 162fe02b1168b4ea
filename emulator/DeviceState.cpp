#include "DeviceState.h"

#include "NumberText.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace emu {

namespace {

constexpr std::string_view kHeader = "# Lorvik virtual register state";
// The keys of documents, which versions 1 and 2 kept among the named values.
constexpr std::string_view kDocumentPrefixes[] = {"fn.doc.", "ej.doc."};
// The device clock is set within 2000..2100 of a computer's clock: two centuries either way hold
// every offset the register makes, and the sums with it stay far from overflow.
constexpr std::int64_t kMaxClockOffset = std::int64_t{200} * 366 * 86400;
// A moment of the calendar a date can show, 01.01.0100 to 31.12.9999, in Unix time.
constexpr std::int64_t kFirstUnixTime = -59011459200;
constexpr std::int64_t kLastUnixTime = 253402300799;

bool IsDocumentKey(std::string_view key)
{
    for (std::string_view prefix : kDocumentPrefixes)
        if (key.starts_with(prefix))
            return true;
    return false;
}

template <class T>
bool ParseNumber(std::string_view s, T& out)
{
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

std::vector<std::string_view> Split(std::string_view s, char sep)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = s.find(sep, start);
        parts.push_back(s.substr(start, pos - start));
        if (pos == std::string_view::npos)
            return parts;
        start = pos + 1;
    }
}

// A floating value as written since, or as a build that formatted it under the process locale wrote
// it in a decimal-comma one ("D:46370,597858796296"): a field holds one number, so a lone comma with
// no point can only be its decimal point.
bool ParseDouble(std::string_view s, double& out)
{
    if (common::StrToDouble(s, out))
        return true;
    const std::size_t comma = s.find(',');
    if (comma == std::string_view::npos || s.find(',', comma + 1) != std::string_view::npos ||
        s.find('.') != std::string_view::npos)
        return false;
    std::string point(s);
    point[comma] = '.';
    return common::StrToDouble(point, out);
}

template <class T>
bool ParseHex(std::string_view s, T& out)
{
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return ec == std::errc() && ptr == s.data() + s.size();
}

bool IsHexText(std::string_view s)
{
    if (s.size() % 2 != 0)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string Hex(std::string_view bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string Unhex(std::string_view hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned v = 0;
        std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
        out.push_back(static_cast<char>(v));
    }
    return out;
}

} // namespace

std::string ValueToField(const vontel::Value& value)
{
    using vontel::Kind;
    switch (vontel::KindOf(value)) {
    case Kind::Empty: return "E:";
    case Kind::Integer: return "I:" + std::to_string(std::get<vontel::Integer>(value));
    case Kind::Currency: return "C:" + std::to_string(std::get<vontel::Currency>(value));
    case Kind::Boolean: return std::get<vontel::Boolean>(value) ? "B:1" : "B:0";
    case Kind::Double:
    case Kind::Date: {
        double d = vontel::KindOf(value) == Kind::Double ? std::get<vontel::Double>(value)
                                                          : std::get<vontel::Date>(value).value;
        // The same text in every locale, and the very same double read back.
        return (vontel::KindOf(value) == Kind::Double ? "F:" : "D:") + common::DoubleToStr(d);
    }
    case Kind::Text: return "T:" + Hex(vontel::ToUtf8(std::get<vontel::Text>(value)));
    case Kind::Variant: break;
    }
    return "E:";
}

bool ValueFromField(std::string_view text, vontel::Value& value)
{
    if (text.size() < 2 || text[1] != ':')
        return false;
    std::string_view body = text.substr(2);
    switch (text[0]) {
    case 'E': value = std::monostate{}; return body.empty();
    case 'I': { vontel::Integer i; if (!ParseNumber(body, i)) return false; value = i; return true; }
    case 'C': { vontel::Currency c; if (!ParseNumber(body, c)) return false; value = c; return true; }
    case 'B': if (body != "0" && body != "1") return false; value = body == "1"; return true;
    case 'F':
    case 'D': {
        double d;
        if (!ParseDouble(body, d))
            return false;
        if (text[0] == 'F')
            value = d;
        else
            value = vontel::Date{d};
        return true;
    }
    case 'T':
        if (!IsHexText(body))
            return false;
        value = vontel::FromUtf8(Unhex(body));
        return true;
    default: return false;
    }
}

std::int32_t NextDocumentNumber(DeviceState& state)
{
    if (state.documentNumber >= kMaxDocumentNumber)
        throw CounterOverflow("document number");
    return ++state.documentNumber;
}

void AddToDrawer(DeviceState& state, std::int64_t amount)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(state.cashInDrawer, amount, &sum) || sum > kMaxCashInDrawer)
        throw CounterOverflow("cash in drawer");
    state.cashInDrawer = sum;
}

std::string SaveState(const DeviceState& s)
{
    std::string out;
    // One allocation for the whole text: a large state is written often.
    out.reserve(512 + 48 * (s.modelParams.size() + s.tableCells.size()) + 96 * s.values.size());
    out += kHeader;
    out += "\nversion=3\n";
    auto line = [&out](std::string_view key, const std::string& value) {
        out += key;
        out += '=';
        out += value;
        out += '\n';
    };
    line("serial", Hex(s.serialNumber));
    line("inn", Hex(s.inn));
    line("clockOffset", std::to_string(s.clockOffset));
    line("sessionNumber", std::to_string(s.sessionNumber));
    line("sessionOpen", s.sessionOpen ? "1" : "0");
    line("sessionOpenedAt", std::to_string(s.sessionOpenedAt));
    line("documentNumber", std::to_string(s.documentNumber));
    line("logicalNumber", std::to_string(s.logicalNumber));
    line("cashInDrawer", std::to_string(s.cashInDrawer));
    for (const auto& [number, value] : s.modelParams)
        line("param." + std::to_string(number), ValueToField(value));
    for (const auto& [key, value] : s.tableCells) {
        auto [t, r, f] = key;
        line("cell." + std::to_string(t) + "." + std::to_string(r) + "." + std::to_string(f), ValueToField(value));
    }
    for (const auto& [name, value] : s.values) {
        out += "value.";
        out += Hex(name);
        out += '=';
        out += ValueToField(value);
        out += '\n';
    }
    if (const DocumentStore::FileMark& documents = s.documents.file(); documents.bytes != 0) {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(documents.hash));
        line("documents", std::to_string(documents.bytes));
        line("documentsHash", hash);
    }
    // The last line says where it starts: a file cut short (a crash, a full disk) lacks it.
    line("end", std::to_string(out.size()));
    return out;
}

bool LoadState(std::string_view text, DeviceState& s)
{
    if (text.substr(0, kHeader.size()) != kHeader)
        return false;
    // Files from version 2 on end with "end=<offset of that line>"; version 1 files had no end line.
    int version = 0;
    DocumentStore::FileMark documents;
    bool ended = false;
    for (std::string_view lineText : Split(text, '\n')) {
        if (!lineText.empty() && lineText.back() == '\r')
            lineText.remove_suffix(1);
        if (lineText.empty() || lineText.front() == '#')
            continue;
        std::size_t eq = lineText.find('=');
        if (eq == std::string_view::npos)
            return false;
        std::string_view key = lineText.substr(0, eq);
        std::string_view value = lineText.substr(eq + 1);
        bool ok = true;
        if (key == "version") {
            ok = ParseNumber(value, version) && version >= 1 && version <= 3;
        } else if (key == "end") {
            std::size_t offset = 0;
            ok = ParseNumber(value, offset) && offset == static_cast<std::size_t>(lineText.data() - text.data()) &&
                 text.size() == offset + lineText.size() + 1;
            ended = true;
        } else if (key == "documents") {
            ok = ParseNumber(value, documents.bytes);
        } else if (key == "documentsHash") {
            ok = value.size() == 16 && IsHexText(value) && ParseHex(value, documents.hash);
        } else if (key == "serial") {
            ok = IsHexText(value);
            s.serialNumber = Unhex(value);
        } else if (key == "inn") {
            ok = IsHexText(value);
            s.inn = Unhex(value);
        } else if (key == "clockOffset") {
            ok = ParseNumber(value, s.clockOffset) && s.clockOffset >= -kMaxClockOffset && s.clockOffset <= kMaxClockOffset;
        } else if (key == "sessionNumber") {
            // The counters in the ranges the register keeps them in.
            ok = ParseNumber(value, s.sessionNumber) && s.sessionNumber >= 0 && s.sessionNumber <= kMaxSessionNumber;
        } else if (key == "sessionOpen") {
            s.sessionOpen = value == "1";
        } else if (key == "sessionOpenedAt") {
            ok = ParseNumber(value, s.sessionOpenedAt) && s.sessionOpenedAt >= kFirstUnixTime &&
                 s.sessionOpenedAt <= kLastUnixTime;
        } else if (key == "documentNumber") {
            ok = ParseNumber(value, s.documentNumber) && s.documentNumber >= 0;
        } else if (key == "logicalNumber") {
            ok = ParseNumber(value, s.logicalNumber);
        } else if (key == "cashInDrawer") {
            ok = ParseNumber(value, s.cashInDrawer) && s.cashInDrawer >= -kMaxCashInDrawer && s.cashInDrawer <= kMaxCashInDrawer;
        } else if (key.substr(0, 6) == "param.") {
            int number = 0;
            vontel::Value v;
            ok = ParseNumber(key.substr(6), number) && ValueFromField(value, v);
            if (ok)
                s.modelParams[number] = v;
        } else if (key.substr(0, 5) == "cell.") {
            auto parts = Split(key.substr(5), '.');
            int t = 0, r = 0, f = 0;
            vontel::Value v;
            ok = parts.size() == 3 && ParseNumber(parts[0], t) && ParseNumber(parts[1], r) &&
                 ParseNumber(parts[2], f) && ValueFromField(value, v);
            if (ok)
                s.tableCells[{t, r, f}] = v;
        } else if (key.substr(0, 6) == "value.") {
            vontel::Value v;
            ok = IsHexText(key.substr(6)) && ValueFromField(value, v);
            if (ok) {
                std::string name = Unhex(key.substr(6));
                if (IsDocumentKey(name)) {
                    s.documents.Load(std::move(name), std::move(v));
                    s.documents.WriteWhole(); // moved to the documents file at the next write
                } else {
                    s.values[std::move(name)] = std::move(v);
                }
            }
        }
        if (!ok)
            return false;
    }
    s.documents.SetFile(documents);
    return version < 2 || ended;
}

std::string DocumentRecord(std::string_view key, const vontel::Value& value)
{
    std::string record = Hex(key);
    record += '=';
    record += ValueToField(value);
    record += '\n';
    return record;
}

bool LoadDocuments(std::string_view text, DeviceState& s)
{
    const DocumentStore::FileMark& mark = s.documents.file();
    if (text.size() != mark.bytes || DocumentStore::Hash(DocumentStore::kHashBasis, text) != mark.hash)
        return false;
    if (text.empty())
        return true;
    if (!text.starts_with(kDocumentsHeader))
        return false;
    text.remove_prefix(kDocumentsHeader.size());
    if (text.empty())
        return true;
    if (text.back() != '\n')
        return false; // a record cut short
    text.remove_suffix(1);
    for (std::string_view record : Split(text, '\n')) {
        const std::size_t eq = record.find('=');
        vontel::Value v;
        if (eq == std::string_view::npos || !IsHexText(record.substr(0, eq)) || !ValueFromField(record.substr(eq + 1), v))
            return false;
        s.documents.Load(Unhex(record.substr(0, eq)), std::move(v));
    }
    return true;
}

StateFiles SaveStateFiles(DeviceState state)
{
    state.documents.WriteWhole();
    StateFiles files;
    files.documents = state.documents.TakeChanges().Joined();
    files.state = SaveState(state);
    return files;
}

} // namespace emu
