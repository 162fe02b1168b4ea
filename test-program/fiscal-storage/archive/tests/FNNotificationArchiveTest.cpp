// The notification archive file without a window: the CRC vector and its skipped bytes, the list's
// ownership, the file's bytes at every offset, no file for an empty list.
#include "Cp1251.h"
#include "EError.h"
#include "NotificationCrc.h"
#include "untFNNotificationArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorbin {
namespace {

// A notification of size bytes carrying its own CRC at offsets 2 and 3.
std::string NoticeWithCRC(std::string bytes)
{
    const std::uint16_t crc = common::NotificationCRC(bytes);
    bytes[2] = static_cast<char>(crc & 0xFF);
    bytes[3] = static_cast<char>(crc >> 8);
    return bytes;
}

std::uint32_t Le32(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST(NotificationCrc, CatalogueVectorAndSkippedBytes)
{
    // CRC-16/CCITT-FALSE of "123456789" is 0x29B1; bytes 2 and 3 are left out, so put two there.
    EXPECT_EQ(common::NotificationCRC("12xx3456789"), 0x29B1);
    EXPECT_EQ(common::NotificationCRC(std::string("12\x00\x00" "3456789", 11)), 0x29B1);
    EXPECT_EQ(common::StoredNotificationCRC(std::string("\x01\x02\x34\x12", 4)), 0x1234);
    // Under 4 bytes the stored CRC is 0.
    EXPECT_EQ(common::StoredNotificationCRC("abc"), 0);
}

TEST(NotificationArchive, AddChecksTheCrc)
{
    TFNNotificationArchive archive("p", "r", "s", 2);
    archive.Add(1, NoticeWithCRC(std::string(10, '\x05')));
    // Shorter than 4 bytes: checked against 0, which "\x01" is not.
    try {
        archive.Add(7, "\x01");
        FAIL() << "no error";
    } catch (const common::EError& e) {
        EXPECT_STREQ(e.what(), "Notification 7: Invalid CRC");
    }
    // The failed one stays in the list.
    ASSERT_EQ(archive.Notifications().Count(), 2);
    EXPECT_EQ(archive.Notifications().Items(1)->Number, 7);
}

TEST(Notifications, OwnerMovesItemsBetweenLists)
{
    TNotifications a;
    TNotifications b;
    auto* one = new TNotification(&a);
    auto* two = new TNotification(&a);
    one->SetOwner(&b);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Items(0), two);
    EXPECT_EQ(b.Items(0), one);
    one->SetOwner(&b); // the same owner: nothing moves
    EXPECT_EQ(b.Count(), 1);
    delete two; // leaves its list
    EXPECT_EQ(a.Count(), 0);
    b.Clear();
    EXPECT_EQ(b.Count(), 0);
}

TEST(NotificationArchive, FileBytesAtEveryOffset)
{
    QTemporaryDir dir;
    const std::string first = NoticeWithCRC(std::string("\x10\x20\x00\x00\xAA\xBB", 6));
    const std::string second = NoticeWithCRC(std::string("\x30\x40\x00\x00\xCC", 5));
    // A program name over 256 bytes is cut; the registration number is padded.
    const std::string longName(300, 'N');
    TFNNotificationArchive archive(longName, "0000000001012345", "9999078900001234567", 0x1102);
    archive.Add(14, first);
    archive.Add(9, second);
    const QString path = dir.filePath(QStringLiteral("a.report"));
    archive.SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray read = file.readAll();
    const std::string bytes(read.constData(), static_cast<std::size_t>(read.size()));
    ASSERT_EQ(bytes.size(), 375u + 6 + 5);
    const std::string title = common::Utf8ToCp1251("Отчет о реализации маркированного товара");
    ASSERT_EQ(title.size(), 40u);
    EXPECT_EQ(bytes.substr(0, 66), title + std::string(26, ' '));
    EXPECT_EQ(bytes.substr(66, 256), std::string(256, 'N'));
    EXPECT_EQ(bytes.substr(322, 20), "0000000001012345    ");
    EXPECT_EQ(bytes.substr(342, 16), "9999078900001234"); // cut to its field
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[358]), 0x02);
    // First and last in reading order, not the smallest and largest.
    EXPECT_EQ(Le32(bytes, 359), 14u);
    EXPECT_EQ(Le32(bytes, 363), 9u);
    EXPECT_EQ(Le32(bytes, 367), 2u);
    EXPECT_EQ(Le32(bytes, 371), 0u);
    EXPECT_EQ(bytes.substr(375), first + second);
    // Nothing left under a temporary name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.report")});
}

TEST(NotificationArchive, EmptyListWritesNoFile)
{
    QTemporaryDir dir;
    TFNNotificationArchive archive("p", "r", "s", 4);
    const QString path = dir.filePath(QStringLiteral("none.report"));
    try {
        archive.SaveToFile(path);
        FAIL() << "no error";
    } catch (const common::EError& e) {
        EXPECT_STREQ(e.what(), "Нет ни одного уведомления");
    }
    EXPECT_FALSE(QFile::exists(path));
    // A folder that does not exist: the file error, nothing made.
    archive.Add(1, NoticeWithCRC("abcdef"));
    EXPECT_THROW(archive.SaveToFile(dir.filePath(QStringLiteral("no/such/x.report"))), common::EError);
}

} // namespace
} // namespace quorbin
