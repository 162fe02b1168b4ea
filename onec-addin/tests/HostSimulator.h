#pragma once
// The host's side, as a test plays it: a memory manager that tracks every block it hands out, a
// connection that records AddError, and value records the host fills and frees.
#include "NativeApi.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pindrel::test {

class TrackingMemoryManager final : public TV8MemoryManager {
public:
    ~TrackingMemoryManager() override;
    bool AllocMemory(void** pMemory, unsigned long ulCountByte) override;
    void FreeMemory(void** pMemory) override;

    // Frees what the host received (the host's own duty for texts it is given).
    void Free(const void* p);
    size_t LiveBlocks() const { return FLive.size(); }
    size_t Allocations() const { return FAllocations; }
    // Frees of blocks this manager never handed out or had already taken back.
    const std::vector<const void*>& BadFrees() const { return FBadFrees; }
    bool Owns(const void* p) const { return FLive.count(p) != 0; }
    // The next `count` allocations are refused.
    void RefuseNext(int count) { FRefuse = count; }

private:
    std::map<const void*, size_t> FLive;
    std::vector<const void*> FBadFrees;
    size_t FAllocations = 0;
    int FRefuse = 0;
};

struct AddErrorCall {
    unsigned short code;
    std::u16string source;
    std::u16string description;
    long status;
};

class RecordingConnection final : public TV8AddInDefBase {
public:
    bool AddError(unsigned short wcode, const WCHAR_T* source, const WCHAR_T* descr, long scode) override;
    bool Read(WCHAR_T*, V8Variant*, long*, WCHAR_T**) override { return false; }
    bool Write(WCHAR_T*, V8Variant*) override { return false; }
    bool RegisterProfileAs(WCHAR_T*) override { return false; }
    bool SetEventBufferDepth(long) override { return false; }
    long GetEventBufferDepth() override { return 0; }
    bool ExternalEvent(WCHAR_T*, WCHAR_T*, WCHAR_T*) override { return false; }
    void CleanEventBuffer() override {}
    bool SetStatusLine(WCHAR_T*) override { return false; }
    void ResetStatusLine() override {}
    const void* GetPlatformInfo() override { return nullptr; }
    bool Alert(const WCHAR_T*) override { return false; }

    std::vector<AddErrorCall> Errors;
};

// Value records as the host builds them; texts in the tracking manager's memory.
V8Variant HostWString(TrackingMemoryManager& mm, std::u16string_view text);
// An 8-bit text, as a host passes a string that is not wide.
V8Variant HostPString(TrackingMemoryManager& mm, std::string_view text);
V8Variant HostInt(int32_t value);
V8Variant HostDouble(double value);
V8Variant HostBool(bool value);
// A record of any tag, its value set by `set` (a host may send any of the integer types).
template <class Set>
V8Variant HostTagged(uint16_t tag, Set set)
{
    V8Variant v{};
    v.vt = tag;
    set(v);
    return v;
}
// Frees the texts of records the host holds (parameters and results after a call).
void HostRelease(TrackingMemoryManager& mm, V8Variant& v);
std::u16string TextOf(const V8Variant& v);

// The add-in library, loaded with dlopen as the host loads it.
class AddInLibrary {
public:
    explicit AddInLibrary(const std::string& path);
    ~AddInLibrary();
    AddInLibrary(const AddInLibrary&) = delete;
    AddInLibrary& operator=(const AddInLibrary&) = delete;

    bool Loaded() const { return FHandle && GetClassObject && DestroyObject && GetClassNames; }
    const std::string& Error() const { return FError; }

    GetClassObjectFn GetClassObject = nullptr;
    DestroyObjectFn DestroyObject = nullptr;
    GetClassNamesFn GetClassNames = nullptr;

private:
    void* FHandle = nullptr;
    std::string FError;
};

// One object of an add-in, created and initialised as the host does; Done and DestroyObject at the end.
// Parameters and results of the last call stay readable until the next call.
class HostObject {
public:
    HostObject(AddInLibrary& library, std::u16string_view className);
    // An object made in-process; destroy gives it back.
    HostObject(IComponentBase* component, std::function<void(IComponentBase**)> destroy);
    ~HostObject();
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    bool Created() const { return FComponent != nullptr; }
    IComponentBase* operator->() const { return FComponent; }
    // Destroys the object now; memory is checked after this.
    void Destroy();

    // Finds the method by name and calls it as a function with these parameters.
    bool Call(std::u16string_view method, std::vector<V8Variant> params);
    // A parameter text in host memory.
    V8Variant Text(std::u16string_view text) { return HostWString(Memory, text); }
    // Host text returned by the add-in (name, registration), freed by the host as it must.
    std::u16string Take(const WCHAR_T* hostText);

    TrackingMemoryManager Memory;
    RecordingConnection Host;
    V8Variant Result{};
    std::vector<V8Variant> Params;

private:
    void ReleaseCall();

    void Initialise();

    std::function<void(IComponentBase**)> FDestroy;
    IComponentBase* FComponent = nullptr;
};

} // namespace pindrel::test
