/*
 * Tests ErrorLog against files in a temporary folder. They cover the entry layout, appends
 * accumulating in order, owner-only permissions, the file being the ANSI text with whole blocks
 * enciphered, cutting at a NUL, deletion, and a write failure reaching the caller. Each fixture
 * test gets a fresh folder and an ErrorLog bound to a file in it.
 */
#include "ErrorLog.h"

#include "RC5.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace nimbar {
namespace {

// Same characters as the default pass string in LogSettings.h.
const std::string kPass = "4kvprew62-9tmo3Zqelfy_8bnuHrwsak5Jdcxtog.170!";

class ErrorLogTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Comes after dir because members are initialised in declaration order.
    QString fileName = dir.filePath(QStringLiteral("ERROR_LOG_Nimbar.rep"));
    ErrorLog log{fileName, kPass};

    QByteArray FileBytes() const
    {
        QFile f(fileName);
        // Empty when the file cannot be opened, so a missing file reads as no bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST(ErrorLogFormat, EntryLayout)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString entry = FormatLogEntry(QStringLiteral("APP EXCEPT boom\r\n"), false, 0xABC12u, when);
    // The date is formatted the way the log formats it, so the check holds under any system
    // locale.
    const QString date = QLocale::system().toString(when.date(), QLocale::ShortFormat);
    EXPECT_EQ(entry, QStringLiteral("--------------ABC12---------------\r\nAPP EXCEPT boom\r\n\r\n===") + date +
                         QStringLiteral(" 14:07:09===\r\n"));
    // With extraLines, the date line's own CRLF is followed by three more.
    EXPECT_TRUE(FormatLogEntry(QStringLiteral("x"), true, 1, when).endsWith(QStringLiteral("===\r\n\r\n\r\n\r\n")));
}

TEST_F(ErrorLogTest, TwoAppendsGiveOneFileWithBothEntriesInOrder)
{
    log.AppendLog(QStringLiteral("APP EXCEPT first\r\n"), false);
    log.AppendLog(QStringLiteral("POST EXCEPT second\r\nURL=u\r\nDATA=d\r\nRESULT="), true);

    const QString text = log.ReadText();
    static const QRegularExpression entry(
        QStringLiteral("^--------------[0-9A-F]+---------------\r\nAPP EXCEPT first\r\n\r\n===[^\r\n]+===\r\n"
                       "--------------[0-9A-F]+---------------\r\nPOST EXCEPT second\r\nURL=u\r\nDATA=d\r\n"
                       "RESULT=\r\n===[^\r\n]+===\r\n\r\n\r\n\r\n$"));
    EXPECT_TRUE(entry.match(text).hasMatch()) << text.toStdString();
}

TEST_F(ErrorLogTest, FileIsReadableByItsOwnerOnly)
{
    log.AppendLog(QStringLiteral("POST EXCEPT x\r\nURL=u\r\nDATA={\"Email\":\"user@example.ru\"}\r\nRESULT="), true);
    log.AppendLog(QStringLiteral("APP EXCEPT second\r\n"), false);
    // The User flags describe the current user, who owns the file, so they are masked out and only
    // the owner bits are compared.
    EXPECT_EQ(QFile::permissions(fileName) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(ErrorLogTest, FileIsTheAnsiTextWithWholeBlocksEncrypted)
{
    const QString entry = QStringLiteral("Ошибка при обращении на сервер. tail");
    log.AppendLog(entry, false);
    const QByteArray bytes = FileBytes();
    const QString text = log.ReadText();
    // One byte per character in the ANSI code page, no header and no padding.
    ASSERT_EQ(bytes.size(), text.size());
    EXPECT_FALSE(bytes.contains("--------------"));
    // The last size % 8 bytes are not enciphered, and the entry ends in ASCII, so they match the
    // text's Latin-1 ending.
    const int tail = int(bytes.size() % 8);
    EXPECT_EQ(bytes.right(tail), text.right(tail).toLatin1());
}

TEST_F(ErrorLogTest, CyrillicEntryReadsBackAfterLaterEntries)
{
    const QString cyrillic = QStringLiteral("Не удалось подключиться к серверу! ёЁ №");
    log.AppendLog(cyrillic, false);
    for (int i = 0; i < 3; ++i)
        log.AppendLog(QStringLiteral("entry %1").arg(i), i % 2 == 0);
    const QString text = log.ReadText();
    EXPECT_TRUE(text.contains(cyrillic + QStringLiteral("\r\n===")));
    EXPECT_EQ(text.count(QStringLiteral("---------------\r\n")), 4);
}

TEST_F(ErrorLogTest, TextEndsAtTheFirstNul)
{
    // A file whose decrypted text holds a NUL: the entry is appended after what stands before it.
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written directly with EncryptLogText, which enciphers the NUL and the junk along with the
    // rest.
    f.write(EncryptLogText(QStringLiteral("kept") + QChar(0) + QStringLiteral("junk after the end"), kPass));
    f.close();
    log.AppendLog(QStringLiteral("next"), false);
    const QString text = log.ReadText();
    // The new entry starts right after "kept", so nothing from the NUL onward survived the
    // rewrite.
    EXPECT_TRUE(text.startsWith(QStringLiteral("kept--------------")));
    EXPECT_FALSE(text.contains(QStringLiteral("junk")));
}

TEST_F(ErrorLogTest, DeleteStartsAFreshLog)
{
    log.AppendLog(QStringLiteral("old"), false);
    log.DeleteLogFile();
    EXPECT_FALSE(QFile::exists(fileName));
    EXPECT_EQ(log.ReadText(), QString());
    log.AppendLog(QStringLiteral("new"), false);
    EXPECT_FALSE(log.ReadText().contains(QStringLiteral("old")));
}

TEST_F(ErrorLogTest, WriteErrorReachesTheCaller)
{
    // The parent folders do not exist, so opening the save file fails and Fail throws.
    ErrorLog broken(dir.filePath(QStringLiteral("missing/folder/log.rep")), kPass);
    EXPECT_THROW(broken.AppendLog(QStringLiteral("x"), false), std::runtime_error);
}

} // namespace
} // namespace nimbar
