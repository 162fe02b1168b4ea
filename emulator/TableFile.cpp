/*
 * Writes and reads the settings-table file. ExportTableFile walks every table, row and field of
 * the model's schema and writes a header, then one "table;row;field;value" line per cell, escaping
 * text so each cell stays on one line. ParseTableFile reads such text line by line: the header
 * must come first, then each line is split into three numbers and the rest, located in the schema
 * and checked against its field. The first bad line stops parsing with its line number and a
 * reason, so a caller gets either every cell or none.
 */
#include "TableFile.h"

#include "DeviceModel.h"

#include <charconv>

namespace emu {

namespace {

constexpr std::string_view kHeader = "table;row;field;value";

// Backslash, CR and LF escaped, so that one cell is one line.
std::string Escape(std::string_view text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '\\')
            out += "\\\\";
        else if (ch == '\n')
            out += "\\n";
        else if (ch == '\r')
            out += "\\r";
        else
            out += ch;
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end, or one followed by anything but a backslash, n or r, makes
        // the whole value invalid; for example "a\t" is refused.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

bool ParseNumber(std::string_view s, std::int64_t& n)
{
    // Ten characters at most keeps any accepted number far inside int64, so from_chars cannot
    // overflow; the end-pointer check refuses trailing text such as "12x".
    if (s.empty() || s.size() > 10)
        return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// "table;row;field;value" of one line; the value is the rest, so it may hold ';'.
bool SplitLine(std::string_view line, std::int64_t (&pos)[3], std::string_view& value)
{
    for (std::int64_t& p : pos) {
        const std::size_t semi = line.find(';');
        if (semi == std::string_view::npos || !ParseNumber(line.substr(0, semi), p))
            return false;
        line.remove_prefix(semi + 1);
    }
    value = line;
    return true;
}

std::optional<vontel::Value> ParseValue(const FieldSchema& f, std::string_view text)
{
    if (f.isText) {
        auto utf8 = Unescape(text);
        if (!utf8)
            return std::nullopt;
        // The size limit applies to the 8-bit bytes after conversion, and the text kept is the
        // round-tripped one, so characters the code page lacks are lost as WriteTable loses them.
        const std::string bytes = vontel::TextToBytes(vontel::FromUtf8(*utf8));
        if (static_cast<int>(bytes.size()) > f.size)
            return std::nullopt;
        return vontel::BytesToText(bytes);
    }
    std::int64_t n = 0;
    if (!ParseNumber(text, n) || n < f.min || n > f.max)
        return std::nullopt;
    // The range is checked on the 64-bit value; the uint32_t cast keeps its 32-bit pattern, which
    // the export prints back as unsigned.
    return static_cast<vontel::Integer>(static_cast<std::uint32_t>(n));
}

} // namespace

std::string ExportTableFile(const DeviceState& state)
{
    std::string out(kHeader);
    out += "\r\n";
    // The tables listed depend on whether the state has a slip printer, and CellValue supplies
    // defaults for cells never written.
    for (const TableSchema& t : Tables(HasSlipPrinter(state))) {
        for (int row = 1; row <= t.rows; ++row) {
            for (int field = 1; field <= static_cast<int>(t.fields.size()); ++field) {
                const vontel::Value v = CellValue(state, t.number, row, field);
                const std::string value = t.fields[static_cast<std::size_t>(field - 1)].isText
                                              ? Escape(vontel::ToUtf8(std::get<vontel::Text>(v)))
                                              : std::to_string(static_cast<std::uint32_t>(std::get<vontel::Integer>(v)));
                out += std::to_string(t.number) + ';' + std::to_string(row) + ';' + std::to_string(field) + ';' + value + "\r\n";
            }
        }
    }
    return out;
}

std::optional<TableCells> ParseTableFile(std::string_view text, std::string& error)
{
    if (text.size() > kMaxTableFileSize) {
        error = "file too large";
        return std::nullopt;
    }
    TableCells cells;
    int lineNumber = 0;
    bool header = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line with no newline has end == npos, which consumes the rest of the text.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        // Both CRLF and LF line ends are accepted.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        auto fail = [&](const char* why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };
        // Blank lines are skipped, so the first non-blank line must be the header.
        if (!header) {
            if (line != kHeader)
                return fail("not a table file");
            header = true;
            continue;
        }
        std::int64_t pos[3];
        std::string_view value;
        if (!SplitLine(line, pos, value))
            return fail("expected table;row;field;value");
        const TableSchema* t = FindTable(static_cast<int>(pos[0]));
        if (!t || pos[1] < 1 || pos[1] > t->rows || pos[2] < 1 || pos[2] > static_cast<std::int64_t>(t->fields.size()))
            return fail("no such cell");
        auto v = ParseValue(t->fields[static_cast<std::size_t>(pos[2] - 1)], value);
        if (!v)
            return fail("value does not fit the field");
        // A cell given twice fails the whole file instead of keeping the later value.
        if (!cells.emplace(std::tuple{t->number, static_cast<int>(pos[1]), static_cast<int>(pos[2])}, *v).second)
            return fail("cell given twice");
    }
    // Text that holds only blank lines never reaches the header.
    if (!header) {
        error = "empty file";
        return std::nullopt;
    }
    return cells;
}

} // namespace emu
