/*
 * A TSlipLayoutPage fed SlipDiscountChargeLayout, registered by class with the form registry.
 */
#include "fmuSlipDiscountCharge.h"

#include "FormRegistry.h"

namespace quorbin {

TfmSlipDiscountCharge::TfmSlipDiscountCharge(QWidget* parent)
    : TSlipLayoutPage(SlipDiscountChargeLayout(), parent)
{
}

QUORBIN_REGISTER_PAGE(TfmSlipDiscountCharge)

} // namespace quorbin

#include "moc_fmuSlipDiscountCharge.cpp"
