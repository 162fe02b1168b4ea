/*
 * Reads the last receipt a line at a time until the register answers non-zero, bounded by
 * kMaxReceiptLines.
 */
#include "LastReceipt.h"

#include "EError.h"
#include "LangUtils.h"

namespace quorbin {

void ReadWholeReceipt(TDriver& drv, QStringList& lines, const std::function<void()>& turn)
{
    if (drv.ReadLastReceipt() != 0) return;
    while (drv.ReadLastReceiptLine() == 0) {
        // Checked only after a read succeeds, so the 10001st line throws before it is added.
        if (lines.size() >= kMaxReceiptLines)
            throw common::EError(common::GetRes("Чек не закончился после 10000 строк"));
        lines << QString::fromStdU16String(drv.LineData());
        if (turn) turn();
    }
}

} // namespace quorbin
