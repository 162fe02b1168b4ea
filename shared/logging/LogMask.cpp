#include "LogMask.h"

#include <algorithm>
#include <array>

namespace common {

namespace {

constexpr std::array<std::string_view, 5> kSecretWords = {"password", "passwd", "pwd", "пароль", "secret"};
// A token is secret where it is the thing named ("AuthToken", "Quil token"), not a word about
// tokens ("TokenCount", "Token timeout").
constexpr std::array<std::string_view, 2> kSecretEndings = {"token", "токен"};

bool IsRegionBreak(char c)
{
    switch (c) {
    case '.': case ',': case ';': case '(': case ')': case '[': case ']': case '{': case '}': case '&': return true;
    default: return false;
    }
}
constexpr std::string_view kLineEnds = "\r\n";
// What may follow a quoted value that ends at its closing quote: the line's end or a separator of
// the list or object it stands in.
constexpr std::string_view kAfterQuoted = ",;)]}\r\n";

// Lower case for ASCII and the Russian alphabet in UTF-8, into out; the byte length stays the same.
void FoldCase(std::string_view text, std::string& out)
{
    out.assign(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto& c = reinterpret_cast<unsigned char&>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<unsigned char>(c + 32);
        } else if (c == 0xD0 && i + 1 < out.size()) {
            auto& n = reinterpret_cast<unsigned char&>(out[i + 1]);
            if (n >= 0x90 && n <= 0x9F) { // А..П -> а..п
                n = static_cast<unsigned char>(n + 0x20);
            } else if (n >= 0xA0 && n <= 0xAF) { // Р..Я -> р..я
                c = 0xD1;
                n = static_cast<unsigned char>(n - 0x20);
            } else if (n == 0x81) { // Ё -> ё
                c = 0xD1;
                n = 0x91;
            }
            ++i;
        }
    }
}

// IsSecretName, folding the name into scratch.
bool IsSecretName(std::string_view name, std::string& folded)
{
    FoldCase(name, folded);
    for (auto word : kSecretWords) {
        if (folded.find(word) != std::string::npos) return true;
    }
    while (!folded.empty() && (folded.back() == ' ' || folded.back() == '"' || folded.back() == '\'' || folded.back() == '\t'))
        folded.pop_back();
    for (auto ending : kSecretEndings) {
        if (folded.size() >= ending.size() && folded.compare(folded.size() - ending.size(), ending.size(), ending) == 0)
            return true;
    }
    return false;
}

} // namespace

bool IsSecretName(std::string_view name)
{
    std::string folded;
    return IsSecretName(name, folded);
}

std::string MaskedValue(std::string_view name, std::string_view value)
{
    return std::string(!value.empty() && IsSecretName(name) ? std::string_view("***") : value);
}

namespace {

// Just past the closing quote of the quoted text at pos; npos when it never closes.
std::size_t QuotedEnd(std::string_view text, std::size_t pos)
{
    if (text[pos] == '"') {
        // A quote escaped by a backslash is part of the text.
        for (std::size_t i = pos + 1; i < text.size(); ++i) {
            if (text[i] == '\\') ++i;
            else if (text[i] == '"') return i + 1;
        }
        return std::string_view::npos;
    }
    // The log's own quoting: 'abc'#$0D'def', a quote inside doubled.
    while (pos < text.size()) {
        if (text[pos] == '\'') {
            const auto close = text.find('\'', pos + 1);
            if (close == std::string_view::npos) return std::string_view::npos;
            pos = close + 1;
        } else if (text.substr(pos, 2) == "#$") {
            pos = std::min(text.size(), pos + 4);
        } else {
            break;
        }
    }
    return pos;
}

// The end of the value that starts at pos (blanks already skipped).
std::size_t ValueEnd(std::string_view text, std::size_t pos)
{
    if (pos >= text.size()) return pos;
    if (text[pos] == '"' || text[pos] == '\'' || text.substr(pos, 2) == "#$") {
        const std::size_t end = QuotedEnd(text, pos);
        if (end == std::string_view::npos) return text.size(); // an open quote runs to the end
        const std::size_t next = text.find_first_not_of(" \t", end);
        if (next == std::string_view::npos || kAfterQuoted.find(text[next]) != std::string_view::npos) return end;
        // Something follows the closing quote ("q"SECRET): the quotes were part of an unquoted value.
    }
    // An unquoted value has no end of its own but the line's: a ';' or ',' may be part of it.
    const auto end = text.find_first_of(kLineEnds, pos);
    auto stop = end == std::string_view::npos ? text.size() : end;
    while (stop > pos && text[stop - 1] == ' ') --stop;
    return stop;
}

} // namespace

std::string MaskSecrets(std::string_view text)
{
    std::string out;
    std::string scratch;
    AppendMasked(out, text, scratch);
    return out;
}

void AppendMasked(std::string& out, std::string_view text, std::string& scratch)
{
    out.reserve(out.size() + text.size());
    std::size_t regionStart = 0;
    std::size_t i = 0; // what is before it has been appended
    for (;;) {
        // Plain loops: the library's searches for one of a set look the set up once a character.
        std::size_t sep = i;
        while (sep < text.size() && text[sep] != ':' && text[sep] != '=') ++sep;
        if (sep == text.size()) {
            out.append(text.substr(i));
            return;
        }
        // The words in front of the separator begin after the last region break before it.
        for (std::size_t k = sep; k > i; --k) {
            if (IsRegionBreak(text[k - 1])) {
                regionStart = k;
                break;
            }
        }
        const bool secret = IsSecretName(text.substr(regionStart, sep - regionStart), scratch);
        std::size_t pos = sep + 1;
        if (text[sep] == ':' && pos < text.size() && text[pos] == '=') ++pos;
        out.append(text.substr(i, pos - i));
        if (!secret) {
            regionStart = pos;
            i = pos;
            continue;
        }
        const std::size_t blanks = text.find_first_not_of(' ', pos);
        const std::size_t valueStart = blanks == std::string_view::npos ? text.size() : blanks;
        out.append(text.substr(pos, valueStart - pos));
        const std::size_t end = ValueEnd(text, valueStart);
        if (end > valueStart) out += "***";
        regionStart = end;
        i = end;
    }
}

} // namespace common
