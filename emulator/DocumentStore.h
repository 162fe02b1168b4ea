#pragma once
// The documents a register made (fiscal-storage documents "fn.doc.<number>.<field>", the electronic
// journal's "ej.doc.<number>"), by key. They are most of a busy register's state and are written
// once, so they are kept apart from the rest: appended to the documents file beside the state file
// and read back from it when asked for. In memory the store holds only where each document's
// records are (16 bytes a run of records), so a long run's memory stays flat; the changes not yet
// written are held until they are.
#include "UniqueFd.h"
#include "Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace emu {

// The documents file's bytes read by position: an open file, or a text in memory.
class DocumentSource {
public:
    DocumentSource(common::UniqueFd fd, std::string file) : fd_(std::move(fd)), file_(std::move(file)) {}
    explicit DocumentSource(std::string text) : text_(std::move(text)) {}
    // Bytes [offset, offset + length); raises common::EFOpenError when they cannot be read.
    std::string Read(std::uint64_t offset, std::size_t length) const;
    int fd() const { return fd_.Get(); }

private:
    common::UniqueFd fd_;
    std::string file_;
    std::string text_;
};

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
    std::optional<vontel::Value> Find(std::string_view key) const;
    // The entries whose keys start with prefix; a document's prefix ("fn.doc.12.") reads that
    // document's records only.
    Map WithPrefix(std::string_view prefix) const;
    // Every entry, read back whole.
    Map Entries() const;

    // The file as the state file names it, and where its bytes are read from.
    const FileMark& file() const { return file_; }
    void SetFile(FileMark mark) { file_ = mark; }
    void SetSource(std::shared_ptr<const DocumentSource> source) { source_ = std::move(source); }
    const std::shared_ptr<const DocumentSource>& source() const { return source_; }
    // Records appended to the file after what the store knows of it (the header first for a new
    // file), taken into the index and the mark; false, and nothing taken, when one does not read.
    bool TakeIn(std::string_view records);

    // The records of the changes not written yet, to be appended at file().bytes (the header
    // first for a new file), and the mark the file then has.
    const std::string& PendingRecords() const { return pending_; }
    FileMark MarkWhenWritten() const { return {file_.bytes + pending_.size(), Hash(file_.hash, pending_)}; }
    // The pending records are in the file now.
    void Written();
    // A register without files keeps its entries in memory only.
    void KeepInMemory() { pending_.clear(); }

    // Entries read from elsewhere (an older state file held them) are written as a new file.
    void Load(std::string key, vontel::Value value);
    bool WholePending() const { return whole_; }
    // The file written anew with every entry: its text, then Rewritten once it is in place.
    std::string WholeText() const;
    void Rewritten(std::shared_ptr<const DocumentSource> source, std::string_view text);

    // Undoing one call: from BeginUndo, every change is remembered until Undo puts the store back
    // as it was or EndUndo forgets them.
    void BeginUndo();
    void Undo();
    void EndUndo();

private:
    // Where a run of one document's records is in the file.
    struct Slot {
        std::uint32_t number = 0;
        std::uint32_t length = 0;
        std::uint64_t offset = 0;
    };
    void index(int family, std::uint32_t number, std::uint64_t offset, std::size_t length);
    // Calls f(key, value) for each record of a document, in file order.
    void readDocument(int family, std::uint32_t number, const std::function<void(std::string&, vontel::Value&)>& f) const;

    FileMark file_;
    std::shared_ptr<const DocumentSource> source_;
    std::vector<Slot> slots_[2];  // by family ("fn.doc.", "ej.doc."), in number then file order
    Map other_;                   // written entries whose keys name no document number
    Map held_;                    // not written yet: this call's changes, or entries loaded from elsewhere
    std::string pending_;
    bool whole_ = false;
    bool undoing_ = false;
    std::size_t undoBytes_ = 0;
    std::vector<std::pair<std::string, std::optional<vontel::Value>>> undo_;
};

} // namespace emu
