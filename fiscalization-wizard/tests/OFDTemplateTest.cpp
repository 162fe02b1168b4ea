/*
 * Tests of saving and loading the OFD template XML: the exact bytes written, including escaping,
 * and a round trip. Elements that are missing read as empty, another root element reads as no
 * template, and malformed or missing files raise EError. An external entity must not pull in a
 * file's text.
 */
#include "OFDTemplate.h"
#include "QtPrinters.h"

#include <EError.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellingo {
namespace {

TEST(OFDTemplate, WritesTheSixElementsInOrderAndReadsThemBack)
{
    // The name holds quotes and an ampersand, so the golden bytes show them escaped as &quot; and
    // &amp;.
    const TOFDTemplate values{"ofd.example", "21101", "ООО \"ОФД\" & Ко", "https://ofd.example", "7704211201",
                              "www.nalog.gov.ru"};
    QTemporaryDir dir;
    const QString file = dir.filePath("ofd.xml");
    SaveOFDTemplate(file, values);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.toStdString(),
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OFDParams>\n"
                         "    <OFDServer>ofd.example</OFDServer>\n    <OFDPort>21101</OFDPort>\n"
                         "    <OFDName>ООО &quot;ОФД&quot; &amp; Ко</OFDName>\n"
                         "    <OFDUrl>https://ofd.example</OFDUrl>\n    <INNOFD>7704211201</INNOFD>\n"
                         "    <TaxOfficeURL>www.nalog.gov.ru</TaxOfficeURL>\n</OFDParams>\n"));
    EXPECT_EQ(LoadOFDTemplate(file), values);
    // Only the target file remains in the folder, so the save leaves no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ofd.xml"}) << "no temporary left behind";
}

TEST(OFDTemplate, MissingElementsReadEmptyAndAnotherRootReadsNothing)
{
    const auto two = ParseOFDTemplate("<OFDParams><OFDName>ОФД</OFDName><INNOFD>7704211201</INNOFD></OFDParams>");
    ASSERT_TRUE(two);
    EXPECT_EQ(*two, (TOFDTemplate{"", "", "ОФД", "", "7704211201", ""}));
    // A different root element gives an empty optional, not an error.
    EXPECT_FALSE(ParseOFDTemplate("<Other><OFDName>x</OFDName></Other>"));
}

TEST(OFDTemplate, MalformedXmlRaisesTheReadersError)
{
    try {
        // OFDName is never closed, so the reader reports the error and it reaches the caller as
        // EError.
        ParseOFDTemplate("<OFDParams><OFDName>x</OFDParams>");
        FAIL() << "no error";
    } catch (const common::EError& e) {
        EXPECT_NE(std::string(e.what()).find("Ошибка чтения XML"), std::string::npos) << e.what();
    }
    QTemporaryDir dir;
    EXPECT_THROW(LoadOFDTemplate(dir.filePath("missing.xml")), common::EError);
}

TEST(OFDTemplate, AnExternalEntityIsNotFetched)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath("secret.txt");
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("top secret");
    }
    // The DOCTYPE declares an entity that points at the secret file; the test passes if parsing
    // throws or if the name read back lacks the file's text.
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE OFDParams [<!ENTITY x SYSTEM \"file://" +
                           secret.toUtf8() + "\">]>\n<OFDParams><OFDName>a&x;b</OFDName></OFDParams>";
    std::optional<TOFDTemplate> values;
    try {
        values = ParseOFDTemplate(xml);
    } catch (const common::EError&) {
        return; // refusing the document is as good
    }
    ASSERT_TRUE(values);
    EXPECT_EQ(values->OFDName.indexOf("secret"), -1) << values->OFDName.toStdString();
}

} // namespace
} // namespace pellingo
