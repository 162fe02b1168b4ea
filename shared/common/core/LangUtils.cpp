#include "LangUtils.h"

#include "DriverTypes.h"
#include "FileUtils.h"
#include "IniText.h"
#include "MoCatalog.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace common {

namespace {

constexpr const char* kSection = "Locale";
constexpr const char* kKey = "Lang";
// locale.ini holds one short line; a larger file is not ours and reads as "no setting".
constexpr std::size_t kMaxIniSize = 64 * 1024;

// The catalogue of the program; replaced as a whole, so a reader keeps a consistent one.
std::mutex g_catalogMutex;
std::shared_ptr<const MoCatalog> g_catalog;

std::shared_ptr<const MoCatalog> CurrentCatalog()
{
    std::lock_guard lock(g_catalogMutex);
    return g_catalog;
}

// Catalogue folders are lower-case language codes; anything but plain letters names no folder.
std::string CatalogFolder(const std::string& language)
{
    if (language.empty() || language == "RU") return {};
    std::string folder;
    for (char c : language) {
        if (c >= 'A' && c <= 'Z') folder += char(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z') folder += c;
        else return {};
    }
    return folder;
}

} // namespace

std::string GetLanguageParamsFileName()
{
    return GetUserLorvikPath() + "/locale.ini";
}

std::string ReadLanguage(const std::string& fileName)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec) || std::filesystem::file_size(fileName, ec) > kMaxIniSize)
        return "RU";
    std::string content;
    try {
        content = ReadFileData(fileName);
    } catch (const EError&) {
        return "RU";
    }
    const auto lang = ReadIniValue(content, kSection, kKey);
    return lang && *lang == "EN" ? "EN" : "RU";
}

namespace {
std::mutex g_languageMutex;
std::optional<std::string> g_language;
} // namespace

std::string GetLanguage()
{
    std::lock_guard lock(g_languageMutex);
    if (!g_language) g_language = ReadLanguage(GetLanguageParamsFileName());
    return *g_language;
}

void RereadLanguage()
{
    std::lock_guard lock(g_languageMutex);
    g_language.reset();
}

void SetLanguage(const std::string& lang)
{
    const std::string fileName = GetLanguageParamsFileName();
    std::string content;
    try {
        content = ReadFileData(fileName);
    } catch (const EError&) {
        // No file yet: it is made with this one value.
    }
    WriteFileData(fileName, WriteIniValue(content, kSection, kKey, lang));
}

void BindTranslation(const std::string& domain, const std::string& programDir, const std::string& language)
{
    std::shared_ptr<const MoCatalog> catalog;
    const std::string folder = CatalogFolder(language);
    if (!folder.empty()) {
        std::string dir = programDir;
        if (!dir.empty() && dir.back() != '/') dir += '/';
        if (auto loaded = MoCatalog::load(dir + "locale/" + folder + "/LC_MESSAGES/" + domain + ".mo"))
            catalog = std::make_shared<const MoCatalog>(std::move(*loaded));
    }
    std::lock_guard lock(g_catalogMutex);
    g_catalog = std::move(catalog);
}

std::string GetRes(const char* text)
{
    if (!text) return {};
    if (const auto catalog = CurrentCatalog()) {
        if (const std::string* translated = catalog->find(text)) return *translated;
    }
    return text;
}

} // namespace common
