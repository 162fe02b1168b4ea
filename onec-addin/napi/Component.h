#pragma once
// The component object handed to the host: the three operation tables over one user object. No
// exception leaves an entry; those of the handlers reach the host through AddError.
#include "ClassReg.h"
#include "NativeApi.h"

#include <memory>
#include <string_view>

namespace pindrel {

class TComponent final : public IComponentBase {
public:
    TComponent(const TClassReg& cls, std::unique_ptr<TV8UserObject> object);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // IInitDoneBase
    bool Init(void* disp) override;
    bool setMemManager(void* mem) override;
    long GetInfo() override;
    void Done() override;

    // ILanguageExtenderBase
    bool RegisterExtensionAs(WCHAR_T** extensionName) override;
    long GetNProps() override;
    long FindProp(const WCHAR_T* propName) override;
    const WCHAR_T* GetPropName(long propNum, long propAlias) override;
    bool GetPropVal(long propNum, V8Variant* propVal) override;
    bool SetPropVal(long propNum, V8Variant* propVal) override;
    bool IsPropReadable(long propNum) override;
    bool IsPropWritable(long propNum) override;
    long GetNMethods() override;
    long FindMethod(const WCHAR_T* methodName) override;
    const WCHAR_T* GetMethodName(long methodNum, long methodAlias) override;
    long GetNParams(long methodNum) override;
    bool GetParamDefValue(long methodNum, long paramNum, V8Variant* paramDefValue) override;
    bool HasRetVal(long methodNum) override;
    bool CallAsProc(long methodNum, V8Variant* params, long sizeArray) override;
    bool CallAsFunc(long methodNum, V8Variant* retValue, V8Variant* params, long sizeArray) override;

    // LocaleBase
    void SetLocale(const WCHAR_T* loc) override;

    TV8UserObject& Object() { return *FObject; }

private:
    // Runs a handler; an exception is reported to the host as error 1006 and gives False.
    template <class F>
    bool Guarded(F&& handler) noexcept;
    void ReportError(std::u16string_view description) noexcept;

    const TClassReg& FClass;
    std::unique_ptr<TV8UserObject> FObject;
};

} // namespace pindrel
