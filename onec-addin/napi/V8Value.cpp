/*
 * Moves values in and out of the host's tagged record. Setters first clear the old value, freeing
 * text and blob memory through the host's memory manager, then write the tag and the value; texts
 * and blobs are copied into memory allocated by that manager, so the host can own and free them.
 * Readers look only at the low 12 bits of the tag, and each As reader first takes its own tag
 * directly, then falls back to a To converter that accepts other tags and parses texts.
 */
#include "V8Value.h"

#include "Cp1251.h"
#include "WideText.h"

#include <cmath>
#include <cstring>

namespace pindrel {

namespace {

uint16_t Tag(const V8Variant& v) { return v.vt & VTYPE_MASK; }

// Allocates `bytes` in host memory; nullptr without a manager or when the host refuses.
void* HostAlloc(TV8MemoryManager* mm, size_t bytes)
{
    // Sizes above UINT32_MAX are refused because AllocMemory takes its count as unsigned long on
    // the host side and every length in the record is 32-bit.
    if (!mm || bytes > UINT32_MAX)
        return nullptr;
    void* p = nullptr;
    if (!mm->AllocMemory(&p, static_cast<unsigned long>(bytes)))
        return nullptr;
    return p;
}

// Truncates toward zero and clamps: 3.7 gives 3, -3.7 gives -3, 1e10 gives INT32_MAX, NaN gives 0.
int32_t TruncToInt(double d)
{
    if (std::isnan(d))
        return 0;
    if (d <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (d >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(d);
}

// The integer tags V8ToInt reads, as the integers they hold; nullopt for every other tag. The
// reader takes the low 32 bits, so a 32-bit unsigned value wraps as the host's own conversion does.
std::optional<int64_t> IntegerOf(const V8Variant& v)
{
    switch (Tag(v)) {
    case VTYPE_I2: return v.shortVal;
    case VTYPE_I4: return v.lVal;
    case VTYPE_ERROR: return v.errCode;
    case VTYPE_UI4: return v.ulVal;
    case VTYPE_I1: return v.i8Val;
    case VTYPE_UI1: return v.ui8Val;
    case VTYPE_UI2: return v.ushortVal;
    default: return std::nullopt;
    }
}

} // namespace

WCHAR_T* CopyToHostString(TV8MemoryManager* mm, std::u16string_view text)
{
    // One extra character for the terminator: "abc" takes 8 bytes.
    auto* p = static_cast<WCHAR_T*>(HostAlloc(mm, (text.size() + 1) * sizeof(WCHAR_T)));
    if (!p)
        return nullptr;
    if (!text.empty())
        std::memcpy(p, text.data(), text.size() * sizeof(WCHAR_T));
    p[text.size()] = 0;
    return p;
}

void V8ClearVar(TV8MemoryManager* mm, V8Variant* v)
{
    if (!v)
        return;
    switch (Tag(*v)) {
    case VTYPE_PSTR:
    case VTYPE_BLOB:
        if (v->pstrVal && mm) {
            // Copied to a local because FreeMemory takes a pointer to a pointer; blob and narrow
            // text share the same pointer slot at offset 0.
            void* p = v->pstrVal;
            mm->FreeMemory(&p);
        }
        break;
    case VTYPE_PWSTR:
        if (v->pwstrVal && mm) {
            void* p = v->pwstrVal;
            mm->FreeMemory(&p);
        }
        break;
    default:
        // Interfaces (tag 9) carry no reference count in this interface: nothing to release.
        break;
    }
    // Zeroing also sets the tag to VTYPE_EMPTY, so a cleared value never points at freed memory.
    std::memset(static_cast<void*>(v), 0, sizeof(V8Variant));
}

void V8SetEmpty(TV8MemoryManager* mm, V8Variant* v) { V8ClearVar(mm, v); }

void V8SetNULL(TV8MemoryManager* mm, V8Variant* v)
{
    V8ClearVar(mm, v);
    v->vt = VTYPE_NULL;
}

void V8SetBool(TV8MemoryManager* mm, V8Variant* v, bool value)
{
    V8ClearVar(mm, v);
    v->vt = VTYPE_BOOL;
    v->bVal = value;
}

void V8SetInt(TV8MemoryManager* mm, V8Variant* v, int32_t value)
{
    V8ClearVar(mm, v);
    v->vt = VTYPE_I4;
    v->lVal = value;
}

void V8SetUInt(TV8MemoryManager* mm, V8Variant* v, uint32_t value)
{
    // V8ToInt keeps only the low 32 bits, so 3000000000 stored as UI4 would read back as
    // -1294967296; as R8 it stays 3e9.
    if (value >= 0x80000000u)
        return V8SetDouble(mm, v, static_cast<double>(value));
    V8ClearVar(mm, v);
    v->vt = VTYPE_UI4;
    v->ulVal = value;
}

// Above 2^53 precision is lost: 2^53 + 1 becomes 2^53.
void V8SetInt64(TV8MemoryManager* mm, V8Variant* v, int64_t value) { V8SetDouble(mm, v, static_cast<double>(value)); }

void V8SetUInt64(TV8MemoryManager* mm, V8Variant* v, uint64_t value) { V8SetDouble(mm, v, static_cast<double>(value)); }

void V8SetDouble(TV8MemoryManager* mm, V8Variant* v, double value)
{
    V8ClearVar(mm, v);
    v->vt = VTYPE_R8;
    v->dblVal = value;
}

void V8SetDate(TV8MemoryManager* mm, V8Variant* v, double oleDate)
{
    V8ClearVar(mm, v);
    v->vt = VTYPE_DATE;
    v->date = oleDate;
}

bool V8SetWString(TV8MemoryManager* mm, V8Variant* v, std::u16string_view value)
{
    V8ClearVar(mm, v);
    WCHAR_T* p = CopyToHostString(mm, value);
    if (!p)
        return false;
    v->vt = VTYPE_PWSTR;
    v->pwstrVal = p;
    v->wstrLen = static_cast<uint32_t>(value.size());
    return true;
}

bool V8SetPWideChar(TV8MemoryManager* mm, V8Variant* v, const WCHAR_T* value)
{
    // A null text leaves the variant unchanged and still reports success.
    if (!value)
        return true;
    return V8SetWString(mm, v, std::u16string_view(value));
}

namespace {

bool SetBytes(TV8MemoryManager* mm, V8Variant* v, uint16_t tag, const void* data, size_t length, bool terminate)
{
    V8ClearVar(mm, v);
    // Leaves room for the terminator so that length + 1 still passes HostAlloc's limit.
    if (length > UINT32_MAX - 1)
        return false;
    auto* p = static_cast<char*>(HostAlloc(mm, length + (terminate ? 1 : 0)));
    if (!p)
        return false;
    if (length)
        std::memcpy(p, data, length);
    if (terminate)
        p[length] = 0;
    v->vt = tag;
    v->pstrVal = p;
    v->strLen = static_cast<uint32_t>(length);
    return true;
}

} // namespace

bool V8SetString(TV8MemoryManager* mm, V8Variant* v, std::string_view value)
{
    return SetBytes(mm, v, VTYPE_PSTR, value.data(), value.size(), true);
}

bool V8SetPChar(TV8MemoryManager* mm, V8Variant* v, const char* value)
{
    if (!value)
        return true;
    return V8SetString(mm, v, std::string_view(value));
}

bool V8SetBlob(TV8MemoryManager* mm, V8Variant* v, const void* data, uint32_t length)
{
    if (!data && length)
        return false;
    return SetBytes(mm, v, VTYPE_BLOB, data, length, false);
}

int32_t V8AsInt(const V8Variant& v)
{
    // Fast path for the common tag; everything else goes through the conversions below.
    return Tag(v) == VTYPE_I4 ? v.lVal : V8ToInt(v);
}

int32_t V8ToInt(const V8Variant& v)
{
    if (auto i = IntegerOf(v))
        return static_cast<int32_t>(*i);
    switch (Tag(v)) {
    case VTYPE_R4: return TruncToInt(v.fltVal);
    case VTYPE_R8: return TruncToInt(v.dblVal);
    case VTYPE_DATE: return TruncToInt(v.date);
    // A text that ParseInt32 cannot read gives 0.
    case VTYPE_PWSTR: return ParseInt32(V8AsWString(v)).value_or(0);
    default: return 0;
    }
}

double V8AsDouble(const V8Variant& v)
{
    return Tag(v) == VTYPE_R8 ? v.dblVal : V8ToDouble(v);
}

double V8ToDouble(const V8Variant& v)
{
    // Fewer integer tags than the integer reader takes: I1, UI2 and UI4 read as 0 here, so a method
    // that wants a sum answers as for a sum not given.
    switch (Tag(v)) {
    case VTYPE_I2: return v.shortVal;
    case VTYPE_I4: return v.lVal;
    case VTYPE_ERROR: return v.errCode;
    case VTYPE_UI1: return v.ui8Val;
    case VTYPE_R4: return v.fltVal;
    case VTYPE_R8: return v.dblVal;
    case VTYPE_DATE: return v.date;
    case VTYPE_PWSTR: return ParseDouble(V8AsWString(v)).value_or(0.0);
    default: return 0.0;
    }
}

bool V8AsBool(const V8Variant& v)
{
    // Non-boolean values go through integer conversion, so R8 0.5 truncates to 0 and reads as
    // false.
    return Tag(v) == VTYPE_BOOL ? v.bVal : V8ToInt(v) != 0;
}

const WCHAR_T* V8AsPWideChar(const V8Variant& v)
{
    return Tag(v) == VTYPE_PWSTR ? v.pwstrVal : nullptr;
}

std::u16string V8AsWString(const V8Variant& v)
{
    if (Tag(v) != VTYPE_PWSTR || !v.pwstrVal)
        return {};
    // The length bounds the read; a zero inside ends the text as the host means it.
    std::u16string_view text(v.pwstrVal, v.wstrLen);
    // find gives npos when there is no zero, and substr then keeps the whole length: "ab\0cd" with
    // length 5 gives "ab".
    return std::u16string(text.substr(0, text.find(u'\0')));
}

TV8Value V8AsVariant(const V8Variant& v)
{
    switch (Tag(v)) {
    case VTYPE_I4: return v.lVal;
    case VTYPE_R8: return v.dblVal;
    case VTYPE_BOOL: return v.bVal;
    case VTYPE_PWSTR: return V8AsWString(v);
    case VTYPE_PSTR:
        if (!v.pstrVal)
            return std::u16string();
        // Narrow texts are converted with Cp1251ToUtf16, bounded by strLen rather than by a
        // terminator.
        return common::Cp1251ToUtf16(std::string_view(v.pstrVal, v.strLen));
    // Every other tag, including UI4, R4 and DATE, becomes an empty text.
    default: return std::u16string();
    }
}

std::u16string V8ValueToText(const TV8Value& value)
{
    // One overload for each alternative of TV8Value; std::visit picks the one for the type held.
    struct Visitor {
        std::u16string operator()(int32_t i) const { return FromAscii(std::to_string(i)); }
        std::u16string operator()(double d) const { return FromAscii(FormatDouble(d)); }
        std::u16string operator()(bool b) const { return b ? u"true" : u"false"; }
        std::u16string operator()(const std::u16string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

} // namespace pindrel
