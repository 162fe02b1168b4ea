/*
 * Implements the host side that tests play against an add-in: a memory manager that keeps a map of
 * every live block, a connection that records AddError calls, builders and a release for value
 * records, and a wrapper that loads the library and drives one object. HostObject creates the
 * object, hands it the connection and the manager, and calls methods by name; before each call and
 * on destruction it frees the texts held in the previous call's parameters and result through the
 * same manager. Destroy runs that release first, then Done, then the library's destroy function,
 * so BadFrees and LiveBlocks can show any block the add-in freed wrongly or left behind.
 */
#include "HostSimulator.h"

#include <cstdlib>
#include <dlfcn.h>
#include <cstring>

namespace pindrel::test {

// Blocks still live at destruction are freed here, so a leaking test does not leak in the process;
// read LiveBlocks before this to see the leak.
TrackingMemoryManager::~TrackingMemoryManager()
{
    for (auto& [p, size] : FLive)
        std::free(const_cast<void*>(p));
}

bool TrackingMemoryManager::AllocMemory(void** pMemory, unsigned long ulCountByte)
{
    // Each refusal uses up one of the count set by RefuseNext and leaves *pMemory untouched:
    // RefuseNext(3) fails the next three requests, then allocation works again.
    if (FRefuse > 0) {
        --FRefuse;
        return false;
    }
    // A request for zero bytes still gets one byte, so malloc returns a distinct pointer that can
    // be tracked; the map records the size asked for, 0.
    void* p = std::malloc(ulCountByte ? ulCountByte : 1);
    if (!p)
        return false;
    FLive[p] = ulCountByte;
    // Only successful allocations are counted; refused ones are not.
    ++FAllocations;
    *pMemory = p;
    return true;
}

void TrackingMemoryManager::FreeMemory(void** pMemory)
{
    // The caller's pointer is set to null after the free, so a second FreeMemory on it reaches
    // Free with null and does nothing.
    Free(*pMemory);
    *pMemory = nullptr;
}

void TrackingMemoryManager::Free(const void* p)
{
    if (!p)
        return;
    auto it = FLive.find(p);
    // A pointer not in the map, never handed out or already freed, is recorded and not passed to
    // free, so a double free shows in BadFrees instead of breaking the test process.
    if (it == FLive.end()) {
        FBadFrees.push_back(p);
        return;
    }
    std::free(const_cast<void*>(p));
    FLive.erase(it);
}

bool RecordingConnection::AddError(unsigned short wcode, const WCHAR_T* source, const WCHAR_T* descr, long scode)
{
    // Null texts are stored as empty strings; the call always reports success.
    Errors.push_back({wcode, source ? source : u"", descr ? descr : u"", scode});
    return true;
}

V8Variant HostWString(TrackingMemoryManager& mm, std::u16string_view text)
{
    V8Variant v{};
    void* p = nullptr;
    // The block holds the text plus a zero terminator: "Чек" takes 4 units, 8 bytes, while wstrLen
    // says 3.
    mm.AllocMemory(&p, (text.size() + 1) * sizeof(WCHAR_T));
    std::memcpy(p, text.data(), text.size() * sizeof(WCHAR_T));
    static_cast<WCHAR_T*>(p)[text.size()] = 0;
    v.vt = VTYPE_PWSTR;
    v.pwstrVal = static_cast<WCHAR_T*>(p);
    v.wstrLen = static_cast<uint32_t>(text.size());
    return v;
}

V8Variant HostPString(TrackingMemoryManager& mm, std::string_view text)
{
    V8Variant v{};
    void* p = nullptr;
    // One extra byte for the terminator, which strLen does not count.
    mm.AllocMemory(&p, text.size() + 1);
    std::memcpy(p, text.data(), text.size());
    static_cast<char*>(p)[text.size()] = '\0';
    v.vt = VTYPE_PSTR;
    v.pstrVal = static_cast<char*>(p);
    v.strLen = static_cast<uint32_t>(text.size());
    return v;
}

V8Variant HostInt(int32_t value)
{
    V8Variant v{};
    v.vt = VTYPE_I4;
    v.lVal = value;
    return v;
}

V8Variant HostDouble(double value)
{
    V8Variant v{};
    v.vt = VTYPE_R8;
    v.dblVal = value;
    return v;
}

V8Variant HostBool(bool value)
{
    V8Variant v{};
    v.vt = VTYPE_BOOL;
    v.bVal = value;
    return v;
}

void HostRelease(TrackingMemoryManager& mm, V8Variant& v)
{
    // Flag bits are masked off before the tag is compared; blobs keep their bytes in the same
    // pointer as 8-bit texts, so all three kinds free that one field.
    const uint16_t tag = v.vt & VTYPE_MASK;
    if (tag == VTYPE_PWSTR || tag == VTYPE_PSTR || tag == VTYPE_BLOB)
        mm.Free(v.pstrVal);
    // The record is reset to empty, so releasing it a second time finds no text tag and frees
    // nothing.
    v = V8Variant{};
}

std::u16string TextOf(const V8Variant& v)
{
    // Non-wide records and null pointers give an empty text; the copy takes wstrLen units, not up
    // to a terminator.
    if ((v.vt & VTYPE_MASK) != VTYPE_PWSTR || !v.pwstrVal)
        return {};
    return std::u16string(v.pwstrVal, v.wstrLen);
}

AddInLibrary::AddInLibrary(const std::string& path)
{
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
    // later call; RTLD_LOCAL keeps the library's symbols out of the global namespace.
    FHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
        const char* e = dlerror();
        FError = e ? e : "dlopen failed";
        return;
    }
    GetClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(FHandle, "GetClassObject"));
    DestroyObject = reinterpret_cast<DestroyObjectFn>(dlsym(FHandle, "DestroyObject"));
    GetClassNames = reinterpret_cast<GetClassNamesFn>(dlsym(FHandle, "GetClassNames"));
    // Loaded requires the handle and all three entry points, so one missing symbol is reported
    // with this message.
    if (!Loaded())
        FError = "an entry point is missing";
}

AddInLibrary::~AddInLibrary()
{
    if (FHandle)
        dlclose(FHandle);
}

HostObject::HostObject(AddInLibrary& library, std::u16string_view className)
    : FDestroy([&library](IComponentBase** c) { library.DestroyObject(c); })
{
    const std::u16string name(className);
    // Only a return of 1 with a non-null component counts as created; otherwise the object stays
    // uncreated and Init is never called.
    if (!library.Loaded() || library.GetClassObject(name.c_str(), &FComponent) != 1 || !FComponent) {
        FComponent = nullptr;
        return;
    }
    Initialise();
}

HostObject::HostObject(IComponentBase* component, std::function<void(IComponentBase**)> destroy)
    : FDestroy(std::move(destroy))
    , FComponent(component)
{
    if (FComponent)
        Initialise();
}

void HostObject::Initialise()
{
    // The connection is given first, then the memory manager, the same order each constructor
    // uses.
    FComponent->Init(static_cast<TV8AddInDefBase*>(&Host));
    FComponent->setMemManager(static_cast<TV8MemoryManager*>(&Memory));
}

HostObject::~HostObject() { Destroy(); }

void HostObject::Destroy()
{
    // Texts of the last call are released even when no object was created, since Call can have
    // been given parameters built in this manager.
    ReleaseCall();
    if (!FComponent)
        return;
    FComponent->Done();
    // The destroy function gets the pointer's address; the member is cleared afterwards in any
    // case, so a second Destroy returns early.
    FDestroy(&FComponent);
    FComponent = nullptr;
}

void HostObject::ReleaseCall()
{
    HostRelease(Memory, Result);
    for (auto& p : Params)
        HostRelease(Memory, p);
    Params.clear();
}

bool HostObject::Call(std::u16string_view method, std::vector<V8Variant> params)
{
    // The previous call's parameters and result are freed first; the new parameters are moved in,
    // so they are released on the next call or on destruction, also when the method is not found.
    ReleaseCall();
    Params = std::move(params);
    const std::u16string name(method);
    const long index = FComponent->FindMethod(name.c_str());
    if (index < 0)
        return false;
    // The add-in writes into Result and may change Params, which stay readable until the next
    // call.
    return FComponent->CallAsFunc(index, &Result, Params.data(), static_cast<long>(Params.size()));
}

std::u16string HostObject::Take(const WCHAR_T* hostText)
{
    if (!hostText)
        return {};
    // The text is copied up to its terminator and then freed through this manager, so a text the
    // add-in did not allocate here lands in BadFrees.
    std::u16string text(hostText);
    Memory.Free(hostText);
    return text;
}

} // namespace pindrel::test
