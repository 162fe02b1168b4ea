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

namespace {

// The lines of the fields, in the order the file has them.
template <class Line>
void ScalarLines(const DeviceState& s, Line line)
{
    line("serial", Hex(s.serialNumber));
    line("inn", Hex(s.inn));
    line("clockOffset", std::to_string(s.clockOffset));
    line("sessionNumber", std::to_string(s.sessionNumber));
    line("sessionOpen", s.sessionOpen ? "1" : "0");
    line("sessionOpenedAt", std::to_string(s.sessionOpenedAt));
    line("documentNumber", std::to_string(s.documentNumber));
    line("logicalNumber", std::to_string(s.logicalNumber));
    line("cashInDrawer", std::to_string(s.cashInDrawer));
}

std::string ParamKey(int number)
{
    return "param." + std::to_string(number);
}

std::string CellKey(const std::tuple<int, int, int>& cell)
{
    auto [t, r, f] = cell;
    return "cell." + std::to_string(t) + "." + std::to_string(r) + "." + std::to_string(f);
}

std::string ValueKey(const std::string& name)
{
    return "value." + Hex(name);
}

void PutLine(std::string& out, std::string_view key, std::string_view value)
{
    out += key;
    out += '=';
    out += value;
    out += '\n';
}

void PutDocumentsMark(std::string& out, const DocumentStore::FileMark& documents)
{
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(documents.hash));
    PutLine(out, "documents", std::to_string(documents.bytes));
    PutLine(out, "documentsHash", hash);
}

// The last line of a section says how long the section is before it: a section cut short (a
// crash, a full disk) lacks it.
void PutEnd(std::string& out, std::size_t sectionStart)
{
    PutLine(out, "end", std::to_string(out.size() - sectionStart));
}

bool SameValue(const vontel::Value& a, const vontel::Value& b)
{
    // A value that is not equal to itself (NaN) is the same when it is written the same.
    return a == b || ValueToField(a) == ValueToField(b);
}

// The lines that make the map before into now: changed and new entries, "-key" for those gone.
template <class Map, class Key>
void MapChanges(const Map& now, const Map& before, Key key, std::string& out)
{
    auto a = now.begin();
    auto b = before.begin();
    while (a != now.end() || b != before.end()) {
        if (b == before.end() || (a != now.end() && a->first < b->first)) {
            PutLine(out, key(a->first), ValueToField(a->second));
            ++a;
        } else if (a == now.end() || b->first < a->first) {
            out += '-';
            out += key(b->first);
            out += '\n';
            ++b;
        } else {
            if (!SameValue(a->second, b->second))
                PutLine(out, key(a->first), ValueToField(a->second));
            ++a;
            ++b;
        }
    }
}

// What the lines read so far said of the file.
struct Reading {
    int version = 0;
    bool changes = false; // a change section: "-key" lines remove
    DocumentStore::FileMark documents;
};

// One line of a section but its end line; false when it does not read.
bool TakeLine(std::string_view lineText, DeviceState& s, Reading& r)
{
    if (r.changes && lineText.starts_with('-')) {
        const std::string_view key = lineText.substr(1);
        if (key.starts_with("param.")) {
            int number = 0;
            if (!ParseNumber(key.substr(6), number))
                return false;
            s.modelParams.erase(number);
            return true;
        }
        if (key.starts_with("cell.")) {
            auto parts = Split(key.substr(5), '.');
            int t = 0, rw = 0, f = 0;
            if (parts.size() != 3 || !ParseNumber(parts[0], t) || !ParseNumber(parts[1], rw) || !ParseNumber(parts[2], f))
                return false;
            s.tableCells.erase({t, rw, f});
            return true;
        }
        if (key.starts_with("value.") && IsHexText(key.substr(6))) {
            s.values.erase(Unhex(key.substr(6)));
            return true;
        }
        return false;
    }
    std::size_t eq = lineText.find('=');
    if (eq == std::string_view::npos)
        return false;
    std::string_view key = lineText.substr(0, eq);
    std::string_view value = lineText.substr(eq + 1);
    bool ok = true;
    if (key == "version") {
        ok = !r.changes && ParseNumber(value, r.version) && r.version >= 1 && r.version <= 4;
    } else if (key == "documents") {
        ok = ParseNumber(value, r.documents.bytes);
    } else if (key == "documentsHash") {
        ok = value.size() == 16 && IsHexText(value) && ParseHex(value, r.documents.hash);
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
        int t = 0, rw = 0, f = 0;
        vontel::Value v;
        ok = parts.size() == 3 && ParseNumber(parts[0], t) && ParseNumber(parts[1], rw) && ParseNumber(parts[2], f) &&
             ValueFromField(value, v);
        if (ok)
            s.tableCells[{t, rw, f}] = v;
    } else if (key.substr(0, 6) == "value.") {
        vontel::Value v;
        ok = IsHexText(key.substr(6)) && ValueFromField(value, v);
        if (ok) {
            std::string name = Unhex(key.substr(6));
            if (IsDocumentKey(name))
                s.documents.Load(std::move(name), std::move(v)); // moved to the documents file at the next write
            else
                s.values[std::move(name)] = std::move(v);
        }
    }
    return ok;
}

// A section's end line: "end=<bytes of the section before it>", with its line end.
bool IsEndLine(std::string_view text, std::size_t sectionStart, std::size_t lineStart, std::size_t lineEnd)
{
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    std::size_t bytes = 0;
    return lineEnd < text.size() && line.starts_with("end=") && ParseNumber(line.substr(4), bytes) &&
           bytes == lineStart - sectionStart;
}

// Where the end line of the section starting at start begins, when the section is whole.
std::optional<std::size_t> EndLineOf(std::string_view text, std::size_t start)
{
    for (std::size_t pos = start;;) {
        const std::size_t lineEnd = text.find('\n', pos);
        if (lineEnd == std::string_view::npos)
            return std::nullopt;
        if (IsEndLine(text, start, pos, lineEnd))
            return pos;
        pos = lineEnd + 1;
    }
}

} // namespace

std::size_t CompleteSections(std::string_view text)
{
    std::size_t taken = 0;
    while (const std::optional<std::size_t> end = EndLineOf(text, taken))
        taken = text.find('\n', *end) + 1;
    return taken;
}

std::string SaveState(const DeviceState& s)
{
    std::string out;
    // One allocation for the whole text: a large state is written often.
    out.reserve(512 + 48 * (s.modelParams.size() + s.tableCells.size()) + 96 * s.values.size());
    out += kHeader;
    out += "\nversion=4\n";
    ScalarLines(s, [&out](std::string_view key, const std::string& value) { PutLine(out, key, value); });
    for (const auto& [number, value] : s.modelParams)
        PutLine(out, ParamKey(number), ValueToField(value));
    for (const auto& [cell, value] : s.tableCells)
        PutLine(out, CellKey(cell), ValueToField(value));
    for (const auto& [name, value] : s.values)
        PutLine(out, ValueKey(name), ValueToField(value));
    if (const DocumentStore::FileMark& documents = s.documents.file(); documents.bytes != 0)
        PutDocumentsMark(out, documents);
    PutEnd(out, 0);
    return out;
}

std::string StateChanges(const DeviceState& now, const DeviceState& before)
{
    std::string out;
    std::vector<std::string> was;
    ScalarLines(before, [&was](std::string_view, const std::string& value) { was.push_back(value); });
    std::size_t i = 0;
    ScalarLines(now, [&](std::string_view key, const std::string& value) {
        if (value != was[i++])
            PutLine(out, key, value);
    });
    MapChanges(now.modelParams, before.modelParams, ParamKey, out);
    MapChanges(now.tableCells, before.tableCells, CellKey, out);
    MapChanges(now.values, before.values, ValueKey, out);
    return out;
}

std::string ChangeSection(std::string lines, const DocumentStore::FileMark* documents)
{
    if (documents)
        PutDocumentsMark(lines, *documents);
    PutEnd(lines, 0);
    return lines;
}

std::optional<std::size_t> ApplyStateChanges(std::string_view text, DeviceState& s, StateLayout* layout,
                                             std::uint64_t offset)
{
    std::size_t taken = 0;
    DocumentStore::FileMark documents = s.documents.file();
    for (;;) {
        // A section is read once its end line is there: one that did not finish changes nothing.
        const std::optional<std::size_t> end = EndLineOf(text, taken);
        if (!end)
            return taken;
        Reading r;
        r.changes = true;
        r.documents = documents;
        for (std::size_t pos = taken; pos < *end;) {
            const std::size_t lineEnd = text.find('\n', pos);
            std::string_view lineText = text.substr(pos, lineEnd - pos);
            if (!lineText.empty() && lineText.back() == '\r')
                lineText.remove_suffix(1);
            if (!lineText.empty() && lineText.front() != '#' && !TakeLine(lineText, s, r))
                return std::nullopt;
            pos = lineEnd + 1;
        }
        // The documents file only grows while the state file does.
        if (r.documents.bytes < documents.bytes)
            return std::nullopt;
        documents = r.documents;
        s.documents.SetFile(documents);
        taken = text.find('\n', *end) + 1;
        if (layout) {
            layout->sections.push_back({offset + taken, documents});
            layout->complete = offset + taken;
        }
    }
}

bool LoadState(std::string_view text, DeviceState& s, StateLayout* layout)
{
    if (text.substr(0, kHeader.size()) != kHeader)
        return false;
    // Files from version 2 on end their text written whole with "end=<offset of that line>";
    // version 1 files had no end line. Version 4 files go on with the sections of changes.
    Reading r;
    std::size_t pos = 0;
    std::size_t ended = std::string_view::npos;
    while (pos < text.size()) {
        std::size_t lineEnd = text.find('\n', pos);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        std::string_view lineText = text.substr(pos, lineEnd - pos);
        if (!lineText.empty() && lineText.back() == '\r')
            lineText.remove_suffix(1);
        const std::size_t next = lineEnd + 1;
        pos = next;
        if (lineText.empty() || lineText.front() == '#')
            continue;
        if (lineText.starts_with("end=")) {
            if (!IsEndLine(text, 0, static_cast<std::size_t>(lineText.data() - text.data()), lineEnd))
                return false;
            ended = next;
            break;
        }
        if (!TakeLine(lineText, s, r))
            return false;
    }
    // The version line is always there: a file cut just after its header is no state.
    if (r.version == 0 || (r.version >= 2 && ended == std::string_view::npos))
        return false;
    s.documents.SetFile(r.documents);
    const std::size_t whole = ended == std::string_view::npos ? text.size() : ended;
    if (layout) {
        layout->sections = {{whole, r.documents}};
        layout->complete = whole;
    }
    if (whole == text.size())
        return true;
    // Earlier versions end with their end line.
    if (r.version < 4)
        return false;
    const std::optional<std::size_t> changes = ApplyStateChanges(text.substr(whole), s, layout, whole);
    return changes.has_value();
}

std::string DocumentRecord(std::string_view key, const vontel::Value& value)
{
    std::string record = Hex(key);
    record += '=';
    record += ValueToField(value);
    record += '\n';
    return record;
}

bool ParseDocumentRecord(std::string_view record, std::string& key, vontel::Value& value)
{
    const std::size_t eq = record.find('=');
    if (eq == std::string_view::npos || !IsHexText(record.substr(0, eq)) || !ValueFromField(record.substr(eq + 1), value))
        return false;
    key = Unhex(record.substr(0, eq));
    return true;
}

bool LoadDocuments(std::string_view text, DeviceState& s)
{
    const DocumentStore::FileMark named = s.documents.file();
    if (text.size() != named.bytes || DocumentStore::Hash(DocumentStore::kHashBasis, text) != named.hash)
        return false;
    s.documents.SetFile({});
    s.documents.SetSource(std::make_shared<DocumentSource>(std::string(text)));
    return s.documents.TakeIn(text);
}

StateFiles SaveStateFiles(DeviceState state)
{
    StateFiles files;
    files.documents = state.documents.WholeText();
    state.documents.Rewritten(std::make_shared<DocumentSource>(files.documents), files.documents);
    files.state = SaveState(state);
    return files;
}

} // namespace emu
