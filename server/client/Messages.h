#pragma once
// The payloads of the blocks (docs/halvex-protocol.md) and the status codes of their results.
#include "DataBlock.h"
#include "Guid.h"
#include "Variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvex {

// Status of a result: 0 or a failure code in the platform's HRESULT form.
namespace hr {
inline constexpr std::int32_t Ok = 0;
inline constexpr std::int32_t Fail = static_cast<std::int32_t>(0x80004005);          // the member raised
inline constexpr std::int32_t MemberNotFound = static_cast<std::int32_t>(0x80020003); // no such dispatch number
inline constexpr std::int32_t TypeMismatch = static_cast<std::int32_t>(0x80020005);   // an argument of the wrong type
inline constexpr std::int32_t BadParamCount = static_cast<std::int32_t>(0x8002000E);
inline constexpr std::int32_t ClassNotRegistered = static_cast<std::int32_t>(0x80040154);
inline constexpr std::int32_t InvalidHandle = static_cast<std::int32_t>(0x80070006);
inline constexpr std::int32_t TooManyObjects = static_cast<std::int32_t>(0x8007000E);
inline constexpr std::int32_t BadBlock = static_cast<std::int32_t>(0x8007000D);      // malformed block
} // namespace hr

// Kinds of member access (the platform's dispatch flags).
inline constexpr std::uint16_t kDispatchMethod = 1;
inline constexpr std::uint16_t kDispatchPropertyGet = 2;
inline constexpr std::uint16_t kDispatchPropertyPut = 4;

inline constexpr std::size_t kMaxArguments = 32;

struct TCreateRequest {
    TGuid ClassID;
};

struct TCreateResult {
    std::int32_t Status = hr::Ok;
    std::string Error;
    std::uint32_t Handle = 0; // the object's number on this connection
};

struct TInvokeRequest {
    std::uint32_t Handle = 0;
    std::int32_t DispID = 0;
    std::uint16_t Flags = kDispatchMethod;
    std::vector<TVariant> Args; // in declaration order
};

struct TInvokeResult {
    std::int32_t Status = hr::Ok;
    std::string Error;
    TVariant Result;
    std::vector<TVariant> Outs; // final values of the by-reference arguments, in order
};

struct TReleaseRequest {
    std::uint32_t Handle = 0;
};

// The result of a release, and the Error block.
struct TStatusResult {
    std::int32_t Status = hr::Ok;
    std::string Error;
};

TDataBlock EncodeRequest(const TCreateRequest& m);
TDataBlock EncodeRequest(const TInvokeRequest& m);
TDataBlock EncodeRequest(const TReleaseRequest& m);
TDataBlock EncodeResult(const TCreateResult& m);
TDataBlock EncodeResult(const TInvokeResult& m);
// Release result, or the Error block when action is Error.
TDataBlock EncodeResult(const TStatusResult& m, TBlockAction action);

// Each raises EBlockFormat for a payload that breaks the format.
TCreateRequest DecodeCreateRequest(const TDataBlock& block);
TInvokeRequest DecodeInvokeRequest(const TDataBlock& block);
TReleaseRequest DecodeReleaseRequest(const TDataBlock& block);
TCreateResult DecodeCreateResult(const TDataBlock& block);
TInvokeResult DecodeInvokeResult(const TDataBlock& block);
TStatusResult DecodeStatusResult(const TDataBlock& block);

} // namespace halvex
