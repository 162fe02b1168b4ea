#pragma once
// The texts of the regional pages: the SKNO's status lines and identifier, and the online
// payment's requisites and transaction statuses.
#include "Value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorbin {

// "Статус СКНО: 0841h", then one line per bit 0 to 11 with "[да]" or "[нет]".
QStringList SKNOStatusLines(vontel::Integer status);
// "Ошибка СКНО: 5h".
QString SKNOErrorLine(vontel::Integer error);
// The identifier's bytes as upper-case hex pairs without separators.
QString SKNOIdentifierText(const vontel::Text& identifier);

// The requisite's text; empty for a number without one.
QString RequisiteToStr(int number);
// The items of the requisite list: 1 to 10, then 254, each "n - text" with its number.
struct TRequisiteItem {
    QString text;
    int number;
};
std::vector<TRequisiteItem> RequisiteItems();
// "7 - Неизвестный код".
QString OPTransactionStatusToStr(vontel::Integer status);

} // namespace quorbin
