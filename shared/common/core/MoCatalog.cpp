#include "MoCatalog.h"

#include <cstdint>
#include <fstream>

namespace common {

namespace {

constexpr std::uint32_t kMagic = 0x950412DEu;
constexpr std::uint32_t kMagicSwapped = 0xDE120495u;
constexpr std::size_t kHeaderSize = 28; // magic, revision, count, two table offsets, hash size and offset

class Reader {
public:
    explicit Reader(std::string_view data) : m_data(data) {}

    bool swapped = false;

    std::optional<std::uint32_t> word(std::uint64_t offset) const
    {
        if (offset > m_data.size() || m_data.size() - offset < 4) return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + offset);
        if (swapped) return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }

    // The string of a table entry (length, offset), up to its first NUL: a plural entry holds its
    // forms separated by NULs, and the first is the one a singular lookup wants.
    std::optional<std::string_view> entry(std::uint64_t tableOffset, std::uint32_t index) const
    {
        const std::uint64_t at = tableOffset + std::uint64_t(index) * 8;
        const auto length = word(at);
        const auto offset = word(at + 4);
        if (!length || !offset) return std::nullopt;
        // Each string ends with a NUL that its length does not count.
        if (*offset >= m_data.size() || m_data.size() - *offset <= *length) return std::nullopt;
        if (m_data[*offset + *length] != '\0') return std::nullopt;
        std::string_view s = m_data.substr(*offset, *length);
        return s.substr(0, s.find('\0'));
    }

private:
    std::string_view m_data;
};

} // namespace

std::optional<MoCatalog> MoCatalog::parse(std::string_view data)
{
    if (data.size() < kHeaderSize || data.size() > kMaxFileSize) return std::nullopt;
    Reader r(data);
    const std::uint32_t magic = *r.word(0);
    if (magic == kMagicSwapped) r.swapped = true;
    else if (magic != kMagic) return std::nullopt;
    // Major revisions above 1 may change the layout; minor ones only add to it.
    if ((*r.word(4) >> 16) > 1) return std::nullopt;
    const std::uint32_t count = *r.word(8);
    const std::uint32_t originals = *r.word(12);
    const std::uint32_t translations = *r.word(16);
    // Each entry takes 8 bytes in each table, so a count beyond that is damage, caught before any loop.
    if (std::uint64_t(count) * 8 > data.size()) return std::nullopt;

    MoCatalog catalog;
    catalog.m_texts.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto msgid = r.entry(originals, i);
        const auto msgstr = r.entry(translations, i);
        if (!msgid || !msgstr) return std::nullopt;
        // The empty msgid is the header; an empty translation means "not translated".
        if (msgid->empty() || msgstr->empty()) continue;
        catalog.m_texts.emplace(*msgid, *msgstr);
    }
    return catalog;
}

std::optional<MoCatalog> MoCatalog::load(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data;
    char buffer[64 * 1024];
    while (in.read(buffer, sizeof buffer), in.gcount() > 0) {
        data.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (data.size() > kMaxFileSize) return std::nullopt;
    }
    if (in.bad()) return std::nullopt;
    return parse(data);
}

const std::string* MoCatalog::find(std::string_view msgid) const
{
    const auto it = m_texts.find(std::string(msgid));
    return it == m_texts.end() ? nullptr : &it->second;
}

} // namespace common
