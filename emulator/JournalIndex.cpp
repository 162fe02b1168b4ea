#include "JournalIndex.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace emu {

namespace {

constexpr std::string_view kKeyPrefix = "ej.doc.";

// The number a key names as JournalKey writes it ("ej.doc.12", never "ej.doc.012"), or 0.
std::int32_t KeyNumber(std::string_view key)
{
    if (!key.starts_with(kKeyPrefix))
        return 0;
    key.remove_prefix(kKeyPrefix.size());
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (error != std::errc() || end != key.data() + key.size() || key.front() == '0' || number < 1)
        return 0;
    return number;
}

std::int64_t Day(std::int64_t time)
{
    return static_cast<std::int64_t>(std::floor(vontel::DateFromUnixTime(time).value));
}

} // namespace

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
    if (std::sscanf(line.c_str(), "%lld|%lld|%lld|%lld", &session, &type, &total, &time) != 4)
        return false;
    entry.session = static_cast<std::int32_t>(session);
    entry.type = static_cast<int>(type);
    entry.total = total;
    entry.time = time;
    return true;
}

void JournalIndex::Forget()
{
    taken_ = false;
    entries_.clear();
    bySession_.clear();
    byDay_.clear();
}

void JournalIndex::Take(const DocumentStore& documents)
{
    if (taken_)
        return;
    Forget();
    // The store's order is the keys' ("ej.doc.10" before "ej.doc.9"): numbers are sorted here.
    std::vector<std::pair<std::int32_t, const vontel::Text*>> found;
    const DocumentStore::Map all = documents.WithPrefix(kKeyPrefix);
    for (auto it = all.lower_bound(kKeyPrefix); it != all.end() && it->first.starts_with(kKeyPrefix); ++it) {
        const std::int32_t number = KeyNumber(it->first);
        if (number > 0 && std::holds_alternative<vontel::Text>(it->second))
            found.emplace_back(number, &std::get<vontel::Text>(it->second));
    }
    std::sort(found.begin(), found.end());
    std::string line;
    for (const auto& [number, text] : found) {
        JournalEntry entry;
        entry.number = number;
        // The first line alone; what is no ASCII stops the numbers as its UTF-8 bytes would.
        line.clear();
        for (char16_t c : *text) {
            if (c == u'\n')
                break;
            line.push_back(c < 0x80 ? static_cast<char>(c) : '\x7F');
        }
        if (ReadJournalHeader(line, entry))
            push(entry);
    }
    taken_ = true;
}

void JournalIndex::Add(const JournalEntry& entry)
{
    if (!taken_)
        return;
    // A number written again (a document past the last number that the register's state held):
    // read anew at the next use.
    if (!entries_.empty() && entry.number <= entries_.back().number) {
        Forget();
        return;
    }
    push(entry);
}

void JournalIndex::push(const JournalEntry& entry)
{
    const auto position = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(entry);
    bySession_[entry.session].push_back(position);
    byDay_[Day(entry.time)].push_back(position);
}

} // namespace emu
