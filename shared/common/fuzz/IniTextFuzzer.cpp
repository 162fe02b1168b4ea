// The INI text of locale.ini fuzzed: a value written reads back as written, writing it again changes
// nothing, and every other key of the text (found by the sections and "key=" lines in it) reads the
// same before and after.
#include "FuzzCheck.h"
#include "IniText.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Every (section, key) the text seems to hold; a rough scan is enough, since each pair is only
// compared before and after.
std::vector<std::pair<std::string, std::string>> Candidates(std::string_view text)
{
    std::vector<std::string> sections;
    std::vector<std::string> keys;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const std::string_view line = Trim(text.substr(0, nl));
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string_view::npos)
            sections.emplace_back(Trim(line.substr(1, line.find(']') - 1)));
        else if (line.find('=') != std::string_view::npos)
            keys.emplace_back(Trim(line.substr(0, line.find('='))));
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& s : sections)
        for (const auto& k : keys)
            if (pairs.size() < 256) pairs.emplace_back(s, k);
    return pairs;
}

struct Write {
    const char* section;
    const char* key;
    const char* value;
};

// What locale.ini gets written, in other letter cases and with another section too.
constexpr Write kWrites[] = {
    {"Locale", "Lang", "EN"}, {"locale", "LANG", "RU"}, {"Other", "Lang", "EN"}, {"Locale", "New", "1"},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Write& w = kWrites[data[0] % std::size(kWrites)];
    const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string written = common::WriteIniValue(content, w.section, w.key, w.value);
    FUZZ_CHECK(common::ReadIniValue(written, w.section, w.key) == std::string(w.value));
    FUZZ_CHECK(common::WriteIniValue(written, w.section, w.key, w.value) == written);
    for (const auto& [section, key] : Candidates(content)) {
        if (SameText(section, w.section) && SameText(key, w.key))
            continue;
        FUZZ_CHECK(common::ReadIniValue(written, section, key) == common::ReadIniValue(content, section, key));
    }
    return 0;
}
