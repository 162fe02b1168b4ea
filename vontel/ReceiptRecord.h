#pragma once
// One closed document as the register reports it (DBRecord) and as the driver's receipt database
// keeps it: one line of text. Records come from files and from the wire, so reading one checks
// every field and its bounds.
#include "Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace vontel {

struct ReceiptRecord {
    std::string fnSerial;      // the fiscal storage's number: digits only
    Integer documentNumber = 0;
    Integer sessionNumber = 0;
    Integer docType = 0;       // 1 sale, 2 purchase, 3 sale return, 4 purchase return, other: not a receipt
    Currency total = 0;        // ten-thousandths
    Date dateTime{};
    std::string fiscalSign;    // digits only
    std::string text;          // UTF-8 lines separated by '\n'
};

inline constexpr std::size_t kMaxRecordText = 64 * 1024;

// "R1;serial;document;session;type;total;date;sign;hex of the text"
std::string FormatRecord(const ReceiptRecord& record);
// Empty when the line is not a well-formed record within the bounds.
std::optional<ReceiptRecord> ParseRecord(std::string_view line);
// Up to 20 digits: safe as a file name.
bool ValidFNSerial(std::string_view serial);

} // namespace vontel
