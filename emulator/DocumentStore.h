#pragma once
// The documents a register made (fiscal-storage documents, the electronic journal's), by key. They
// are most of a busy register's state and are written once, so they are kept apart from the rest:
// the state file is written whole, the documents are appended to the documents file beside it, and
// a write costs what changed, not every receipt held.
#include "Value.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace emu {

class DocumentStore {
public:
    using Map = std::map<std::string, vontel::Value, std::less<>>;

    // The documents file as the state file names it: its first bytes, and their hash (FNV-1a).
    struct FileMark {
        std::uint64_t bytes = 0;
        std::uint64_t hash = kHashBasis;
        friend bool operator==(const FileMark&, const FileMark&) = default;
    };
    static constexpr std::uint64_t kHashBasis = 0xcbf29ce484222325ULL;
    static std::uint64_t Hash(std::uint64_t hash, std::string_view bytes);

    void Set(std::string key, vontel::Value value);
    const vontel::Value* Find(std::string_view key) const;
    const Map& entries() const { return entries_; }

    // What a write appends: the records, one after another, at offset of the documents file (the
    // whole file from its start when it is written anew), after which the file is as file() says.
    struct Append {
        std::uint64_t offset = 0;
        std::deque<std::string> records;
        std::uint64_t bytes = 0;
        FileMark before;
        bool whole = false;
        std::string Joined() const;
    };
    // The changes since the last one, now counted as written; GiveBack when the write failed.
    Append TakeChanges();
    void GiveBack(Append append);
    // A register without a file forgets its changes.
    void DropChanges();
    // How long the documents file is once the changes are written.
    std::uint64_t BytesWhenWritten() const;
    // The records waiting for the next write (none while the file is to be written anew), the
    // file's header first when it has none yet.
    std::uint64_t PendingBytes() const { return pendingBytes_; }

    // Reading a file back: its entries, and what it was; a store read from elsewhere (an older
    // state file held the documents) is written anew at the next write.
    void Load(std::string key, vontel::Value value) { entries_.insert_or_assign(std::move(key), std::move(value)); }
    void SetFile(FileMark mark);
    void WriteWhole() { whole_ = true; }
    const FileMark& file() const { return file_; }

    // A store with no entries that describes the same file: the rest of a state copied without them.
    DocumentStore WithoutEntries() const;

    // Undoing one call: from BeginUndo, every change is remembered until Undo puts the entries back
    // as they were or EndUndo forgets them.
    void BeginUndo();
    void Undo();
    void EndUndo();

private:
    void pend(std::string record);
    std::string wholeText() const;
    void clearPending();

    Map entries_;
    // The records of the changes since the last write, made as they come: a write takes them
    // at once, and the lock a register holds meanwhile is not held for making them. Kept apart,
    // so a long run's growing list is never copied whole.
    std::deque<std::string> pending_;
    std::uint64_t pendingBytes_ = 0;
    FileMark file_;
    std::uint64_t pendingHash_ = kHashBasis; // of the file with pending_ appended
    bool whole_ = false;
    bool undoing_ = false;
    std::size_t undoRecords_ = 0;
    std::uint64_t undoBytes_ = 0;
    std::uint64_t undoHash_ = kHashBasis;
    std::vector<std::pair<std::string, std::optional<vontel::Value>>> undo_;
};

} // namespace emu
