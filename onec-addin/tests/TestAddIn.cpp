// A small add-in that exercises the adapter alone: methods of both forms, a handler that raises,
// properties with and without an accessor, stored defaults.
#include "ClassReg.h"
#include "V8UserObject.h"

#include <stdexcept>

namespace {

using namespace pindrel;

class TTestObject : public TV8UserObject {
public:
    bool Echo(V8Variant* ret, V8Variant* params, long count, TV8AddInDefBase*)
    {
        // Fewer than one parameter makes the handler throw, so a test can see how the adapter
        // answers an exception raised by a function.
        if (count < 1)
            throw std::runtime_error("Echo needs one parameter");
        return V8SetWString(ret, V8AsWString(params[0]));
    }
    // Raises a standard exception whose message text the adapter can carry to the host.
    bool Raise(V8Variant*, V8Variant*, long, TV8AddInDefBase*) { throw std::runtime_error("Сбой обработчика"); }
    // Throws an int, an exception with no message, to test the adapter's handling of non-standard
    // exceptions.
    bool RaiseOther(V8Variant*, V8Variant*, long, TV8AddInDefBase*) { throw 42; }
    bool Count(V8Variant* params, long count, TV8AddInDefBase*)
    {
        // Adds the first parameter, read as an integer, or 1 when none is passed; the sum is read
        // back through Counter.
        FCounter += count > 0 ? V8AsInt(params[0]) : 1;
        return true;
    }
    bool Counter(V8Variant* ret, V8Variant*, long, TV8AddInDefBase*)
    {
        V8SetInt(ret, FCounter);
        return true;
    }
    bool Value(V8Variant* value, bool reading, TV8AddInDefBase*)
    {
        if (reading)
            return V8SetWString(value, FValue);
        // A written "bad" throws before the assignment, so the stored value keeps what it had.
        if (V8AsWString(*value) == u"bad")
            throw std::runtime_error("Недопустимое значение");
        FValue = V8AsWString(*value);
        return true;
    }
    // Puts the base object's locale text into the property, so reading Value shows which locale
    // was set.
    void SetLocale() override { FValue = u"locale " + locale; }

private:
    int FCounter = 0;
    std::u16string FValue = u"initial";
};

// A static object registers the classes when the library is loaded, before the host asks for any
// class.
struct Registration {
    Registration()
    {
        TClassReg& c = ClassRegList().RegisterClass([] { return std::make_unique<TTestObject>(); }, u"TestExtension",
                                                    u"TestObject");
        c.AddFunc(u"Echo", u"Эхо", &TTestObject::Echo, 1);
        c.AddFunc(u"Raise", u"Ошибка", &TTestObject::Raise, 0);
        c.AddFunc(u"RaiseOther", u"ДругаяОшибка", &TTestObject::RaiseOther, 0);
        TMethReg& count = c.AddProc(u"Count", u"Счет", &TTestObject::Count, 1);
        // Count gets a stored integer default of 5 at parameter position 1.
        count.DefParams.AddInt(1, 5);
        TMethReg& counter = c.AddFunc(u"Counter", u"Счетчик", &TTestObject::Counter, 2);
        counter.DefParams.AddWString(2, u"по умолчанию");
        c.AddProp(u"Value", u"Значение", true, true,
                  [](TV8UserObject& o, V8Variant* v, bool reading, TV8AddInDefBase* host) {
                      return static_cast<TTestObject&>(o).Value(v, reading, host);
                  });
        // A property that can be read but has no accessor.
        c.AddProp(u"Nothing", u"Ничего", true, false, nullptr);
        // A second class made from the same type but with no methods or properties registered.
        ClassRegList().RegisterClass([] { return std::make_unique<TTestObject>(); }, u"Second", u"SecondObject");
        // The factory throws, so creating a BrokenObject fails inside the library.
        ClassRegList().RegisterClass([]() -> std::unique_ptr<TV8UserObject> { throw std::runtime_error("no"); },
                                     u"Broken", u"BrokenObject");
    }
} registration;

} // namespace
