#pragma once
// The receipt database's walks over a shift's documents, after DBQueryDocumentsInSession: the
// control tape printed document by document, and the list of the shift's receipt totals. −41 is
// the normal end of the list (its code cleared); any other code ends the walk with it left.
#include "TDriver.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quorbin {

inline constexpr int kDBNoMoreDocuments = -41;

// 1 "ПРИХОД", 2 "РАСХОД", 3 "ВОЗВРАТ ПРИХОДА", 4 "ВОЗВРАТ РАСХОДА"; other types: empty.
QString DBDocTypeToStr(int docType);
// The four memo lines of a receipt the driver shows.
QStringList DBReceiptLines(TDriver& drv);

// Prints each document (two lines fed after it) until the list ends or stepStopped says a stop
// was asked; FinishDocument when at least one was printed. The number printed.
int PrintSessionDocuments(TDriver& drv, const std::function<bool()>& stepStopped);
// Counts each document and passes the lines of receipts of type 1..4 to onLines. The number counted.
int ListSessionTotals(TDriver& drv, const std::function<void(const QStringList&)>& onLines,
                      const std::function<bool()>& stepStopped);

} // namespace quorbin
