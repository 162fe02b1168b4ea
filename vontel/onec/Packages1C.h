#pragma once
// The XML packages of the equipment-driver interface: what the 1C class reads from its callers and
// the answers it writes. Plain data and functions, UTF-8 texts; a malformed package raises
// PackageError with a text for GetLastError.
#include "Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vontel::onec {

class PackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The cashier of InputParameters, OpenShift/CloseShift/CashInOutcome/PrintXReport.
struct Cashier {
    std::string name;
    std::string vatin;
};

// 1 sale, 2 sale return, 3 purchase, 4 purchase return.
enum class OperationType : int { Sale = 1, SaleReturn = 2, Purchase = 3, PurchaseReturn = 4 };

// Amounts in ten-thousandths, read exactly from the package's decimal text.
struct Payments {
    Currency cash = 0;
    Currency electronic = 0;
    Currency prePayment = 0;
    Currency postPayment = 0;
    Currency barter = 0;
    // Within an amount's range: the package is refused otherwise.
    Currency Total() const { return cash + electronic + prePayment + postPayment + barter; }
};

struct FiscalString {
    std::string name;
    double quantity = 1;
    Currency price = 0;  // PriceWithDiscount
    Currency amount = 0; // AmountWithDiscount, else price times quantity as the register computes it
    int department = 1;
    int tax = 4; // the register's tax number: 1 20%, 2 10%, 3 0%, 4 none, 5 20/120, 6 10/110
    int paymentMethod = 4;
    int calculationSubject = 1;
    std::string markingCode;
};

// One line of a receipt or text document: a fiscal item, or text to print.
struct Position {
    std::optional<FiscalString> item;
    std::string text;
};

struct CheckPackage {
    Cashier cashier;
    OperationType operation = OperationType::Sale;
    int taxVariant = 0;
    std::string customerContact; // e-mail or phone for an electronic receipt
    std::vector<Position> positions;
    Payments payments;
};

struct CorrectionPackage {
    Cashier cashier;
    OperationType operation = OperationType::Sale;
    int taxVariant = 0;
    int correctionType = 0; // 0 by the seller's own decision, 1 by order
    std::string baseName;
    std::string baseNumber;
    std::string baseDate;
    Payments payments;
    int tax = 4;
};

struct MarkingRequest {
    std::string guid;
    std::string markingCode;
    int plannedStatus = 1; // 1 item sold, 2 item returned...
    double quantity = 1;
};

// The register's tax number of a VATRate text ("20", "10", "0", "none", "20/120", "10/110").
int TaxNumber(std::string_view vatRate);

Cashier ParseInputParameters(std::string_view xml);
CheckPackage ParseCheckPackage(std::string_view xml);
CorrectionPackage ParseCorrectionPackage(std::string_view xml);
// The text lines of a text document.
std::vector<std::string> ParseTextDocument(std::string_view xml);
// OperationFN's package: every attribute of its Parameters element by name.
std::map<std::string, std::string> ParseFiscalParameters(std::string_view xml);
MarkingRequest ParseMarkingRequest(std::string_view xml);

// <?xml ...?><Root><Parameters name="value" .../></Root>, indented.
std::string ParametersDocument(std::string_view root, const std::vector<std::pair<std::string, std::string>>& values);
// <?xml ...?><Root name="value" .../>
std::string AttributesDocument(std::string_view root, const std::vector<std::pair<std::string, std::string>>& values);

// Amounts in the packages' decimal form, in whole kopecks ("100", "12.5").
std::string FormatAmount(Currency amount);

} // namespace vontel::onec
