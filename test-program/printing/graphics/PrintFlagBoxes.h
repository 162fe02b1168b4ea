#pragma once
// The five ribbon check boxes that the graphics pages share, as the print commands take them.
#include "GraphicsLoader.h"

#include <QCheckBox>

namespace quorbin {

template <class Form>
TPrintFlags PrintFlagsOf(const Form& ui)
{
    TPrintFlags flags;
    flags.UseReceiptRibbon = ui.chbReceiptRibbon->isChecked();
    flags.UseJournalRibbon = ui.chbJournalRibbon->isChecked();
    flags.UseSlipDocument = ui.chbSlipDocument->isChecked();
    flags.DelayedPrint = ui.chbDelayedPrint->isChecked();
    flags.UseSlipCheck = ui.chbSlipCheck->isChecked();
    return flags;
}

} // namespace quorbin
