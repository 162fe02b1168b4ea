/*
 * Adapts the host's three operation tables to one user object and its class registry entry: each
 * host call turns a method or property index into the registered entry and runs its handler on the
 * object. Every entry is wrapped in one of two layers: Quiet swallows any exception and returns a
 * fixed fallback, while Guarded, used for property access and method calls, also passes the
 * exception text to the host through AddError. The pointers from Init and setMemManager are stored
 * on the user object before its own hook runs, and the handlers and value setters read them from
 * there. Names handed to the host are copied into the host memory manager, so they come back null
 * until setMemManager has run.
 */
#include "Component.h"

#include "AddInLog.h"
#include "LogFile.h"
#include "Utf8.h"

#include <exception>
#include <string>

namespace pindrel {

namespace {

// Entries the host expects no error report from still must not throw into it.
template <class F, class R>
R Quiet(F&& body, R fallback) noexcept
{
    // The fallback's type R must match what body returns, since both leave through the same return
    // type.
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

// Alias 0 picks the English name; any other alias value picks the localized one.
const std::u16string* NameOf(const std::u16string& english, const std::u16string& local, long alias)
{
    return alias == 0 ? &english : &local;
}

} // namespace

TComponent::TComponent(const TClassReg& cls, std::unique_ptr<TV8UserObject> object)
    : FClass(cls)
    , FObject(std::move(object))
{
    // The registry keeps each class entry behind a unique_ptr, so the address stored here stays
    // valid while more classes are registered.
    FObject->ClassReg = &FClass;
}

TComponent::~TComponent() = default;

template <class F>
bool TComponent::Guarded(F&& handler) noexcept
{
    try {
        return handler();
    } catch (const std::exception& e) {
        // If converting the message itself throws, an empty description is reported instead of
        // nothing.
        ReportError(Quiet([&] { return common::Utf8ToUtf16(e.what()); }, std::u16string()));
    } catch (...) {
        // Exceptions not derived from std::exception have no text, so a fixed description is sent.
        ReportError(u"Неизвестная ошибка");
    }
    return false;
}

void TComponent::ReportError(std::u16string_view description) noexcept
{
    TV8AddInDefBase* host = FObject->V8;
    // Before Init there is no connection, and the error is dropped silently.
    if (!host)
        return;
    Quiet(
        [&] {
            // Copied because a string_view need not end in a zero, while AddError takes a
            // zero-terminated text.
            const std::u16string text(description);
            return host->AddError(kAddInErrorCode, kAddInErrorSource, text.c_str(), kAddInErrorStatus);
        },
        false);
}

bool TComponent::Init(void* disp)
{
    return Quiet(
        [&] {
            // Stored before the user's Init runs, so that Init can already report errors or call
            // the host.
            FObject->V8 = static_cast<TV8AddInDefBase*>(disp);
            return FObject->Init();
        },
        false);
}

bool TComponent::setMemManager(void* mem)
{
    return Quiet(
        [&] {
            FObject->V8MM = static_cast<TV8MemoryManager*>(mem);
            return FObject->SetMemManager();
        },
        false);
}

long TComponent::GetInfo()
{
    // The fallback 2000 matches the default answer of TV8UserObject::GetInfo.
    return Quiet([&] { return FObject->GetInfo(); }, 2000L);
}

void TComponent::Done()
{
    Quiet(
        [&] {
            FObject->Done();
            return true;
        },
        false);
}

bool TComponent::RegisterExtensionAs(WCHAR_T** extensionName)
{
    return Quiet(
        [&] {
            if (!extensionName)
                return false;
            *extensionName = CopyToHostString(FObject->V8MM, FClass.RegisterExtensionAs);
            // CopyToHostString gives nullptr without a memory manager or when the host refuses the
            // allocation, and that turns into false.
            return *extensionName != nullptr;
        },
        false);
}

long TComponent::GetNProps() { return FClass.PropCount(); }

long TComponent::FindProp(const WCHAR_T* propName)
{
    return Quiet([&] { return propName ? FClass.FindProp(propName) : -1L; }, -1L);
}

const WCHAR_T* TComponent::GetPropName(long propNum, long propAlias)
{
    return Quiet(
        [&]() -> const WCHAR_T* {
            const TPropReg* p = FClass.Prop(propNum);
            // An index with no entry gives nullptr rather than an empty name.
            return p ? CopyToHostString(FObject->V8MM, *NameOf(p->PropName, p->PropNameLoc, propAlias)) : nullptr;
        },
        static_cast<const WCHAR_T*>(nullptr));
}

bool TComponent::GetPropVal(long propNum, V8Variant* propVal)
{
    return Guarded([&] {
        const TPropReg* p = FClass.Prop(propNum);
        // A property registered without a handler reads as a failure even if it is flagged
        // readable.
        return p && p->PropGetSet && p->PropGetSet(*FObject, propVal, true, FObject->V8);
    });
}

bool TComponent::SetPropVal(long propNum, V8Variant* propVal)
{
    return Guarded([&] {
        const TPropReg* p = FClass.Prop(propNum);
        return p && p->PropGetSet && p->PropGetSet(*FObject, propVal, false, FObject->V8);
    });
}

bool TComponent::IsPropReadable(long propNum)
{
    const TPropReg* p = FClass.Prop(propNum);
    // These flags come only from registration; the handler is not consulted.
    return p && p->IsReadable;
}

bool TComponent::IsPropWritable(long propNum)
{
    const TPropReg* p = FClass.Prop(propNum);
    return p && p->IsWritable;
}

long TComponent::GetNMethods() { return FClass.MethCount(); }

long TComponent::FindMethod(const WCHAR_T* methodName)
{
    return Quiet(
        [&] {
            // A null name is answered as not found without searching.
            const long index = methodName ? FClass.FindMethod(methodName) : -1L;
            auto& log = common::GetLogFile();
            if (index >= 0)
                log.Debug("_FindMethod: " + std::to_string(index));
            log.Debug("_FindMethod: " + std::to_string(index));
            return index;
        },
        -1L);
}

const WCHAR_T* TComponent::GetMethodName(long methodNum, long methodAlias)
{
    return Quiet(
        [&]() -> const WCHAR_T* {
            SwitchLogOn();
            common::GetLogFile().Debug("_GetMethodName " + std::to_string(methodNum));
            const TMethReg* m = FClass.Method(methodNum);
            return m ? CopyToHostString(FObject->V8MM, *NameOf(m->MethName, m->MethNameLoc, methodAlias)) : nullptr;
        },
        static_cast<const WCHAR_T*>(nullptr));
}

long TComponent::GetNParams(long methodNum)
{
    const TMethReg* m = FClass.Method(methodNum);
    // An unknown index is reported as having no parameters.
    return m ? m->ParamCount : 0;
}

bool TComponent::GetParamDefValue(long methodNum, long paramNum, V8Variant* paramDefValue)
{
    return Quiet(
        [&] {
            const TMethReg* m = FClass.Method(methodNum);
            // paramNum is the host's 0-based number, which CopyTo expects.
            return m && m->DefParams.CopyTo(paramNum, FObject->V8MM, paramDefValue);
        },
        false);
}

bool TComponent::HasRetVal(long methodNum)
{
    const TMethReg* m = FClass.Method(methodNum);
    return m && m->IsFunction;
}

bool TComponent::CallAsProc(long methodNum, V8Variant* params, long sizeArray)
{
    return Guarded([&] {
        const TMethReg* m = FClass.Method(methodNum);
        if (!m)
            return false;
        if (m->ExecuteProc)
            return m->ExecuteProc(*FObject, params, sizeArray, FObject->V8);
        // A function called as a procedure: its result goes to a scratch value, given back at once.
        V8Variant scratch{};
        // The destructor runs on both normal return and unwinding, so a text the function put into
        // scratch is freed even when the handler throws.
        struct Release {
            TV8UserObject& obj;
            V8Variant& v;
            ~Release() { obj.V8ClearVar(&v); }
        } release{*FObject, scratch};
        // A method with neither handler fails here.
        return m->ExecuteFunc && m->ExecuteFunc(*FObject, &scratch, params, sizeArray, FObject->V8);
    });
}

bool TComponent::CallAsFunc(long methodNum, V8Variant* retValue, V8Variant* params, long sizeArray)
{
    return Guarded([&] {
        const TMethReg* m = FClass.Method(methodNum);
        if (!m)
            return false;
        if (m->ExecuteFunc)
            return m->ExecuteFunc(*FObject, retValue, params, sizeArray, FObject->V8);
        // A procedure called as a function leaves retValue as the host passed it.
        return m->ExecuteProc && m->ExecuteProc(*FObject, params, sizeArray, FObject->V8);
    });
}

void TComponent::SetLocale(const WCHAR_T* loc)
{
    Quiet(
        [&] {
            // A null locale is stored as an empty text before the object's hook sees it.
            FObject->locale = loc ? std::u16string(loc) : std::u16string();
            FObject->SetLocale();
            return true;
        },
        false);
}

} // namespace pindrel
