/*
 * Maps each method that begins, continues or ends a piecewise reading to its kind, and keeps the
 * driver's reading number for each kind. Name adds the caller's number to a reading request, and
 * Take records the number a reading answer brings and removes it from the answer's fields.
 */
#include "Readings.h"

#include <algorithm>

namespace vontel {

namespace {

struct ReadingMethod {
    MethodId method;
    Reading reading;
};

using M = MethodId;

// The journal's printing requests are no readings: they print the lines and leave the one held.
constexpr ReadingMethod kReadingMethods[] = {
    {M::GetEKLZDocument, Reading::Journal},
    {M::GetEKLZJournal, Reading::Journal},
    {M::GetEKLZSessionTotal, Reading::Journal},
    {M::GetEKLZActivizationResult, Reading::Journal},
    {M::GetEKLZDepartmentReportInSessionsRange, Reading::Journal},
    {M::GetEKLZSessionReportInSessionsRange, Reading::Journal},
    {M::GetEKLZDepartmentReportInDatesRange, Reading::Journal},
    {M::GetEKLZSessionReportInDatesRange, Reading::Journal},
    {M::GetEKLZData, Reading::Journal},
    {M::EKLZInterrupt, Reading::Journal},
    {M::FNRequestFiscalDocumentTLV, Reading::FiscalDocument},
    {M::FNReadFiscalDocumentTLV, Reading::FiscalDocument},
    {M::FNBeginReadArchive, Reading::Archive},
    {M::FNReadArchiveItem, Reading::Archive},
    {M::FNSaveArchive, Reading::Archive},
    {M::FNBeginReadNotifications, Reading::Notifications},
    {M::FNReadNotificationBlock, Reading::Notifications},
    {M::DampRequest, Reading::Dump},
    {M::GetData, Reading::Dump},
    {M::InterruptDataStream, Reading::Dump},
    {M::ReadLastReceipt, Reading::LastReceipt},
    {M::ReadLastReceiptLine, Reading::LastReceipt},
};

} // namespace

std::optional<Reading> ReadingOf(MethodId id)
{
    // This is a linear search over the 22-entry table; a method that is not listed belongs to no
    // reading.
    const auto it = std::find_if(std::begin(kReadingMethods), std::end(kReadingMethods),
                                 [id](const ReadingMethod& m) { return m.method == id; });
    if (it == std::end(kReadingMethods))
        return std::nullopt;
    return it->reading;
}

void ReadingNumbers::Name(MethodId id, Fields& request) const
{
    // Methods of no reading get no extra field, and a kind not yet begun sends 0.
    if (const std::optional<Reading> reading = ReadingOf(id))
        request.push_back(Field{PropertyId::ReadingNumber, numbers_[static_cast<std::size_t>(*reading)]});
}

void ReadingNumbers::Take(MethodId id, Fields& answer)
{
    // The field is removed whenever it is present, even for a non-reading method or a non-Integer
    // value, so it never reaches the properties.
    const auto it = std::find_if(answer.begin(), answer.end(), [](const Field& f) { return f.id == PropertyId::ReadingNumber; });
    if (it == answer.end())
        return;
    const std::optional<Reading> reading = ReadingOf(id);
    // A number of 0 is stored like any other, which marks the kind as having no reading.
    if (reading && std::holds_alternative<Integer>(it->value))
        numbers_[static_cast<std::size_t>(*reading)] = std::get<Integer>(it->value);
    answer.erase(it);
}

} // namespace vontel
