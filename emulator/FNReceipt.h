#pragma once
// The receipt under the fiscal storage (Transient::receipt*): opened by its first item or by an
// open command, its items kept as 1059 records with the tags bound to them, closed into a stored
// receipt document (type 3, or 31 for a correction receipt) with its payments and taxes, or
// cancelled. While it is open the register is in mode 8. Every receipt command set builds on it.
#include "FNStorage.h"
#include "Handlers.h"
#include "ReceiptSums.h"
#include "VirtualRegister.h"

#include <array>
#include <string>

namespace emu {

// Device codes of the receipt commands.
inline constexpr vontel::Integer kPaymentBelowTotal = 0x45; // payments less than the receipt total
inline constexpr vontel::Integer kNotEnoughCash = 0x46;     // the drawer holds less cash than asked for
inline constexpr vontel::Integer kSessionOver24h = 0x4E;    // the session is open for more than 24 hours
inline constexpr vontel::Integer kReceiptOpen = 0x4A;       // a receipt is open, the command is not allowed

// 0 when a session is open and under 24 hours.
vontel::Integer RequireOpenSession(const Call& c);

// Receipt types as tag 1054 gives them: 1 sale, 2 sale return, 3 purchase, 4 purchase return.
vontel::Integer OpenFNReceipt(Call& c, int type, bool correction);
// A receipt of that type (1..4) begins, whichever command set opens it: the tape gets its title
// and, under it, its calculation sign, so the paper says what the document will.
void BeginFNReceipt(Call& c, int type, bool correction);
// The calculation sign of a type as the register prints it: "ПРИХОД", "ВОЗВРАТ ПРИХОДА", "РАСХОД",
// "ВОЗВРАТ РАСХОДА"; empty for another type.
const char* CalculationSignText(int type);

struct FNReceiptItem {
    int type = 1;                 // as OpenFNReceipt; an open receipt of another type refuses it
    vontel::Currency price = 0;
    double quantity = 1;          // as the driver gives it; kept in millionths
    bool sumGiven = false;        // sum as given, otherwise price times quantity
    vontel::Currency sum = 0;
    int tax = 1;                  // 1..6: 20%, 10%, 0%, without VAT, 20/120, 10/110
    int department = 0;           // 0..16
    int paymentTypeSign = 4;      // 1..7
    int paymentItemSign = 1;
    std::string name;             // 8-bit bytes
    bool taxValueGiven = false;
    vontel::Currency taxValue = 0;
    int measureUnit = -1;         // -1: none sent
    bool divisional = false;      // numerator / denominator of a marked item
    std::string numerator, denominator;
};
vontel::Integer AddFNReceiptItem(Call& c, const FNReceiptItem& item);

struct FNReceiptClose {
    std::array<vontel::Currency, 16> sums{}; // 1 cash, 2..13 electronic, 14 advance, 15 credit, 16 other
    std::array<vontel::Currency, 6> taxes{}; // as FNReceiptItem::tax
    int roundingKopecks = 0;                 // taken off the total, 0..99
    int taxType = 0;                         // one bit of 1..32, 0: none recorded
    std::string text;                        // 8-bit bytes, printed under the total
};
// Answers Change, DocumentNumber and FiscalSign.
vontel::Integer CloseFNReceipt(Call& c, const FNReceiptClose& close);
void CancelFNReceipt(Call& c);
// Forgets the receipt under way, its items and tags, without a word on the tape (a close made by
// the older commands).
void ForgetFNReceipt(Transient& t);

// Cash comes in with a sale and a purchase return, goes out with a sale return and a purchase.
bool CashComesIn(int receiptType);

// A new fiscal document of the storage: numbered, timed, signed; the caller fills and stores it.
FNDocument NextFNDocument(Call& c, int type);
// The receipts of the open session so far.
vontel::Integer ReceiptsInSession(const DeviceState& state);

} // namespace emu
