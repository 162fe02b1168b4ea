#pragma once
// Marking codes of marked goods in the virtual register's fiscal storage: what kind a code is,
// its local check, and the notification on the goods a receipt sold. The state keeps "km.*" named
// values: "km.checked" the code checked and waiting to be accepted or declined (8-bit text) with
// its "km.checkedStatus", "km.accepted" the codes accepted since the last receipt (0x1E between
// them) with their planned statuses "km.acceptedStatus", "km.noticeTime.<n>" when notification n
// was formed. "km.server" scripts the marking server's next answers, one per server check, in
// order, separated by ';': "answer S" (code 0, checking status S), "32 R" (code 32, reason R),
// "255" (no answer in time). Without a script the server answers from the local check.
#include <string>
#include <string_view>

namespace emu {

class Call;

struct MarkingCodeKind {
    int type = 0;          // MarkingType: 0 unknown, 17485 GS1 Data Matrix, 17672 EAN-8...
    int typeEx = -1;       // MarkingTypeEx of a GS1 code: 0 88-character key, 2 tobacco, 3 44-character key
    int type2 = 0;         // MarkingType2, the storage's code type 0..5
    int localError = 1;    // CheckItemLocalError
    int localResult = -1;  // CheckItemLocalResult: bit 0 checked with the key, bit 1 positive; -1 not checked
};

// The group separator of GS1 codes.
inline constexpr char kGroupSeparator = '\x1D';

MarkingCodeKind RecogniseMarkingCode(std::string_view code);

// Called by the receipt handlers: a receipt closed (its document numbered) sold the codes accepted
// since the last receipt, which go into one notification; a receipt cancelled drops them.
void MarkedGoodsSold(Call& c);
void MarkedGoodsCancelled(Call& c);

} // namespace emu
