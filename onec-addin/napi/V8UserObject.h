/*
 * Base of every exported object: TComponent sets ClassReg when it wraps the object, V8 in Init and
 * V8MM in setMemManager, each just before calling the matching virtual hook, so an override can
 * already use what was just stored. The default hooks accept everything and GetInfo answers 2000.
 * The value setters forward to the free functions with V8MM, so before setMemManager the text
 * setters fail and clearing frees nothing.
 */
#pragma once
// Base class of every object the add-in exports: the host's connection, its memory manager, the
// locale, and the value setters bound to that memory manager.
#include "NativeApi.h"
#include "V8Value.h"

#include <string>

namespace pindrel {

class TClassReg;

class TV8UserObject {
public:
    virtual ~TV8UserObject() = default;

    virtual bool Init() { return true; }
    virtual long GetInfo() { return 2000; }
    virtual void SetLocale() {}
    virtual void Done() {}
    virtual bool SetMemManager() { return true; }

    const TClassReg* ClassReg = nullptr;
    TV8MemoryManager* V8MM = nullptr;
    TV8AddInDefBase* V8 = nullptr;
    std::u16string locale;

    void V8ClearVar(V8Variant* v) { pindrel::V8ClearVar(V8MM, v); }
    void V8SetEmpty(V8Variant* v) { pindrel::V8SetEmpty(V8MM, v); }
    void V8SetNULL(V8Variant* v) { pindrel::V8SetNULL(V8MM, v); }
    void V8SetBool(V8Variant* v, bool value) { pindrel::V8SetBool(V8MM, v, value); }
    void V8SetInt(V8Variant* v, int32_t value) { pindrel::V8SetInt(V8MM, v, value); }
    void V8SetUInt(V8Variant* v, uint32_t value) { pindrel::V8SetUInt(V8MM, v, value); }
    void V8SetInt64(V8Variant* v, int64_t value) { pindrel::V8SetInt64(V8MM, v, value); }
    void V8SetUInt64(V8Variant* v, uint64_t value) { pindrel::V8SetUInt64(V8MM, v, value); }
    void V8SetDouble(V8Variant* v, double value) { pindrel::V8SetDouble(V8MM, v, value); }
    void V8SetDate(V8Variant* v, double oleDate) { pindrel::V8SetDate(V8MM, v, oleDate); }
    // Any text the variant held is freed first; on failure the variant is left empty and false is
    // returned.
    bool V8SetWString(V8Variant* v, std::u16string_view value) { return pindrel::V8SetWString(V8MM, v, value); }
    bool V8SetPWideChar(V8Variant* v, const WCHAR_T* value) { return pindrel::V8SetPWideChar(V8MM, v, value); }
    bool V8SetString(V8Variant* v, std::string_view value) { return pindrel::V8SetString(V8MM, v, value); }
    bool V8SetPChar(V8Variant* v, const char* value) { return pindrel::V8SetPChar(V8MM, v, value); }
    bool V8SetBlob(V8Variant* v, const void* data, uint32_t length) { return pindrel::V8SetBlob(V8MM, v, data, length); }
};

} // namespace pindrel
