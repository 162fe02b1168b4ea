#include "LogMask.h"

#include <algorithm>
#include <array>

namespace common {

namespace {

constexpr std::array<std::string_view, 5> kSecretWords = {"password", "passwd", "pwd", "пароль", "secret"};
// A token is secret where it is the thing named ("AuthToken", "Quil token"), not a word about
// tokens ("TokenCount", "Token timeout").
constexpr std::array<std::string_view, 2> kSecretEndings = {"token", "токен"};

constexpr std::string_view kRegionBreaks = ".,;()[]{}&";
constexpr std::string_view kLineEnds = "\r\n";
// What may follow a quoted value that ends at its closing quote: the line's end or a separator of
// the list or object it stands in.
constexpr std::string_view kAfterQuoted = ",;)]}\r\n";

// Lower case for ASCII and the Russian alphabet in UTF-8; the byte length stays the same.
std::string FoldCase(std::string_view text)
{
    std::string out(text);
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
    return out;
}

} // namespace

bool IsSecretName(std::string_view name)
{
    std::string folded = FoldCase(name);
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
    out.reserve(text.size());
    std::size_t regionStart = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char ch = text[i];
        if (ch != ':' && ch != '=') {
            if (kRegionBreaks.find(ch) != std::string_view::npos) regionStart = i + 1;
            out += ch;
            ++i;
            continue;
        }
        const bool secret = IsSecretName(text.substr(regionStart, i - regionStart));
        std::size_t pos = i + 1;
        if (ch == ':' && pos < text.size() && text[pos] == '=') ++pos;
        out.append(text.substr(i, pos - i));
        if (!secret) {
            regionStart = pos;
            i = pos;
            continue;
        }
        while (pos < text.size() && text[pos] == ' ') out += text[pos++];
        const std::size_t end = ValueEnd(text, pos);
        if (end > pos) out += "***";
        regionStart = end;
        i = end;
    }
    return out;
}

} // namespace common
