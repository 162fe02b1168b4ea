/*
 * A TSlipLayoutPage fed SlipOpenLayout, registered by class with the form registry.
 */
#include "fmuSlipOpen.h"

#include "FormRegistry.h"

namespace quorbin {

TfmSlipOpen::TfmSlipOpen(QWidget* parent)
    : TSlipLayoutPage(SlipOpenLayout(), parent)
{
}

QUORBIN_REGISTER_PAGE(TfmSlipOpen)

} // namespace quorbin

#include "moc_fmuSlipOpen.cpp"
