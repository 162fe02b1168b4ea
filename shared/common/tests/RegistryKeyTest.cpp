// The settings store: typed values that survive any text, and a wrong type reported as an error.
#include "RegistryKey.h"

#include "IniText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace common;

namespace {

// Fixture for the tests that use kPath. kPath is written with backslash delimiters and a leading
// backslash, the form RegistryKey takes.
class RegistryKeyTest : public ::testing::Test {
protected:
    // Each test starts with the key at kPath deleted, so values left by an earlier test or run
    // cannot leak in. deleteKey also removes subkeys, as DeleteValueAndKey checks. Keys at other
    // paths must be cleaned up by the test that made them.
    void SetUp() override { RegistryKey(kPath).deleteKey(); }
    static constexpr const char* kPath = "\\SOFTWARE\\Lorvik\\Tests\\Vontel\\A4\\Param";
};

QString Awkward()
{
    QString s = QStringLiteral("line1\nline2\r\n=;#[section]\\\"quoted\" ,comma, %25 @Variant(x) \t end ");
    s += QChar(0x0416);                   // Ж
    s += QString::fromUcs4(U"\U0001F600"); // outside the BMP
    // The embedded NUL is followed by more text, so a writer or reader that ends strings at NUL
    // fails the equality checks.
    s += QChar(u'\0');
    s += QStringLiteral("after zero");
    while (s.size() < 5000) s += QStringLiteral("0123456789");
    return s;
}

} // namespace

// Values are written through one object and flushed, that object is destroyed, and a new object
// reads them back. A type or text that does not survive the file shows up as a mismatch.
TEST_F(RegistryKeyTest, TypedValuesSurviveTheFile)
{
    // One local time with milliseconds and one UTC time. Both must read back equal, so the
    // fraction of a second and the time spec must round-trip.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    const QDateTime utc(QDate(1999, 12, 31), QTime(1, 2, 3), Qt::UTC);
    {
        RegistryKey key(kPath);
        EXPECT_FALSE(key.keyExists());
        // Writing INT_MIN as -2147483647 - 1 keeps every literal within int, since 2147483648
        // alone does not fit. It checks that the most negative value survives.
        key.writeInteger("Int", -2147483647 - 1);
        key.writeString("Text", Awkward());
        key.writeString("Empty", "");
        key.writeBool("Yes", true);
        key.writeBool("No", false);
        key.writeDateTime("When", when);
        key.writeDateTime("Utc", utc);
        // A value name holding '/', '\\' and a percent escape is one name. It reads back under the
        // same name, unlike a key path, which is split at backslashes.
        key.writeInteger("odd/name\\with%2Fthings", 7);
        // The empty string is a value name of its own. It is listed by valueNames as "".
        key.writeInteger("", 8);
        key.flush();
    }
    RegistryKey key(kPath); // a fresh object reads the file
    EXPECT_TRUE(key.keyExists());
    EXPECT_EQ(key.readInteger("Int"), -2147483647 - 1);
    EXPECT_EQ(key.readString("Text"), Awkward());
    EXPECT_EQ(key.readString("Empty"), "");
    EXPECT_TRUE(key.readBool("Yes"));
    EXPECT_FALSE(key.readBool("No"));
    EXPECT_EQ(key.readDateTime("When"), when);
    EXPECT_EQ(key.readDateTime("Utc"), utc);
    EXPECT_EQ(key.readInteger("odd/name\\with%2Fthings"), 7);
    EXPECT_EQ(key.readInteger(""), 8);
    // valueNames' order is not relied on here, so the list is sorted before comparing.
    QStringList names = key.valueNames();
    names.sort();
    // QStringList::sort is case-sensitive by default. That puts "" first, the capitalised names
    // next and "odd/name..." last.
    EXPECT_EQ(names, (QStringList{"", "Empty", "Int", "No", "Text", "Utc", "When", "Yes", "odd/name\\with%2Fthings"}));
    EXPECT_TRUE(QFile::exists(RegistryKey::fileName()));
    // Only the suffix is checked, because the folder before it comes from the environment.
    EXPECT_TRUE(RegistryKey::fileName().endsWith("/config/Lorvik/registry.ini")) << RegistryKey::fileName().toStdString();
}

// A typed read of a value stored with another type, or of a value that is not there, must throw
// ERegistryException. The one exception is a missing string, which reads as empty.
TEST_F(RegistryKeyTest, WrongTypeOrMissingValueIsAnError)
{
    RegistryKey key(kPath);
    key.writeInteger("Int", 1);
    // "12" is stored as a string, so reading it as an integer must throw even though the text is
    // numeric. Stored types are never converted.
    key.writeString("Text", "12");
    key.writeBool("Bool", true);
    key.writeDateTime("When", QDateTime::currentDateTime());
    // Each case pairs a label with a lambda that captures key by reference, so the read runs
    // inside EXPECT_THROW.
    const struct {
        const char* name;
        std::function<void()> read;
    } cases[] = {
        {"string as integer", [&] { key.readInteger("Text"); }},
        {"Boolean as integer", [&] { key.readInteger("Bool"); }},
        {"integer as string", [&] { key.readString("Int"); }},
        {"integer as Boolean", [&] { key.readBool("Int"); }},
        {"string as date-time", [&] { key.readDateTime("Text"); }},
        {"date-time as integer", [&] { key.readInteger("When"); }},
        {"missing integer", [&] { key.readInteger("None"); }},
        {"missing Boolean", [&] { key.readBool("None"); }},
        {"missing date-time", [&] { key.readDateTime("None"); }},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the case's label to any failure reported inside the loop body.
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.read(), ERegistryException);
    }
    EXPECT_EQ(key.readString("None"), "") << "a missing string reads as empty";
    // The error is caught as EError. Its message must quote the value name in single quotes.
    try {
        key.readInteger("Text");
    } catch (const EError& e) {
        EXPECT_NE(std::string(e.what()).find("'Text'"), std::string::npos) << e.what();
    }
}

// Entries added straight through QSettings have no type prefix, are a list, or carry a prefix with
// a payload that does not parse. Each must throw when read with a type.
TEST_F(RegistryKeyTest, HandEditedEntriesAreOfNoType)
{
    {
        RegistryKey key(kPath);
        // The probe write makes the file and the group exist before QSettings writes into it.
        key.writeInteger("Probe", 1);
    }
    // QSettings in IniFormat opens the same file. The group string is the key path with '/' in
    // place of the backslashes and no leading delimiter.
    QSettings raw(RegistryKey::fileName(), QSettings::IniFormat);
    const QString group = "SOFTWARE/Lorvik/Tests/Vontel/A4/Param/";
    // "42" has no "int:" prefix, unlike what writeInteger stores, so it is an untyped entry.
    raw.setValue(group + "Plain", "42");
    // A QStringList is stored as a list, not as one prefixed text.
    raw.setValue(group + "List", QStringList{"int:1", "int:2"});
    // The prefixes are right but the payloads do not parse: "12x" is not a whole integer, "yes" is
    // not an accepted Boolean and "tomorrow" is no date-time.
    raw.setValue(group + "BadInt", "int:12x");
    raw.setValue(group + "BadBool", "bool:yes");
    raw.setValue(group + "BadDate", "datetime:tomorrow");
    // sync writes the QSettings changes to disk before a new RegistryKey reads the file.
    raw.sync();
    RegistryKey key(kPath);
    for (const char* name : {"Plain", "List", "BadInt"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(key.readInteger(name), ERegistryException);
    }
    EXPECT_THROW(key.readBool("BadBool"), ERegistryException);
    EXPECT_THROW(key.readDateTime("BadDate"), ERegistryException);
}

// deleteValue removes one value. deleteKey removes the key with its subkeys and leaves a sibling
// key alone.
TEST_F(RegistryKeyTest, DeleteValueAndKey)
{
    RegistryKey key(kPath);
    RegistryKey sub(QString(kPath) + "\\Sub");
    RegistryKey sibling("\\SOFTWARE\\Lorvik\\Tests\\Vontel\\A4\\Other");
    key.writeInteger("A", 1);
    key.writeInteger("B", 2);
    sub.writeInteger("C", 3);
    sibling.writeInteger("D", 4);
    // The comparison is not sorted, so valueNames must also give A before B here.
    EXPECT_EQ(key.valueNames(), (QStringList{"A", "B"})) << "a subkey's values are not the key's";
    key.deleteValue("A");
    EXPECT_FALSE(key.valueExists("A"));
    EXPECT_TRUE(key.valueExists("B"));
    key.deleteKey();
    EXPECT_FALSE(key.keyExists());
    EXPECT_FALSE(sub.valueExists("C")) << "subkeys go with the key";
    // The sibling differs from kPath only in its last part, and its value must survive deleteKey.
    EXPECT_EQ(sibling.readInteger("D"), 4);
    // SetUp only clears kPath, so the sibling is removed here.
    sibling.deleteKey();
}

// Key paths tolerate a missing leading delimiter, doubled delimiters and a trailing delimiter. A
// path with no name part is refused, and '/' is an ordinary character.
TEST_F(RegistryKeyTest, KeyPathsNormaliseDelimitersAndRefuseEmptyPaths)
{
    RegistryKey(kPath).writeInteger("X", 5);
    // No leading backslash, a doubled backslash and a trailing backslash all resolve to the same
    // key as kPath.
    EXPECT_EQ(RegistryKey("SOFTWARE\\\\Lorvik\\Tests\\Vontel\\A4\\Param\\").readInteger("X"), 5);
    // A path made only of delimiters leaves no part, and the constructor itself throws.
    EXPECT_THROW(RegistryKey("\\\\"), ERegistryException);
    // With '/' inside a part, "a/b" is one key name, so "\\Software\\a/b" and "\\Software\\a\\b"
    // are different keys.
    RegistryKey slash("\\Software\\a/b");
    slash.writeInteger("Y", 6);
    EXPECT_FALSE(RegistryKey("\\Software\\a\\b").valueExists("Y")) << "'/' is part of a key name";
    // Cleanup, since SetUp does not cover this path.
    slash.deleteKey();
}

// No flush happens between the write and the read, so a write through one object is visible to
// another object of the same process at once.
TEST_F(RegistryKeyTest, ObjectsOfOneProcessSeeEachOthersWrites)
{
    RegistryKey writer(kPath);
    RegistryKey reader(kPath);
    writer.writeString("Shared", "value");
    EXPECT_EQ(reader.readString("Shared"), "value");
}

// A plain file stands where the store's folder should be, so the file cannot be created and flush
// must report it.
TEST_F(RegistryKeyTest, FlushReportsAFileThatCannotBeWritten)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.path() + "/Lorvik"); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The variable is changed before the key is constructed.
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    {
        RegistryKey key(kPath);
        key.writeInteger("X", 1);
        // The write itself does not throw. The failure shows only at flush.
        EXPECT_THROW(key.flush(), ERegistryException);
    }
    qputenv("XDG_CONFIG_HOME", saved);
}

namespace {

// Points the store at a folder of its own for the scope.
class OwnConfigFolder {
public:
    // Sets XDG_CONFIG_HOME to the temporary directory and creates the store's subfolder in it.
    // Tests can then place registry.ini there themselves.
    OwnConfigFolder() : m_saved(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
        QDir().mkpath(m_dir.path() + "/Lorvik");
    }
    // The variable is restored in the destructor body, before the members, and with them the
    // directory, are destroyed.
    ~OwnConfigFolder() { qputenv("XDG_CONFIG_HOME", m_saved); }
    // The same file the store uses under the folder, matching the suffix checked by the first
    // test.
    QString file() const { return m_dir.path() + "/Lorvik/registry.ini"; }

private:
    // Declared before m_saved, so it is constructed first and destroyed last.
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes this an overwrite. ASSERT_TRUE here returns only from this helper, not from the
// calling test.
void WriteAll(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(IniTextCheck, FindsTheFirstLineThatDoesNotReadWhole)
{
    const struct {
        const char* name;
        const char* text;
        std::size_t line;
    } cases[] = {
        {"plain entries", "[A]\nx=int:1\n\n; note \"\n# note\n[B/C]\ny=\"str:a, b\"\n", 0},
        {"escaped quote inside quotes", "[A]\nx=\"str:a\\\"b;c\"\n", 0},
        {"CR LF and byte-order mark", "\xEF\xBB\xBF[A]\r\nx=str:1\r\n", 0},
        {"quote left open", "[A]\nx=str:1\ny=\"str:open\nz=str:3\n", 3},
        {"escaped closing quote leaves it open", "[A]\nx=\"str:a\\\"\n", 2},
        {"backslash joins the next line", "[A]\nx=str:1\\\ny=str:2\n", 2},
        {"line without '='", "[A]\nx=str:1\njunk\n", 3},
        {"section without ']'", "[A\nx=str:1\n", 1},
        {"'=' only inside quotes", "[A]\n\"x=1\"\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is checked under its label.
        EXPECT_EQ(FirstBrokenIniLine(c.text), c.line);
    }
}

// Text written by the store, including quotes, backslashes, a trailing backslash and INI
// characters, must pass FirstBrokenIniLine.
TEST(RegistryFile, WhatTheStoreWritesReadsWhole)
{
    OwnConfigFolder folder;
    {
        RegistryKey key("\\SOFTWARE\\Lorvik\\Tests\\Whole");
        key.writeString("Text", Awkward());
        key.writeString("Quotes", "\"\\\"\\");
        // A backslash left raw at a line's end would join the next line, as the "backslash joins
        // the next line" case shows.
        key.writeString("Trailing", "ends in a backslash\\");
        key.writeString("Semicolon", "a;b,c=d");
        key.flush();
    }
    const QByteArray bytes = ReadAll(folder.file());
    // The view is built from data and size, so it covers all the bytes rather than stopping at a
    // NUL.
    EXPECT_EQ(FirstBrokenIniLine(std::string_view(bytes.constData(), std::size_t(bytes.size()))), 0u) << bytes.constData();
    EXPECT_EQ(RegistryKey("\\SOFTWARE\\Lorvik\\Tests\\Whole").readString("Trailing"), "ends in a backslash\\");
}

// A damaged file is not read in part. Keys read as empty, this run's changes stay in memory, the
// file is never rewritten and the damage is reported once. Once repaired, the file is read and
// written again.
TEST(RegistryFile, AFileThatDoesNotReadWholeIsNeverWrittenBack)
{
    OwnConfigFolder folder;
    const QByteArray damaged = "[SOFTWARE/Lorvik/Tests/Vontel/A4/Param]\n"
                               "MainForm.PageIndex=int:12\n"
                               "MainForm.Memo=\"str:left open\n"
                               "[SOFTWARE/Lorvik/Vontel/A4/Params]\n"
                               "TCPPort=int:2002\n"
                               "[Software/Lorvik/Nimbar]\n"
                               "Login=str:user@example.ru\n";
    WriteAll(folder.file(), damaged);
    QStringList reports;
    RegistryKey::setDamageReporter([&](const QString& text) { reports << text; });
    {
        RegistryKey halvex("\\SOFTWARE\\Lorvik\\Vontel\\A4\\Params");
        // TCPPort follows the broken line. It must not be read even though its own line is fine.
        EXPECT_FALSE(halvex.valueExists("TCPPort")) << "defaults, not the half that was read";
        halvex.writeInteger("TCPPort", 4000);
        halvex.flush();
        RegistryKey nimbar("\\Software\\Lorvik\\Nimbar");
        // Another section that this run never touched also reads as empty.
        EXPECT_FALSE(nimbar.valueExists("Login"));
        EXPECT_EQ(halvex.readInteger("TCPPort"), 4000) << "this run's own changes are seen";
    }
    EXPECT_EQ(RegistryKey("\\SOFTWARE\\Lorvik\\Vontel\\A4\\Params").readInteger("TCPPort"), 4000);
    EXPECT_EQ(ReadAll(folder.file()), damaged);
    // One report covers several keys and a flush.
    ASSERT_EQ(reports.size(), 1) << "said once";
    EXPECT_TRUE(reports[0].contains(folder.file())) << reports[0].toStdString();
    // The report names the file and the broken line, 3.
    EXPECT_TRUE(reports[0].contains(QStringLiteral("строке 3"))) << reports[0].toStdString();

    // Repaired while the program runs: the next key reads it, and writes go to it again.
    QByteArray repaired = damaged;
    repaired.replace("\"str:left open", "str:closed");
    WriteAll(folder.file(), repaired);
    {
        // A key made after the repair reads the file as it now is.
        RegistryKey halvex("\\SOFTWARE\\Lorvik\\Vontel\\A4\\Params");
        EXPECT_EQ(halvex.readInteger("TCPPort"), 2002);
        halvex.writeInteger("CloseTimeout", 5);
        halvex.flush();
    }
    // No further report follows once the file reads whole.
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(RegistryKey("\\Software\\Lorvik\\Nimbar").readString("Login"), "user@example.ru");
    // Writes reach the file again after the repair.
    EXPECT_TRUE(ReadAll(folder.file()).contains("CloseTimeout=int:5"));
    RegistryKey::setDamageReporter({});
}

// A file that may not be written is no damage: its settings are read, and the report says they
// cannot be saved; the file stays as it is.
TEST(RegistryFile, AReadOnlyFileIsReadAndLeftAsItIs)
{
    // Setting the file read-only before any key exists makes it unwritable, not damaged.
    OwnConfigFolder folder;
    const QByteArray text = "[SOFTWARE/Lorvik/Vontel/A4/Params]\nTCPPort=int:2002\n";
    WriteAll(folder.file(), text);
    ASSERT_TRUE(QFile::setPermissions(folder.file(), QFile::ReadOwner | QFile::ReadUser));
    QStringList reports;
    RegistryKey::setDamageReporter([&](const QString& message) { reports << message; });
    {
        RegistryKey halvex("\\SOFTWARE\\Lorvik\\Vontel\\A4\\Params");
        EXPECT_EQ(halvex.readInteger("TCPPort"), 2002);
        halvex.writeInteger("TCPPort", 4000);
        EXPECT_EQ(halvex.readInteger("TCPPort"), 4000) << "this run's own changes are seen";
    }
    RegistryKey::setDamageReporter({});
    // Write permission is restored so the file can be compared and the temporary folder removed.
    QFile::setPermissions(folder.file(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(ReadAll(folder.file()), text);
    ASSERT_EQ(reports.size(), 1);
    // The report starts with the text saying the settings could not be saved to the file.
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Не удалось сохранить настройки в файл"))) << reports[0].toStdString();
    // It must not carry the format-error text used for damage.
    EXPECT_FALSE(reports[0].contains(QStringLiteral("ошибка формата")));
}

// The file is replaced by a new one: a file made read-only meanwhile is refused, as a plain write would
// be, and a file in a folder that may not be written is written in place.
TEST(RegistryFile, ASaveRefusesAReadOnlyFileAndWritesInPlaceInAReadOnlyFolder)
{
    // The entry sits in the top section, with the rest of the key path inside its key.
    const QByteArray stored = "[SOFTWARE]\nLorvik\\Tests\\Count=int:1\n";
    {
        OwnConfigFolder folder;
        WriteAll(folder.file(), stored);
        RegistryKey key("\\SOFTWARE\\Lorvik\\Tests");
        key.writeInteger("Count", 2);
        // The file becomes read-only after the write and before flush, so only the save meets it.
        ASSERT_TRUE(QFile::setPermissions(folder.file(), QFile::ReadOwner));
        EXPECT_THROW(key.flush(), ERegistryException);
        // Restored so the content can be read and the folder removed.
        QFile::setPermissions(folder.file(), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(ReadAll(folder.file()), stored);
    }
    // The superuser passes permission checks, so the read-only folder case cannot be set up.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write in any folder";
    OwnConfigFolder folder;
    WriteAll(folder.file(), stored);
    const QString lorvik = QFileInfo(folder.file()).path();
    // With read and search only, no new file can be made beside registry.ini. The save must
    // rewrite the file in place.
    ASSERT_TRUE(QFile::setPermissions(lorvik, QFile::ReadOwner | QFile::ExeOwner));
    {
        RegistryKey key("\\SOFTWARE\\Lorvik\\Tests");
        key.writeInteger("Count", 2);
        EXPECT_NO_THROW(key.flush());
    }
    QFile::setPermissions(lorvik, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Only the changed value differs from what was stored.
    EXPECT_EQ(ReadAll(folder.file()), "[SOFTWARE]\nLorvik\\Tests\\Count=int:2\n");
}

// What a program did not change is written back as it was stored, a value that does not load or is no
// UTF-8 included; what it changed is written as the form's writer writes it.
TEST(RegistryFile, EntriesNotChangedAreWrittenBackAsStored)
{
    // Each case holds one line the program does not change. That line must come back byte for byte
    // whether or not it loads, is UTF-8 or holds escapes or a comment.
    const struct {
        const char* name;
        QByteArray line;
    } cases[] = {
        {"a variant that does not load", "Lorvik\\Tests\\Kept=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5junk)"},
        {"a value that is no UTF-8", "Lorvik\\Tests\\Kept=str:\xff\xfe caf\xe9"},
        {"a key line with a NUL byte", QByteArray("Lorvik\\Te\0sts\\Kept=str:x", 25)},
        {"a value with escapes", "Lorvik\\Tests\\Kept=\"str:a, b\\t\\\"c\\\"\\x41\\0\""},
        {"a list and a comment", "Lorvik\\Tests\\Kept = a, b ; note"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnConfigFolder folder;
        // Each case gets its own folder and a file with the kept line, the value to change and a
        // second section after a blank line.
        const QByteArray stored = "[SOFTWARE]\n" + c.line + "\nLorvik\\Tests\\Count=int:1\n\n[Software]\nLorvik\\Nimbar\\Login=str:user\n";
        WriteAll(folder.file(), stored);
        {
            RegistryKey key("\\SOFTWARE\\Lorvik\\Tests");
            // Count is changed in place. Name is new, and its value holds a comma.
            key.writeInteger("Count", 2);
            key.writeString("Name", QStringLiteral("Касса, №1"));
            key.flush();
        }
        QByteArray expected = stored;
        // The expected text is the stored text with Count's line changed and Name's line inserted
        // right after it. The value is quoted because it holds a comma. The rest, the second
        // section included, stays as stored.
        expected.replace("Count=int:1\n", "Count=int:2\nLorvik\\Tests\\Name=\"str:\xD0\x9A\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0, \xE2\x84\x96\x31\"\n");
        EXPECT_EQ(ReadAll(folder.file()), expected);
        EXPECT_EQ(RegistryKey("\\SOFTWARE\\Lorvik\\Tests").readString("Name"), QStringLiteral("Касса, №1"));
    }
}

// The bytes cycle through 0x80 to 0xFF over 4 << 20 = 4194304 bytes. Each byte is invalid as UTF-8
// in its place, so re-encoding the value would grow the file.
TEST(RegistryFile, ALargeValueThatIsNoUtf8IsNotGrown)
{
    OwnConfigFolder folder;
    QByteArray big(4 << 20, '\0');
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char(0x80 + i % 0x80);
    const QByteArray stored = "[SOFTWARE]\nLorvik\\Tests\\Dump=str:" + big + "\n";
    WriteAll(folder.file(), stored);
    {
        RegistryKey key("\\SOFTWARE\\Lorvik\\Tests");
        // Each byte that is no UTF-8 reads as one character, so the lengths match.
        EXPECT_EQ(key.readString("Dump").size(), big.size()) << "each byte that is no UTF-8 reads as one character";
        key.writeInteger("Count", 1);
        key.flush();
    }
    // The big value is written back as stored, and the new Count line is appended after it.
    EXPECT_EQ(ReadAll(folder.file()), stored + "Lorvik\\Tests\\Count=int:1\n");
}

// A new file gets no group or other permissions. A mode the user sets is kept on rewrite. A
// symbolic link in the file's place is written through to its target.
TEST(RegistryFile, NewFileIsPrivateModeIsKeptAndALinkIsWrittenThrough)
{
    OwnConfigFolder folder;
    const QString path = "\\SOFTWARE\\Lorvik\\Tests\\Mode";
    {
        RegistryKey key(path);
        key.writeString("Login", "user@example.ru");
        key.flush();
    }
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    // The mask covers every group and other bit, and none may be set.
    EXPECT_EQ(QFile::permissions(folder.file()) & others, QFile::Permissions()) << "readable by its owner only";
    EXPECT_TRUE(QFile::permissions(folder.file()) & QFile::ReadOwner);

    // Group read is added to show that a rewrite keeps the mode it finds.
    QFile::setPermissions(folder.file(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                             QFile::ReadGroup);
    {
        RegistryKey key(path);
        key.writeInteger("Second", 2);
        key.flush();
    }
    EXPECT_TRUE(QFile::permissions(folder.file()) & QFile::ReadGroup) << "the mode set by the user is kept";

    // The file is a link to one kept elsewhere: the link stays and the target gets the value.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + "/registry.ini";
    // The real file moves to another directory, and a link takes its place.
    ASSERT_TRUE(QFile::rename(folder.file(), target));
    ASSERT_TRUE(QFile::link(target, folder.file()));
    {
        RegistryKey key(path);
        key.writeInteger("Third", 3);
        key.flush();
    }
    // The link is still a link after the save, and the target holds the new value.
    EXPECT_TRUE(QFileInfo(folder.file()).isSymLink());
    EXPECT_TRUE(ReadAll(target).contains("Third=int:3")) << ReadAll(target).constData();
}
