// Where the per-user files live when the environment says little, and how a rewrite treats the
// file it replaces.
#include "DriverTypes.h"
#include "FileUtils.h"
#include "PortMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {
namespace {

namespace fs = std::filesystem;

// Sets or unsets a variable for the scope and restores it after.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvVar()
    {
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class TempFolder {
public:
    TempFolder()
    {
        char name[] = "/tmp/lorvik-files-XXXXXX";
        m_path = ::mkdtemp(name);
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

unsigned Mode(const fs::path& file)
{
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(UserFolders, WithoutHomeThePasswordDatabaseNamesTheFolder)
{
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    const std::string home = pw->pw_dir;
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(value ? "HOME empty" : "HOME unset");
        EnvVar noHome("HOME", value);
        EnvVar noConfig("XDG_CONFIG_HOME", nullptr);
        EnvVar noData("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(UserHomeFolder(), home);
        EXPECT_EQ(UserConfigHome(), home + "/.config");
        EXPECT_EQ(UserDataHome(), home + "/.local/share");
        EXPECT_EQ(PortMap().fileName(), home + "/.config/Lorvik/ports.ini");
    }
    EnvVar someHome("HOME", "/home/someone");
    EnvVar config("XDG_CONFIG_HOME", "/etc/xdg-of-test");
    EnvVar noData("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(UserConfigHome(), "/etc/xdg-of-test");
    EXPECT_EQ(UserDataHome(), "/home/someone/.local/share");
}

// A file an earlier version kept beside the program, perhaps writable by anyone, is taken over by
// the user only.
TEST(UserDataFile, TheFormerFileIsCopiedForItsOwnerOnlyAndNeverThroughALink)
{
    TempFolder folder;
    EnvVar data("XDG_DATA_HOME", folder.path().c_str());
    const fs::path former = folder.path() / "quorbin.dat";
    WriteFileData(former, "earlier");
    ASSERT_EQ(::chmod(former.c_str(), 0666), 0);
    const std::string file = UserDataFile("quorbin.dat", former);
    EXPECT_EQ(file, GetUserLorvikPath() + "/quorbin.dat");
    EXPECT_EQ(ReadFileData(file), "earlier");
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(former), 0666u) << "left alone";

    // A link where the copy would go, to a file not there yet: nothing is made through it.
    const fs::path elsewhere = folder.path() / "elsewhere.txt";
    fs::create_symlink(elsewhere, GetUserLorvikPath() + "/Receipt.txt");
    EXPECT_EQ(UserDataFile("Receipt.txt", former), GetUserLorvikPath() + "/Receipt.txt");
    EXPECT_FALSE(fs::exists(elsewhere));
}

TEST(WriteFileData, TheReplacedFileKeepsItsMode)
{
    TempFolder folder;
    const fs::path file = folder.path() / "settings.ini";
    for (unsigned mode : {0600u, 0640u, 0604u}) {
        SCOPED_TRACE(mode);
        WriteFileData(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        WriteFileData(file, "new");
        EXPECT_EQ(Mode(file), mode);
        EXPECT_EQ(ReadFileData(file), "new");
    }
    const fs::path fresh = folder.path() / "private.ini";
    WriteFileData(fresh, "x", 0600);
    EXPECT_EQ(Mode(fresh), 0600u);
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file left";
}

// What a plain write would do: a read-only file is refused, a writable file in a read-only folder
// is written in place, since no temporary file can be made beside it.
TEST(WriteFileData, ReadOnlyFileIsRefusedAndAReadOnlyFolderIsWrittenInPlace)
{
    TempFolder folder;
    const fs::path file = folder.path() / "readonly.ini";
    WriteFileData(file, "kept");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_THROW(WriteFileData(file, "new"), EFOpenError);
    EXPECT_EQ(ReadFileData(file), "kept");
    EXPECT_EQ(Mode(file), 0444u);

    const fs::path shut = folder.path() / "shut";
    fs::create_directories(shut);
    const fs::path inside = shut / "settings.ini";
    WriteFileData(inside, "old");
    ASSERT_EQ(::chmod(shut.c_str(), 0555), 0);
    EXPECT_NO_THROW(WriteFileData(inside, "new"));
    EXPECT_EQ(ReadFileData(inside), "new");
    EXPECT_THROW(WriteFileData(shut / "another.ini", "x"), EFOpenError) << "no new file in a read-only folder";
    ::chmod(shut.c_str(), 0755);
    EXPECT_EQ(std::distance(fs::directory_iterator(shut), fs::directory_iterator()), 1) << "no temporary file left";
}

// A file the user names is read up to one byte past its bound; a pipe with no writer, a device or a
// folder is refused at once (a pipe read would wait for a writer that never comes).
TEST(ReadFileData, ABoundedReadTakesRegularFilesOnlyAndStopsOneBytePastTheBound)
{
    TempFolder folder;
    const fs::path file = folder.path() / "small";
    WriteFileData(file, "abc");
    EXPECT_EQ(ReadFileData(file, 1000), "abc");
    EXPECT_EQ(ReadFileData(file, 3), "abc");
    EXPECT_EQ(ReadFileData(file, 2), "abc");
    EXPECT_EQ(ReadFileData(file, 1), "ab");
    const fs::path link = folder.path() / "link";
    fs::create_symlink(file, link);
    EXPECT_EQ(ReadFileData(link, 1000), "abc") << "a link to a file is that file";

    const fs::path fifo = folder.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& refused : {fifo, fs::path("/dev/zero"), folder.path(), folder.path() / "missing"}) {
        SCOPED_TRACE(refused);
        try {
            ReadFileData(refused, 1000);
            ADD_FAILURE() << "read";
        } catch (const EFOpenError& e) {
            EXPECT_NE(std::string(e.what()).find(refused.string()), std::string::npos) << e.what();
        }
    }
}

TEST(WriteFileData, ASymbolicLinkIsWrittenThroughToItsTarget)
{
    TempFolder folder;
    fs::create_directories(folder.path() / "real");
    const fs::path target = folder.path() / "real" / "ports.ini";
    WriteFileData(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    // A relative link, and a link to that link.
    const fs::path link = folder.path() / "ports.ini";
    const fs::path second = folder.path() / "second.ini";
    fs::create_symlink("real/ports.ini", link);
    fs::create_symlink(link, second);

    WriteFileData(second.string(), "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(second));
    EXPECT_EQ(ReadFileData(target), "new");
    EXPECT_EQ(Mode(target), 0600u);
    EXPECT_EQ(ResolveFileLinks(second.string()), (folder.path() / "real/ports.ini").string());

    // A link whose target does not exist yet: the target is created, the link stays.
    const fs::path dangling = folder.path() / "dangling.ini";
    fs::create_symlink("real/later.ini", dangling);
    WriteFileData(dangling.string(), "made");
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadFileData((folder.path() / "real/later.ini").string()), "made");

    // A loop of links is refused, not replaced by a file.
    fs::create_symlink("loop-b", folder.path() / "loop-a");
    fs::create_symlink("loop-a", folder.path() / "loop-b");
    EXPECT_THROW(WriteFileData((folder.path() / "loop-a").string(), "x"), EFOpenError);
    EXPECT_TRUE(fs::is_symlink(folder.path() / "loop-a"));
}

} // namespace
} // namespace common
