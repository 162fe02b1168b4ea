#pragma once
// The automation object's own result codes; the device layer's (-1, -2, -3) are in DriverError.h.
#include <cstdint>

namespace halvex {

inline constexpr std::int32_t kResultOk = 0;           // "Ошибок нет"
inline constexpr std::int32_t kResultGeneric = -8;     // the exception's own message
inline constexpr std::int32_t kResultPortLocked = -18; // "Порт заблокирован" and the holder

// Bounds of the time-outs a client may ask for, in ms: longer would let one client hold a
// port's exchange lock for that long on a silent device.
inline constexpr std::int32_t kMaxClientTimeout = 300000;

} // namespace halvex
