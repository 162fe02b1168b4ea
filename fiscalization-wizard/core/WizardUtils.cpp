/*
 * Provides the wizard's small checks: strict text-to-integer parsing, INN check digits from
 * weighted sums, version order, the driver's baud codes and the registration number through the
 * common library. The INN functions share DigitAt, so a non-digit raises EConvertError from
 * whichever step reads it, and CheckINNText turns that into an empty result.
 */
#include "WizardUtils.h"

#include <BaudRate.h>
#include <FileUtils.h>
#include <LangUtils.h>
#include <RegistrationNumber.h>

#include <array>
#include <tuple>

namespace pellingo {

namespace {

// INNCheckDigit uses the tail of this table: n - 1 digits take the last n - 1 weights.
constexpr std::array<int, 11> kInnWeights = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
constexpr int kBaudCodes = 10;
constexpr int kDefaultBaudCode = 6;

int DigitAt(const QString& text, int index)
{
    // index must be below text.size(); CheckINN calls only with the lengths it has matched.
    const QChar c = text.at(index);
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw EConvertError(QStringLiteral("\"%1\" ").arg(c).toStdString() + common::GetRes("не является целым числом"));
    return c.unicode() - '0';
}

[[noreturn]] void NotANumber(const QString& text)
{
    throw EConvertError(QStringLiteral("\"%1\" ").arg(text).toStdString() + common::GetRes("не является целым числом"));
}

} // namespace

std::int64_t StrToInt64(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // An empty text stops at !ok before front() or back() is reached, and a text with a blank at
    // either end is refused even when the parse accepts it.
    if (!ok || text.isEmpty() || text.front().isSpace() || text.back().isSpace()) NotANumber(text);
    return value;
}

int StrToInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || text.isEmpty() || text.front().isSpace() || text.back().isSpace()) NotANumber(text);
    return value;
}

int INNCheckDigit(int n, const QString& inn)
{
    // Example n = 10: first = 11 - 9 = 2, so digits 0..8 take weights 2,4,10,3,5,9,4,6,8; a sum of
    // 98 gives 98 % 11 = 10, then 10 % 10 = 0.
    const int first = static_cast<int>(kInnWeights.size()) - (n - 1);
    int sum = 0;
    for (int i = 0; i < n - 1; ++i) sum += DigitAt(inn, i) * kInnWeights[static_cast<std::size_t>(first + i)];
    return sum % 11 % 10;
}

bool CheckINN(const QString& inn)
{
    switch (inn.size()) {
    case 10:
        return DigitAt(inn, 9) == INNCheckDigit(10, inn);
    case 12: {
        // Both digits are parsed before either is compared, as a non-digit anywhere must raise.
        const bool first = DigitAt(inn, 10) == INNCheckDigit(11, inn);
        const bool second = DigitAt(inn, 11) == INNCheckDigit(12, inn);
        return first && second;
    }
    default:
        return false;
    }
}

std::optional<bool> CheckINNText(const QString& text)
{
    try {
        // Only a non-digit gives nothing; a wrong length after trimming is a plain false.
        return CheckINN(text.trimmed());
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

int CompareVersion(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3, std::uint32_t a4, std::uint32_t b1,
                   std::uint32_t b2, std::uint32_t b3, std::uint32_t b4)
{
    const auto a = std::tie(a1, a2, a3, a4);
    const auto b = std::tie(b1, b2, b3, b4);
    if (a == b) return 0;
    return a < b ? -1 : 1;
}

int TVontelBaudrate::BaudrateToCode(int baudrate)
{
    // Searches codes 0 to 9 through common::IntToBaudRate; the first code whose rate matches wins.
    for (int code = 0; code < kBaudCodes; ++code)
        if (common::IntToBaudRate(code) == baudrate) return code;
    return kDefaultBaudCode;
}

int TVontelBaudrate::CodeToBaudrate(int code)
{
    // A negative or too-large code is never passed on; it becomes kDefaultBaudCode.
    return common::IntToBaudRate(code >= 0 && code < kBaudCodes ? code : kDefaultBaudCode);
}

QString MakeRNM(const QString& number, const QString& inn, const QString& serial)
{
    return QString::fromStdString(common::GenerateRNM(number.toStdString(), inn.toStdString(), serial.toStdString(),
                                                      common::RnmRule::KeepWhole));
}

bool CheckRNM(const QString& rnm, const QString& inn, const QString& serial)
{
    return common::CheckRNM(rnm.toStdString(), inn.toStdString(), serial.toStdString(), common::RnmRule::KeepWhole);
}

QString ProgramFolder() { return QString::fromStdString(common::GetModulePath()); }

} // namespace pellingo
