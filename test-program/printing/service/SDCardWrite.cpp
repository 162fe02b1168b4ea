/*
 * Turns a file's type and size into a count of 128-byte blocks, then sends the bytes one block at
 * a time through the driver, reporting progress and checking for a stop between blocks.
 * PlanSDCardWrite runs before anything else, so a refused size costs no driver call and never
 * reaches onStart.
 */
#include "SDCardWrite.h"

#include "EError.h"
#include "QtText.h"

#include <algorithm>

namespace quorbin {

TSDPlan PlanSDCardWrite(int fileType, std::size_t size)
{
    const std::size_t minimum = fileType == 0 ? kSDLoaderSize : kSDFirmwareSize;
    if (size < minimum || size > kSDMaxFileSize) throw common::EError("Invalid file size");
    // Ceiling division: 0x7001 bytes give 225 blocks, plus the empty block because the size is
    // past the loader minimum. The bound checked just above keeps size + 127 from overflowing.
    return {(size + kSDBlockSize - 1) / kSDBlockSize, size > minimum};
}

int SDCardProgress(std::size_t offset, std::size_t size)
{
    if (size == 0) return 100;
    return static_cast<int>(std::min<std::size_t>(100, (offset + kSDBlockSize + 1) * 100 / size));
}

void WriteSDCardFile(TDriver& drv, const std::string& data, const std::function<void()>& onStart,
                     const std::function<void(int percent)>& onProgress, const std::function<bool()>& stepStopped)
{
    const TSDPlan plan = PlanSDCardWrite(drv.FileType(), data.size());
    onStart();
    drv.setBlockNumber(0);
    for (std::size_t block = 0; block < plan.blocks; ++block) {
        const std::size_t offset = block * kSDBlockSize;
        drv.setBlockData(vontel::BytesToText(std::string_view(data).substr(offset, kSDBlockSize)));
        TDriver::Check(drv.LoadBlockOnSDCard());
        // The empty block sent after the loop therefore carries the number that follows the last
        // data block.
        drv.setBlockNumber(drv.BlockNumber() + 1);
        onProgress(SDCardProgress(offset, data.size()));
        if (stepStopped()) throw common::EError(common::GetRes("Операция отменена"));
    }
    if (plan.emptyBlock) {
        drv.setBlockData({});
        TDriver::Check(drv.LoadBlockOnSDCard());
    }
}

} // namespace quorbin
