#pragma once
// The type library of the server's automation class: identifiers, the ProgID and the dispatch
// numbers of IHalvex. Server and clients are built from this one header.
#include "Guid.h"

#include <cstdint>

namespace halvex {

inline constexpr const char* kHalvexProgID = "HalvexLib.Halvex";
inline constexpr const char* kHalvexClassIDText = "{5B8E2A41-7C3D-4F19-9A06-D2E4B7C1F358}";
inline constexpr const char* kHalvexInterfaceIDText = "{5B8E2A42-7C3D-4F19-9A06-D2E4B7C1F358}";
inline constexpr const char* kHalvexLibIDText = "{5B8E2A40-7C3D-4F19-9A06-D2E4B7C1F358}";
inline constexpr int kHalvexLibMajor = 3;
inline constexpr int kHalvexLibMinor = 1;
inline constexpr const char* kHalvexClassDescription = "Сервер ККТ Halvex";

// The class a second start of the server program creates on the running server's local socket to
// have its window shown (ShowWindow, dispatch number 1, no arguments). Served to local clients
// only.
inline constexpr const char* kServerWindowClassIDText = "{5B8E2A43-7C3D-4F19-9A06-D2E4B7C1F358}";
inline constexpr std::int32_t kShowWindowDispID = 1;

// The server's default TCP port.
inline constexpr int kDefaultTCPPort = 211;

const TGuid& HalvexClassID();
const TGuid& ServerWindowClassID();

// Dispatch numbers of IHalvex.
namespace dispid {
inline constexpr std::int32_t OpenPort = 1;
inline constexpr std::int32_t ClosePort = 2;
inline constexpr std::int32_t ResultCode = 3;
inline constexpr std::int32_t LockPort = 4;
inline constexpr std::int32_t SendData = 5;
inline constexpr std::int32_t UnlockPort = 6;
inline constexpr std::int32_t FileVersion = 7;
inline constexpr std::int32_t ResultDescription = 8;
inline constexpr std::int32_t AdminUnlockPort = 9;
inline constexpr std::int32_t AdminUnlockPorts = 10;
inline constexpr std::int32_t OpenCheck = 13;
inline constexpr std::int32_t CloseCheck = 14;
inline constexpr std::int32_t Connect = 15;
inline constexpr std::int32_t GetComputerName = 21;
inline constexpr std::int32_t ProtocolType = 201;
inline constexpr std::int32_t RawAnswer = 202;
inline constexpr std::int32_t RawTxData = 203;
} // namespace dispid

} // namespace halvex
