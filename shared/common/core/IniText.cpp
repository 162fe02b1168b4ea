/*
 * Reads, sets and removes one key in INI text held in memory, and finds the first line that would
 * not read back whole. Each operation skips a leading byte-order mark, splits the text into lines
 * that keep their own line ends, and classifies each line with SectionName and KeyOf.
 * WriteIniValue and RemoveIniValue first scan for the lines that matter, then rebuild the text
 * from the line list with the skipped mark put back in front, so lines they do not touch come out
 * byte for byte.
 */
#include "IniText.h"

#include <vector>

namespace common {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s)
{
    // Only spaces, tabs and CR count as blanks; an all-blank line gives an empty view.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold, so any other byte, UTF-8 included, must match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

struct Line {
    std::string_view text; // without its line end
    std::string_view end;  // "\n", "\r\n" or empty for the last line
};

std::vector<Line> SplitLines(std::string_view content)
{
    std::vector<Line> lines;
    while (!content.empty()) {
        const auto nl = content.find('\n');
        if (nl == std::string_view::npos) {
            lines.push_back({content, {}});
            break;
        }
        // A CR right before the LF belongs to the line end: "a\r\nb" gives "a" with "\r\n", then
        // "b" with an empty end; text ending in "\n" yields no empty last line.
        const bool cr = nl > 0 && content[nl - 1] == '\r';
        lines.push_back({content.substr(0, cr ? nl - 1 : nl), content.substr(cr ? nl - 1 : nl, cr ? 2 : 1)});
        content.remove_prefix(nl + 1);
    }
    return lines;
}

// The name of a section header line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trim(line);
    // Text after the first ']' is ignored, so "[a] x" names "a" and "[]" names an empty section.
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// The key of a key=value line, or nullopt for comments and other lines.
std::optional<std::string_view> KeyOf(std::string_view line, std::string_view* value = nullptr)
{
    const std::string_view t = Trim(line);
    // Comments are checked before '=', so "; a=b" is no key; the split is at the first '=', so a
    // value may hold more of them.
    if (t.empty() || t.front() == ';' || t.front() == '#') return std::nullopt;
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    if (value) *value = Trim(t.substr(eq + 1));
    return Trim(t.substr(0, eq));
}

std::string_view StripBom(std::string_view content)
{
    if (content.substr(0, kBom.size()) == kBom) content.remove_prefix(kBom.size());
    return content;
}

} // namespace

std::optional<std::string> ReadIniValue(std::string_view content, std::string_view section, std::string_view key)
{
    bool inSection = false;
    for (const Line& line : SplitLines(StripBom(content))) {
        // Every header sets inSection afresh, so a section that appears twice is searched in both
        // places and the first matching key wins.
        if (const auto name = SectionName(line.text)) {
            inSection = SameText(*name, section);
            continue;
        }
        if (!inSection) continue;
        std::string_view value;
        const auto k = KeyOf(line.text, &value);
        if (!k || !SameText(*k, key)) continue;
        // Only a matching pair is removed; a lone '"' stays as the value.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

std::string WriteIniValue(std::string_view content, std::string_view section, std::string_view key,
                          std::string_view value)
{
    std::string clean;
    for (char c : value) {
        if (c != '\r' && c != '\n') clean += c;
    }
    const std::string newLine = std::string(key) + '=' + clean;

    const std::string_view body = StripBom(content);
    const std::vector<Line> lines = SplitLines(body);
    // The first line's end decides the end used for added lines and for a last line that had none.
    const std::string_view eol = !lines.empty() && lines.front().end == "\r\n" ? "\r\n" : "\n";

    // Where the key's line is, or where the section's last non-blank line is.
    std::optional<std::size_t> keyLine, sectionEnd;
    bool inSection = false;
    // The scan stops at the key; with no key, sectionEnd ends at the last non-blank line of the
    // last matching section, so the new line goes before trailing blanks.
    for (std::size_t i = 0; i < lines.size() && !keyLine; ++i) {
        if (const auto name = SectionName(lines[i].text)) {
            inSection = SameText(*name, section);
            if (inSection) sectionEnd = i;
            continue;
        }
        if (!inSection) continue;
        if (!Trim(lines[i].text).empty()) sectionEnd = i;
        if (const auto k = KeyOf(lines[i].text); k && SameText(*k, key)) keyLine = i;
    }

    // Just the byte-order mark, when one was skipped.
    std::string out(content.substr(0, content.size() - body.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (keyLine && i == *keyLine) {
            out += newLine;
            out += lines[i].end.empty() ? eol : lines[i].end;
            continue;
        }
        out += lines[i].text;
        // Every line written gets an end, so the result always ends with one.
        out += lines[i].end.empty() ? eol : lines[i].end;
        if (!keyLine && sectionEnd && i == *sectionEnd) {
            out += newLine;
            out += eol;
        }
    }
    if (!keyLine && !sectionEnd) {
        // The last line already got an end, so this adds a blank line: "[A]\nx=1" becomes
        // "[A]\nx=1\n\n[B]\nk=v\n".
        if (!out.empty() && !lines.empty() && !Trim(lines.back().text).empty()) out += eol;
        out += '[';
        out += section;
        out += ']';
        out += eol;
        out += newLine;
        out += eol;
    }
    return out;
}

std::string RemoveIniValue(std::string_view content, std::string_view section, std::string_view key)
{
    const std::string_view body = StripBom(content);
    const std::vector<Line> lines = SplitLines(body);
    std::vector<bool> keep(lines.size(), true);
    std::optional<std::size_t> header;
    bool others = false;
    // Runs at each header and once after the loop; a comment counts as another line and keeps the
    // header.
    auto closeSection = [&] {
        if (header && !others) keep[*header] = false;
        header.reset();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i].text)) {
            closeSection();
            if (SameText(*name, section)) {
                header = i;
                others = false;
            }
            continue;
        }
        if (!header) continue;
        // Every line of the key in the section goes, not only the first.
        if (const auto k = KeyOf(lines[i].text); k && SameText(*k, key))
            keep[i] = false;
        else if (!Trim(lines[i].text).empty())
            others = true;
    }
    closeSection();
    std::string out(content.substr(0, content.size() - body.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!keep[i]) continue;
        out += lines[i].text;
        // Ends are copied as they were, so a last line without one stays without.
        out += lines[i].end;
    }
    return out;
}

std::size_t FirstBrokenIniLine(std::string_view content)
{
    if (content.substr(0, kBom.size()) == kBom) content.remove_prefix(kBom.size());
    std::size_t number = 0;
    for (const Line& line : SplitLines(content)) {
        ++number;
        const std::string_view text = Trim(line.text);
        if (text.empty() || text.front() == ';' || text.front() == '#') continue;
        // A header only needs some ']' on its line.
        if (text.front() == '[') {
            if (text.find(']') == std::string_view::npos) return number;
            continue;
        }
        bool quoted = false;
        bool hasEquals = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // A backslash skips the next character, so an escaped quote does not toggle quoting
            // and "a\"=" still has its '='.
            if (c == '\\') {
                if (i + 1 == text.size()) return number; // joins the next line
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == '=' && !quoted) {
                hasEquals = true;
            }
        }
        // In a="b=c" the second '=' is quoted and ignored; a"=" has its only '=' inside quotes and
        // is broken.
        if (quoted || !hasEquals) return number;
    }
    return 0;
}

} // namespace common
