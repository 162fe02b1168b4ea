// Language setting, locale.ini and message catalogues: the catalogue reader is fed whole, truncated and
// damaged files, since a catalogue on disk is outside input.
#include "DriverTypes.h"
#include "FileUtils.h"
#include "IniText.h"
#include "LangUtils.h"
#include "MoCatalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

namespace fs = std::filesystem;
using namespace common;

namespace {

// Every test of this program works in a temporary data folder, never the user's own.
class TempDataHome : public ::testing::Environment {
public:
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so pattern then holds
    // the real path; XDG_DATA_HOME is pointed at a data folder inside it, overwriting any value
    // already set.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lorvik-lang-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    }
    // Removes the whole temporary tree, including every catalogue and locale file the tests wrote.
    void TearDown() override { fs::remove_all(m_dir); }

private:
    fs::path m_dir;
};
// Registering during static initialisation makes SetUp run before the first test; googletest takes
// ownership of the object, and the pointer is kept only so the call is made.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new TempDataHome);

// A catalogue in the gettext layout, in either byte order, entries sorted as msgfmt sorts them.
std::string MakeMo(const std::map<std::string, std::string>& entries, bool bigEndian)
{
    std::string out;
    auto put = [&](std::uint32_t v) {
        // A word is written byte by byte: big-endian puts bits 24 to 31 first, little-endian bits
        // 0 to 7, so 0x950412DE becomes DE 12 04 95 in little-endian.
        for (int i = 0; i < 4; ++i) out += char(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i));
    };
    const auto n = static_cast<std::uint32_t>(entries.size());
    // Each table entry is two words, length then offset, so each table takes 8 * n bytes.
    const std::uint32_t originals = 28, translations = originals + 8 * n;
    std::uint32_t strings = translations + 8 * n;
    std::string pool;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ids, strs;
    for (const auto& [id, str] : entries) {
        // Offsets are absolute, counted from the file start; the stored length leaves out the NUL
        // appended next.
        ids.emplace_back(std::uint32_t(id.size()), strings + std::uint32_t(pool.size()));
        pool += id + '\0';
    }
    // Translations follow all originals in the pool, in the same key order, so entry i of both
    // tables belongs to one key.
    for (const auto& [id, str] : entries) {
        strs.emplace_back(std::uint32_t(str.size()), strings + std::uint32_t(pool.size()));
        pool += str + '\0';
    }
    put(0x950412DE);
    put(0);
    put(n);
    put(originals);
    put(translations);
    // A hash table of size zero at offset zero: the reader has to find entries without one.
    put(0);
    put(0);
    for (auto [len, off] : ids) { put(len); put(off); }
    for (auto [len, off] : strs) { put(len); put(off); }
    return out + pool;
}

// The empty key is the catalogue header; the key with an embedded NUL is a plural entry holding
// its singular and plural, and its translation holds two forms the same way; one key has an empty
// translation. The map's bytewise order puts the header first.
const std::map<std::string, std::string> kSample = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"[да]", "[yes]"},
    {"не задан", "not set"},
    {std::string("файл\0файлы", 19), std::string("file\0files", 10)},
    {"пусто", ""},
};

fs::path WriteTemp(const std::string& name, const std::string& data)
{
    // The folder is created first, as it may not yet exist in a fresh temporary data home.
    const fs::path dir = fs::path(GetUserLorvikPath()) / "tmp";
    fs::create_directories(dir);
    WriteFileData((dir / name).string(), data);
    return dir / name;
}

} // namespace

TEST(MoCatalog, ReadsBothByteOrders)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // parse gets no byte-order flag, so it has to recognise the order from the data itself.
        const auto catalog = MoCatalog::parse(MakeMo(kSample, bigEndian));
        ASSERT_TRUE(catalog);
        ASSERT_TRUE(catalog->find("[да]"));
        EXPECT_EQ(*catalog->find("[да]"), "[yes]");
        EXPECT_EQ(*catalog->find("не задан"), "not set");
        ASSERT_TRUE(catalog->find("файл")) << "a plural entry answers for its singular";
        EXPECT_EQ(*catalog->find("файл"), "file");
        EXPECT_FALSE(catalog->find("пусто")) << "an empty translation is no translation";
        EXPECT_FALSE(catalog->find("")) << "the header is not a text";
        EXPECT_FALSE(catalog->find("[нет]"));
    }
}

TEST(MoCatalog, RejectsDamagedFilesWithoutReadingPastThem)
{
    const std::string good = MakeMo(kSample, false);
    // Overwrites one little-endian word at byte offset at in a copy of the little-endian
    // catalogue.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[at + i] = char(value >> (8 * i));
        return s;
    };
    // Offset 4 is the revision, 8 the count, 12 and 16 the table offsets, 28 the first original's
    // length and 32 its offset. The first original is the empty header key, so a length of 1 takes
    // in its own NUL and expects the terminator on the next string's first byte, the opening
    // bracket of the next key.
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"shorter than the header", good.substr(0, 27)},
        {"wrong magic", patched(0, 0x12345678)},
        {"major revision 2", patched(4, 0x00020000)},
        {"count beyond the file", patched(8, 0x7FFFFFFF)},
        {"original table past the end", patched(12, 0xFFFFFFF0)},
        {"translation table past the end", patched(16, std::uint32_t(good.size()))},
        {"string offset past the end", patched(28 + 4, 0xFFFFFFFF)},
        {"string length past the end", patched(28, 0x7FFFFFFF)},
        {"cut in the strings", good.substr(0, good.size() - 8)},
        {"last string without its NUL", good.substr(0, good.size() - 1)},
        {"string running into the next", patched(28, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every damaged case must be refused outright, not parsed in part.
        EXPECT_FALSE(MoCatalog::parse(c.data));
    }
}

TEST(MoCatalog, SurvivesEveryTruncationAndRandomDamage)
{
    const std::string good = MakeMo(kSample, true);
    // Every prefix from zero bytes to one byte short is parsed; the result is ignored, since only
    // a crash or an out-of-range read could fail here.
    for (std::size_t n = 0; n < good.size(); ++n) (void)MoCatalog::parse(good.substr(0, n));
    // A fixed seed gives the same 2000 damaged variants on every run.
    std::mt19937 rng(1234);
    for (int round = 0; round < 2000; ++round) {
        std::string s = good;
        // Three random bytes are overwritten per round; a variant that still parses is also
        // searched, so the damage is exercised through lookup as well.
        for (int k = 0; k < 3; ++k) s[rng() % s.size()] = char(rng());
        if (const auto catalog = MoCatalog::parse(s)) (void)catalog->find("[да]");
    }
}

TEST(MoCatalog, LoadRefusesMissingFilesFoldersAndOversizedFiles)
{
    EXPECT_FALSE(MoCatalog::load("/nonexistent/x.mo"));
    // A folder is refused, and so is a file one byte over kMaxFileSize, while a good catalogue
    // written to disk loads.
    EXPECT_FALSE(MoCatalog::load(GetUserLorvikPath()));
    EXPECT_FALSE(MoCatalog::load(WriteTemp("big.mo", std::string(MoCatalog::kMaxFileSize + 1, '\0')).string()));
    EXPECT_TRUE(MoCatalog::load(WriteTemp("good.mo", MakeMo(kSample, false)).string()));
}

TEST(IniText, ReadsTheWayTheIniApiDoes)
{
    // A byte order mark, leading blanks, comments starting with ; or # and CR LF endings are
    // skipped; section and key names match regardless of case and surrounding blanks; quotes are
    // dropped; the first of two keys wins; a last line without a line end counts. An absent key
    // gives nullopt, a present empty one an empty string.
    const struct {
        const char* name;
        const char* content;
        std::optional<std::string> lang;
    } cases[] = {
        {"plain", "[Locale]\nLang=EN\n", "EN"},
        {"CR LF, blanks and other case", "\xEF\xBB\xBF ; note\r\n[ locale ]\r\n  LANG =  EN \r\n", "EN"},
        {"quoted", "[Locale]\nLang=\"EN\"\n", "EN"},
        {"first of two", "[Locale]\nLang=EN\nLang=RU\n", "EN"},
        {"key in another section", "[Other]\nLang=EN\n[Locale]\n", std::nullopt},
        {"commented out", "[Locale]\n;Lang=EN\n#Lang=EN\n", std::nullopt},
        {"no section", "Lang=EN\n", std::nullopt},
        {"empty value", "[Locale]\nLang=\n", ""},
        {"no line end", "[Locale]\nLang=EN", "EN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadIniValue(c.content, "Locale", "Lang"), c.lang);
    }
}

TEST(IniText, WritesOneLineAndKeepsTheRest)
{
    // Comments and other keys are kept; a missing key goes at the end of its section, before the
    // blank line ahead of the next section; a missing section is appended after a blank line, and
    // a last line without an end gets one. CR LF endings stay CR LF.
    const struct {
        const char* name;
        const char* before;
        const char* after;
    } cases[] = {
        {"new file", "", "[Locale]\nLang=EN\n"},
        {"replaced", "; mine\n[Locale]\nLang=RU\nOther=1\n", "; mine\n[Locale]\nLang=EN\nOther=1\n"},
        {"added to the section", "[Locale]\nOther=1\n\n[Next]\nA=2\n", "[Locale]\nOther=1\nLang=EN\n\n[Next]\nA=2\n"},
        {"new section", "[Next]\nA=2", "[Next]\nA=2\n\n[Locale]\nLang=EN\n"},
        {"CR LF kept", "[Locale]\r\nLang=RU\r\n", "[Locale]\r\nLang=EN\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteIniValue(c.before, "Locale", "Lang", "EN"), c.after);
    }
    // Line breaks are taken out of the value, so E, newline, N, CR writes the single line Lang=EN.
    EXPECT_EQ(WriteIniValue("", "Locale", "Lang", "E\nN\r"), "[Locale]\nLang=EN\n") << "no line injected";
}

TEST(Language, LocaleIniGivesEnOnlyForExactlyEn)
{
    // Only the exact value EN gives EN; anything else, no file included, falls back to RU. The
    // oversized case starts with a valid key, so its size alone decides it.
    const struct {
        const char* name;
        std::optional<std::string> content; // nullopt: no file
        const char* lang;
    } cases[] = {
        {"missing file", std::nullopt, "RU"},
        {"EN", "[Locale]\nLang=EN\n", "EN"},
        {"RU", "[Locale]\nLang=RU\n", "RU"},
        {"lower-case en", "[Locale]\nLang=en\n", "RU"},
        {"other language", "[Locale]\nLang=DE\n", "RU"},
        {"no key", "[Locale]\n", "RU"},
        {"binary garbage", std::string("\0\xFF[Locale\n=\n\x01", 12), "RU"},
        {"oversized", "[Locale]\nLang=EN\n" + std::string(100000, ';'), "RU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = fs::path(GetUserLorvikPath()) / "case-locale.ini";
        // Every case reuses one file, so it is removed first, and a case without content really
        // has no file.
        fs::remove(file);
        if (c.content) WriteFileData(file.string(), *c.content);
        EXPECT_EQ(ReadLanguage(file.string()), c.lang);
    }
    EXPECT_EQ(ReadLanguage(GetUserLorvikPath()), "RU") << "a folder in place of the file";
}

TEST(Language, SetLanguageWritesTheFileButTheRunKeepsItsLanguage)
{
    // The other language is chosen so the file changes whichever language this run began with.
    const std::string first = GetLanguage();
    SetLanguage(first == "EN" ? "RU" : "EN");
    EXPECT_EQ(ReadLanguage(GetLanguageParamsFileName()), first == "EN" ? "RU" : "EN");
    // GetLanguage still answers with the run's starting language; only the file holds the new
    // choice.
    EXPECT_EQ(GetLanguage(), first);
    // Reading the raw text shows the value stored under section Locale, key Lang.
    EXPECT_EQ(ReadIniValue(ReadFileData(GetLanguageParamsFileName()), "Locale", "Lang"), first == "EN" ? "RU" : "EN");
}

TEST(Language, DataFolderFollowsXdgDataHome)
{
    // Set by TempDataHome before any test, so getenv does not return null here.
    const std::string data = std::getenv("XDG_DATA_HOME");
    EXPECT_EQ(GetUserLorvikPath(), data + "/LORVIK/Vontel");
    // The folder exists by the time its path is asked for.
    EXPECT_TRUE(fs::is_directory(GetUserLorvikPath()));
    EXPECT_EQ(GetLanguageParamsFileName(), data + "/LORVIK/Vontel/locale.ini");
}

// GetRes with the English catalogue that the build compiles, without it, and with a damaged one.
class Translation : public ::testing::Test {
protected:
    // Each test ends with Russian and no catalogue folder bound, so English bound by one test does
    // not reach the next.
    void TearDown() override { BindTranslation("quorbin", "", "RU"); }
};

TEST_F(Translation, EnglishCatalogueOfTheBuild)
{
    BindTranslation("quorbin", LORVIK_BIN_DIR, "EN");
    EXPECT_EQ(GetRes("[да]"), "[yes]");
    EXPECT_EQ(GetRes("[нет]"), "[no]");
    EXPECT_EQ(GetRes("Некорректное значение в поле"), "Invalid value in the field");
    // A text the catalogue lacks comes back unchanged.
    EXPECT_EQ(GetRes("Текст, которого нет в каталоге"), "Текст, которого нет в каталоге");
}

TEST_F(Translation, RussianNeedsNoCatalogue)
{
    BindTranslation("quorbin", LORVIK_BIN_DIR, "RU");
    EXPECT_EQ(GetRes("[да]"), "[да]");
    // English with a folder lacking a catalogue also gives the source text, and a null pointer
    // gives an empty string.
    BindTranslation("quorbin", "/nonexistent", "EN");
    EXPECT_EQ(GetRes("[да]"), "[да]");
    EXPECT_EQ(GetRes(nullptr), "");
}

TEST_F(Translation, DamagedCatalogueGivesTheSourceTexts)
{
    // The build's catalogue is copied into the test's own program folder, in the
    // locale/en/LC_MESSAGES layout that binding the code EN reads.
    const std::string good = ReadFileData(std::string(LORVIK_BIN_DIR) + "/locale/en/LC_MESSAGES/quorbin.mo");
    const fs::path dir = fs::path(GetUserLorvikPath()) / "prog";
    fs::create_directories(dir / "locale/en/LC_MESSAGES");
    const std::string mo = (dir / "locale/en/LC_MESSAGES/quorbin.mo").string();
    // Cuts at 0 and 20 bytes, at half and one byte short: after each bind the source text must
    // come back, nothing loaded from the cut file.
    for (std::size_t cut : {std::size_t(0), std::size_t(20), good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(cut);
        WriteFileData(mo, good.substr(0, cut));
        BindTranslation("quorbin", dir.string(), "EN");
        EXPECT_EQ(GetRes("[да]"), "[да]");
    }
    WriteFileData(mo, good);
    // The whole file bound again gives the translation, so the failures above came from the cuts,
    // not the folder.
    BindTranslation("quorbin", dir.string(), "EN");
    EXPECT_EQ(GetRes("[да]"), "[yes]");
    BindTranslation("quorbin", dir.string(), "../en");
    EXPECT_EQ(GetRes("[да]"), "[да]") << "a language is a code, not a path";
}

TEST(FileUtils, ModuleFileAndFolder)
{
    // GetModuleFileName names the running test executable; GetModulePath is its folder with a
    // trailing slash.
    const std::string exe = GetModuleFileName();
    EXPECT_EQ(fs::path(exe).filename(), "common_lang_tests");
    EXPECT_EQ(GetModulePath(), fs::path(exe).parent_path().string() + "/");
    // A path with a space comes back unchanged.
    EXPECT_EQ(GetLongFileName("/a/b c/d.txt"), "/a/b c/d.txt");
}

TEST(FileUtils, ReadFileData)
{
    // An empty file reads as an empty string; NUL, 0xFF and CR LF bytes come back exactly.
    EXPECT_EQ(ReadFileData(WriteTemp("empty.bin", "").string()), "");
    const std::string bytes("\0\x01\xFF\r\n", 5);
    EXPECT_EQ(ReadFileData(WriteTemp("bytes.bin", bytes).string()), bytes);
    for (const std::string& bad : {std::string("/nonexistent/file"), GetUserLorvikPath()}) {
        SCOPED_TRACE(bad);
        // A missing file and a folder must both throw EFOpenError with the path in its message;
        // returning normally is a failure.
        try {
            ReadFileData(bad);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
}
