#pragma once
// A GNU gettext message catalogue (.mo) read by our own code: either byte order, every offset and
// length checked against the file, so a damaged catalogue is rejected instead of read out of bounds.
// It does not depend on the process locale.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace common {

class MoCatalog {
public:
    // Larger files are not catalogues of ours; refusing them bounds the memory a bad file can take.
    static constexpr std::size_t kMaxFileSize = 16u << 20;

    // nullopt when the data is not a well-formed catalogue.
    static std::optional<MoCatalog> parse(std::string_view data);
    // nullopt when the file is missing, unreadable, too large or malformed.
    static std::optional<MoCatalog> load(const std::string& fileName);

    // The translation of msgid, or nullptr when the catalogue has none (or an empty one).
    // A plural entry answers for its singular with its first form.
    const std::string* find(std::string_view msgid) const;
    std::size_t size() const { return m_texts.size(); }

private:
    std::unordered_map<std::string, std::string> m_texts;
};

} // namespace common
