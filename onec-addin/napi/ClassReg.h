#pragma once
// The registry of the classes the library offers: their methods and properties, addressed by index
// (the position in the list) as the host addresses them.
#include "NativeApi.h"
#include "V8UserObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pindrel {

using TV8CallAsFunc = std::function<bool(TV8UserObject& obj, V8Variant* retValue, V8Variant* params, long paramCount,
                                         TV8AddInDefBase* connection)>;
using TV8CallAsProc
    = std::function<bool(TV8UserObject& obj, V8Variant* params, long paramCount, TV8AddInDefBase* connection)>;
using TV8PropertyGetSet
    = std::function<bool(TV8UserObject& obj, V8Variant* propValue, bool reading, TV8AddInDefBase* connection)>;
// The class's virtual constructor.
using TV8UserClass = std::function<std::unique_ptr<TV8UserObject>()>;

// Default values of a method's parameters. Callers number parameters from 1, the host from 0.
class TDefParamList {
public:
    struct TDefParamValue {
        long Num = 0;
        V8Variant Value{};
        std::u16string WText; // tag 22 values own their text here
        std::string AText; // tag 8 values
    };

    long ValueCount() const { return static_cast<long>(Values.size()); }
    TDefParamValue& AddParam(long num);
    TDefParamValue& TempParam();
    void AddInt(long num, int32_t value);
    void AddDouble(long num, double value);
    void AddBool(long num, bool value);
    void AddWString(long num, std::u16string value);
    void AddAString(long num, std::string value);
    void AddDate(long num, double oleDate);
    // Copies the default of host parameter `param` into `value`, texts into host memory.
    bool CopyTo(long param, TV8MemoryManager* mm, V8Variant* value) const;

    std::vector<TDefParamValue> Values;
};

struct TMethReg {
    std::u16string MethName; // English
    std::u16string MethNameLoc; // Russian
    bool IsFunction = false;
    long ParamCount = 0;
    TDefParamList DefParams;
    TV8CallAsFunc ExecuteFunc;
    TV8CallAsProc ExecuteProc;
};

struct TPropReg {
    std::u16string PropName;
    std::u16string PropNameLoc;
    bool IsReadable = false;
    bool IsWritable = false;
    TV8PropertyGetSet PropGetSet;
};

class TClassReg {
public:
    TClassReg(TV8UserClass userClass, std::u16string registerExtensionAs, std::u16string natApiClassName);

    long PropCount() const { return static_cast<long>(PropList.size()); }
    long MethCount() const { return static_cast<long>(MethList.size()); }

    // Appends a method without a handler; AddFunc and AddProc give it one. References stay valid
    // until the next method is added.
    TMethReg& AddMethod(std::u16string name, std::u16string nameLoc, bool isFunction, long paramCount);
    TMethReg& AddFunc(std::u16string name, std::u16string nameLoc, TV8CallAsFunc execute, long paramCount);
    TMethReg& AddProc(std::u16string name, std::u16string nameLoc, TV8CallAsProc execute, long paramCount);
    TPropReg& AddProp(std::u16string name, std::u16string nameLoc, bool isReadable, bool isWritable,
                      TV8PropertyGetSet propGetSet);

    // Handlers as members of the user class T.
    template <class T>
    TMethReg& AddFunc(std::u16string name, std::u16string nameLoc,
                      bool (T::*handler)(V8Variant*, V8Variant*, long, TV8AddInDefBase*), long paramCount)
    {
        return AddFunc(std::move(name), std::move(nameLoc),
                       [handler](TV8UserObject& o, V8Variant* r, V8Variant* p, long n, TV8AddInDefBase* c) {
                           return (static_cast<T&>(o).*handler)(r, p, n, c);
                       },
                       paramCount);
    }
    template <class T>
    TMethReg& AddProc(std::u16string name, std::u16string nameLoc,
                      bool (T::*handler)(V8Variant*, long, TV8AddInDefBase*), long paramCount)
    {
        return AddProc(std::move(name), std::move(nameLoc),
                       [handler](TV8UserObject& o, V8Variant* p, long n, TV8AddInDefBase* c) {
                           return (static_cast<T&>(o).*handler)(p, n, c);
                       },
                       paramCount);
    }

    // -1 when no entry has that Russian or English name (exact, case-sensitive).
    long FindMethod(std::u16string_view name) const;
    long FindProp(std::u16string_view name) const;
    const TMethReg* Method(long index) const;
    const TPropReg* Prop(long index) const;

    TV8UserClass UserClass;
    std::u16string RegisterExtensionAs;
    std::u16string NatApiClassName;
    std::vector<TMethReg> MethList;
    std::vector<TPropReg> PropList;
};

class TClassRegList {
public:
    TClassReg& RegisterClass(TV8UserClass userClass, std::u16string registerExtensionAs,
                             std::u16string natApiClassName);
    long ClassCount() const { return static_cast<long>(ClassList.size()); }
    // The first class registered under exactly that name; nullptr when none.
    const TClassReg* Find(std::u16string_view natApiClassName) const;
    // The class names separated by "|".
    const std::u16string& ClassNames() const { return FClassNames; }

    std::vector<std::unique_ptr<TClassReg>> ClassList;

private:
    std::u16string FClassNames;
};

// The library's one registry, created on first use and freed when the library is unloaded.
TClassRegList& ClassRegList();

} // namespace pindrel
