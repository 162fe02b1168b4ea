/*
 * Walks the current session's documents in the device database, either printing each one or
 * turning receipts into text lines. Each loop calls the driver's next-document method until it
 * returns nonzero or the caller's stepStopped returns true; stepStopped runs after every step,
 * including a failed one. kDBNoMoreDocuments is treated as the normal end, and the result is
 * cleared.
 */
#include "DBSessionRun.h"

#include "DateText.h"
#include "MoneyText.h"
#include "QtText.h"

namespace quorbin {

QString DBDocTypeToStr(int docType)
{
    static const char* const kTypes[] = {"ПРИХОД", "РАСХОД", "ВОЗВРАТ ПРИХОДА", "ВОЗВРАТ РАСХОДА"};
    // Types 1 to 4 index the table through docType - 1; any other type gives an empty string.
    return docType >= 1 && docType <= 4 ? common::GetResQ(kTypes[docType - 1]) : QString();
}

QStringList DBReceiptLines(TDriver& drv)
{
    // Date and time are added as raw values to give one moment for DateTimeToText.
    const vontel::Date when{drv.Date().value + drv.Time().value};
    return {QString::fromUtf8("СМЕНА %1/ФД %2").arg(drv.SessionNumber()).arg(drv.DocumentNumber()),
            DateTimeToText(when) + QString::fromUtf8("  КАССОВЫЙ ЧЕК/") + DBDocTypeToStr(drv.DBDocType()),
            QString::fromUtf8("ИТОГ =") + CurrToStrF(drv.Summ1()), QString()};
}

int PrintSessionDocuments(TDriver& drv, const std::function<bool()>& stepStopped)
{
    int printed = 0;
    vontel::Integer code = 0;
    bool stopped = false;
    do {
        code = drv.DBPrintNextDocument();
        if (code == 0) {
            // After each printed document, two lines are fed.
            drv.setStringQuantity(2);
            drv.FeedDocument();
            ++printed;
        }
        stopped = stepStopped();
    } while (code == 0 && !stopped);
    if (code == kDBNoMoreDocuments) drv.ClearResult();
    // FinishDocument runs only if at least one document was printed, whatever code ended the loop.
    if (printed > 0) drv.FinishDocument();
    return printed;
}

int ListSessionTotals(TDriver& drv, const std::function<void(const QStringList&)>& onLines,
                      const std::function<bool()>& stepStopped)
{
    int counted = 0;
    vontel::Integer code = 0;
    bool stopped = false;
    do {
        code = drv.DBGetNextDocument();
        if (code == 0) {
            ++counted;
            // Every document found is counted, but only types 1 to 4 produce lines; each receipt
            // gives four lines, the last one empty.
            if (drv.DBDocType() >= 1 && drv.DBDocType() <= 4) onLines(DBReceiptLines(drv));
        }
        stopped = stepStopped();
    } while (code == 0 && !stopped);
    if (code == kDBNoMoreDocuments) drv.ClearResult();
    return counted;
}

} // namespace quorbin
