#pragma once
// The register's last receipt read back line by line.
#include "untDriver.h"

#include <QStringList>

#include <functional>

namespace quorbin {

// More lines than any receipt holds: a register that never ends the receipt is stopped here.
inline constexpr int kMaxReceiptLines = 10000;

// ReadLastReceipt, then ReadLastReceiptLine until a non-zero result, each line's LineData added to
// lines as it comes (so a failure keeps what was read) and turn run after it. Nothing when
// ReadLastReceipt fails. Raises common::EError after kMaxReceiptLines lines.
void ReadWholeReceipt(TDriver& drv, QStringList& lines, const std::function<void()>& turn);

} // namespace quorbin
