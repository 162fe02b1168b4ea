// The .mo catalogue reader fuzzed twice over: the input as a catalogue (a damaged one is refused, an
// accepted one holds no more entries than its table has room for), and the input's NUL-separated
// texts as pairs written into a well-formed catalogue of either byte order, which must read back
// with every pair (the first of a msgid wins, empty ones are left out).
#include "FuzzCheck.h"
#include "MoCatalog.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void PutWord(std::string& out, std::uint32_t v, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

std::string WriteCatalogue(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian)
{
    const auto count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * count;
    std::uint32_t at = translations + 8 * count;
    std::string tables, texts;
    std::string idTable, strTable;
    for (const auto& [id, str] : entries) {
        PutWord(idTable, static_cast<std::uint32_t>(id.size()), bigEndian);
        PutWord(idTable, at, bigEndian);
        texts += id;
        texts += '\0';
        at += static_cast<std::uint32_t>(id.size()) + 1;
    }
    for (const auto& [id, str] : entries) {
        PutWord(strTable, static_cast<std::uint32_t>(str.size()), bigEndian);
        PutWord(strTable, at, bigEndian);
        texts += str;
        texts += '\0';
        at += static_cast<std::uint32_t>(str.size()) + 1;
    }
    std::string out;
    PutWord(out, 0x950412DEu, bigEndian);
    PutWord(out, 0, bigEndian);
    PutWord(out, count, bigEndian);
    PutWord(out, originals, bigEndian);
    PutWord(out, translations, bigEndian);
    PutWord(out, 0, bigEndian);
    PutWord(out, 0, bigEndian);
    return out + idTable + strTable + texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (const auto catalogue = common::MoCatalog::parse(input)) {
        FUZZ_CHECK(catalogue->size() * 8 <= input.size());
        FUZZ_CHECK(catalogue->find("") == nullptr);
    }

    std::vector<std::string> texts;
    for (std::size_t start = 0; start <= input.size() && texts.size() < 128;) {
        const std::size_t nul = input.find('\0', start);
        texts.emplace_back(input.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
        if (nul == std::string_view::npos)
            break;
        start = nul + 1;
    }
    std::vector<std::pair<std::string, std::string>> entries;
    std::map<std::string, std::string> expected;
    for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
        entries.emplace_back(texts[i], texts[i + 1]);
        if (!texts[i].empty() && !texts[i + 1].empty())
            expected.emplace(texts[i], texts[i + 1]);
    }
    const auto written = common::MoCatalog::parse(WriteCatalogue(entries, size % 2 == 1));
    FUZZ_CHECK(written.has_value());
    FUZZ_CHECK(written->size() == expected.size());
    for (const auto& [id, str] : entries) {
        const std::string* found = written->find(id);
        const auto it = expected.find(id);
        if (it == expected.end())
            FUZZ_CHECK(found == nullptr);
        else
            FUZZ_CHECK(found != nullptr && *found == it->second);
    }
    return 0;
}
