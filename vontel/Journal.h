#pragma once
// An optional record of what a caller did to a driver object: every property set and every method
// call, in order. Tests check the order of a page's sets and calls with it.
#include "Members.h"
#include "Value.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace vontel {

class Journal {
public:
    virtual ~Journal() = default;
    virtual void OnSet(PropertyId id, const Value& value) = 0;
    virtual void OnCall(MethodId id, Integer result) = 0;
};

struct JournalEntry {
    enum class Type : std::uint8_t { Set, Call };
    Type type;
    std::uint16_t id;  // PropertyId or MethodId
    Value value;       // Set: the value as stored
    Integer result = 0; // Call: the result code

    std::string_view name() const;
    // "set TableNumber=18" or "call ReadTable=0".
    std::string text() const;
};

// Keeps the entries in memory; with a capacity, the oldest entries make room for new ones.
class MemoryJournal : public Journal {
public:
    explicit MemoryJournal(std::size_t capacity = 0);
    void OnSet(PropertyId id, const Value& value) override;
    void OnCall(MethodId id, Integer result) override;

    std::vector<JournalEntry> entries() const;
    // The entries' texts, one per entry.
    std::vector<std::string> lines() const;
    // Only the calls' method names, in order.
    std::vector<std::string> calls() const;
    void clear();

private:
    void add(JournalEntry entry);
    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::deque<JournalEntry> entries_;
};

} // namespace vontel
