/*
 * Maps a device baud-rate index to bits per second through a fixed table of ten rates; negative
 * indexes and those past 9 give 4800.
 */
#include "BaudRate.h"

#include <array>

namespace common {

namespace {

constexpr std::array<int, 10> kBaudRates = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
constexpr int kUnknownIndexRate = 4800;

} // namespace

int IntToBaudRate(int index)
{
    if (index < 0 || index >= static_cast<int>(kBaudRates.size())) return kUnknownIndexRate;
    return kBaudRates[static_cast<std::size_t>(index)];
}

} // namespace common
