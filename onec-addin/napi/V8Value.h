#pragma once
// Setters and readers of the host's value record. Texts written into a record live in host memory
// (the host frees them); a record is cleared through the same memory manager before it is written.
#include "NativeApi.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace pindrel {

// A general value read from the host: integer, float, Boolean or text.
using TV8Value = std::variant<int32_t, double, bool, std::u16string>;

// A copy of text with its terminating zero in host memory; nullptr without a manager or memory.
WCHAR_T* CopyToHostString(TV8MemoryManager* mm, std::u16string_view text);

void V8ClearVar(TV8MemoryManager* mm, V8Variant* v);
void V8SetEmpty(TV8MemoryManager* mm, V8Variant* v);
void V8SetNULL(TV8MemoryManager* mm, V8Variant* v);
void V8SetBool(TV8MemoryManager* mm, V8Variant* v, bool value);
void V8SetInt(TV8MemoryManager* mm, V8Variant* v, int32_t value);
// Tag 16 below 2^31, otherwise a float: the host reads unsigned values that large as numbers.
void V8SetUInt(TV8MemoryManager* mm, V8Variant* v, uint32_t value);
void V8SetInt64(TV8MemoryManager* mm, V8Variant* v, int64_t value);
void V8SetUInt64(TV8MemoryManager* mm, V8Variant* v, uint64_t value);
void V8SetDouble(TV8MemoryManager* mm, V8Variant* v, double value);
void V8SetDate(TV8MemoryManager* mm, V8Variant* v, double oleDate);
// Text and blob setters return the result of the host allocation; on failure the record is empty.
bool V8SetWString(TV8MemoryManager* mm, V8Variant* v, std::u16string_view value);
// A null pointer changes nothing and succeeds.
bool V8SetPWideChar(TV8MemoryManager* mm, V8Variant* v, const WCHAR_T* value);
bool V8SetString(TV8MemoryManager* mm, V8Variant* v, std::string_view value);
bool V8SetPChar(TV8MemoryManager* mm, V8Variant* v, const char* value);
bool V8SetBlob(TV8MemoryManager* mm, V8Variant* v, const void* data, uint32_t length);

int32_t V8AsInt(const V8Variant& v);
// Integers as they are, floats truncated toward zero (saturated, NaN as 0), wide text parsed as a
// decimal integer (0 when it is not one), anything else 0.
int32_t V8ToInt(const V8Variant& v);
double V8AsDouble(const V8Variant& v);
// I2, I4, ERROR and UI1 as numbers, R4, R8 and dates as they are, wide text parsed as a decimal (0
// when it is not one); anything else, I1, UI2 and UI4 among them, 0.
double V8ToDouble(const V8Variant& v);
bool V8AsBool(const V8Variant& v);
const WCHAR_T* V8AsPWideChar(const V8Variant& v);
std::u16string V8AsWString(const V8Variant& v);
// Tag 3 integer, 5 float, 11 Boolean, 22 text, 8 text in the system code page; anything else empty text.
TV8Value V8AsVariant(const V8Variant& v);
// Integers and floats in decimal form, Booleans as "true"/"false", texts as they are.
std::u16string V8ValueToText(const TV8Value& value);

} // namespace pindrel
