/*
 * Records property sets and method calls as entries in a mutex-guarded deque, dropping the oldest
 * when a nonzero capacity is reached. Entries are rendered as text by looking up the member's name
 * from its stored id.
 */
#include "Journal.h"

namespace vontel {

std::string_view JournalEntry::name() const
{
    // id holds a PropertyId for Set entries and a MethodId for Call entries, so the type picks
    // which enum to cast back to.
    return type == Type::Set ? Name(static_cast<PropertyId>(id)) : Name(static_cast<MethodId>(id));
}

std::string JournalEntry::text() const
{
    if (type == Type::Set)
        return "set " + std::string(name()) + "=" + ToUtf8(ToText(value));
    return "call " + std::string(name()) + "=" + std::to_string(result);
}

MemoryJournal::MemoryJournal(std::size_t capacity) : capacity_(capacity) {}

void MemoryJournal::OnSet(PropertyId id, const Value& value)
{
    add(JournalEntry{JournalEntry::Type::Set, static_cast<std::uint16_t>(id), value, 0});
}

void MemoryJournal::OnCall(MethodId id, Integer result)
{
    add(JournalEntry{JournalEntry::Type::Call, static_cast<std::uint16_t>(id), Value{}, result});
}

void MemoryJournal::add(JournalEntry entry)
{
    std::lock_guard lock(mutex_);
    // A capacity of 0 means unbounded; with capacity 2, for example, a third entry removes the
    // first.
    if (capacity_ != 0 && entries_.size() >= capacity_)
        entries_.pop_front();
    entries_.push_back(std::move(entry));
}

std::vector<JournalEntry> MemoryJournal::entries() const
{
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

std::vector<std::string> MemoryJournal::lines() const
{
    std::vector<std::string> out;
    // entries() copies the deque under the lock, so the texts are built without holding it.
    for (const JournalEntry& e : entries())
        out.push_back(e.text());
    return out;
}

std::vector<std::string> MemoryJournal::calls() const
{
    std::vector<std::string> out;
    for (const JournalEntry& e : entries())
        if (e.type == JournalEntry::Type::Call)
            out.emplace_back(e.name());
    return out;
}

void MemoryJournal::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace vontel
