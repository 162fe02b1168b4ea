// The adapter as the host sees it: the test add-in loaded with dlopen and driven through its tables.
#include "HostSimulator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace pindrel;
using namespace pindrel::test;

namespace {

// Each test loads the test add-in library again and points the add-in's log at a folder of its
// own. TearDown removes that folder afterwards.
class AdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Library.Loaded()) << Library.Error();
        // The log goes to a folder of the test's own, never into the user's.
        setenv("PINDREL_LOG_FILE", (LogFolder / "pindrel.log").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("PINDREL_LOG_FILE");
        std::error_code ignored;
        // Errors are ignored because a test may never have made the folder.
        std::filesystem::remove_all(LogFolder, ignored);
    }

    // Nothing the add-in allocated is left, nothing was freed twice or by the wrong side.
    static void ExpectCleanMemory(const TrackingMemoryManager& mm)
    {
        EXPECT_EQ(mm.LiveBlocks(), 0u);
        EXPECT_TRUE(mm.BadFrees().empty());
    }

    AddInLibrary Library{PINDREL_TEST_ADDIN};
    // The process id in the folder name keeps test processes that run at the same time apart.
    const std::filesystem::path LogFolder
        = std::filesystem::temp_directory_path() / ("pindrel-adapter-" + std::to_string(::getpid()));
};

TEST_F(AdapterTest, ClassNamesAndObjectCreation)
{
    const std::u16string names = Library.GetClassNames();
    // The add-in's class names come as one text, joined by '|'.
    EXPECT_EQ(names, u"TestObject|SecondObject|BrokenObject");
    // A second call gives the same text in a new buffer; the first one is freed.
    EXPECT_EQ(std::u16string(Library.GetClassNames()), names);

    struct {
        const char16_t* name;
        long result;
    } cases[] = {
        {u"TestObject", 1},
        {u"SecondObject", 1},
        {u"testobject", 0}, // names are case-sensitive
        {u"TESTOBJECT", 0},
        {u"Unknown", 0},
        {u"", 0},
        {u"BrokenObject", 0}, // its constructor raises
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        // The out-parameter starts as the sentinel 0x1, so each refused case can check that it was
        // left untouched.
        IComponentBase* component = reinterpret_cast<IComponentBase*>(0x1);
        const long result = Library.GetClassObject(c.name, &component);
        EXPECT_EQ(result, c.result);
        if (result == 1) {
            ASSERT_NE(component, nullptr);
            // DestroyObject returns 0 and clears the caller's pointer.
            EXPECT_EQ(Library.DestroyObject(&component), 0);
            EXPECT_EQ(component, nullptr);
        } else {
            EXPECT_EQ(component, reinterpret_cast<IComponentBase*>(0x1)); // nothing created
        }
    }
    // A null name or a null out-pointer is refused with 0. Destroying a null object, or passing a
    // null pointer to its slot, also returns 0.
    EXPECT_EQ(Library.GetClassObject(nullptr, nullptr), 0);
    IComponentBase* none = nullptr;
    EXPECT_EQ(Library.DestroyObject(&none), 0);
    EXPECT_EQ(Library.DestroyObject(nullptr), 0);
}

TEST_F(AdapterTest, FrameHoldsThreeTablePointers)
{
    HostObject object(Library, u"TestObject");
    ASSERT_TRUE(object.Created());
    IComponentBase* frame = object.operator->();
    const auto base = reinterpret_cast<uintptr_t>(frame);
    // The three interface tables sit at consecutive pointer-sized offsets from the frame: 0, 8 and
    // 16 on a 64-bit build. The host finds each table at those places.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(static_cast<IInitDoneBase*>(frame)), base);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(static_cast<ILanguageExtenderBase*>(frame)), base + sizeof(void*));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(static_cast<LocaleBase*>(frame)), base + 2 * sizeof(void*));
}

TEST_F(AdapterTest, WholeLifeCycle)
{
    HostObject object(Library, u"TestObject");
    ASSERT_TRUE(object.Created());
    EXPECT_EQ(object->GetInfo(), 2000);

    WCHAR_T* extension = nullptr;
    // Every text the add-in returns goes through Take. The memory check at the end expects no live
    // block, so each of these texts must be released there.
    ASSERT_TRUE(object->RegisterExtensionAs(&extension));
    EXPECT_EQ(object.Take(extension), u"TestExtension");

    // Methods by English and Russian name, names by alias.
    ASSERT_EQ(object->GetNMethods(), 5);
    // Lookup is case-sensitive, and the English and Russian names map to the same index. A null
    // name gives -1.
    EXPECT_EQ(object->FindMethod(u"Echo"), 0);
    EXPECT_EQ(object->FindMethod(u"Эхо"), 0);
    EXPECT_EQ(object->FindMethod(u"Counter"), object->FindMethod(u"Счетчик"));
    EXPECT_EQ(object->FindMethod(u"echo"), -1);
    EXPECT_EQ(object->FindMethod(u"Missing"), -1);
    EXPECT_EQ(object->FindMethod(nullptr), -1);
    // The second argument picks the English (0) or the Russian (1) name. An index out of range
    // gives nullptr.
    EXPECT_EQ(object.Take(object->GetMethodName(1, 0)), u"Raise");
    EXPECT_EQ(object.Take(object->GetMethodName(1, 1)), u"Ошибка");
    EXPECT_EQ(object->GetMethodName(99, 0), nullptr);
    EXPECT_EQ(object->GetMethodName(-1, 0), nullptr);
    EXPECT_EQ(object->GetNParams(0), 1);
    EXPECT_EQ(object->GetNParams(4), 2);
    EXPECT_EQ(object->GetNParams(99), 0);
    EXPECT_TRUE(object->HasRetVal(0));
    EXPECT_FALSE(object->HasRetVal(3));
    EXPECT_FALSE(object->HasRetVal(99));

    // Stored defaults: the host numbers parameters from 0.
    V8Variant def{};
    // Method 0 has no stored default. Method 3's first parameter defaults to the integer 5. Method
    // 4 has a default only for its second parameter, which is a text.
    EXPECT_FALSE(object->GetParamDefValue(0, 0, &def));
    ASSERT_TRUE(object->GetParamDefValue(3, 0, &def));
    EXPECT_EQ(def.vt, VTYPE_I4);
    EXPECT_EQ(def.lVal, 5);
    EXPECT_FALSE(object->GetParamDefValue(4, 0, &def));
    ASSERT_TRUE(object->GetParamDefValue(4, 1, &def));
    EXPECT_EQ(TextOf(def), u"по умолчанию");
    // The default's text was allocated through the host's manager, so it is released there.
    HostRelease(object.Memory, def);

    // Calls, function and procedure forms.
    ASSERT_TRUE(object.Call(u"Эхо", {object.Text(u"привет")}));
    EXPECT_EQ(TextOf(object.Result), u"привет");
    const long count = object->FindMethod(u"Count");
    V8Variant three = HostInt(3);
    EXPECT_TRUE(object->CallAsProc(count, &three, 1));
    V8Variant scratch{};
    EXPECT_TRUE(object->CallAsFunc(count, &scratch, &three, 1)); // a procedure called as a function
    // With no parameters Echo raises. The add-in reports this to the host as one error and the
    // call returns false.
    EXPECT_TRUE(object->CallAsProc(object->FindMethod(u"Echo"), nullptr, 0) == false); // too few: raises
    ASSERT_EQ(object.Host.Errors.size(), 1u);
    EXPECT_EQ(object.Host.Errors[0].description, u"Echo needs one parameter");
    // A function called as a procedure: its result is given back at once.
    V8Variant word = object.Text(u"дважды");
    // The returned text is released by the add-in itself, since the test never sees it. Only the
    // parameter text is freed here.
    EXPECT_TRUE(object->CallAsProc(object->FindMethod(u"Echo"), &word, 1));
    HostRelease(object.Memory, word);
    ASSERT_TRUE(object.Call(u"Counter", {}));
    // The two Count calls above, 3 each, leave the counter at 6.
    EXPECT_EQ(object.Result.lVal, 6);
    EXPECT_FALSE(object->CallAsFunc(99, &scratch, nullptr, 0));

    // Properties.
    ASSERT_EQ(object->GetNProps(), 2);
    EXPECT_EQ(object->FindProp(u"Значение"), 0);
    EXPECT_EQ(object->FindProp(u"Value"), 0);
    EXPECT_EQ(object->FindProp(u"value"), -1);
    EXPECT_EQ(object.Take(object->GetPropName(0, 0)), u"Value");
    EXPECT_EQ(object.Take(object->GetPropName(0, 1)), u"Значение");
    EXPECT_TRUE(object->IsPropReadable(0));
    EXPECT_TRUE(object->IsPropWritable(0));
    EXPECT_TRUE(object->IsPropReadable(1));
    EXPECT_FALSE(object->IsPropWritable(1));
    EXPECT_FALSE(object->IsPropReadable(5));
    V8Variant value = object.Text(u"новое");
    EXPECT_TRUE(object->SetPropVal(0, &value));
    HostRelease(object.Memory, value);
    V8Variant read{};
    ASSERT_TRUE(object->GetPropVal(0, &read));
    EXPECT_EQ(TextOf(read), u"новое");
    HostRelease(object.Memory, read);
    EXPECT_FALSE(object->GetPropVal(1, &read)); // no accessor
    EXPECT_FALSE(object->SetPropVal(7, &read));

    // The value read afterwards shows that the handler received the locale passed to SetLocale.
    object->SetLocale(u"ru_RU");
    ASSERT_TRUE(object->GetPropVal(0, &read));
    EXPECT_EQ(TextOf(read), u"locale ru_RU");
    HostRelease(object.Memory, read);

    // This is still only the one error from the Echo call without parameters.
    EXPECT_EQ(object.Host.Errors.size(), 1u);
    object.Destroy();
    ExpectCleanMemory(object.Memory);
    // This guards the clean-memory check against passing only because nothing ever went through
    // the manager.
    EXPECT_GT(object.Memory.Allocations(), 0u);
}

// Every handler failure, whether it comes from a function, a procedure or a property setter,
// reaches AddError with code 1006, the same source and status 0x80004005.
TEST_F(AdapterTest, RaisingHandlersReachTheHostAsError1006)
{
    HostObject object(Library, u"TestObject");
    ASSERT_TRUE(object.Created());
    struct {
        const char* name;
        std::function<bool()> call;
        std::u16string description;
    } cases[] = {
        {"function", [&] { return object.Call(u"Raise", {}); }, u"Сбой обработчика"},
        {"not a std::exception", [&] { return object.Call(u"ДругаяОшибка", {}); }, u"Неизвестная ошибка"},
        {"as a procedure", [&] { return object->CallAsProc(1, nullptr, 0); }, u"Сбой обработчика"},
        {"property setter",
         [&] {
             V8Variant bad = object.Text(u"bad");
             const bool ok = object->SetPropVal(0, &bad);
             HostRelease(object.Memory, bad);
             return ok;
         },
         u"Недопустимое значение"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Errors are cleared before each case, so each call's single error is checked on its own.
        object.Host.Errors.clear();
        EXPECT_FALSE(c.call());
        ASSERT_EQ(object.Host.Errors.size(), 1u);
        const AddErrorCall& e = object.Host.Errors[0];
        EXPECT_EQ(e.code, 1006);
        EXPECT_EQ(e.source, u"Внешняя компонента");
        EXPECT_EQ(e.description, c.description);
        EXPECT_EQ(static_cast<unsigned long>(e.status), 0x80004005ul);
    }
    object.Destroy();
    ExpectCleanMemory(object.Memory);
}

TEST_F(AdapterTest, WithoutHostServicesNothingBreaks)
{
    // Created but never given a connection or memory manager.
    IComponentBase* component = nullptr;
    // The object is never initialised, so it has no connection and no memory manager.
    ASSERT_EQ(Library.GetClassObject(u"TestObject", &component), 1);
    WCHAR_T* name = nullptr;
    // Without a memory manager the name cannot be allocated: the call reports false and leaves the
    // pointer null.
    EXPECT_FALSE(component->RegisterExtensionAs(&name));
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(component->GetMethodName(0, 0), nullptr);
    V8Variant ret{};
    EXPECT_FALSE(component->CallAsFunc(1, &ret, nullptr, 0)); // raises, but there is no one to tell
    // Done comes before DestroyObject, in the host's order.
    component->Done();
    Library.DestroyObject(&component);

    // A host that refuses memory.
    HostObject object(Library, u"TestObject");
    // Only the next allocation is refused, so each call meets exactly one failed allocation.
    object.Memory.RefuseNext(1);
    EXPECT_FALSE(object->RegisterExtensionAs(&name));
    object.Memory.RefuseNext(1);
    EXPECT_EQ(object->GetPropName(0, 0), nullptr);
}

std::string ReadFile(const std::filesystem::path& path)
{
    // A file that cannot be opened yields an empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(AdapterTest, LogStartsAtTheFirstMethodName)
{
    // The log is placed in a subfolder that does not exist yet, so writing it needs the folder
    // created.
    const auto file = LogFolder / "sub" / "first.log";
    ASSERT_EQ(setenv("PINDREL_LOG_FILE", file.c_str(), 1), 0);

    HostObject object(Library, u"TestObject");
    ASSERT_TRUE(object.Created());
    object->FindMethod(u"Echo");
    ASSERT_TRUE(object.Call(u"Echo", {object.Text(u"x")}));
    // A method lookup and a call made before any GetMethodName write nothing, so no file exists
    // yet.
    EXPECT_FALSE(std::filesystem::exists(file));

    EXPECT_EQ(object.Take(object->GetMethodName(2, 0)), u"RaiseOther");
    object->FindMethod(u"Эхо");
    object->FindMethod(u"Нет");
    const std::string log = ReadFile(file); // each line is there when its call returns
    // Lines end with CRLF. FindMethod logs its result: 0 for the known Russian name, -1 for the
    // unknown one.
    EXPECT_NE(log.find("[DEBUG] _GetMethodName 2\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[DEBUG] _FindMethod: 0\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[DEBUG] _FindMethod: -1\r\n"), std::string::npos) << log;
}

} // namespace
