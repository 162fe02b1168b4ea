/*
 * Exercises the Vontel driver object against registers it talks to through a link: a
 * ScriptedRegister that records each request and replays queued answers or result codes, a
 * RawRegister whose answers a test builds by hand, link providers that fail or count how often
 * they open, and the in-process virtual register. The tests check that typed setters and by-name
 * access share one store, that a method sends only its own inputs plus the password, and that
 * answers fill properties or are refused whole. They also check the hex shown in ECRInput and
 * ECROutput, journaling, locking across threads, connection handling, object creation and
 * defaults.
 */
#include "BinUtils.h"
#include "Registry.h"
#include "ResultCodes.h"
#include "ScriptedRegister.h"
#include "VontelTesting.h"
#include "Vontel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <sys/stat.h>

using namespace vontel;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The constructor body runs after both members are initialized, so reg already exists when the
// link is built; drv is declared last and so is destroyed before reg.
class ScriptedDriver : public ::testing::Test {
protected:
    ScriptedDriver() { drv.setLink(std::make_shared<DirectLink>(reg)); }
    std::shared_ptr<ScriptedRegister> reg = std::make_shared<ScriptedRegister>();
    Vontel drv;
};

TEST_F(ScriptedDriver, TypedAndByNameAccessShareOneStore)
{
    // TableNumber is read back three ways: typed, by a lower-case name, and after a by-name set of
    // the text "19", which is converted to the integer 19.
    drv.setTableNumber(18);
    EXPECT_EQ(drv.TableNumber(), 18);
    EXPECT_EQ(drv.get("tablenumber"), Value(Integer{18}));
    drv.set("TableNumber", Text(u"19"));
    EXPECT_EQ(drv.TableNumber(), 19);
    // The integer 0 given to the boolean PointPosition is stored as false, and get by name returns
    // it as a bool Value.
    drv.set("PointPosition", Integer{0});
    EXPECT_FALSE(drv.PointPosition());
    EXPECT_EQ(drv.get("PointPosition"), Value(false));
}

TEST_F(ScriptedDriver, UnknownNamesAndWrongKindsAreErrors)
{
    EXPECT_THROW(
        {
            try {
                drv.set("NoSuchProperty", Integer{1});
            } catch (const NameError& e) {
                EXPECT_THAT(e.what(), HasSubstr("\"NoSuchProperty\""));
                throw;
            }
        },
        NameError);
    // Methods and properties are looked up separately, so a method name used as a property, or the
    // other way round, is a NameError just like an unknown name.
    EXPECT_THROW(drv.get("ReadTable"), NameError);       // a method is not a property
    EXPECT_THROW(drv.call("TableNumber"), NameError);    // and the other way round
    EXPECT_THROW(drv.call("NoSuchMethod"), NameError);
    try {
        // A text that cannot be read as a number throws ConversionError, and its message names the
        // property.
        drv.set("TableNumber", Text(u"восемнадцать"));
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_THAT(e.what(), HasSubstr("TableNumber"));
    }
    EXPECT_EQ(drv.TableNumber(), 0) << "a refused value leaves the property as it was";
    // None of the refused accesses above reaches the register.
    EXPECT_TRUE(reg->Calls().empty());
}

TEST_F(ScriptedDriver, MethodSendsItsInputsAndTakesTheAnswer)
{
    // The queued answer gives ReadTable code 0 and two output fields, which the driver copies into
    // its properties.
    reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", Integer{77}}, {"OperatorNumber", Integer{30}}});
    drv.setPassword(29);
    drv.setRowNumber(1);
    drv.setTableNumber(18);
    drv.setFieldNumber(5);
    // TagNumber is set, but only ReadTable's own inputs are sent, so the recorded call has no
    // TagNumber input (Input returns nullptr).
    drv.setTagNumber(1008); // not an input of ReadTable
    ASSERT_EQ(drv.ReadTable(), 0);
    EXPECT_EQ(drv.ValueOfFieldInteger(), 77);
    EXPECT_EQ(drv.OperatorNumber(), 30);
    EXPECT_EQ(drv.ResultCode(), 0);
    EXPECT_EQ(drv.ResultCodeDescription(), u"Ошибок нет");

    auto calls = reg->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name(), "ReadTable");
    // The password travels in the call's own password field, not as one of its inputs.
    EXPECT_EQ(calls[0].password, 29u);
    EXPECT_EQ(*calls[0].Input("TableNumber"), Value(Integer{18}));
    EXPECT_EQ(*calls[0].Input("RowNumber"), Value(Integer{1}));
    EXPECT_EQ(*calls[0].Input("FieldNumber"), Value(Integer{5}));
    EXPECT_EQ(calls[0].Input("TagNumber"), nullptr);
}

TEST_F(ScriptedDriver, EcrInputAndOutputShowTheBytesInHex)
{
    reg->Answer("GetECRStatus", 0, {{"ECRMode", Integer{4}}});
    drv.setPassword(30);
    drv.GetECRStatus();
    std::string request;
    // The expected hex is built by encoding the same request directly, so the test follows the
    // wire format without hard-coding it, apart from the first 15 characters; 1E there is 30, the
    // password set above.
    EncodeRequest(Request{30, MethodId::GetECRStatus, {}}, request);
    EXPECT_EQ(drv.ECRInput(), FromUtf8(common::StrToHex(request)));
    EXPECT_EQ(drv.ECRInput().substr(0, 15), u"F7 1E 00 00 00 ");
    std::string answer;
    EncodeAnswer(vontel::Answer{MethodId::GetECRStatus, 0, {{PropertyId::ECRMode, Integer{4}}}}, answer);
    EXPECT_EQ(drv.ECROutput(), FromUtf8(common::StrToHex(answer)));

    // Two calls with nothing read between them: the second call's bytes, by name too.
    reg->Answer("GetShortECRStatus", 0, {});
    // The second GetECRStatus reuses its last scripted answer; ECRInput then shows only the bytes
    // of the last call, GetShortECRStatus.
    drv.GetECRStatus();
    drv.GetShortECRStatus();
    request.clear();
    EncodeRequest(Request{30, MethodId::GetShortECRStatus, {}}, request);
    EXPECT_EQ(drv.get("ECRInput"), Value(FromUtf8(common::StrToHex(request))));
    // A text set by the program stays until the next call.
    drv.setECROutput(u"set");
    EXPECT_EQ(drv.ECROutput(), u"set");
    drv.GetShortECRStatus();
    EXPECT_NE(drv.ECROutput(), u"set");
}

TEST_F(ScriptedDriver, AnAuthorizationKeyReachesTheRegisterButIsNotShownAsSent)
{
    const Text key = u"00112233445566778899AABBCCDDEEFF";
    // Both key-writing methods are checked the same way, each with its own scripted answer.
    for (const char* method : {"WriteAuthKey", "RewriteAuthKey"}) {
        SCOPED_TRACE(method);
        reg->Answer(method, 0, {});
        drv.setPassword(30);
        drv.setAuthKey(key);
        ASSERT_EQ(drv.call(method), Value(Integer{0}));
        // The register receives the real key text.
        EXPECT_EQ(*reg->Calls().back().Input("AuthKey"), Value(key));

        std::string shown, sent;
        const MethodId id = reg->Calls().back().method;
        // ECRInput must equal the request encoded with every key character replaced by '*', which
        // has the same length as the real request. The hex run below occurs in the real request's
        // hex but not in ECRInput, so the key is not shown there.
        EncodeRequest(Request{30, id, {{PropertyId::AuthKey, Text(key.size(), u'*')}}}, shown);
        EncodeRequest(Request{30, id, {{PropertyId::AuthKey, key}}}, sent);
        EXPECT_EQ(drv.ECRInput(), FromUtf8(common::StrToHex(shown)));
        EXPECT_EQ(drv.ECRInput().size(), FromUtf8(common::StrToHex(sent)).size());
        EXPECT_THAT(common::StrToHex(sent), HasSubstr("30 30 31 31"));
        EXPECT_EQ(drv.ECRInput().find(u"30 30 31 31"), Text::npos);
    }
}

TEST_F(ScriptedDriver, ScriptedSequenceRepeatsItsLastStep)
{
    // Codes queues result codes for one method; once they run out, the last one repeats, so four
    // calls give 80, 80, 0, 0.
    reg->Codes("GetShortECRStatus", {80, 80, 0});
    std::vector<Integer> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(drv.GetShortECRStatus());
    EXPECT_THAT(got, ElementsAre(80, 80, 0, 0));
    EXPECT_EQ(drv.ResultCode(), 0);
    // With a single queued code every call gets it; the description is looked up from the code 93.
    reg->Codes("ReadTable", {93});
    EXPECT_EQ(drv.ReadTable(), 93);
    EXPECT_EQ(drv.ResultCodeDescription(), u"Таблица не определена");
    EXPECT_EQ(drv.ReadTable(), 93);
}

TEST_F(ScriptedDriver, FailedCallKeepsOutputsButReportsTheCode)
{
    // Two answers are queued in order: a success that sets ValueOfFieldInteger to 5, then code 51
    // with no fields.
    reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", Integer{5}}});
    reg->Answer("ReadTable", 51);
    ASSERT_EQ(drv.ReadTable(), 0);
    EXPECT_EQ(drv.ReadTable(), 51);
    // The failed second call leaves the value from the first call in place, while ResultCode and
    // its description change to 51.
    EXPECT_EQ(drv.ValueOfFieldInteger(), 5);
    EXPECT_EQ(drv.ResultCodeDescription(), u"Некорректные параметры в команде");
}

TEST_F(ScriptedDriver, NumberSetForATableFieldIsAlsoItsText)
{
    // Setting ValueOfFieldInteger also replaces the earlier ValueOfFieldString, so WriteTable
    // sends the text "-1" rather than the old string.
    drv.setValueOfFieldString(u"старое");
    drv.setValueOfFieldInteger(-1);
    drv.WriteTable();
    EXPECT_EQ(*reg->Calls().back().Input("ValueOfFieldString"), Value(Text(u"-1")));
}

TEST_F(ScriptedDriver, JournalRecordsSetsAndCallsInOrder)
{
    auto journal = std::make_shared<MemoryJournal>();
    drv.setJournal(journal);
    // Lines have the form "set Name=value" and "call Method=code". GetECRStatus is not scripted
    // here and is still recorded with code 0.
    reg->Codes("ReadTable", {0});
    drv.setRowNumber(1);
    drv.set("TableNumber", Integer{18});
    drv.setFieldNumber(5);
    drv.ReadTable();
    drv.call("GetECRStatus");
    EXPECT_THAT(journal->lines(), ElementsAre("set RowNumber=1", "set TableNumber=18", "set FieldNumber=5",
                                              "call ReadTable=0", "call GetECRStatus=0"));
    // Answer fields are results, not sets by the caller.
    EXPECT_THAT(journal->calls(), ElementsAre("ReadTable", "GetECRStatus"));
}

TEST_F(ScriptedDriver, BoundedJournalKeepsTheNewest)
{
    // A journal with a bound of 2 drops its oldest lines, so of three sets only the last two
    // remain.
    auto journal = std::make_shared<MemoryJournal>(2);
    drv.setJournal(journal);
    drv.setRowNumber(1);
    drv.setRowNumber(2);
    drv.setRowNumber(3);
    EXPECT_THAT(journal->lines(), ElementsAre("set RowNumber=2", "set RowNumber=3"));
}

TEST_F(ScriptedDriver, TwoThreadsCallingAtOnceGetWholeCalls)
{
    // One thread sets and reads tables while the other reads the status: every request the register
    // sees is one whole call with its own inputs.
    constexpr int kCalls = 2000;
    // Thread a pairs a set of TableNumber with a ReadTable while thread b calls GetShortECRStatus;
    // the driver must not let b's call pick up a's inputs or split a's call.
    std::thread a([this] {
        for (int i = 0; i < kCalls; ++i) {
            drv.setTableNumber(i % 2 ? 1 : 2);
            drv.ReadTable();
        }
    });
    std::thread b([this] {
        for (int i = 0; i < kCalls; ++i)
            drv.GetShortECRStatus();
    });
    a.join();
    b.join();
    auto calls = reg->Calls();
    // Every call from both threads is recorded: 2 × 2000 = 4000 requests.
    ASSERT_EQ(calls.size(), 2u * kCalls);
    for (const auto& c : calls) {
        if (c.method == MethodId::ReadTable) {
            // A ReadTable request always has exactly its three inputs, and its TableNumber is one
            // of the two values thread a sets.
            ASSERT_EQ(c.inputs.size(), 3u);
            Integer table = std::get<Integer>(*c.Input("TableNumber"));
            ASSERT_TRUE(table == 1 || table == 2);
        } else {
            ASSERT_EQ(c.method, MethodId::GetShortECRStatus);
            ASSERT_TRUE(c.inputs.empty());
        }
    }
}

TEST_F(ScriptedDriver, TextTooLongForARequestIsRefusedWithACode)
{
    // 70000 characters is more than the 0xFFFF a property text may hold on the wire. The driver
    // turns this into rc::RequestTooLong and sends nothing.
    drv.setValueOfFieldString(Text(70000, u'x'));
    EXPECT_EQ(drv.WriteTable(), rc::RequestTooLong);
    EXPECT_TRUE(reg->Calls().empty());
    EXPECT_EQ(drv.ResultCodeDescription(), u"Слишком длинное значение свойства");
}

// A register that answers whatever a test puts together, malformed answers included.
class RawRegister : public Register {
public:
    // fn_ fills the answer for each request, so a test can return fields of any kind, including
    // ones the driver must refuse.
    explicit RawRegister(std::function<void(const Request&, vontel::Answer&)> fn) : fn_(std::move(fn)) {}
    void Execute(const Request& request, vontel::Answer& answer) override { fn_(request, answer); }

private:
    std::function<void(const Request&, vontel::Answer&)> fn_;
};

TEST(VontelAnswers, AnswerOfTheWrongKindIsRefusedWhole)
{
    Vontel drv;
    drv.setLink(std::make_shared<DirectLink>(std::make_shared<RawRegister>([](const Request&, vontel::Answer& a) {
        // SessionNumber 7 is valid, but the text "x" cannot become the integer ECRMode, so the
        // answer is rejected as a whole with rc::BadAnswer.
        a.fields = {{PropertyId::SessionNumber, Integer{7}}, {PropertyId::ECRMode, Text(u"x")}};
    })));
    EXPECT_EQ(drv.GetECRStatus(), rc::BadAnswer);
    EXPECT_EQ(drv.SessionNumber(), 0) << "no field of a refused answer is taken";
    EXPECT_EQ(drv.ResultCodeDescription(), u"Некорректный ответ устройства");
}

TEST(VontelAnswers, AnswerFieldsConvertToThePropertyKind)
{
    Vontel drv;
    drv.setLink(std::make_shared<DirectLink>(std::make_shared<RawRegister>([](const Request&, vontel::Answer& a) {
        // The answer's own code 0x1234 (4660) is returned as is. ECRMode's text "2" becomes 2, the
        // nonzero -1 becomes true, and a ResultCodeDescription sent in the answer replaces the
        // driver's own text for the code.
        a.resultCode = 0x1234;
        a.fields = {{PropertyId::ECRMode, Text(u"2")}, {PropertyId::PointPosition, Integer{-1}},
                    {PropertyId::ResultCodeDescription, Text(u"своё описание")}};
    })));
    EXPECT_EQ(drv.GetECRStatus(), 0x1234);
    EXPECT_EQ(drv.ECRMode(), 2);
    EXPECT_TRUE(drv.PointPosition());
    EXPECT_EQ(drv.ResultCodeDescription(), u"своё описание");
    // The second byte of the answer encoding can only carry up to 255, so a larger code appears
    // there as FF, while the full code is still returned.
    EXPECT_EQ(drv.ECROutput().substr(0, 6), u"F7 FF ") << "a code above 255 has the error byte FF";
}

TEST_F(ScriptedDriver, BinaryDataCrossesTextPropertiesOneCharPerByte)
{
    std::string bytes;
    // All 256 byte values are packed by BytesToText, one character per byte, and unpacked by
    // TextToBytes on the register side; the sent text must keep all 256 characters.
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    drv.setTagValueStr(BytesToText(bytes));
    drv.setTagNumber(1);
    drv.setTagType(9);
    drv.FNSendTag();
    auto calls = reg->Calls();
    const Value* sent = calls.back().Input("TagValueStr");
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(std::get<Text>(*sent).size(), 256u);
    EXPECT_EQ(TextToBytes(std::get<Text>(*sent)), bytes);
}

TEST(VontelLinks, NoRegisterBehindThePortGivesNoLink)
{
    Vontel drv;
    // The provider reports rc::NoLink through error and returns no link.
    drv.setLinkProvider([](const ConnectionParams&, Integer& error) -> std::shared_ptr<Link> {
        error = rc::NoLink;
        return nullptr;
    });
    // With no link the call returns -1 and its description, and ECROutput stays empty because no
    // answer was received.
    EXPECT_EQ(drv.GetECRStatus(), -1);
    EXPECT_EQ(drv.ResultCodeDescription(), u"Нет связи");
    EXPECT_EQ(drv.ECROutput(), u"");
}

TEST(VontelLinks, AChangedPortOpensAnotherLink)
{
    Vontel drv;
    std::vector<Integer> opened;
    auto reg = std::make_shared<ScriptedRegister>();
    // The provider records the port each time it is asked for a link, so the list shows when a
    // link is reopened.
    drv.setLinkProvider([&](const ConnectionParams& p, Integer&) -> std::shared_ptr<Link> {
        opened.push_back(p.comNumber);
        return std::make_shared<DirectLink>(reg);
    });
    // The first call opens a link for the default COM1 and the second call reuses it. Changing the
    // port makes the next call open one for 3, and Connect after Disconnect opens another for 3,
    // giving 1, 3, 3.
    drv.GetECRStatus();
    drv.GetECRStatus();
    drv.setComNumber(3);
    drv.GetECRStatus();
    drv.Disconnect();
    EXPECT_FALSE(drv.Connected());
    EXPECT_EQ(drv.Connect(), 0);
    EXPECT_TRUE(drv.Connected());
    EXPECT_THAT(opened, ElementsAre(1, 3, 3));
}

TEST(VontelLinks, SettingConnectedConnectsOrDisconnects)
{
    Vontel drv;
    Integer error = rc::PortUnavailable;
    auto reg = std::make_shared<ScriptedRegister>();
    // The provider's result follows the test's variable error, so the first connect fails and the
    // second succeeds.
    drv.setLinkProvider([&](const ConnectionParams&, Integer& code) -> std::shared_ptr<Link> {
        code = error;
        return error == rc::Ok ? std::make_shared<DirectLink>(reg) : nullptr;
    });
    drv.setConnected(true);
    EXPECT_FALSE(drv.Connected()) << "a link that failed";
    // After a failed connect, ResultCode holds the code the provider reported.
    EXPECT_EQ(drv.ResultCode(), rc::PortUnavailable);
    error = rc::Ok;
    drv.setConnected(true);
    EXPECT_TRUE(drv.Connected());
    EXPECT_EQ(drv.ResultCode(), 0);
    // Connecting sends a single Connect request to the register.
    EXPECT_EQ(reg->CallNames(), std::vector<std::string>{"Connect"});
    drv.setConnected(false);
    EXPECT_FALSE(drv.Connected());
    EXPECT_EQ(reg->CallNames(), std::vector<std::string>{"Connect"}) << "disconnecting is the driver's own";
}

TEST(VontelShowProperties, RunsTheInstalledDialogWithoutTheLock)
{
    Vontel drv;
    EXPECT_EQ(drv.ShowProperties(), 0);
    EXPECT_FALSE(Vontel::HasShowPropertiesHandler());
    // The handler is class-wide, set through a static function and shared by every object. It
    // calls a setter on the same object, which the test name says runs without the driver's lock
    // held. Without a handler, ShowProperties returns 0.
    Vontel::SetShowPropertiesHandler([](Vontel& v) {
        v.setPassword(1); // the dialog edits the object
        return Integer{0};
    });
    EXPECT_TRUE(Vontel::HasShowPropertiesHandler());
    EXPECT_EQ(drv.ShowProperties(), 0);
    // Clearing the handler keeps it from reaching other tests, since it is static state.
    Vontel::SetShowPropertiesHandler({});
    EXPECT_EQ(drv.Password(), 1);
}

TEST(VontelCreation, FailingFactoryReportsAndNextCreationWorks)
{
    {
        // The hook is active only within this scope; while it throws, both CreateVontel and
        // CreateObject fail with CreateError.
        ScopedCreateHook failing([](Vontel&) { throw CreateError("Класс не зарегистрирован"); });
        EXPECT_THROW(CreateVontel(), CreateError);
        EXPECT_THROW(CreateObject("AddIn.Vontel"), CreateError);
    }
    EXPECT_NE(CreateVontel(), nullptr);
    // Once the hook is gone, creation works again. The name given to CreateObject is matched
    // without regard to case, and an unknown name throws.
    EXPECT_NE(CreateObject("addin.vontel"), nullptr);
    EXPECT_THROW(CreateObject("AddIn.Other"), CreateError);
}

TEST(VontelDefaults, NewObjectStartsWithTheDriversDefaults)
{
    Vontel drv;
    EXPECT_EQ(drv.Password(), 30);
    EXPECT_EQ(drv.ComNumber(), 1);
    EXPECT_TRUE(drv.PointPosition());
    EXPECT_EQ(drv.ResultCode(), 0);
    EXPECT_EQ(drv.DriverMajorVersion(), 4);
    EXPECT_EQ(drv.DriverVersion(), vontel::FromUtf8("4.16.0.1"));
    EXPECT_EQ(drv.SysAdminPassword(), 30);
    EXPECT_EQ(drv.ModelParamValue(), Value{});
}

// The fixture supplies dir_ and keeps the virtual register's saved state apart for each test.
class VirtualRegisterDriver : public vontel::testing::IsolatedState {};

TEST_F(VirtualRegisterDriver, Com1LeadsToTheVirtualRegisterByDefault)
{
    // No link is set, so the default COM1 leads to the virtual register. The operator number 30 is
    // the default password, as WrongPasswordIsRefused shows with password 1.
    Vontel drv;
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_EQ(drv.ECRMode(), 4);
    EXPECT_EQ(drv.ECRModeDescription(), u"Закрытая смена");
    EXPECT_EQ(drv.OperatorNumber(), 30);
    EXPECT_FALSE(drv.SerialNumber().empty());
    // GetPortNames lists ports one per line, each ending in CRLF.
    EXPECT_THAT(ToUtf8(drv.GetPortNames()), HasSubstr("COM1\r\n"));
}

TEST_F(VirtualRegisterDriver, TableWriteSeenByASecondObjectAndAfterARestart)
{
    {
        // Two live objects share one virtual register, so b reads what a wrote.
        Vontel a, b;
        a.setTableNumber(4);
        a.setRowNumber(1);
        a.setFieldNumber(1);
        a.setValueOfFieldString(u"ООО Ромашка");
        ASSERT_EQ(a.WriteTable(), 0);
        b.setTableNumber(4);
        b.setRowNumber(1);
        b.setFieldNumber(1);
        ASSERT_EQ(b.ReadTable(), 0);
        EXPECT_EQ(b.ValueOfFieldString(), u"ООО Ромашка");
    }
    // All objects gone: the register is gone with them, and a new one reads its state file.
    Vontel c;
    c.setTableNumber(4);
    c.setRowNumber(1);
    c.setFieldNumber(1);
    ASSERT_EQ(c.ReadTable(), 0);
    EXPECT_EQ(c.ValueOfFieldString(), u"ООО Ромашка");
}

// A file name that is a pipe nobody writes (or a device) is answered at once, as a file that cannot
// be read: the driver never waits on it.
TEST_F(VirtualRegisterDriver, APipeOrADeviceAsTheFileToReadIsAnsweredAsAMissingFile)
{
    // mkfifo creates a named pipe that no one writes; opening it for reading could block, which is
    // why it is tested.
    const std::string fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = dir_ / "missing";
    const struct {
        const char* name;
        Integer (Vontel::*method)();
    } methods[] = {{"ImportTables", &Vontel::ImportTables}, {"LoadImage", &Vontel::LoadImage}, {"LoadFont", &Vontel::LoadFont}};
    Vontel drv;
    drv.setLineNumber(1);
    for (const auto& m : methods) {
        SCOPED_TRACE(m.name);
        drv.setFileName(FromUtf8(missing));
        // The code returned for a missing file is the baseline that the pipe and /dev/zero must
        // match for each of the three methods.
        const Integer asMissing = (drv.*m.method)();
        EXPECT_NE(asMissing, 0);
        for (const std::string& file : {fifo, std::string("/dev/zero")}) {
            SCOPED_TRACE(file);
            drv.setFileName(FromUtf8(file));
            EXPECT_EQ((drv.*m.method)(), asMissing);
        }
    }
}

TEST_F(VirtualRegisterDriver, WrongPasswordIsRefused)
{
    Vontel drv;
    // 12345 is refused with rc::WrongPassword; password 1 is accepted, and the answer's operator
    // number is 1.
    drv.setPassword(12345);
    EXPECT_EQ(drv.GetECRStatus(), rc::WrongPassword);
    EXPECT_EQ(drv.ResultCodeDescription(), u"Неверный пароль");
    drv.setPassword(1);
    EXPECT_EQ(drv.GetECRStatus(), 0);
    EXPECT_EQ(drv.OperatorNumber(), 1);
}

} // namespace
