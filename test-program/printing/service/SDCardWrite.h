#pragma once
// Writing a loader (file type 0) or firmware (1) file to the register's SD card: 128-byte blocks
// numbered from 0, and one empty block after a file longer than the type's minimum.
#include "TDriver.h"

#include <QString>

#include <functional>
#include <string>

namespace quorbin {

inline constexpr std::size_t kSDBlockSize = 128;
inline constexpr std::size_t kSDLoaderSize = 0x7000;
inline constexpr std::size_t kSDFirmwareSize = 0x78000;
// Larger files are refused unread; a firmware is far smaller.
inline constexpr std::size_t kSDMaxFileSize = std::size_t{16} << 20;

struct TSDPlan {
    std::size_t blocks = 0;  // data blocks
    bool emptyBlock = false; // one more, empty, after them
};
// The blocks of a file of that size and type; common::EError "Invalid file size" for a file
// shorter than the type's minimum or longer than kSDMaxFileSize.
TSDPlan PlanSDCardWrite(int fileType, std::size_t size);
// The progress after the block at offset: Trunc((offset + 129) / size * 100), at most 100.
int SDCardProgress(std::size_t offset, std::size_t size);

// Sends data with the type in FileType (read back from the driver) through LoadBlockOnSDCard,
// each block checked. onStart runs once the size has passed its check, before the first block;
// onProgress gets the percentage after each block; stepStopped runs one
// event-loop turn and says whether "Прервать" was clicked, which ends the write with the error
// "Операция отменена".
void WriteSDCardFile(TDriver& drv, const std::string& data, const std::function<void()>& onStart,
                     const std::function<void(int percent)>& onProgress, const std::function<bool()>& stepStopped);

} // namespace quorbin
