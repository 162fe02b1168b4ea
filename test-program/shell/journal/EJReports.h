#pragma once
// The journal's state reports as the "Состояние" page writes them: one section per code report,
// each read from the driver's properties after its request; the document type and flag lines of
// EKLZFlags.
#include "DateText.h"
#include "TDriver.h"

#include <QString>
#include <QStringList>

namespace quorbin {

// " " and 36 "-".
QString EJSeparator();
// Bits 0 and 1: "продажа", "покупка", "возврат продажи", "возврат покупки".
QString EJDocumentTypeText(int flags);
// The <T> line and one line per flag bit 2..7, as "[да]"/"[нет]".
QStringList EKLZFlagLines(int flags);

// The sections, from the properties the request left (a separator first in each).
QStringList EJCode1Section(TDriver& drv);
QStringList EJCode2Section(TDriver& drv);
QStringList EJCode3Section(TDriver& drv);
QStringList EJVersionSection(TDriver& drv);
QStringList EJSerialSection(TDriver& drv);

} // namespace quorbin
