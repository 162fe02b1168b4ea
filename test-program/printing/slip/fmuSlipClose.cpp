/*
 * All behaviour comes from TSlipLayoutPage, driven by the close layout's tables.
 */
#include "fmuSlipClose.h"

#include "FormRegistry.h"

namespace quorbin {

TfmSlipClose::TfmSlipClose(QWidget* parent)
    : TSlipLayoutPage(SlipCloseLayout(), parent)
{
}

QUORBIN_REGISTER_PAGE(TfmSlipClose)

} // namespace quorbin

#include "moc_fmuSlipClose.cpp"
