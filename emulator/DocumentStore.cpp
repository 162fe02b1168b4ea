#include "DocumentStore.h"

#include "DeviceState.h"

namespace emu {

std::uint64_t DocumentStore::Hash(std::uint64_t hash, std::string_view bytes)
{
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

void DocumentStore::Set(std::string key, vontel::Value value)
{
    auto it = entries_.find(key);
    if (undoing_)
        undo_.emplace_back(key, it == entries_.end() ? std::nullopt : std::optional<vontel::Value>(it->second));
    // A file written anew holds every entry as it then is.
    if (!whole_) {
        if (file_.bytes == 0 && pending_.empty())
            pend(std::string(kDocumentsHeader));
        pend(DocumentRecord(key, value));
    }
    if (it == entries_.end())
        entries_.emplace(std::move(key), std::move(value));
    else
        it->second = std::move(value);
}

const vontel::Value* DocumentStore::Find(std::string_view key) const
{
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

void DocumentStore::pend(std::string record)
{
    pendingHash_ = Hash(pendingHash_, record);
    pendingBytes_ += record.size();
    pending_.push_back(std::move(record));
}

std::string DocumentStore::wholeText() const
{
    std::string text(kDocumentsHeader);
    for (const auto& [key, value] : entries_)
        text += DocumentRecord(key, value);
    return text;
}

std::string DocumentStore::Append::Joined() const
{
    std::string text;
    text.reserve(bytes);
    for (const std::string& record : records)
        text += record;
    return text;
}

DocumentStore::Append DocumentStore::TakeChanges()
{
    Append append;
    append.before = file_;
    append.whole = whole_;
    if (append.whole) {
        std::string text = wholeText();
        file_ = FileMark{text.size(), Hash(kHashBasis, text)};
        append.bytes = text.size();
        if (!text.empty())
            append.records.push_back(std::move(text));
    } else {
        append.offset = file_.bytes;
        append.records = std::move(pending_);
        append.bytes = pendingBytes_;
        file_ = FileMark{file_.bytes + pendingBytes_, pendingHash_};
    }
    DropChanges();
    return append;
}

void DocumentStore::SetFile(FileMark mark)
{
    file_ = mark;
    clearPending();
}

void DocumentStore::GiveBack(Append append)
{
    file_ = append.before;
    if (append.whole) {
        clearPending(); // in the whole file the next write makes
        whole_ = true;
    } else {
        pendingBytes_ += append.bytes;
        pending_.insert(pending_.begin(), std::make_move_iterator(append.records.begin()),
                        std::make_move_iterator(append.records.end()));
    }
}

void DocumentStore::DropChanges()
{
    clearPending();
    whole_ = false;
}

void DocumentStore::clearPending()
{
    pending_.clear();
    pendingBytes_ = 0;
    pendingHash_ = file_.hash;
}

std::uint64_t DocumentStore::BytesWhenWritten() const
{
    return whole_ ? wholeText().size() : file_.bytes + pendingBytes_;
}

DocumentStore DocumentStore::WithoutEntries() const
{
    DocumentStore empty;
    empty.file_ = file_;
    return empty;
}

void DocumentStore::BeginUndo()
{
    undo_.clear();
    undoing_ = true;
    undoRecords_ = pending_.size();
    undoBytes_ = pendingBytes_;
    undoHash_ = pendingHash_;
}

void DocumentStore::Undo()
{
    if (pending_.size() >= undoRecords_) {
        pending_.resize(undoRecords_);
        pendingBytes_ = undoBytes_;
        pendingHash_ = undoHash_;
    }
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
        if (it->second)
            entries_.insert_or_assign(it->first, std::move(*it->second));
        else
            entries_.erase(it->first);
    }
    EndUndo();
}

void DocumentStore::EndUndo()
{
    undo_.clear();
    undoing_ = false;
}

} // namespace emu
