#pragma once
// What the marking-code pages show: the marking types of item code data, the separator marker of
// the code memo, and the result lines of a check, of the saved result, of the notification
// exchange and of the work with codes. Plain functions over the driver's values.
#include "Value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorbin {

// A marking type of item code data: the list text, its code, the hint shown for it.
struct TMarkingTypeItem {
    const char* text;
    int code;
    const char* hint;
};
const std::vector<TMarkingTypeItem>& MarkingTypeItems();
inline constexpr int kMarkingTypeGS1 = 17485;

// The group separator 0x1D as the user sees and types it.
inline constexpr char16_t kGroupSeparator = 0x1D;
QString GroupSeparatorsToMarkers(const QString& text);
// Every "<0x1D>", in any letter case, back into the byte.
QString MarkersToGroupSeparators(const QString& text);
// The memo's text with every CR LF (and the LF that a memo gives for it) removed.
QString CodeOfMemo(const QString& memoText);

// The text of a recognised type ("Распознанный тип КТ: " follows with it).
QString RecognisedTypeText(int markingType, int markingTypeEx);

// The values a recognition or a check leaves in the driver.
struct TMarkingCheck {
    int localResult = -1;
    int localError = 0;
    int markingType2 = 0;
    int serverError = -1;
    int checkingStatus = 0;
    QString tlvHex;
};
// The check lines; afterCheck picks the reason line's width (a check's is two blanks shorter).
QStringList CheckLines(const TMarkingCheck& check, bool afterCheck);
// One line per bit 0..4 of the checking status.
QStringList CheckingStatusLines(int status);
// "Сохраненный результат проверки КМ: " and the status lines.
QStringList SavedResultLines(int status);

struct TKMExchangeStatus {
    int messageState = 0;
    int messageCount = 0;
    int messageNumber = 0;
    vontel::Date date{};
    vontel::Date time{};
    int freeMemorySize = 0;
};
QStringList KMExchangeLines(const TKMExchangeStatus& status);

struct TMarkingWorkStatus {
    int checkStatus = 0;
    int notificationStatus = 0;
    int commandFlags = 0;
    int savedCount = 0;
    int realizationCount = 0;
    int storageSize = 0;
    int messageCount = 0;
};
QStringList MarkingWorkStatusLines(const TMarkingWorkStatus& status);

QStringList NotificationsBegunLines(int count, int number, int size);
// The block's bytes (8-bit text) as hex pairs under the block line.
QStringList NotificationBlockLines(int number, int offset, int size, const std::string& block);

} // namespace quorbin
