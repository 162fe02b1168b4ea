#pragma once

namespace common {

// The device's baud-rate index (0..9) to bits per second; any other index gives 4800.
int IntToBaudRate(int index);

} // namespace common
