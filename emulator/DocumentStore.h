#pragma once
// The documents a register made (fiscal-storage documents "fn.doc.<number>.<field>", the electronic
// journal's "ej.doc.<number>"), by key. They are most of a busy register's state and are written
// once, so a register does not hold them: they are read from its database (a DocumentReader) when
// asked for, and a call's new ones are held here until the call's change is committed.
#include "JournalEntry.h"
#include "Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace emu {

using DocumentMap = std::map<std::string, vontel::Value, std::less<>>;
using JournalVisit = std::function<void(const JournalEntry&)>;

// The journal's documents of a range of sessions, or of days (JournalDay).
enum class JournalRange { Sessions, Days };

// The documents as the register's database holds them.
class DocumentReader {
public:
    virtual ~DocumentReader() = default;
    virtual std::optional<vontel::Value> FindDocument(std::string_view key) const = 0;
    // Adds the entries whose keys start with prefix.
    virtual void DocumentsWithPrefix(std::string_view prefix, DocumentMap& out) const = 0;
    // visit(entry) for the journal's documents from first to last of the range, in order of the range,
    // then of number.
    virtual void JournalDocuments(JournalRange range, std::int64_t first, std::int64_t last, const JournalVisit& visit) const = 0;
};

class DocumentStore {
public:
    using Map = DocumentMap;

    void Set(std::string key, vontel::Value value);
    std::optional<vontel::Value> Find(std::string_view key) const;
    // The entries whose keys start with prefix; a document's prefix ("fn.doc.12.") reads that
    // document's records only.
    Map WithPrefix(std::string_view prefix) const;
    // Every entry.
    Map Entries() const { return WithPrefix({}); }
    // visit(entry) for the journal's documents of sessions first to last, session by session, each
    // session's documents by number; Days likewise for the days first to last.
    void JournalSessions(std::int32_t first, std::int32_t last, const JournalVisit& visit) const;
    void JournalDays(std::int64_t first, std::int64_t last, const JournalVisit& visit) const;

    // Where the written documents are read from; none: a store of its held entries only.
    void SetReader(std::shared_ptr<const DocumentReader> reader) { reader_ = std::move(reader); }
    // The entries set since the last Written or Drop: what the call made.
    const Map& Held() const { return held_; }
    // The held entries are in the database now, or are not to be.
    void Written() { held_.clear(); }
    void Drop() { held_.clear(); }

private:
    void journal(JournalRange range, std::int64_t first, std::int64_t last, const JournalVisit& visit) const;

    std::shared_ptr<const DocumentReader> reader_;
    Map held_;
};

} // namespace emu
