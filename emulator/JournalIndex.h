#pragma once
// The electronic journal's documents by session and by day, so that a report reads the documents of
// its range and not every document once for every session. It is read from the register's documents
// at its first use after Forget and kept up as the journal writes documents (Add); the register
// forgets it where its state changes outside a call (the state file read again, Update, a call
// undone).
#include "DocumentStore.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

// What the first line of a journal document holds: what its reports count.
struct JournalEntry {
    std::int32_t number = 0;
    std::int32_t session = 0;
    int type = 0; // receipt type 1..4; 0 other documents
    std::int64_t total = 0;
    std::int64_t time = 0; // Unix time
};

// The key of document number in the register's documents.
std::string JournalKey(std::int32_t number);
// The first line of a document: "session|type|total|time".
std::string JournalHeader(const JournalEntry& entry);
// Reads that line into entry (its number is left as it is); false when it is no such line.
bool ReadJournalHeader(const std::string& line, JournalEntry& entry);

class JournalIndex {
public:
    void Forget();
    // Reads the journal's documents from documents, unless that was done since the last Forget.
    void Take(const DocumentStore& documents);
    // The journal has written this document.
    void Add(const JournalEntry& entry);

    // visit(entry) for the documents of sessions first to last, session by session, each session's
    // documents by number.
    template <class Visit>
    void Sessions(std::int32_t first, std::int32_t last, const Visit& visit) const
    {
        Range(bySession_, first, last, visit);
    }
    // visit(entry) for the documents made on the days first to last (whole days of dates), day by day.
    template <class Visit>
    void Days(std::int64_t first, std::int64_t last, const Visit& visit) const
    {
        Range(byDay_, first, last, visit);
    }

private:
    template <class Key, class Visit>
    void Range(const std::map<Key, std::vector<std::uint32_t>>& buckets, Key first, Key last, const Visit& visit) const
    {
        if (first > last)
            return;
        for (auto it = buckets.lower_bound(first); it != buckets.end() && it->first <= last; ++it)
            for (std::uint32_t i : it->second)
                visit(entries_[i]);
    }
    void push(const JournalEntry& entry);

    bool taken_ = false;
    std::vector<JournalEntry> entries_; // by number
    // Positions in entries_, by number within each session and each day.
    std::map<std::int32_t, std::vector<std::uint32_t>> bySession_;
    std::map<std::int64_t, std::vector<std::uint32_t>> byDay_;
};

} // namespace emu
