// The three entry points the host looks up. Each one catches everything: nothing may unwind into
// the host.
#include "ClassReg.h"
#include "Component.h"
#include "NativeApi.h"

#include <memory>
#include <string>

#define PINDREL_EXPORT __attribute__((visibility("default")))

using namespace pindrel;

extern "C" PINDREL_EXPORT long GetClassObject(const WCHAR_T* className, IComponentBase** component)
{
    try {
        if (!className || !component)
            return 0;
        const TClassReg* cls = ClassRegList().Find(className);
        if (!cls || !cls->UserClass)
            return 0;
        std::unique_ptr<TV8UserObject> object = cls->UserClass();
        if (!object)
            return 0;
        *component = new TComponent(*cls, std::move(object));
        return 1;
    } catch (...) {
        return 0;
    }
}

extern "C" PINDREL_EXPORT long DestroyObject(IComponentBase** component)
{
    try {
        if (component && *component) {
            delete *component;
            *component = nullptr;
        }
    } catch (...) {
    }
    return 0;
}

extern "C" PINDREL_EXPORT const WCHAR_T* GetClassNames()
{
    // The library's own buffer: the previous call's text is given back when the next one is made.
    static std::unique_ptr<WCHAR_T[]> buffer;
    try {
        const std::u16string& names = ClassRegList().ClassNames();
        auto copy = std::make_unique<WCHAR_T[]>(names.size() + 1);
        names.copy(copy.get(), names.size());
        copy[names.size()] = 0;
        buffer = std::move(copy);
        return buffer.get();
    } catch (...) {
        return nullptr;
    }
}
