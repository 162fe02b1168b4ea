#pragma once
// The reports of the data and exchange pages, as plain functions: the document read as TLV, the
// exchange status and the OFD's ticket, the non-clearable sums.
#include "FNReportLines.h"
#include "Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace quorbin {

class TDriver;

// A read of the whole document gives up after this many records.
inline constexpr int kMaxTLVReads = 65536;

// The memo's hex text as bytes: parsing stops at the first group that is not hex.
QByteArray HexTextToBytes(const QString& text);
// Bytes as upper-case hex pairs with one blank between them.
QString BytesToHexText(const QByteArray& bytes);

// Reads the document DocumentNumber record by record until the storage answers 8 (or gives an
// empty record); each record goes to onRecord. Another result code goes to TPage::Check. After
// kMaxTLVReads records common::EError ends it.
void ReadFiscalDocumentTLV(TDriver& drv, std::int32_t documentNumber, const std::function<void(const QByteArray&)>& onRecord);

// After FNGetInfoExchangeStatus.
struct TInfoExchange {
    std::int32_t Status = 0;
    std::int32_t MessageState = 0;
    std::int32_t MessageCount = 0;
    std::int32_t DocumentNumber = 0;
    vontel::Date Date, Time;
};
QStringList InfoExchangeReport(const TInfoExchange& e);
// After FNGetOFDTicketByDocNumber; the sign as the storage's bytes.
QStringList OFDTicketReport(vontel::Date date, vontel::Date time, const QByteArray& sign, std::int32_t documentNumber);
QStringList UnconfirmedCountReport(std::int32_t count);

// After FNGetNonClearableSumm: "Приход: 1,00" and so on.
QStringList NonClearableReport(const std::array<vontel::Currency, 4>& sums);
// After FNGetNonClearableSummEx: the header by the type read back, sixteen sums, the total.
QStringList NonClearableExReport(std::int32_t checkType, const std::array<vontel::Currency, 16>& sums);
// The sixteen sums the driver holds.
std::array<vontel::Currency, 16> SixteenSums(const TDriver& drv);

} // namespace quorbin
