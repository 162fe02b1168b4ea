#pragma once
// Small rules of the wizard: INN check digits, version order, the driver's baud-rate codes and the
// registration number with the wizard's check-digit variant.
#include <EError.h>

#include <QString>

#include <cstdint>
#include <optional>

namespace pellingo {

// A text that should be a whole number and is not.
class EConvertError : public common::EError {
public:
    using common::EError::EError;
};

// A whole decimal number (a sign allowed, no blanks); raises EConvertError for any other text.
std::int64_t StrToInt64(const QString& text);
int StrToInt(const QString& text);

// (sum of the first n-1 digits weighted with the last n-1 of 3,7,2,4,10,3,5,9,4,6,8) mod 11 mod 10.
// n is 10, 11 or 12; a non-digit among the digits weighed raises EConvertError.
int INNCheckDigit(int n, const QString& inn);
// A 10- or 12-digit INN with correct check digits; any other length is false. A non-digit in an
// INN of one of those lengths raises EConvertError.
bool CheckINN(const QString& inn);
// CheckINN of the text without the blanks around it, as a user or a file gives it; nothing when it
// raises (a non-digit).
std::optional<bool> CheckINNText(const QString& text);

// 0 when equal; -1 when a is lower, comparing the parts in order as unsigned numbers; else 1.
int CompareVersion(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3, std::uint32_t a4, std::uint32_t b1,
                   std::uint32_t b2, std::uint32_t b3, std::uint32_t b4);

// The driver's baud-rate codes: 2400 = 0 .. 921600 = 9.
struct TVontelBaudrate {
    // An unknown rate gives 6 (115200).
    static int BaudrateToCode(int baudrate);
    // An unknown code gives 115200.
    static int CodeToBaudrate(int code);
};

// The registration number by the wizard's rule: longer inputs enter whole, each character's low
// 8 bits go into the CRC.
QString MakeRNM(const QString& number, const QString& inn, const QString& serial);
bool CheckRNM(const QString& rnm, const QString& inn, const QString& serial);

// The folder of the running program with a trailing '/'.
QString ProgramFolder();

} // namespace pellingo
