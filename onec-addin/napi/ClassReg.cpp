/*
 * Keeps the registry of classes, methods, properties and default parameter values that the host
 * looks up by name and index. TClassRegList owns each class behind a unique_ptr and joins the
 * class names with '|'. Each TClassReg keeps its methods and properties in registration order, so
 * a name lookup yields the index that Method and Prop later accept. TDefParamList stores 1-based
 * parameter numbers as 0-based ones and copies a matching default into a host variant on request.
 */
#include "ClassReg.h"

#include <stdexcept>

namespace pindrel {

namespace {

template <class List>
long FindByName(const List& list, std::u16string_view name, auto loc, auto eng)
{
    for (size_t i = 0; i < list.size(); ++i) {
        // The localized name is checked before the English one at each index, and the first
        // matching row in registration order wins; -1 means not found.
        if (list[i].*loc == name || list[i].*eng == name)
            return static_cast<long>(i);
    }
    return -1;
}

template <class List>
auto* ByIndex(const List& list, long index)
{
    // A negative or too-large index yields null instead of throwing.
    return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

} // namespace

TDefParamList::TDefParamValue& TDefParamList::AddParam(long num)
{
    Values.push_back({});
    // Callers number parameters from 1, while CopyTo compares 0-based indices: AddInt(2, 5) stores
    // Num 1, and CopyTo(1, …) finds it.
    Values.back().Num = num - 1;
    return Values.back();
}

TDefParamList::TDefParamValue& TDefParamList::TempParam()
{
    // Returns the default that was added last; calling it before any Add raises logic_error.
    if (Values.empty())
        throw std::logic_error("no default parameter added");
    return Values.back();
}

void TDefParamList::AddInt(long num, int32_t value)
{
    auto& p = AddParam(num);
    p.Value.vt = VTYPE_I4;
    p.Value.lVal = value;
}

void TDefParamList::AddDouble(long num, double value)
{
    auto& p = AddParam(num);
    p.Value.vt = VTYPE_R8;
    p.Value.dblVal = value;
}

void TDefParamList::AddBool(long num, bool value)
{
    auto& p = AddParam(num);
    p.Value.vt = VTYPE_BOOL;
    p.Value.bVal = value;
}

void TDefParamList::AddWString(long num, std::u16string value)
{
    auto& p = AddParam(num);
    p.Value.vt = VTYPE_PWSTR;
    p.WText = std::move(value);
}

void TDefParamList::AddAString(long num, std::string value)
{
    auto& p = AddParam(num);
    p.Value.vt = VTYPE_PSTR;
    p.AText = std::move(value);
}

void TDefParamList::AddDate(long num, double oleDate)
{
    auto& p = AddParam(num);
    p.Value.vt = VTYPE_DATE;
    p.Value.date = oleDate;
}

bool TDefParamList::CopyTo(long param, TV8MemoryManager* mm, V8Variant* value) const
{
    const TDefParamValue* found = nullptr;
    // The loop does not stop at a match, so when one number was added twice, the later value wins.
    for (const auto& v : Values) {
        if (v.Num == param)
            found = &v;
    }
    if (!found || !value)
        return false;
    // Texts go to the host as host memory, so the host may free them like every other text it gets.
    switch (found->Value.vt) {
    case VTYPE_PWSTR: return V8SetWString(mm, value, found->WText);
    case VTYPE_PSTR: return V8SetString(mm, value, found->AText);
    // Numbers, Booleans and dates are plain values in the record and are copied as they are.
    default: *value = found->Value; return true;
    }
}

TClassReg::TClassReg(TV8UserClass userClass, std::u16string registerExtensionAs, std::u16string natApiClassName)
    : UserClass(std::move(userClass))
    , RegisterExtensionAs(std::move(registerExtensionAs))
    , NatApiClassName(std::move(natApiClassName))
{
}

TMethReg& TClassReg::AddMethod(std::u16string name, std::u16string nameLoc, bool isFunction, long paramCount)
{
    TMethReg& m = MethList.emplace_back();
    m.MethName = std::move(name);
    m.MethNameLoc = std::move(nameLoc);
    m.IsFunction = isFunction;
    m.ParamCount = paramCount;
    return m;
}

TMethReg& TClassReg::AddFunc(std::u16string name, std::u16string nameLoc, TV8CallAsFunc execute, long paramCount)
{
    TMethReg& m = AddMethod(std::move(name), std::move(nameLoc), true, paramCount);
    m.ExecuteFunc = std::move(execute);
    return m;
}

TMethReg& TClassReg::AddProc(std::u16string name, std::u16string nameLoc, TV8CallAsProc execute, long paramCount)
{
    TMethReg& m = AddMethod(std::move(name), std::move(nameLoc), false, paramCount);
    m.ExecuteProc = std::move(execute);
    return m;
}

TPropReg& TClassReg::AddProp(std::u16string name, std::u16string nameLoc, bool isReadable, bool isWritable,
                             TV8PropertyGetSet propGetSet)
{
    TPropReg& p = PropList.emplace_back();
    p.PropName = std::move(name);
    p.PropNameLoc = std::move(nameLoc);
    p.IsReadable = isReadable;
    p.IsWritable = isWritable;
    p.PropGetSet = std::move(propGetSet);
    return p;
}

long TClassReg::FindMethod(std::u16string_view name) const
{
    return FindByName(MethList, name, &TMethReg::MethNameLoc, &TMethReg::MethName);
}

long TClassReg::FindProp(std::u16string_view name) const
{
    return FindByName(PropList, name, &TPropReg::PropNameLoc, &TPropReg::PropName);
}

const TMethReg* TClassReg::Method(long index) const { return ByIndex(MethList, index); }

const TPropReg* TClassReg::Prop(long index) const { return ByIndex(PropList, index); }

TClassReg& TClassRegList::RegisterClass(TV8UserClass userClass, std::u16string registerExtensionAs,
                                        std::u16string natApiClassName)
{
    // The separator goes only between names: registering Pindrel34 and then Pindrel3 gives
    // "Pindrel34|Pindrel3".
    if (!FClassNames.empty())
        FClassNames += u'|';
    FClassNames += natApiClassName;
    // Each class is held behind a unique_ptr, so the reference returned stays valid when later
    // classes are added.
    ClassList.push_back(
        std::make_unique<TClassReg>(std::move(userClass), std::move(registerExtensionAs), std::move(natApiClassName)));
    return *ClassList.back();
}

const TClassReg* TClassRegList::Find(std::u16string_view natApiClassName) const
{
    for (const auto& c : ClassList) {
        // An exact match on the class name only; the first class registered under that name is
        // returned.
        if (c->NatApiClassName == natApiClassName)
            return c.get();
    }
    return nullptr;
}

TClassRegList& ClassRegList()
{
    // A function-local static is built on its first call, so the registering object in another
    // file can use it during static initialization whatever the order of files.
    static TClassRegList list;
    return list;
}

} // namespace pindrel
