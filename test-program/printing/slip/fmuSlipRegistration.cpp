/*
 * A TSlipLayoutPage fed SlipRegistrationLayout, registered by class with the form registry.
 */
#include "fmuSlipRegistration.h"

#include "FormRegistry.h"

namespace quorbin {

TfmSlipRegistration::TfmSlipRegistration(QWidget* parent)
    : TSlipLayoutPage(SlipRegistrationLayout(), parent)
{
}

QUORBIN_REGISTER_PAGE(TfmSlipRegistration)

} // namespace quorbin

#include "moc_fmuSlipRegistration.cpp"
