/*
 * Converts the journal's documents to and from their stored forms. A number becomes the key
 * "ej.doc.<number>" and goes back only from exactly that form. An entry becomes the line
 * "session|type|total|time" and is read back from it. A stored value gives an entry only when it
 * is a text whose first line reads as such a line. JournalDay maps a Unix time to the whole day of
 * its date value.
 */
#include "JournalEntry.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace emu {

namespace {

constexpr std::string_view kKeyPrefix = "ej.doc.";

} // namespace

std::int32_t JournalKeyNumber(std::string_view key)
{
    if (!key.starts_with(kKeyPrefix))
        return 0;
    key.remove_prefix(kKeyPrefix.size());
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    // The error test comes first, so an empty remainder ("ej.doc.") fails there before key.front()
    // is read. "ej.doc.12a" fails the end test, "ej.doc.012" and "ej.doc.0" fail the leading-zero
    // test, and "ej.doc.-5" fails number < 1.
    if (error != std::errc() || end != key.data() + key.size() || key.front() == '0' || number < 1)
        return 0;
    return number;
}

std::int64_t JournalDay(std::int64_t time)
{
    // floor, not the cast alone, sends every fraction down to its day's number, also below zero
    // where a cast would round toward zero.
    return static_cast<std::int64_t>(std::floor(vontel::DateFromUnixTime(time).value));
}

std::string JournalKey(std::int32_t number)
{
    return std::string(kKeyPrefix) + std::to_string(number);
}

std::string JournalHeader(const JournalEntry& entry)
{
    return std::to_string(entry.session) + "|" + std::to_string(entry.type) + "|" + std::to_string(entry.total) +
           "|" + std::to_string(entry.time);
}

bool ReadJournalHeader(const std::string& line, JournalEntry& entry)
{
    long long session = 0, type = 0, total = 0, time = 0;
    // All four numbers must be read, and nothing after the fourth is checked: "2|0|0|86400" gives
    // session 2, type 0, total 0, time 86400.
    if (std::sscanf(line.c_str(), "%lld|%lld|%lld|%lld", &session, &type, &total, &time) != 4)
        return false;
    entry.session = static_cast<std::int32_t>(session);
    entry.type = static_cast<int>(type);
    entry.total = total;
    entry.time = time;
    return true;
}

std::optional<JournalEntry> JournalEntryOf(std::int32_t number, const vontel::Value& value)
{
    if (!std::holds_alternative<vontel::Text>(value))
        return std::nullopt;
    // The first line alone; what is no ASCII stops the numbers as its UTF-8 bytes would.
    std::string line;
    for (char16_t c : std::get<vontel::Text>(value)) {
        if (c == u'\n')
            break;
        line.push_back(c < 0x80 ? static_cast<char>(c) : '\x7F');
    }
    JournalEntry entry;
    entry.number = number;
    // number is set first because ReadJournalHeader leaves it as it is.
    if (!ReadJournalHeader(line, entry))
        return std::nullopt;
    return entry;
}

} // namespace emu
