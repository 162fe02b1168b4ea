// The equipment-driver object through the adapter's tables, over a recording driver class.
#include "Component.h"
#include "Cp1251.h"
#include "Extention30.h"
#include "FakeVontel1C30.h"
#include "HostSimulator.h"
#include "LogFile.h"
#include "Utf8.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <optional>
#include <variant>

using namespace pindrel;
using namespace pindrel::test;

namespace {

// Host text as UTF-8, so failed comparisons print readable text instead of UTF-16 code units.
std::string U8(std::u16string_view s) { return common::Utf16ToUtf8(s); }

// Each test gets a fresh registration list, a log file in its own folder and a fake driver that is
// built on demand.
class Extention30Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Logging is pointed at the folder and enabled before any object exists, so every line the
        // adapter writes lands in the file.
        std::filesystem::create_directories(LogFolder);
        common::GetLogFile().SetFileName((LogFolder / "pindrel.log").string());
        common::GetLogFile().SetEnabled(true);
    }
    void TearDown() override
    {
        // The object is destroyed before logging is switched off and the folder removed, so
        // anything written during destruction still goes to a file that exists.
        Object.reset();
        common::GetLogFile().SetEnabled(false);
        std::filesystem::remove_all(LogFolder);
    }

    HostObject& Make(const TVariantSettings& settings = kPindrel34)
    {
        // This factory is the registered class's source of drivers. It counts every attempt in
        // Created and throws while NoDriver is set, to stand for a driver that cannot be created.
        // Otherwise it keeps a raw pointer to the fake and hands ownership to the adapter.
        TClassReg& cls = TExtention30::Register(List, settings, [this]() -> std::unique_ptr<vontel::IVontel1C30> {
            ++Created;
            if (NoDriver)
                throw std::runtime_error("not registered");
            auto fake = std::make_unique<FakeVontel1C30>();
            Fake = fake.get();
            return fake;
        });
        // The deleter receives the component through the host's pointer-to-pointer and deletes it.
        Object = std::make_unique<HostObject>(new TComponent(cls, cls.UserClass()),
                                              [](IComponentBase** c) { delete *c; });
        return *Object;
    }

    // The log as UTF-8 (the file holds the system code page).
    std::string Log() const
    {
        // Read in binary mode, so the CRLF line ends that the assertions search for stay intact.
        std::ifstream in(LogFolder / "pindrel.log", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return common::Cp1251ToUtf8(s.str());
    }

    // The process id keeps concurrently running test processes from sharing one log folder.
    const std::filesystem::path LogFolder
        = std::filesystem::temp_directory_path() / ("pindrel-ext-" + std::to_string(::getpid()));
    TClassRegList List;
    std::unique_ptr<HostObject> Object;
    // Points into the driver that the adapter owns. It stays null until a call makes the factory
    // run.
    FakeVontel1C30* Fake = nullptr;
    int Created = 0;
    bool NoDriver = false;
};

using Out = std::variant<std::u16string, int32_t>;
// Marks a case whose result must be a Boolean true rather than an integer.
constexpr std::nullopt_t kTrue = std::nullopt;

struct MethodCase {
    const char16_t* name;
    std::vector<std::function<V8Variant(HostObject&)>> params;
    std::u16string call; // what the driver class received
    std::optional<int32_t> result; // a Boolean true unless an integer
    // Each pair is a parameter index and the value the method must leave there, either text or an
    // integer.
    std::vector<std::pair<long, Out>> outputs;
};

// Parameters are built lazily because host text is allocated through the object's memory, which
// exists only after Make.
auto T(std::u16string_view s) { return [s](HostObject& o) { return o.Text(s); }; }
auto I(int32_t v) { return [v](HostObject&) { return HostInt(v); }; }
auto D(double v) { return [v](HostObject&) { return HostDouble(v); }; }
auto B(bool v) { return [v](HostObject&) { return HostBool(v); }; }
auto Empty() { return [](HostObject&) { return V8Variant{}; }; }

TEST_F(Extention30Test, EveryMethodPassesItsParametersAndResults)
{
    // Russian names are aliases of the English methods. ProcessCheck is listed under both names,
    // so 30 rows cover 29 methods. Integer 0 reaches the driver as false, and -150.25 arrives as
    // -15025, multiplied by 100.
    const MethodCase cases[] = {
        {u"GetInterfaceRevision", {}, u"GetInterfaceRevision()", 3004, {}},
        {u"ПолучитьОписание", {Empty()}, u"GetDescription()", kTrue, {{0, u"out of GetDescription()"}}},
        {u"GetLastError", {Empty()}, u"GetLastError()", 7, {{0, u"out of GetLastError()"}}},
        {u"GetParameters", {Empty()}, u"GetParameters()", kTrue, {{0, u"out of GetParameters()"}}},
        {u"УстановитьПараметр", {T(u"Speed"), I(115200)}, u"SetParameter(Speed, 115200)", kTrue, {}},
        {u"Open", {Empty()}, u"Open()", kTrue, {{0, u"out of Open()"}}},
        {u"Отключить", {T(u"dev1")}, u"Close(dev1)", kTrue, {}},
        {u"DeviceTest", {Empty(), Empty()}, u"DeviceTest()", kTrue,
         {{0, u"out of DeviceTest()"}, {1, u"false"}}},
        {u"GetAdditionalActions", {Empty()}, u"GetAdditionalActions()", kTrue,
         {{0, u"out of GetAdditionalActions()"}}},
        {u"DoAdditionalAction", {T(u"PrintTest")}, u"DoAdditionalAction(PrintTest)", kTrue, {}},
        {u"GetDataKKT", {T(u"d"), Empty()}, u"GetDataKKT(d)", kTrue, {{1, u"out of GetDataKKT(d)"}}},
        {u"ОперацияФН", {T(u"d"), D(2.0), T(u"<x/>")}, u"OperationFN(d, 2, <x/>)", kTrue, {}},
        {u"OpenShift", {T(u"d"), T(u"<in/>"), Empty()}, u"OpenShift(d, <in/>)", kTrue,
         {{2, u"out of OpenShift(d, <in/>)"}}},
        {u"CloseShift", {T(u"d"), T(u"<in/>"), Empty()}, u"CloseShift(d, <in/>)", kTrue,
         {{2, u"out of CloseShift(d, <in/>)"}}},
        {u"СформироватьЧек", {T(u"d"), B(true), T(u"<check/>"), Empty()}, u"ProcessCheck(d, true, <check/>)", kTrue,
         {{3, u"out of ProcessCheck(d, true, <check/>)"}}},
        {u"ProcessCheck", {T(u"d"), I(0), T(u"<check/>"), Empty()}, u"ProcessCheck(d, false, <check/>)", kTrue,
         {{3, u"out of ProcessCheck(d, false, <check/>)"}}},
        {u"ProcessCorrectionCheck", {T(u"d"), T(u"<c/>"), Empty()}, u"ProcessCorrectionCheck(d, <c/>)", kTrue,
         {{2, u"out of ProcessCorrectionCheck(d, <c/>)"}}},
        {u"PrintTextDocument", {T(u"d"), T(u"<doc/>")}, u"PrintTextDocument(d, <doc/>)", kTrue, {}},
        {u"НапечататьЧекВнесенияВыемки", {T(u"d"), T(u"<in/>"), D(-150.25)}, u"CashInOutcome(d, <in/>, -15025)",
         kTrue, {}},
        {u"PrintXReport", {T(u"d"), T(u"<in/>")}, u"PrintXReport(d, <in/>)", kTrue, {}},
        {u"PrintCheckCopy", {T(u"d"), T(u"17")}, u"PrintCheckCopy(d, 17)", kTrue, {}},
        {u"GetCurrentStatus", {T(u"d"), T(u"<in/>"), Empty()}, u"GetCurrentStatus(d, <in/>)", kTrue,
         {{2, u"out of GetCurrentStatus(d, <in/>)"}}},
        {u"ReportCurrentStatusOfSettlements", {T(u"d"), T(u"<in/>"), Empty()},
         u"ReportCurrentStatusOfSettlements(d, <in/>)", kTrue, {{2, u"out of ReportCurrentStatusOfSettlements(d, <in/>)"}}},
        {u"ОткрытьДенежныйЯщик", {T(u"d")}, u"OpenCashDrawer(d)", kTrue, {}},
        {u"GetLineLength", {T(u"d"), Empty()}, u"GetLineLength(d)", kTrue, {{1, int32_t(48)}}},
        {u"OpenSessionRegistrationKM", {T(u"d")}, u"OpenSessionRegistrationKM(d)", kTrue, {}},
        {u"CloseSessionRegistrationKM", {T(u"d")}, u"CloseSessionRegistrationKM(d)", kTrue, {}},
        {u"ЗапросКМ", {T(u"d"), T(u"<km/>"), Empty()}, u"RequestKM(d, <km/>)", kTrue, {{2, u"out of RequestKM(d, <km/>)"}}},
        {u"GetProcessingKMResult", {T(u"d"), Empty(), Empty()}, u"GetProcessingKMResult(d)", kTrue,
         {{1, u"out of GetProcessingKMResult(d)"}, {2, int32_t(2)}}},
        {u"ConfirmKM", {T(u"d"), T(u"guid-1"), I(1)}, u"ConfirmKM(d, guid-1, 1)", kTrue, {}},
    };
    HostObject& object = Make();
    ASSERT_EQ(object->GetNMethods(), 29);
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.name));
        std::vector<V8Variant> params;
        for (const auto& p : c.params)
            params.push_back(p(object));
        // Every row must succeed. The fake records each call as text, so its last record shows how
        // the adapter translated the arguments.
        ASSERT_TRUE(object.Call(c.name, std::move(params)));
        ASSERT_FALSE(Fake->Calls.empty());
        EXPECT_EQ(U8(Fake->Calls.back()), U8(c.call));
        if (c.result) {
            EXPECT_EQ(object.Result.vt, VTYPE_I4);
            EXPECT_EQ(object.Result.lVal, *c.result);
        } else {
            EXPECT_EQ(object.Result.vt, VTYPE_BOOL);
            EXPECT_TRUE(object.Result.bVal);
        }
        // Outputs are read back by index from the same parameter array the call was given.
        for (const auto& [index, value] : c.outputs) {
            const V8Variant& out = object.Params[index];
            if (auto* i = std::get_if<int32_t>(&value)) {
                EXPECT_EQ(out.vt, VTYPE_I4);
                EXPECT_EQ(out.lVal, *i);
            } else {
                EXPECT_EQ(U8(TextOf(out)), U8(std::get<std::u16string>(value)));
            }
        }
    }
    // A single driver served all 30 calls: it is created on the first call and kept for the rest.
    EXPECT_EQ(Created, 1);
    EXPECT_TRUE(object.Host.Errors.empty());
    // After Destroy, no block allocated through the host's memory may remain, and no free of a
    // block may be recorded as bad.
    object.Destroy();
    EXPECT_EQ(object.Memory.LiveBlocks(), 0u);
    EXPECT_TRUE(object.Memory.BadFrees().empty());
}

TEST_F(Extention30Test, DriverFalseIsAnAnswerNotAFailure)
{
    // The first call creates the fake, and only after that can its Result be changed.
    HostObject& object = Make();
    ASSERT_TRUE(object.Call(u"OpenCashDrawer", {object.Text(u"d")}));
    Fake->Result = false;
    ASSERT_TRUE(object.Call(u"OpenCashDrawer", {object.Text(u"d")}));
    EXPECT_EQ(object.Result.vt, VTYPE_BOOL);
    // A false from the driver comes back as a Boolean false result, while Call itself still
    // reports success.
    EXPECT_FALSE(object.Result.bVal);
}

TEST_F(Extention30Test, WithoutDriverMethodsFailAndTheDescriptionFallsBack)
{
    NoDriver = true;
    HostObject& object = Make();
    for (const auto& row : TExtention30::Methods()) {
        SCOPED_TRACE(U8(row.Name));
        object.Host.Errors.clear();
        // Each method is called with as many empty parameters as its row registers.
        std::vector<V8Variant> params(static_cast<size_t>(row.ParamCount));
        const bool ok = object.Call(row.Name, std::move(params));
        // Without a driver, GetDescription still answers. It returns a DriverDescription whose
        // attributes come in a fixed order, with MainDriverInstalled false and Name equal to
        // Description.
        if (row.Name == u"GetDescription") {
            ASSERT_TRUE(ok);
            EXPECT_TRUE(object.Result.bVal);
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_string(U8(TextOf(object.Params[0])).c_str()));
            const pugi::xml_node root = doc.child("DriverDescription");
            std::vector<std::string> names;
            for (const auto& a : root.attributes())
                names.push_back(a.name());
            EXPECT_EQ(names, (std::vector<std::string>{"Name", "Description", "EquipmentType", "IntegrationComponent",
                                                        "MainDriverInstalled", "DriverVersion",
                                                        "IntegrationComponentVersion", "DownloadURL", "LogIsEnabled",
                                                        "LogPath"}));
            EXPECT_STREQ(root.attribute("MainDriverInstalled").value(), "false");
            EXPECT_STREQ(root.attribute("EquipmentType").value(), "KKT");
            EXPECT_STREQ(root.attribute("Name").value(), root.attribute("Description").value());
            EXPECT_TRUE(object.Host.Errors.empty());
        } else if (row.Name == u"GetInterfaceRevision") {
            // The one method without its own guard: the adapter reports it.
            EXPECT_FALSE(ok);
            ASSERT_EQ(object.Host.Errors.size(), 1u);
            EXPECT_EQ(object.Host.Errors[0].code, 1006);
            EXPECT_EQ(object.Host.Errors[0].description, u"Объект драйвера не установлен");
        } else {
            // The remaining methods fail without raising a host error. The missing driver shows up
            // only as the log line checked below.
            EXPECT_FALSE(ok);
            EXPECT_TRUE(object.Host.Errors.empty());
        }
    }
    const std::string log = Log();
    EXPECT_NE(log.find("[ERROR] TExtention30 Объект драйвера не установлен\r\n"), std::string::npos) << log;
    // Creation is retried on every call rather than remembered as failed, so the throwing factory
    // runs for at least 28 of the 29 calls.
    EXPECT_GE(Created, 28);
}

TEST_F(Extention30Test, TooFewParametersFailWithALogLine)
{
    HostObject& object = Make();
    // ProcessCheck registers four parameters. With three, the call fails, and the log records both
    // the count received and the count required.
    EXPECT_FALSE(object.Call(u"ProcessCheck", {object.Text(u"d"), HostBool(false), object.Text(u"<c/>")}));
    EXPECT_NE(Log().find("[DEBUG] TExtention30 ProcessCheck ParamCount = 3\r\n"), std::string::npos);
    EXPECT_NE(Log().find("[ERROR] TExtention30 Incorrect Params count: 3; Must be: 4\r\n"), std::string::npos);
    // More parameters than registered are accepted.
    EXPECT_TRUE(object.Call(u"OpenCashDrawer", {object.Text(u"d"), object.Text(u"extra")}));
    EXPECT_TRUE(object.Result.bVal);
    EXPECT_TRUE(object.Host.Errors.empty());
}

TEST_F(Extention30Test, AnEightBitTextIsRefusedAsNotWide)
{
    HostObject& object = Make();
    // An 8-bit string in parameter 3 is refused inside the method. Call succeeds with a false
    // result and a logged reason, and the fake records no call.
    ASSERT_TRUE(object.Call(u"ProcessCheck", {object.Text(u"d"), HostBool(false), HostPString(object.Memory, "<c/>"), {}}));
    EXPECT_EQ(object.Result.vt, VTYPE_BOOL);
    EXPECT_FALSE(object.Result.bVal);
    EXPECT_NE(Log().find("[ERROR] TExtention30 Параметр 3: ожидался текст в UTF-16 (wide string), передан 8-битный текст\r\n"),
              std::string::npos)
        << Log();
    ASSERT_NE(Fake, nullptr);
    EXPECT_TRUE(Fake->Calls.empty()) << "the driver was not asked to fiscalise";
}

TEST_F(Extention30Test, FirstCallCreatesTheDriverOnce)
{
    HostObject& object = Make();
    // Make only registers the class; the driver is not created until the first method call.
    EXPECT_EQ(Created, 0);
    ASSERT_TRUE(object.Call(u"PrintCheckCopy", {object.Text(u"d"), object.Text(u"5")}));
    EXPECT_EQ(Created, 1);
    ASSERT_TRUE(object.Call(u"PrintCheckCopy", {object.Text(u"d"), object.Text(u"6")}));
    EXPECT_EQ(Created, 1);
    EXPECT_NE(Log().find("[DEBUG] TDriver30 PrintCheckCopy d, 5\r\n"), std::string::npos);
}

TEST_F(Extention30Test, FormatVersionsOfBothBuilds)
{
    // For each build, the settings give its object name and the format versions the fake must have
    // been given across the three calls below.
    struct {
        const TVariantSettings* settings;
        std::vector<int32_t> versions;
    } cases[] = {
        {&kPindrel34, {34, 34, 34, 30}},
        {&kPindrel3, {30, 30, 32, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.settings->ObjectName));
        // A fresh list, so the class-name check sees only the class registered in this pass.
        List = TClassRegList();
        HostObject& object = Make(*c.settings);
        WCHAR_T* name = nullptr;
        ASSERT_TRUE(object->RegisterExtensionAs(&name));
        EXPECT_EQ(object.Take(name), c.settings->ObjectName);
        EXPECT_EQ(List.ClassNames(), c.settings->ObjectName);
        ASSERT_TRUE(object.Call(u"GetInterfaceRevision", {}));
        ASSERT_TRUE(object.Call(u"GetDescription", {V8Variant{}}));
        ASSERT_TRUE(object.Call(u"ProcessCheck", {object.Text(u"d"), HostBool(false), object.Text(u"<c/>"), {}}));
        EXPECT_EQ(Fake->FormatVersions, c.versions);
        EXPECT_EQ(Fake->lo_FormatVersion(), 30); // kept until method 0 or 1 sets it again
    }
}

TEST_F(Extention30Test, SetParameterValuesAsTextAndPasswordsMasked)
{
    HostObject& object = Make();
    struct {
        const char* name;
        std::function<V8Variant(HostObject&)> value;
        std::u16string text;
    } cases[] = {
        {"integer", I(115200), u"115200"},
        {"whole float", D(9600.0), u"9600"},
        {"fraction", D(0.5), u"0.5"},
        {"true", B(true), u"true"},
        {"false", B(false), u"false"},
        {"text", T(u"COM2"), u"COM2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(object.Call(u"SetParameter", {object.Text(u"P"), c.value(object)}));
        EXPECT_EQ(U8(Fake->Calls.back()), U8(u"SetParameter(P, " + c.text + u")"));
    }
    // The password goes to the driver unchanged and is masked only in the log.
    ASSERT_TRUE(object.Call(u"SetParameter", {object.Text(u"Password"), object.Text(u"secret30")}));
    EXPECT_EQ(Fake->Calls.back(), u"SetParameter(Password, secret30)"); // the driver gets it in clear
    const std::string log = Log();
    // Each value appears in two log lines, the driver's and the parameter's own. For Password both
    // show ***, and the secret appears nowhere in the file.
    EXPECT_NE(log.find("[DEBUG] TDriver30 SetParameter: P = 115200\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[DEBUG] P 115200\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[DEBUG] Password ***\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret30"), std::string::npos) << log;
}

// The host's text is masked whole, whatever it holds; the driver still gets it as it is.
TEST_F(Extention30Test, SetParameterMasksTheWholeSecretValue)
{
    HostObject& object = Make();
    // The values mix quotes, escapes, separators, brackets and a line break. None of them may stop
    // the mask from covering the rest of the value.
    const std::u16string values[] = {
        u"\"q\"SECRET2", u"\\\"q\\\"SECRET2", u"'q'SECRET2", u"\"q\", Port=SECRET2", u"a,b;SECRET2",
        u"(x)[y]{SECRET2}", u"\"q\"\r\nPort=SECRET2", u"\"SECRET2",
    };
    // Masking is checked for two password names and a token name.
    for (const char16_t* name : {u"Password", u"ПарольАдминистратора", u"KKMToken"}) {
        for (const auto& value : values) {
            SCOPED_TRACE(U8(name) + " = " + U8(value));
            ASSERT_TRUE(object.Call(u"SetParameter", {object.Text(name), object.Text(value)}));
            EXPECT_EQ(Fake->Calls.back(), u"SetParameter(" + std::u16string(name) + u", " + value + u")");
            const std::string log = Log();
            EXPECT_NE(log.find("[DEBUG] TDriver30 SetParameter: " + U8(name) + " = ***\r\n"), std::string::npos) << log;
            EXPECT_NE(log.find("[DEBUG] " + U8(name) + " ***\r\n"), std::string::npos) << log;
            // The log grows across iterations, so each pass checks that the secret is absent from
            // every line written so far.
            EXPECT_EQ(log.find("SECRET2"), std::string::npos) << log;
        }
    }
}

TEST_F(Extention30Test, ExtraLogLines)
{
    HostObject& object = Make();
    // PrintTextDocument logs its device id and its package as separate lines, besides the method's
    // own lines from the adapter and the driver.
    ASSERT_TRUE(object.Call(u"PrintTextDocument", {object.Text(u"dev"), object.Text(u"<Document/>")}));
    ASSERT_TRUE(object.Call(u"GetParameters", {V8Variant{}}));
    ASSERT_TRUE(object.Call(u"Open", {V8Variant{}}));
    ASSERT_TRUE(object.Call(u"Close", {object.Text(u"dev")}));
    const std::string log = Log();
    for (const char* line : {"[DEBUG] DeviceID dev\r\n", "[DEBUG] DocumentPackage <Document/>\r\n",
                             "[DEBUG] TExtention30 PrintTextDocument ParamCount = 2\r\n",
                             "[DEBUG] TDriver30 PrintTextDocument dev\r\n",
                             "[DEBUG] TExtention30 GetParameters = out of GetParameters()\r\n",
                             "[DEBUG] TExtention30 Open ParamCount = 1\r\n", "[DEBUG] TDriver30 Open\r\n",
                             "[DEBUG] TDriver30 Close: dev\r\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

} // namespace
