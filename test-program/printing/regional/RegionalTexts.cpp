/*
 * Builds the regional pages' texts: SKNO status, error and identifier lines, and the online
 * payment's requisite names and transaction statuses. The names come from two constant tables kept
 * untranslated and passed through GetResQ when they are used.
 */
#include "RegionalTexts.h"

#include "Cp1251.h"
#include "DeviceStatusReports.h"
#include "QtText.h"
#include "untUtil.h"


#include <cmath>

namespace quorbin {

namespace {

// Marks a text for the catalogue; it is translated where it is shown.
constexpr const char* tr_noop(const char* text)
{
    return text;
}

// Links a requisite number to its text; the numbers are not contiguous, since 254 follows 10.
struct TRequisite {
    int number;
    const char* text;
};

constexpr TRequisite kRequisites[] = {
    {1, tr_noop("ID транзакции по версии Алипей")},
    {2, tr_noop("Способ оплаты: Алипей")},
    {3, tr_noop("User login ID")},
    {4, tr_noop("Время транзакции")},
    {5, tr_noop("Сумма (в валюте кошелька, CNY)")},
    {6, tr_noop("Курс конвертации")},
    {7, tr_noop("ID транзакции на стороне магазина")},
    {8, tr_noop("ID транзакции на стророне платежного агента")},
    {9, tr_noop("Статус платежа в Моби")},
    {10, tr_noop("Причина статуса")},
    {254, tr_noop("Текст последней ошибки")},
};

// Indexed directly by the transaction status, 0 to 4.
constexpr const char* kTransactionStatuses[] = {
    tr_noop("Неизвестно"),
    tr_noop("Принят к проведению"),
    tr_noop("Ожидание получения статуса предыдущей команды"),
    tr_noop("Транзакция завершена успешно(одобрена)"),
    tr_noop("Транзакция завершена неудачей(не одобрена)"),
};

} // namespace

QStringList SKNOStatusLines(vontel::Integer status)
{
    // The status is cut to 16 bits and padded to four upper-case hex digits, so 0x841 gives 0841.
    const QString word = QStringLiteral("%1").arg(static_cast<quint16>(status), 4, 16, QChar(u'0')).toUpper();
    QStringList lines{common::GetResQ("Статус СКНО:") + u' ' + word + u'h'};
    lines << SKNOBitLines(status);
    return lines;
}

QString SKNOErrorLine(vontel::Integer error)
{
    // Cast to unsigned 32 bits with no padding, so 5 gives 5h and -1 gives FFFFFFFFh.
    return common::GetResQ("Ошибка СКНО") + QStringLiteral(": %1h").arg(QString::number(static_cast<quint32>(error), 16).toUpper());
}

QString SKNOIdentifierText(const vontel::Text& identifier)
{
    // The identifier is converted to Windows-1251 bytes before the hex dump, so each character
    // gives two hex digits.
    return QString::fromStdString(common::StrToHex(common::Utf16ToCp1251(identifier), false));
}

QString RequisiteToStr(int number)
{
    for (const TRequisite& r : kRequisites) {
        if (r.number == number) return common::GetResQ(r.text);
    }
    return {};
}

std::vector<TRequisiteItem> RequisiteItems()
{
    std::vector<TRequisiteItem> items;
    for (const TRequisite& r : kRequisites) items.push_back({QString::number(r.number) + QStringLiteral(" - ") + common::GetResQ(r.text), r.number});
    return items;
}

QString OPTransactionStatusToStr(vontel::Integer status)
{
    // A negative status or one past the table's end, such as 7, takes the unknown-code text; the
    // number always stays before the dash.
    const bool known = status >= 0 && status < static_cast<vontel::Integer>(std::size(kTransactionStatuses));
    return QStringLiteral("%1 - ").arg(status) +
           common::GetResQ(known ? kTransactionStatuses[status] : tr_noop("Неизвестный код"));
}

} // namespace quorbin
