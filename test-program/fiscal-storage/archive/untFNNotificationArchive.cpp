/*
 * Builds the archive file in memory and writes it. Add appends each notification to the owned list
 * and checks its CRC. FileBytes lays out the 375-byte header and then every notification's data in
 * list order. SaveToFile writes those bytes through QSaveFile. FileBytes throws on an empty list
 * before SaveToFile opens anything, so no file is made then.
 */
#include "untFNNotificationArchive.h"

#include "Cp1251.h"
#include "EError.h"
#include "LangUtils.h"

#include <QSaveFile>

namespace quorbin {

namespace {

constexpr char kTitle[] = "Отчет о реализации маркированного товара";
constexpr std::size_t kTitleWidth = 66;
constexpr std::size_t kProgNameWidth = 256;
constexpr std::size_t kRNMWidth = 20;
constexpr std::size_t kSerialWidth = 16;

// Low byte first: 14 becomes 0E 00 00 00.
void PutInt32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

std::string AddFinalSpaces(std::string s, std::size_t width)
{
    // resize both cuts and pads: a 16-byte registration number gets four spaces to fill 20, and a
    // 19-byte serial keeps only its first 16.
    s.resize(width, ' ');
    return s;
}

TFNNotificationArchive::TFNNotificationArchive(std::string AProgName, std::string ARNM, std::string AFNSerial,
                                               std::uint32_t AFFDVersion)
    : FProgName(std::move(AProgName))
    , FRNM(std::move(ARNM))
    , FFNSerial(std::move(AFNSerial))
    , FFFDVersion(AFFDVersion)
    , FNotifications(std::make_unique<TNotifications>())
{
}

TFNNotificationArchive::~TFNNotificationArchive() = default;

void TFNNotificationArchive::Add(std::int32_t ANumber, std::string AData)
{
    // Constructing the item with the list as owner appends it, so it is already listed when the
    // CRC check below throws.
    auto* item = new TNotification(FNotifications.get());
    item->Number = ANumber;
    item->Data = std::move(AData);
    if (item->CRC() != item->StoredCRC()) throw common::EError("Notification " + std::to_string(ANumber) + ": Invalid CRC");
}

std::string TFNNotificationArchive::FileBytes() const
{
    const TNotifications& list = *FNotifications;
    if (list.Count() == 0) throw common::EError(common::GetRes("Нет ни одного уведомления"));
    std::string out;
    out += AddFinalSpaces(common::Utf8ToCp1251(kTitle), kTitleWidth);
    out += AddFinalSpaces(FProgName, kProgNameWidth);
    out += AddFinalSpaces(FRNM, kRNMWidth);
    out += AddFinalSpaces(FFNSerial, kSerialWidth);
    // Only the low byte is written: 0x1102 becomes 0x02.
    out.push_back(static_cast<char>(FFFDVersion & 0xFF));
    // These are the first and last items in list order, which is the order of Add, not the lowest
    // and highest numbers.
    PutInt32(out, static_cast<std::uint32_t>(list.Items(0)->Number));
    PutInt32(out, static_cast<std::uint32_t>(list.Items(list.Count() - 1)->Number));
    PutInt32(out, static_cast<std::uint32_t>(list.Count()));
    PutInt32(out, GetCRC());
    for (int i = 0; i < list.Count(); ++i) out += list.Items(i)->Data;
    return out;
}

void TFNNotificationArchive::SaveToFile(const QString& AFileName) const
{
    const std::string bytes = FileBytes();
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) || !file.commit())
        throw common::EError((AFileName + QStringLiteral(": ") + file.errorString()).toStdString());
}

} // namespace quorbin
