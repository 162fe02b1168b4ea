#pragma once
// The sends of "Агент (ФФД 1.1)" without the window: the agent sign, the agent data, the
// supplier's INN and the supplier data, bound to the current item (position mode) or sent into the
// document. The phone fields hold lists (splitDelimitedList), one tag per item.
#include "TDriver.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace quorbin {

struct TAgentField {
    int tag;
    bool checked;
    QString text;
};

struct TAgentValues {
    std::uint8_t sign = 0;
    // 1075, 1044, 1073, 1074, 1026, 1005, 1016 in this order.
    std::vector<TAgentField> agentFields;
    QString supplierINN;
    TAgentField supplierPhones{1171, true, {}};
    TAgentField supplierName{1225, true, {}};
};

// 1075, 1073, 1074 and 1171 hold lists.
bool IsListTag(int tag);

void SendAgentSign(TDriver& drv, const TAgentValues& values, bool position);
void SendAgentData(TDriver& drv, const TAgentValues& values, bool position);
void SendSupplierINN(TDriver& drv, const TAgentValues& values);
void SendSupplierData(TDriver& drv, const TAgentValues& values, bool position);

} // namespace quorbin
