#pragma once
// The extra payment sums of a dialog's edits edtSumm<first>..edtSumm<last>, as stored from the last
// run.
#include "untUtil.h"

#include <span>

class QWidget;

namespace quorbin {

// Reads the edits into summ (one per edit, in order). A stored text that is no amount must not
// stop the program: it counts as 0, its edit shows 0, and one message names the first such field.
void LoadStoredSumms(QWidget* form, int first, int last, std::span<common::Currency> summ);

} // namespace quorbin
