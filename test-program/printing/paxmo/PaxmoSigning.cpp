/*
 * Splits text into fixed-size blocks, then drives the register's clear, add and code calls over
 * them in that order.
 */
#include "PaxmoSigning.h"

#include "Page.h"

namespace quorbin {

QStringList SplitTextBlocks(const QString& text)
{
    QStringList blocks;
    // mid clamps the last block: 491 characters give 245, 245 and 1.
    for (qsizetype i = 0; i < text.size(); i += kPaxmoBlockSize) blocks << text.mid(i, kPaxmoBlockSize);
    return blocks;
}

vontel::Integer SignText(TDriver& drv, const QString& text)
{
    TPage::Check(drv.PaxmoClearBuffer());
    const QStringList blocks = SplitTextBlocks(text);
    for (int i = 0; i < blocks.size(); ++i) {
        drv.setTextBlockNumber(i);
        drv.setTextBlock(blocks[i].toStdU16String());
        TPage::Check(drv.PaxmoAddTextBlock());
    }
    // The block count, not the last index: three blocks ask with 3, and an empty text asks with 0.
    drv.setTextBlockNumber(static_cast<vontel::Integer>(blocks.size()));
    TPage::Check(drv.PaxmoCreateMac());
    return drv.KPKNumber();
}

} // namespace quorbin
