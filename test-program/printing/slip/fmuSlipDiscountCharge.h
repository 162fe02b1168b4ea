#pragma once
// "Скидка/Надбавка": a discount or a charge on the slip document, laid out by the device's layout table.
#include "SlipLayoutPage.h"

namespace quorbin {

class TfmSlipDiscountCharge : public TSlipLayoutPage {
    Q_OBJECT
public:
    explicit TfmSlipDiscountCharge(QWidget* parent = nullptr);
};

} // namespace quorbin
