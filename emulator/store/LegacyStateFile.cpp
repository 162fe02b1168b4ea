#include "LegacyStateFile.h"

#include "LangUtils.h"

#include <charconv>
#include <optional>
#include <set>
#include <vector>

namespace emu {

namespace {

#define tr_noop(text) text

constexpr std::string_view kHeader = "# Lorvik virtual register state";
constexpr std::string_view kDocumentsHeader = "# Lorvik virtual register documents\n";
// The keys of documents, which versions 1 and 2 kept among the named values.
constexpr std::string_view kDocumentPrefixes[] = {"fn.doc.", "ej.doc."};

// The documents file as the state file names it: its first bytes and their hash (FNV-1a 64).
struct DocumentsMark {
    std::uint64_t bytes = 0;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
};

std::uint64_t Hash(std::string_view bytes)
{
    std::uint64_t hash = DocumentsMark{}.hash;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

template <class T>
bool ParseNumber(std::string_view s, T& out, int base = 10)
{
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// What the lines read so far said of the file.
struct Reading {
    int version = 0;
    bool changes = false; // a change section: "-key" lines remove
    DocumentsMark documents;
};

// One line of a section but its end line; false when it does not read.
bool TakeLine(std::string_view line, DeviceState& s, Reading& r)
{
    if (r.changes && line.starts_with('-'))
        return TakeStateRow(line.substr(1), nullptr, s);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    const std::string_view key = line.substr(0, eq);
    const std::string value(line.substr(eq + 1));
    if (key == "version")
        return !r.changes && ParseNumber(value, r.version) && r.version >= 1 && r.version <= 4;
    if (key == "documents")
        return ParseNumber(value, r.documents.bytes);
    if (key == "documentsHash")
        return value.size() == 16 && ParseNumber(value, r.documents.hash, 16);
    return TakeStateRow(key, &value, s);
}

// A section's end line: "end=<bytes of the section before it>", with its line end.
bool IsEndLine(std::string_view text, std::size_t sectionStart, std::size_t lineStart, std::size_t lineEnd)
{
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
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

// A state file read: the state after its last whole section, and where each section (the first is
// the state written whole) ends with the documents mark it was written with.
struct Loaded {
    DeviceState state;
    std::vector<std::pair<std::size_t, DocumentsMark>> sections;
    bool cut = false; // the file ends inside a section
};

// Text past the last whole section that is more than blank lines and comments.
bool AnythingIn(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t lineEnd = text.find('\n', pos);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(pos, lineEnd - pos);
        if (!line.empty() && line.front() != '#')
            return true;
        pos = lineEnd + 1;
    }
    return false;
}

bool LoadSections(std::string_view text, std::size_t from, DeviceState& s, DocumentsMark documents, Loaded& out)
{
    for (std::size_t taken = from;;) {
        // A section is read once its end line is there: one that did not finish changes nothing.
        const std::optional<std::size_t> end = EndLineOf(text, taken);
        if (!end) {
            out.cut = AnythingIn(text.substr(taken));
            return true;
        }
        Reading r;
        r.changes = true;
        r.documents = documents;
        for (std::size_t pos = taken; pos < *end;) {
            const std::size_t lineEnd = text.find('\n', pos);
            const std::string_view line = text.substr(pos, lineEnd - pos);
            if (!line.empty() && line.front() != '#' && !TakeLine(line, s, r))
                return false;
            pos = lineEnd + 1;
        }
        // The documents file only grows while the state file does.
        if (r.documents.bytes < documents.bytes)
            return false;
        documents = r.documents;
        taken = text.find('\n', *end) + 1;
        out.sections.emplace_back(taken, documents);
    }
}

bool LoadState(std::string_view text, Loaded& out)
{
    if (!text.starts_with(kHeader))
        return false;
    // Files from version 2 on end their text written whole with "end=<offset of that line>";
    // version 1 files had no end line. Version 4 files go on with the sections of changes.
    DeviceState& s = out.state;
    Reading r;
    std::size_t pos = 0;
    std::size_t ended = std::string_view::npos;
    while (pos < text.size()) {
        std::size_t lineEnd = text.find('\n', pos);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(pos, lineEnd - pos);
        const std::size_t lineStart = pos;
        pos = lineEnd + 1;
        if (line.empty() || line.front() == '#')
            continue;
        if (line.starts_with("end=")) {
            if (!IsEndLine(text, 0, lineStart, lineEnd))
                return false;
            ended = pos;
            break;
        }
        if (!TakeLine(line, s, r))
            return false;
    }
    // The version line is always there: a file cut just after its header is no state.
    if (r.version == 0 || (r.version >= 2 && ended == std::string_view::npos))
        return false;
    const std::size_t whole = ended == std::string_view::npos ? text.size() : ended;
    out.sections.emplace_back(whole, r.documents);
    if (whole == text.size())
        return true;
    // Earlier versions end with their end line.
    return r.version >= 4 && LoadSections(text, whole, s, r.documents, out);
}

// The records of the documents file's first bytes into documents; false when one does not read.
bool ReadDocuments(std::string_view text, DocumentMap& documents)
{
    if (text.empty())
        return true;
    if (!text.starts_with(kDocumentsHeader) || !text.ends_with('\n'))
        return false;
    text.remove_prefix(kDocumentsHeader.size());
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        const std::string_view record = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd + 1);
        const std::size_t eq = record.find('=');
        std::string key;
        vontel::Value value;
        if (eq == std::string_view::npos || !FromHexText(record.substr(0, eq), key) ||
            !ValueFromField(record.substr(eq + 1), value))
            return false;
        documents.insert_or_assign(std::move(key), std::move(value));
    }
    return true;
}

// A text saved by a Windows editor, its lines back to the line ends it was written with.
void DropCarriageReturns(std::string& text)
{
    std::string::size_type to = 0;
    for (std::string::size_type from = 0; from < text.size(); ++from) {
        if (text[from] == '\r' && from + 1 < text.size() && text[from + 1] == '\n')
            continue;
        text[to++] = text[from];
    }
    text.resize(to);
}

// The documents whose records the documents file holds past its first bytes: their numbers.
std::size_t DocumentsIn(std::string_view records)
{
    std::set<std::string> numbers;
    for (std::size_t pos = 0; pos < records.size();) {
        const std::size_t lineEnd = records.find('\n', pos);
        if (lineEnd == std::string_view::npos)
            break; // cut inside its record
        const std::string_view record = records.substr(pos, lineEnd - pos);
        pos = lineEnd + 1;
        std::string key;
        const std::size_t eq = record.find('=');
        if (eq == std::string_view::npos || !FromHexText(record.substr(0, eq), key))
            continue;
        for (std::string_view prefix : {std::string_view("fn.doc."), std::string_view("ej.doc.")})
            if (key.starts_with(prefix))
                numbers.insert(key.substr(prefix.size(), key.find('.', prefix.size()) - prefix.size()));
    }
    return numbers.size();
}

bool IsDocumentKey(std::string_view key)
{
    for (std::string_view prefix : kDocumentPrefixes)
        if (key.starts_with(prefix))
            return true;
    return false;
}

} // namespace

bool ReadLegacyRegister(std::string stateText, std::string documentsText, LegacyRegister& out, std::string& why)
{
    DropCarriageReturns(stateText);
    DropCarriageReturns(documentsText);
    Loaded loaded;
    if (!LoadState(stateText, loaded)) {
        why = common::GetRes(tr_noop("строка не читается"));
        return false;
    }
    // The last state whose documents are all in the documents file: the writes of later changes
    // did not reach the disk before the computer stopped.
    std::size_t kept = loaded.sections.size();
    while (kept > 0 && loaded.sections[kept - 1].second.bytes > documentsText.size())
        --kept;
    if (kept == 0) {
        why = common::GetRes(tr_noop("файла документов нет или он короче, чем указано в файле состояния"));
        return false;
    }
    const std::size_t sections = loaded.sections.size() + (loaded.cut ? 1 : 0);
    const DocumentsMark mark = loaded.sections[kept - 1].second;
    if (kept < loaded.sections.size()) {
        Loaded shorter;
        LoadState(std::string_view(stateText).substr(0, loaded.sections[kept - 1].first), shorter);
        loaded = std::move(shorter);
    }
    DeviceState& state = loaded.state;
    const std::string_view named = std::string_view(documentsText).substr(0, mark.bytes);
    out.documents.clear();
    if (Hash(named) != mark.hash || !ReadDocuments(named, out.documents)) {
        why = common::GetRes(tr_noop("файл документов не соответствует файлу состояния"));
        return false;
    }
    // Versions 1 and 2 held the documents among the named values.
    for (auto it = state.values.begin(); it != state.values.end();) {
        if (IsDocumentKey(it->first)) {
            out.documents.insert_or_assign(it->first, std::move(it->second));
            it = state.values.erase(it);
        } else {
            ++it;
        }
    }
    out.changesLeftOut = sections - kept;
    if (mark.bytes < documentsText.size())
        out.documentsLeftOut = DocumentsIn(std::string_view(documentsText).substr(mark.bytes));
    out.state = std::move(state);
    return true;
}

} // namespace emu
