#pragma once
// Signing a text on the register: the text in blocks of 245 characters sent into its buffer, then
// the code over them.
#include "untDriver.h"

#include <QString>
#include <QStringList>

namespace quorbin {

inline constexpr int kPaxmoBlockSize = 245;

// The blocks of 245 characters, the last one shorter; none for an empty text.
QStringList SplitTextBlocks(const QString& text);
// Clears the buffer, sends the blocks numbered from 0, asks for the code over their number. A
// non-zero result ends it through TPage::Check. Returns KPKNumber.
vontel::Integer SignText(TDriver& drv, const QString& text);

} // namespace quorbin
