/*
 * Layers the entries a call has set (held_) over the written documents that the reader supplies. A
 * lookup tries held_ first, a prefix listing lets held entries replace read ones, and a journal
 * walk merges held journal entries into the reader's ordered stream. Without a reader only held_
 * is seen, and Written and Drop both empty it.
 */
#include "DocumentStore.h"

#include <algorithm>
#include <vector>

namespace emu {

void DocumentStore::Set(std::string key, vontel::Value value)
{
    held_.insert_or_assign(std::move(key), std::move(value));
}

std::optional<vontel::Value> DocumentStore::Find(std::string_view key) const
{
    if (const auto it = held_.find(key); it != held_.end())
        return it->second;
    // A held entry wins even when the reader also has the key.
    return reader_ ? reader_->FindDocument(key) : std::nullopt;
}

DocumentStore::Map DocumentStore::WithPrefix(std::string_view prefix) const
{
    Map found;
    if (reader_)
        reader_->DocumentsWithPrefix(prefix, found);
    // Held entries are added after the reader's, so insert_or_assign replaces a read entry with
    // the call's. The std::less<> map allows lower_bound on a string_view, and keys sharing a
    // prefix lie together in sorted order.
    for (auto it = held_.lower_bound(prefix); it != held_.end() && it->first.starts_with(prefix); ++it)
        found.insert_or_assign(it->first, it->second);
    return found;
}

void DocumentStore::JournalSessions(std::int32_t first, std::int32_t last, const JournalVisit& visit) const
{
    journal(JournalRange::Sessions, first, last, visit);
}

void DocumentStore::JournalDays(std::int64_t first, std::int64_t last, const JournalVisit& visit) const
{
    journal(JournalRange::Days, first, last, visit);
}

void DocumentStore::journal(JournalRange range, std::int64_t first, std::int64_t last, const JournalVisit& visit) const
{
    // An empty range visits nothing and does not reach the reader.
    if (first > last)
        return;
    // The call's own documents, not written yet, take their places among the written ones.
    std::vector<JournalEntry> held;
    for (const auto& [key, value] : held_) {
        const std::int32_t number = JournalKeyNumber(key);
        // Keys for which JournalKeyNumber gives 0, such as fiscal-storage records, are skipped.
        if (number == 0)
            continue;
        const std::optional<JournalEntry> entry = JournalEntryOf(number, value);
        const std::int64_t at = !entry ? 0 : range == JournalRange::Sessions ? entry->session : JournalDay(entry->time);
        if (entry && at >= first && at <= last)
            held.push_back(*entry);
    }
    auto place = [range](const JournalEntry& e) {
        // The sort key is (session or day, number), compared as a pair, which matches the order
        // the reader gives its documents.
        return std::pair<std::int64_t, std::int32_t>(range == JournalRange::Sessions ? e.session : JournalDay(e.time), e.number);
    };
    std::sort(held.begin(), held.end(), [&](const JournalEntry& a, const JournalEntry& b) { return place(a) < place(b); });
    auto next = held.begin();
    auto heldNumber = [this](std::int32_t number) { return held_.contains(JournalKey(number)); };
    if (reader_)
        reader_->JournalDocuments(range, first, last, [&](const JournalEntry& written) {
            if (!held_.empty() && heldNumber(written.number))
                return; // replaced by the call
            // Before each written entry, the held entries that sort ahead of it are visited. For
            // held (5,12) and written (5,10) and (5,14), the visits are (5,10), (5,12), (5,14).
            for (; next != held.end() && place(*next) < place(written); ++next)
                visit(*next);
            visit(written);
        });
    // Held entries that sort after every written one, or all of them when there is no reader, come
    // last.
    for (; next != held.end(); ++next)
        visit(*next);
}

} // namespace emu
