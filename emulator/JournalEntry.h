#pragma once
// The electronic journal's documents as the register keeps them: "ej.doc.<number>", a text whose first
// line says what the journal's reports count.
#include "Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace emu {

// What the first line of a journal document holds: what its reports count.
struct JournalEntry {
    std::int32_t number = 0;
    std::int32_t session = 0;
    int type = 0; // receipt type 1..4; 0 other documents
    std::int64_t total = 0;
    std::int64_t time = 0; // Unix time
    friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

// The key of document number in the register's documents.
std::string JournalKey(std::int32_t number);
// The number a key names as JournalKey writes it ("ej.doc.12", never "ej.doc.012"), or 0.
std::int32_t JournalKeyNumber(std::string_view key);
// The first line of a document: "session|type|total|time".
std::string JournalHeader(const JournalEntry& entry);
// Reads that line into entry (its number is left as it is); false when it is no such line.
bool ReadJournalHeader(const std::string& line, JournalEntry& entry);
// The entry of a stored document, when its value is a text that starts with such a line.
std::optional<JournalEntry> JournalEntryOf(std::int32_t number, const vontel::Value& value);
// The day of a moment, as the journal's reports by dates count days (whole days of a date).
std::int64_t JournalDay(std::int64_t unixTime);

} // namespace emu
