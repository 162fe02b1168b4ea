#pragma once
// The host's side of the add-in interface as a C++ host on Linux calls it: three abstract tables of
// operations (virtual destructor first, then the operations in the host's slot order), the tagged value
// record, the host's memory manager and its connection object. Both sides are compiled with the
// platform's C++ ABI, so the virtual tables are the tables the host walks.
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace pindrel {

using WCHAR_T = char16_t;

struct TV8Guid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// Type tags; only the low 12 bits of `vt` name the type.
enum TV8Type : uint16_t {
    VTYPE_EMPTY = 0,
    VTYPE_NULL = 1,
    VTYPE_I2 = 2,
    VTYPE_I4 = 3,
    VTYPE_R4 = 4,
    VTYPE_R8 = 5,
    VTYPE_DATE = 6,
    VTYPE_TM = 7,
    VTYPE_PSTR = 8,
    VTYPE_INTERFACE = 9,
    VTYPE_ERROR = 10,
    VTYPE_BOOL = 11,
    VTYPE_VARIANT = 12,
    VTYPE_I1 = 13,
    VTYPE_UI1 = 14,
    VTYPE_UI2 = 15,
    VTYPE_UI4 = 16,
    VTYPE_I8 = 17,
    VTYPE_UI8 = 18,
    VTYPE_INT = 19,
    VTYPE_UINT = 20,
    VTYPE_HRESULT = 21,
    VTYPE_PWSTR = 22,
    VTYPE_BLOB = 23,
    VTYPE_CLSID = 24,
};
constexpr uint16_t VTYPE_MASK = 0x0FFF;

using TV8tm = struct tm;

// The host's tagged value. A text or blob is a pointer followed directly by its 32-bit length; a wide
// text's length counts characters without the terminating zero. The calendar member is the C library's
// `struct tm`, so on 64-bit Linux the value area is 56 bytes and the record 64.
struct V8Variant {
    union {
        int8_t i8Val;
        int16_t shortVal;
        int32_t lVal;
        int intVal;
        unsigned int uintVal;
        int64_t llVal;
        uint8_t ui8Val;
        uint16_t ushortVal;
        uint32_t ulVal;
        uint64_t ullVal;
        int32_t errCode;
        long hRes;
        float fltVal;
        double dblVal;
        bool bVal;
        char chVal;
        WCHAR_T wchVal;
        double date;
        TV8Guid IDVal;
        V8Variant* pvarVal;
        TV8tm tmVal;
        struct {
            void* pInterfaceVal;
            TV8Guid InterfaceID;
        };
        struct {
            char* pstrVal;
            uint32_t strLen;
        };
        struct {
            WCHAR_T* pwstrVal;
            uint32_t wstrLen;
        };
    };
    uint32_t cbElements;
    uint16_t vt;
};

static_assert(sizeof(long) == sizeof(void*), "LP64 or ILP32 data model expected");
static_assert(offsetof(V8Variant, pstrVal) == 0);
static_assert(offsetof(V8Variant, strLen) == sizeof(void*));
static_assert(offsetof(V8Variant, pwstrVal) == 0);
static_assert(offsetof(V8Variant, wstrLen) == sizeof(void*));
static_assert(offsetof(V8Variant, tmVal) == 0);
static_assert(offsetof(V8Variant, cbElements) == sizeof(TV8tm));
static_assert(offsetof(V8Variant, vt) == sizeof(TV8tm) + 4);
static_assert(sizeof(V8Variant) == sizeof(TV8tm) + 8);
#if defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(TV8tm) == 56 && sizeof(V8Variant) == 64, "64-bit Linux record layout");
#endif

// The host's memory manager: texts handed to the host are allocated here.
class TV8MemoryManager {
public:
    virtual ~TV8MemoryManager() {}
    virtual bool AllocMemory(void** pMemory, unsigned long ulCountByte) = 0;
    virtual void FreeMemory(void** pMemory) = 0;
};

// The host connection. Only AddError is called; the rest keeps the slot order.
class TV8AddInDefBase {
public:
    virtual ~TV8AddInDefBase() {}
    virtual bool AddError(unsigned short wcode, const WCHAR_T* source, const WCHAR_T* descr, long scode) = 0;
    virtual bool Read(WCHAR_T* propName, V8Variant* value, long* errCode, WCHAR_T** errDescriptor) = 0;
    virtual bool Write(WCHAR_T* propName, V8Variant* value) = 0;
    virtual bool RegisterProfileAs(WCHAR_T* profileName) = 0;
    virtual bool SetEventBufferDepth(long depth) = 0;
    virtual long GetEventBufferDepth() = 0;
    virtual bool ExternalEvent(WCHAR_T* source, WCHAR_T* message, WCHAR_T* data) = 0;
    virtual void CleanEventBuffer() = 0;
    virtual bool SetStatusLine(WCHAR_T* statusLine) = 0;
    virtual void ResetStatusLine() = 0;
    virtual const void* GetPlatformInfo() = 0;
    virtual bool Alert(const WCHAR_T* text) = 0;
};

class IInitDoneBase {
public:
    virtual ~IInitDoneBase() {}
    virtual bool Init(void* disp) = 0;
    virtual bool setMemManager(void* mem) = 0;
    virtual long GetInfo() = 0;
    virtual void Done() = 0;
};

class ILanguageExtenderBase {
public:
    virtual ~ILanguageExtenderBase() {}
    virtual bool RegisterExtensionAs(WCHAR_T** extensionName) = 0;
    virtual long GetNProps() = 0;
    virtual long FindProp(const WCHAR_T* propName) = 0;
    virtual const WCHAR_T* GetPropName(long propNum, long propAlias) = 0;
    virtual bool GetPropVal(long propNum, V8Variant* propVal) = 0;
    virtual bool SetPropVal(long propNum, V8Variant* propVal) = 0;
    virtual bool IsPropReadable(long propNum) = 0;
    virtual bool IsPropWritable(long propNum) = 0;
    virtual long GetNMethods() = 0;
    virtual long FindMethod(const WCHAR_T* methodName) = 0;
    virtual const WCHAR_T* GetMethodName(long methodNum, long methodAlias) = 0;
    virtual long GetNParams(long methodNum) = 0;
    virtual bool GetParamDefValue(long methodNum, long paramNum, V8Variant* paramDefValue) = 0;
    virtual bool HasRetVal(long methodNum) = 0;
    virtual bool CallAsProc(long methodNum, V8Variant* params, long sizeArray) = 0;
    virtual bool CallAsFunc(long methodNum, V8Variant* retValue, V8Variant* params, long sizeArray) = 0;
};

class LocaleBase {
public:
    virtual ~LocaleBase() {}
    virtual void SetLocale(const WCHAR_T* loc) = 0;
};

// What GetClassObject hands out: three table pointers in a row, the host's component frame.
class IComponentBase : public IInitDoneBase, public ILanguageExtenderBase, public LocaleBase {
public:
    ~IComponentBase() override {}
};
static_assert(sizeof(IComponentBase) == 3 * sizeof(void*), "three table pointers, nothing else");

// The error report of an exception that reaches the adapter.
constexpr unsigned short kAddInErrorCode = 1006;
constexpr const WCHAR_T* kAddInErrorSource = u"Внешняя компонента";
constexpr long kAddInErrorStatus = static_cast<long>(0x80004005u); // E_FAIL

} // namespace pindrel

// The three entry points the host looks up in the library.
extern "C" {
using GetClassObjectFn = long (*)(const pindrel::WCHAR_T* className, pindrel::IComponentBase** component);
using DestroyObjectFn = long (*)(pindrel::IComponentBase** component);
using GetClassNamesFn = const pindrel::WCHAR_T* (*)();
}
