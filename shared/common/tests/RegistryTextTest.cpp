// registry.ini's text layer against the INI reader and writer that made the files programs have today:
// the same entries read with the same values, and a text written with the same bytes.
#include "RegistryText.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace common;

namespace {

// A file of its own for each use, holding the content: the reader keeps what it read of a file by its name.
QString FreshFile(const QTemporaryDir& dir, const QByteArray& content = {})
{
    // The counter only grows, so no two calls in the process ever produce the same name, even in
    // different temporary directories.
    static int count = 0;
    const QString name = dir.filePath(QStringLiteral("settings-%1.ini").arg(++count));
    QFile file(name);
    // With empty content no file is created at all. The writer test relies on that to start from
    // no file. The QFile closes when it goes out of scope, before the name is returned.
    if (!content.isEmpty() && file.open(QIODevice::WriteOnly)) file.write(content);
    return name;
}

// Each entry of the text as the form's reader gives it: missing (invalid), text, or something else.
void ExpectReadAsTheReaderDoes(const QByteArray& content, const QStringList& keys)
{
    // The directory is declared first, so it outlives the reader within this helper.
    QTemporaryDir dir;
    const QSettings reader(FreshFile(dir, content), QSettings::IniFormat);
    // Only texts the reader accepts are used here, so its status must be NoError.
    ASSERT_EQ(reader.status(), QSettings::NoError);
    const RegistryText text(content);
    // brokenLine of 0 means the whole text reads.
    EXPECT_EQ(text.brokenLine(), 0u);
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        // RegistryText must agree with QSettings on whether each key exists.
        EXPECT_EQ(text.contains(key), reader.contains(key));
        const QVariant value = reader.value(key);
        // Only values QSettings gives as a QString are compared as text. For any other type, such
        // as a list, a size, a byte array or an invalid value, text() must give nullopt.
        if (value.typeId() == QMetaType::QString) EXPECT_EQ(text.text(key), value.toString());
        else EXPECT_EQ(text.text(key), std::nullopt) << value.typeName();
    }
}

} // namespace

TEST(RegistryText, ReadsValuesAsTheFormsReaderDoes)
{
    const struct {
        const char* name;
        QByteArray value;
    } cases[] = {
        {"plain", "str:abc"},
        {"spaces around", "  str: a b \t "},
        {"quoted spaces", "\"  str:x  \"  "},
        {"simple escapes", "str:\\a\\b\\f\\n\\r\\t\\v\\\"\\?\\'\\\\ "},
        {"hex and octal escapes", "str:\\x41\\x4a4b\\101\\0\\x"},
        {"escape at the end", "str:a \\x41"},
        {"escaped space at the end", "str:a\\x20 "},
        {"unknown escape", "str:\\q\\z"},
        {"a list", "str:a, b"},
        {"a quoted comma", "\"str:a, b\""},
        {"half quoted", "str:\"a\" b"},
        {"a NUL marked", "@String(str:a\\0b)"},
        {"doubled at sign", "@@str"},
        {"other at sign", "@other"},
        {"a variant that does not load", "@Variant(junk)"},
        {"a variant holding a text", "@Variant(\\0\\0\\0\\n\\0\\0\\0\\x4\\0x)"},
        {"invalid", "@Invalid()"},
        {"bytes", "@ByteArray(x)"},
        {"a size", "@Size(10 20)"},
        {"a size of one number", "@Size(10)"},
        {"a rectangle", "@Rect(1 2 3 4)"},
        {"a point", "@Point(1 2)"},
        {"no UTF-8", "str:\xff\xfe caf\xe9"},
        {"UTF-8 cut at the end", "str:\xe2\x82"},
        {"UTF-8 cut by an escape", "str:\xe2\\x41\x82\xac"},
        {"a comment after it", "str:a;b"},
        {"a quoted semicolon", "\"str:a;b\""},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each value sits under the key K in section SOFTWARE, which QSettings addresses as the
        // group "SOFTWARE/Lorvik/K".
        ExpectReadAsTheReaderDoes("[SOFTWARE]\nLorvik\\K=" + c.value + "\n", {"SOFTWARE/Lorvik/K"});
    }
}

// Each content is checked only against QSettings' own answer for the keys listed. Those keys cover
// sections, escapes, white space, duplicate lines and byte-order marks.
TEST(RegistryText, ReadsKeysAsTheFormsReaderDoes)
{
    const struct {
        const char* name;
        QByteArray content;
        QStringList keys;
    } cases[] = {
        {"general sections", "k=str:0\n[General]\nk=str:1\n[%General]\nk=str:2\n", {"k", "General/k"}},
        {"a section with a group", "[SOFTWARE\\Lorvik]\nK=str:1\n", {"SOFTWARE/Lorvik/K"}},
        {"keys with an empty part", "plain=1\n[]\nplain=0\n[SOFTWARE]\n\\Lorvik\\K=str:1\n", {"plain", "SOFTWARE/Lorvik/K"}},
        {"escaped characters",
         "[SOFTWARE]\nLorvik\\%U041A%20x=str:1\nLorvik\\%2525=str:2\nLorvik\\%zz%2=str:3\n",
         {QStringLiteral("SOFTWARE/Lorvik/К x"), "SOFTWARE/Lorvik/%25", "SOFTWARE/Lorvik/%zz%2"}},
        {"a key that is no UTF-8", "[SOFTWARE]\nLorvik\\K\xff=str:1\n", {QStringLiteral("SOFTWARE/Lorvik/K\uFFFD")}},
        {"a key with a NUL", QByteArray("[SOFTWARE]\nLorvik\\K\0Z=str:1\n", 27),
         {QStringLiteral("SOFTWARE/Lorvik/K") + QChar(0) + u'Z'}},
        {"spaces around the key", "[SOFTWARE]\n  Lorvik\\K \t= str:1\n", {"SOFTWARE/Lorvik/K"}},
        {"other white space around the key", "[SOFTWARE]\n\vLorvik\\K\f\v=\vstr:1\v\n", {"SOFTWARE/Lorvik/K"}},
        {"the last line holds", "[SOFTWARE]\nLorvik\\K=str:1\nLorvik\\K=str:2\n[Other]\nx=1\n[SOFTWARE]\nLorvik\\K=str:3\n",
         {"SOFTWARE/Lorvik/K", "Other/x"}},
        {"a carriage return ends a line", "[SOFTWARE]\nLorvik\\K=str:a\rLorvik\\L=str:b\r\n", {"SOFTWARE/Lorvik/K", "SOFTWARE/Lorvik/L"}},
        {"comments", "; note\n[SOFTWARE] ; note\nLorvik\\K=str:1 ; note=2\n", {"SOFTWARE/Lorvik/K"}},
        {"byte-order mark", "\xEF\xBB\xBF[SOFTWARE]\nLorvik\\K=str:1\n", {"SOFTWARE/Lorvik/K"}},
        // The mark belongs to the first line: a second one, or blanks after it, are part of its key.
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBFze=str:1\nze=str:2\n", {QStringLiteral("\uFEFFze"), "ze"}},
        {"blanks after the byte-order mark", "\xEF\xBB\xBF  ze=str:1\n", {"  ze"}},
        {"a byte-order mark before a later key", "\xEF\xBB\xBF\n\xEF\xBB\xBFze=str:1\n", {"ze"}},
    };
    // Every listed key of each case goes through the same comparison with QSettings.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReadAsTheReaderDoes(c.content, c.keys);
    }
}

// A section the form's reader refuses; lines it passes over or joins, which the store takes for damage
// too (text added after a line that joins the next would become part of it).
TEST(RegistryText, RefusesBrokenLines)
{
    // Each case gives the line brokenLine must report and whether QSettings itself reports
    // FormatError. The false cases are texts the reader accepts but the store treats as damage.
    const struct {
        const char* content;
        std::size_t line;
        bool readerRefuses;
    } cases[] = {
        {"[General;]\nk=1\n", 1, true},
        {"[SOFTWARE]\n[SOFTWARE\nk=1\n", 2, true},
        {"[SOFTWARE]\nLorvik\\K=str:1\njunk\n", 3, false},
        {"[SOFTWARE]\n\"k=1\"\n", 2, false},
        {"[SOFTWARE]\n# note\n", 2, false},
        {"[SOFTWARE\"]\nk=\"1\n", 1, false},
        {"[SOFTWARE]\nk=1\\\nj=2\n", 2, false},
        {"[SOFTWARE]x\\", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(RegistryText(c.content).brokenLine(), c.line);
        QTemporaryDir dir;
        // The store's verdict is compared with FormatError, so both directions are checked.
        EXPECT_EQ(QSettings(FreshFile(dir, c.content), QSettings::IniFormat).status() == QSettings::FormatError, c.readerRefuses);
    }
}

// A value set in an empty text makes the file the form's writer makes, and reads back.
TEST(RegistryText, WritesAsTheFormsWriterDoes)
{
    // The literal is split after "\x01" so that 'f' is not read as another hex digit of the
    // escape. The same holds for "\x1f" "c" below. The value holds a control character, a tab, a
    // newline, a carriage return, a quote, a backslash, Cyrillic, a non-BMP character, DEL and
    // U+0080.
    QString awkward = QStringLiteral("\x01" "f\ttab\nnew\rret\"quote\\back Жук ");
    awkward += QString::fromUcs4(U"\U0001F600");
    awkward += QChar(0x7f);
    awkward += QChar(0x80);
    const QString withNul = QStringLiteral("str:a") + QChar(0) + QStringLiteral("1ab\x1f" "c");
    // Several cases share a key, but each runs in a fresh file.
    const struct {
        QString key;
        QString text;
    } cases[] = {
        {"SOFTWARE/Lorvik/A4/Port", "int:4000"},
        {"SOFTWARE/Lorvik/A4/Text", "str: lead"},
        {"SOFTWARE/Lorvik/A4/Text", "str:trail "},
        {"SOFTWARE/Lorvik/A4/Text", "str:a,b;c=d"},
        {"SOFTWARE/Lorvik/A4/Text", "@at"},
        {"SOFTWARE/Lorvik/A4/Text", "@Variant(x)"},
        {"SOFTWARE/Lorvik/A4/Text", withNul},
        {"SOFTWARE/Lorvik/A4/Text", awkward},
        {"SOFTWARE/Lorvik/A4/Text", ""},
        {QStringLiteral("Software/Lorvik/Ключ %25 x/Name.a-b_c d"), "bool:1"},
        {"General/x", "str:1"},
        {"top", "str:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " = " + c.text.toStdString());
        QTemporaryDir dir;
        // With no content, FreshFile leaves no file, so QSettings writes a new one.
        const QString name = FreshFile(dir);
        // The temporary QSettings is destroyed at the end of this statement, and its destructor
        // writes the file.
        QSettings(name, QSettings::IniFormat).setValue(c.key, c.text);
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();

        // A default RegistryText starts as an empty text.
        RegistryText text;
        text.setText(c.key, c.text);
        // The bytes must equal what QSettings wrote.
        EXPECT_EQ(text.content(), written);
        // The written bytes must also read back as the same text.
        EXPECT_EQ(RegistryText(written).text(c.key), c.text);
    }
}

// The stored text uses CRLF line ends, a comment line, a duplicated key B, a subgroup Sub and a
// last line with no line end. Each change must alter only the lines of the key it touches.
TEST(RegistryText, ChangesOnlyTheLinesOfWhatChanges)
{
    const QByteArray stored = "; kept\r\n[SOFTWARE]\r\nLorvik\\A=int:1 ; note\r\nLorvik\\B = \"str:x\"\r\nLorvik\\B=str:y\r\n"
                              "Lorvik\\Sub\\C=int:3\r\n\r\n[Software]\r\nLorvik\\D=int:4";
    const struct {
        const char* name;
        std::function<void(RegistryText&)> change;
        QByteArray expected;
    } cases[] = {
        {"a value set: the last of its lines holds it, the others go", [](RegistryText& t) { t.setText("SOFTWARE/Lorvik/B", "str:z"); },
         "; kept\r\n[SOFTWARE]\r\nLorvik\\A=int:1 ; note\r\nLorvik\\B=str:z\r\n"
         "Lorvik\\Sub\\C=int:3\r\n\r\n[Software]\r\nLorvik\\D=int:4"},
        {"a key added to its section", [](RegistryText& t) { t.setText("SOFTWARE/Lorvik/E", "int:5"); },
         "; kept\r\n[SOFTWARE]\r\nLorvik\\A=int:1 ; note\r\nLorvik\\B = \"str:x\"\r\nLorvik\\B=str:y\r\n"
         "Lorvik\\Sub\\C=int:3\r\nLorvik\\E=int:5\r\n\r\n[Software]\r\nLorvik\\D=int:4"},
        {"a key added to the section at the end", [](RegistryText& t) { t.setText("Software/Lorvik/E", "int:5"); },
         "; kept\r\n[SOFTWARE]\r\nLorvik\\A=int:1 ; note\r\nLorvik\\B = \"str:x\"\r\nLorvik\\B=str:y\r\n"
         "Lorvik\\Sub\\C=int:3\r\n\r\n[Software]\r\nLorvik\\D=int:4\nLorvik\\E=int:5\n"},
        {"a new section", [](RegistryText& t) { t.setText("Other/E", "int:5"); },
         "; kept\r\n[SOFTWARE]\r\nLorvik\\A=int:1 ; note\r\nLorvik\\B = \"str:x\"\r\nLorvik\\B=str:y\r\n"
         "Lorvik\\Sub\\C=int:3\r\n\r\n[Software]\r\nLorvik\\D=int:4\n\n[Other]\nE=int:5\n"},
        {"a value removed with its line end", [](RegistryText& t) { t.remove("SOFTWARE/Lorvik/A"); },
         "; kept\r\n[SOFTWARE]\r\n; note\r\nLorvik\\B = \"str:x\"\r\nLorvik\\B=str:y\r\n"
         "Lorvik\\Sub\\C=int:3\r\n\r\n[Software]\r\nLorvik\\D=int:4"},
        {"a group removed with its subgroups", [](RegistryText& t) { t.removeGroup("SOFTWARE/Lorvik"); },
         "; kept\r\n[SOFTWARE]\r\n; note\r\n\r\n[Software]\r\nLorvik\\D=int:4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryText text(stored);
        c.change(text);
        EXPECT_EQ(text.content(), c.expected);
    }
    // Unchanged text is returned exactly as stored.
    const RegistryText text(stored);
    EXPECT_EQ(text.content(), stored);
    // childKeys gives direct children only, A and B, while C sits in Sub.
    EXPECT_EQ(text.childKeys("SOFTWARE/Lorvik"), (QStringList{"A", "B"}));
    EXPECT_TRUE(text.hasEntriesIn("SOFTWARE/Lorvik/Sub"));
    // Group matching is by whole parts, so "SOFTWARE/Lorv" matches nothing.
    EXPECT_FALSE(text.hasEntriesIn("SOFTWARE/Lorv"));
}

// A section in two parts: a new key goes after the last line left in its later part, whatever went
// before it, and a key with lines in both parts keeps the later one.
TEST(RegistryText, NewKeysGoAfterTheLastLineLeftInTheirSection)
{
    // SOFTWARE appears twice, with A in both parts, so each case shows where a new key lands and
    // which line of A survives.
    const QByteArray stored = "[SOFTWARE]\nLorvik\\A=int:1\nLorvik\\B=int:2\n\n[Other]\nx=1\n[SOFTWARE]\nLorvik\\A=int:3\n"
                              "Lorvik\\C=int:4\n";
    const struct {
        const char* name;
        std::function<void(RegistryText&)> change;
        QByteArray expected;
    } cases[] = {
        {"the section's last line removed",
         [](RegistryText& t) {
             // With C removed, D goes right after A=int:3, the last line left in the later part.
             t.remove("SOFTWARE/Lorvik/C");
             t.setText("SOFTWARE/Lorvik/D", "int:5");
         },
         "[SOFTWARE]\nLorvik\\A=int:1\nLorvik\\B=int:2\n\n[Other]\nx=1\n[SOFTWARE]\nLorvik\\A=int:3\nLorvik\\D=int:5\n"},
        {"a key with lines in both parts set",
         [](RegistryText& t) {
             // Setting A removes its earlier line and rewrites the later one in place. D then goes
             // after C.
             t.setText("SOFTWARE/Lorvik/A", "int:6");
             t.setText("SOFTWARE/Lorvik/D", "int:5");
         },
         "[SOFTWARE]\nLorvik\\B=int:2\n\n[Other]\nx=1\n[SOFTWARE]\nLorvik\\A=int:6\nLorvik\\C=int:4\nLorvik\\D=int:5\n"},
        {"the later part emptied", [](RegistryText& t) {
             // Emptying the group leaves both section headers. D still goes into the later part.
             t.removeGroup("SOFTWARE/Lorvik");
             t.setText("SOFTWARE/Lorvik/D", "int:5");
         },
         "[SOFTWARE]\n\n[Other]\nx=1\n[SOFTWARE]\nLorvik\\D=int:5\n"},
        {"a key added and removed again", [](RegistryText& t) {
             // A key added and then removed leaves no line behind. E goes after C.
             t.setText("SOFTWARE/Lorvik/D", "int:5");
             t.remove("SOFTWARE/Lorvik/D");
             t.setText("SOFTWARE/Lorvik/E", "int:7");
         },
         "[SOFTWARE]\nLorvik\\A=int:1\nLorvik\\B=int:2\n\n[Other]\nx=1\n[SOFTWARE]\nLorvik\\A=int:3\nLorvik\\C=int:4\n"
         "Lorvik\\E=int:7\n"},
    };
    // Each case starts from a fresh copy of the stored text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryText text(stored);
        c.change(text);
        EXPECT_EQ(text.content(), c.expected);
    }
}
