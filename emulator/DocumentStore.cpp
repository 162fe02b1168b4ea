#include "DocumentStore.h"

#include "DeviceState.h"
#include "FileUtils.h"
#include "LangUtils.h"
#include "RegisterFileIo.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <limits>
#include <system_error>

namespace emu {

namespace {

constexpr std::string_view kFamilies[] = {"fn.doc.", "ej.doc."};

// The document a key belongs to: "fn.doc.12.type" and "ej.doc.12" by their family and number.
struct Document {
    int family = 0;
    std::uint32_t number = 0;
    friend bool operator==(const Document&, const Document&) = default;
};

// prefixOnly: the key is a prefix of a document's keys, so it must end with the dot after the number.
std::optional<Document> DocumentOf(std::string_view key, bool prefixOnly = false)
{
    for (int family = 0; family < 2; ++family) {
        if (!key.starts_with(kFamilies[family]))
            continue;
        const std::string_view rest = key.substr(kFamilies[family].size());
        std::uint32_t number = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
        if (ec != std::errc() || end == rest.data() || !std::isdigit(static_cast<unsigned char>(rest.front())))
            return std::nullopt;
        const std::string_view after(end, static_cast<std::size_t>(rest.data() + rest.size() - end));
        if (prefixOnly ? after != "." : !after.empty() && after.front() != '.')
            return std::nullopt;
        return Document{family, number};
    }
    return std::nullopt;
}

} // namespace

std::string DocumentSource::Read(std::uint64_t offset, std::size_t length) const
{
    std::string bytes;
    if (fd_.Get() < 0)
        bytes = offset <= text_.size() ? text_.substr(static_cast<std::size_t>(offset), length) : std::string();
    else
        bytes = ReadAt(fd_.Get(), offset, length, file_);
    // Cut since it was indexed: the file is not what the register wrote.
    if (bytes.size() != length)
        throw common::EFOpenError(common::GetRes("Не удается прочитать файл") + " \"" + file_ + "\". " +
                                  std::generic_category().message(EIO));
    return bytes;
}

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
    auto it = held_.find(key);
    if (undoing_)
        undo_.emplace_back(key, it == held_.end() ? std::nullopt : std::optional<vontel::Value>(it->second));
    // A file written anew holds every entry as it then is.
    if (!whole_) {
        std::string record;
        if (file_.bytes == 0 && pending_.empty())
            record = kDocumentsHeader;
        record += DocumentRecord(key, value);
        pending_ += record;
    }
    if (it == held_.end())
        held_.emplace(std::move(key), std::move(value));
    else
        it->second = std::move(value);
}

void DocumentStore::readDocument(int family, std::uint32_t number,
                                 const std::function<void(std::string&, vontel::Value&)>& f) const
{
    const std::vector<Slot>& slots = slots_[family];
    auto [first, last] = std::equal_range(slots.begin(), slots.end(), Slot{number, 0, 0},
                                          [](const Slot& a, const Slot& b) { return a.number < b.number; });
    for (auto it = first; it != last; ++it) {
        const std::string bytes = source_->Read(it->offset, it->length);
        std::string_view rest(bytes);
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string key;
            vontel::Value value;
            if (ParseDocumentRecord(rest.substr(0, end), key, value))
                f(key, value);
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
    }
}

std::optional<vontel::Value> DocumentStore::Find(std::string_view key) const
{
    if (auto it = held_.find(key); it != held_.end())
        return it->second;
    if (auto it = other_.find(key); it != other_.end())
        return it->second;
    const std::optional<Document> document = DocumentOf(key);
    if (!document || !source_)
        return std::nullopt;
    std::optional<vontel::Value> found;
    readDocument(document->family, document->number, [&](std::string& k, vontel::Value& v) {
        if (k == key)
            found = std::move(v);
    });
    return found;
}

DocumentStore::Map DocumentStore::WithPrefix(std::string_view prefix) const
{
    const std::optional<Document> document = DocumentOf(prefix, true);
    if (!document) {
        Map all = Entries();
        std::erase_if(all, [prefix](const auto& entry) { return !entry.first.starts_with(prefix); });
        return all;
    }
    Map found;
    if (source_) {
        readDocument(document->family, document->number, [&](std::string& k, vontel::Value& v) {
            if (k.starts_with(prefix))
                found.insert_or_assign(std::move(k), std::move(v));
        });
    }
    for (auto it = held_.lower_bound(prefix); it != held_.end() && it->first.starts_with(prefix); ++it)
        found.insert_or_assign(it->first, it->second);
    return found;
}

DocumentStore::Map DocumentStore::Entries() const
{
    Map all;
    for (int family = 0; family < 2 && source_; ++family) {
        const std::vector<Slot>& slots = slots_[family];
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (i > 0 && slots[i].number == slots[i - 1].number)
                continue; // read with the first run of its document
            readDocument(family, slots[i].number,
                         [&](std::string& k, vontel::Value& v) { all.insert_or_assign(std::move(k), std::move(v)); });
        }
    }
    for (const auto& [key, value] : other_)
        all.insert_or_assign(key, value);
    for (const auto& [key, value] : held_)
        all.insert_or_assign(key, value);
    return all;
}

void DocumentStore::index(int family, std::uint32_t number, std::uint64_t offset, std::size_t length)
{
    std::vector<Slot>& slots = slots_[family];
    // Records of one document written together make one run.
    if (!slots.empty() && slots.back().number == number && slots.back().offset + slots.back().length == offset &&
        slots.back().length + length <= std::numeric_limits<std::uint32_t>::max()) {
        slots.back().length += static_cast<std::uint32_t>(length);
        return;
    }
    const Slot slot{number, static_cast<std::uint32_t>(length), offset};
    if (slots.empty() || slots.back().number <= number) {
        slots.push_back(slot);
        return;
    }
    // An earlier number written again (a new fiscal storage counts from 1): after its other runs.
    auto at = std::upper_bound(slots.begin(), slots.end(), slot,
                               [](const Slot& a, const Slot& b) { return a.number < b.number; });
    slots.insert(at, slot);
}

bool DocumentStore::TakeIn(std::string_view records)
{
    const std::string_view whole = records;
    std::size_t start = 0;
    if (file_.bytes == 0 && !records.empty()) {
        if (!records.starts_with(kDocumentsHeader))
            return false;
        start = kDocumentsHeader.size();
    }
    if (start < records.size() && records.back() != '\n')
        return false; // a record cut short
    // Read whole first: nothing is taken from records that do not all read.
    struct Run {
        std::optional<Document> document;
        std::size_t offset, length;
        std::string key;
        vontel::Value value;
    };
    std::vector<Run> runs;
    for (std::size_t pos = start; pos < records.size();) {
        const std::size_t end = records.find('\n', pos);
        Run run{std::nullopt, pos, end + 1 - pos, {}, {}};
        if (!ParseDocumentRecord(records.substr(pos, end - pos), run.key, run.value))
            return false;
        run.document = DocumentOf(run.key);
        if (run.document && !runs.empty() && runs.back().document == run.document &&
            runs.back().offset + runs.back().length == pos) {
            runs.back().length += run.length;
        } else {
            if (run.document) {
                run.key.clear();
                run.value = {};
            }
            runs.push_back(std::move(run));
        }
        pos = end + 1;
    }
    for (Run& run : runs) {
        if (run.document)
            index(run.document->family, run.document->number, file_.bytes + run.offset, run.length);
        else
            other_.insert_or_assign(std::move(run.key), std::move(run.value));
    }
    file_ = FileMark{file_.bytes + whole.size(), Hash(file_.hash, whole)};
    return true;
}

void DocumentStore::Written()
{
    std::string records = std::move(pending_);
    pending_.clear();
    const bool taken = TakeIn(records);
    (void)taken; // records this store made always read
    held_.clear();
}

void DocumentStore::Load(std::string key, vontel::Value value)
{
    held_.insert_or_assign(std::move(key), std::move(value));
    whole_ = true;
}

std::string DocumentStore::WholeText() const
{
    std::string text(kDocumentsHeader);
    for (const auto& [key, value] : Entries())
        text += DocumentRecord(key, value);
    return text;
}

void DocumentStore::Rewritten(std::shared_ptr<const DocumentSource> source, std::string_view text)
{
    for (std::vector<Slot>& slots : slots_)
        slots.clear();
    other_.clear();
    held_.clear();
    file_ = FileMark{};
    pending_.clear();
    whole_ = false;
    source_ = std::move(source);
    const bool taken = TakeIn(text);
    (void)taken; // the text of WholeText
}

void DocumentStore::BeginUndo()
{
    undo_.clear();
    undoing_ = true;
    undoBytes_ = pending_.size();
}

void DocumentStore::Undo()
{
    if (pending_.size() >= undoBytes_)
        pending_.resize(undoBytes_);
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
        if (it->second)
            held_.insert_or_assign(it->first, std::move(*it->second));
        else
            held_.erase(it->first);
    }
    EndUndo();
}

void DocumentStore::EndUndo()
{
    undo_.clear();
    undoing_ = false;
}

} // namespace emu
