// The built add-ins loaded as the host loads them, working on the virtual register.
#include "DeskReceipt.h"
#include "DeviceState.h"
#include "FNStorage.h"
#include "FNTagCoding.h"
#include "Registry.h"
#include "HostSimulator.h"
#include "Vontel.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Cp1251.h"
#include "Utf8.h"

namespace pindrel::test {

void PrintTo(const DeskReceipt& r, std::ostream* os)
{
    *os << "{cashier \"" << r.cashier << "\", items";
    for (const DeskItem& item : r.items)
        *os << " \"" << item.name << "\" " << item.kopecks;
    *os << ", total " << r.total << ", cash " << r.cash << ", electronic " << r.electronic << "}";
}

} // namespace pindrel::test

using namespace pindrel;
using namespace pindrel::test;

namespace {

class AddInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(Folder);
        // The register's state, the port map and the log all go into the test's own folder.
        setenv("LORVIK_EMULATOR_DIR", (Folder / "state").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        setenv("PINDREL_LOG_FILE", (Folder / "log" / "pindrel.log").c_str(), 1);
    }
    void TearDown() override
    {
        Object.reset();
        Library.reset();
        unsetenv("LORVIK_EMULATOR_DIR");
        unsetenv("PINDREL_LOG_FILE");
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    static std::string Attr(const V8Variant& xml, const char* name)
    {
        pugi::xml_document doc;
        const std::string text = common::Utf16ToUtf8(TextOf(xml));
        EXPECT_TRUE(doc.load_string(text.c_str())) << text;
        pugi::xml_node node = doc.document_element();
        if (node.child("Parameters"))
            node = node.child("Parameters");
        return node.attribute(name).value();
    }

    // The register's state as the add-in left it in its file.
    emu::DeviceState RegisterState() const
    {
        emu::DeviceState state;
        for (const auto& entry : std::filesystem::directory_iterator(Folder / "state"))
            if (entry.path().extension() == ".db")
                state = emu::ReadRegisterState(entry.path());
        return state;
    }

    std::string Log() const
    {
        std::ifstream in(Folder / "log" / "pindrel.log", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return common::Cp1251ToUtf8(s.str());
    }

    // The add-in loaded, its object made, a device open and its shift opened.
    void OpenDeviceWithShift(std::u16string& device)
    {
        Library = std::make_unique<AddInLibrary>(PINDREL34_ADDIN);
        ASSERT_TRUE(Library->Loaded()) << Library->Error();
        Object = std::make_unique<HostObject>(*Library, u"Pindrel34");
        ASSERT_TRUE(Object->Created());
        ASSERT_TRUE(Object->Call(u"Open", {V8Variant{}}));
        device = TextOf(Object->Params[0]);
        ASSERT_TRUE(Object->Call(u"OpenShift", {Object->Text(device), Object->Text(u""), V8Variant{}}));
        ASSERT_TRUE(Object->Result.bVal);
    }

    const std::filesystem::path Folder
        = std::filesystem::temp_directory_path() / ("pindrel-addin-" + std::to_string(::getpid()));
    std::unique_ptr<AddInLibrary> Library;
    std::unique_ptr<HostObject> Object;
};

// A program of its own on the register in `stateFolder`, logging where this test's host logs: a
// host (pindrel_host_child) that reports each call it made with one byte or a line, or the cashier's
// program of the emulator's tests.
class HostProcess {
public:
    HostProcess(const std::filesystem::path& stateFolder, std::vector<std::string> args)
    {
        // Close-on-exec: another host started later must not hold this one's stdin open.
        int out[2], in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0)
            return;
        FOut = out[0];
        FIn = in[1];
        std::vector<std::string> environment{"LORVIK_EMULATOR_DIR=" + stateFolder.string()};
        for (char** e = environ; *e; ++e) {
            if (std::string_view(*e).rfind("LORVIK_EMULATOR_DIR=", 0) != 0)
                environment.emplace_back(*e);
        }
        std::vector<char*> envp;
        for (auto& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&FPid, args.front().c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            FPid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
    }
    ~HostProcess()
    {
        if (FPid > 0)
            Kill();
        ::close(FOut);
        ::close(FIn);
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool Started() const { return FPid > 0; }
    pid_t Pid() const { return FPid; }
    // '1' for a call that succeeded, '0' for one that failed, 0 when the process ended.
    char NextCall()
    {
        char byte = 0;
        ssize_t n;
        while ((n = ::read(FOut, &byte, 1)) < 0 && errno == EINTR) {
        }
        return n == 1 ? byte : 0;
    }
    // Whether it wrote what was not read yet (or ended).
    bool HasOutput() const
    {
        pollfd p{FOut, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    // The next line without its end; empty when the process ended first.
    std::string NextLine()
    {
        std::string line;
        for (char byte = NextCall(); byte != 0 && byte != '\n'; byte = NextCall())
            line += byte;
        return line;
    }
    // Ends the process at once, as a host that crashes ends; its wait status.
    int Kill()
    {
        ::kill(FPid, SIGKILL);
        return Wait();
    }
    // Lets the process end as a host ends normally; its wait status.
    int Finish()
    {
        ::close(FIn);
        FIn = -1;
        return Wait();
    }

private:
    int Wait()
    {
        int status = 0;
        while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
        }
        FPid = 0;
        return status;
    }

    pid_t FPid = 0;
    int FOut = -1;
    int FIn = -1;
};

// A host asking the status `calls` times.
std::vector<std::string> StatusHost(int calls) { return {PINDREL_HOST_CHILD, PINDREL34_ADDIN, std::to_string(calls)}; }
// A host printing the receipts 1..receipts of a cash desk.
std::vector<std::string> DeskHost(int receipts, const std::string& desk)
{
    return {PINDREL_HOST_CHILD, PINDREL34_ADDIN, std::to_string(receipts), desk};
}

// A text of `length` characters that no one may read: its memory is mapped without access.
class UnreadableText {
public:
    explicit UnreadableText(std::size_t length)
        : FLength(length)
        , FSize((length + 1) * sizeof(WCHAR_T))
        , FMemory(::mmap(nullptr, FSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0))
    {
        EXPECT_NE(FMemory, MAP_FAILED);
    }
    ~UnreadableText()
    {
        if (FMemory != MAP_FAILED)
            ::munmap(FMemory, FSize);
    }
    UnreadableText(const UnreadableText&) = delete;
    UnreadableText& operator=(const UnreadableText&) = delete;

    V8Variant Wide() const
    {
        V8Variant v{};
        v.vt = VTYPE_PWSTR;
        v.pwstrVal = static_cast<WCHAR_T*>(FMemory);
        v.wstrLen = static_cast<uint32_t>(FLength);
        return v;
    }
    V8Variant Narrow() const
    {
        V8Variant v{};
        v.vt = VTYPE_PSTR;
        v.pstrVal = static_cast<char*>(FMemory);
        v.strLen = static_cast<uint32_t>(FLength);
        return v;
    }

private:
    std::size_t FLength;
    std::size_t FSize;
    void* FMemory;
};

// A desk's receipt printed with the add-in, or the cashier's program's: the host's line
// "<n> true <CheckNumber>" or "<n> false <code> <text>".
struct HostAnswer {
    int receipt = 0;
    bool answered = false;
    std::int32_t document = 0;
};
HostAnswer ReadAnswer(const std::string& line)
{
    HostAnswer a;
    std::istringstream in(line);
    std::string result;
    in >> a.receipt >> result;
    a.answered = result == "true";
    if (a.answered)
        in >> a.document;
    return a;
}

// The receipt the register's document `number` holds, told as a desk's (amounts in kopecks).
std::optional<DeskReceipt> ReceiptOf(const emu::DeviceState& state, std::int32_t number)
{
    const std::optional<emu::FNDocument> d = emu::FindFNDocument(state, number);
    if (!d || d->type != emu::kFNReceipt)
        return std::nullopt;
    auto vln = [](std::string_view bytes) {
        std::int64_t value = 0;
        for (std::size_t i = bytes.size(); i-- > 0;)
            value = value << 8 | static_cast<unsigned char>(bytes[i]);
        return value;
    };
    DeskReceipt r;
    r.total = vontel::ToCurrency(d->fields.at("Summ1")) / 100;
    const std::string tlv = vontel::TextToBytes(std::get<vontel::Text>(d->fields.at("TLV")));
    emu::ForEachTagRecord(tlv, [&](int tag, std::string_view value) {
        if (tag == 1021)
            r.cashier = common::Cp1251ToUtf8(value);
        else if (tag == 1031)
            r.cash = vln(value);
        else if (tag == 1081)
            r.electronic = vln(value);
        else if (tag == 1059) {
            DeskItem item;
            emu::ForEachTagRecord(value, [&](int t, std::string_view v) {
                if (t == 1030)
                    item.name = common::Cp1251ToUtf8(v);
                else if (t == 1043)
                    item.kopecks = vln(v);
            });
            r.items.push_back(item);
        }
    });
    return r;
}

// The receipt the cashier's program (emu_printing_process) prints: one item of 10.00 in cash.
const DeskReceipt kCashiersReceipt{"", {{"Товар", 1000}}, 1000, 1000, 0};

// Polls until the condition holds, at most a minute: another process may start slowly.
bool Eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::size_t Occurrences(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (auto pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos + piece.size()))
        ++count;
    return count;
}

const char16_t* kReceipt = uR"(<?xml version="1.0" encoding="UTF-8"?>
<CheckPackage>
  <Parameters CashierName="Кассир Иванова" OperationType="1" TaxVariant="0"/>
  <Positions>
    <FiscalString Name="Кефир" Quantity="3" PriceWithDiscount="80" AmountWithDiscount="240" VATRate="10"/>
    <FiscalString Name="Батон" Quantity="1" PriceWithDiscount="52.90" AmountWithDiscount="52.90" VATRate="10"/>
    <TextString Text="Спасибо!"/>
  </Positions>
  <Payments Cash="100" ElectronicPayment="192.90"/>
</CheckPackage>)";

TEST_F(AddInTest, FullReceiptThroughTheAddIn)
{
    AddInLibrary library(PINDREL34_ADDIN);
    ASSERT_TRUE(library.Loaded()) << library.Error();
    EXPECT_EQ(std::u16string(library.GetClassNames()), u"Pindrel34");
    HostObject object(library, u"Pindrel34");
    ASSERT_TRUE(object.Created());

    WCHAR_T* name = nullptr;
    ASSERT_TRUE(object->RegisterExtensionAs(&name));
    EXPECT_EQ(object.Take(name), u"Pindrel34");
    ASSERT_EQ(object->GetNMethods(), 29);
    EXPECT_EQ(object.Take(object->GetMethodName(14, 0)), u"ProcessCheck");
    EXPECT_EQ(object.Take(object->GetMethodName(14, 1)), u"СформироватьЧек");
    EXPECT_EQ(object->FindMethod(u"СформироватьЧек"), 14);
    EXPECT_EQ(object->GetNParams(14), 4);
    EXPECT_TRUE(object->HasRetVal(14));

    ASSERT_TRUE(object.Call(u"ПолучитьРевизиюИнтерфейса", {}));
    EXPECT_EQ(object.Result.lVal, 3004);
    ASSERT_TRUE(object.Call(u"GetDescription", {V8Variant{}}));
    EXPECT_EQ(Attr(object.Params[0], "MainDriverInstalled"), "true");

    ASSERT_TRUE(object.Call(u"Open", {V8Variant{}}));
    ASSERT_TRUE(object.Result.bVal);
    const std::u16string device = TextOf(object.Params[0]);
    EXPECT_FALSE(device.empty());

    ASSERT_TRUE(object.Call(u"ОткрытьСмену", {object.Text(device), object.Text(u""), V8Variant{}}));
    ASSERT_TRUE(object.Result.bVal);
    EXPECT_EQ(Attr(object.Params[2], "ShiftState"), "2");

    ASSERT_TRUE(object.Call(u"ProcessCheck", {object.Text(device), HostBool(false), object.Text(kReceipt), {}}));
    ASSERT_TRUE(object.Result.bVal);
    EXPECT_EQ(Attr(object.Params[3], "CheckNumber"), "2");
    EXPECT_EQ(Attr(object.Params[3], "ShiftNumber"), "1");
    EXPECT_FALSE(Attr(object.Params[3], "FiscalSign").empty());

    // Three parameters instead of four: False, and the driver is not asked.
    ASSERT_FALSE(object.Call(u"ProcessCheck", {object.Text(device), HostBool(false), object.Text(kReceipt)}));

    // The register refuses a payment short of the total; the host asks for the reason.
    std::u16string shortPaid = kReceipt;
    shortPaid.replace(shortPaid.find(u"192.90"), 6, u"10");
    ASSERT_TRUE(object.Call(u"ProcessCheck", {object.Text(device), HostBool(false), object.Text(shortPaid), {}}));
    EXPECT_FALSE(object.Result.bVal);
    ASSERT_TRUE(object.Call(u"GetLastError", {V8Variant{}}));
    EXPECT_NE(object.Result.lVal, 0);
    EXPECT_EQ(TextOf(object.Params[0]), u"Сумма оплаты меньше суммы чека");

    ASSERT_TRUE(object.Call(u"GetLineLength", {object.Text(device), V8Variant{}}));
    EXPECT_EQ(object.Params[1].vt, VTYPE_I4);
    EXPECT_EQ(object.Params[1].lVal, 48);

    ASSERT_TRUE(object.Call(u"CloseShift", {object.Text(device), object.Text(u""), V8Variant{}}));
    ASSERT_TRUE(object.Result.bVal);
    EXPECT_EQ(Attr(object.Params[2], "ShiftState"), "1");
    ASSERT_TRUE(object.Call(u"Close", {object.Text(device)}));
    EXPECT_TRUE(object.Result.bVal);

    object->SetLocale(u"ru_RU");
    object.Destroy();
    EXPECT_EQ(object.Memory.LiveBlocks(), 0u);
    EXPECT_TRUE(object.Memory.BadFrees().empty());
    EXPECT_TRUE(object.Host.Errors.empty());

    const emu::DeviceState state = RegisterState();
    EXPECT_EQ(state.sessionNumber, 1);
    EXPECT_FALSE(state.sessionOpen);
    EXPECT_EQ(state.documentNumber, 3);
    EXPECT_EQ(state.cashInDrawer, 1000000); // 100.00: cash paid, no change

    const std::string log = Log();
    EXPECT_NE(log.find("TExtention30 ProcessCheck ParamCount = 4"), std::string::npos);
    EXPECT_NE(log.find("TExtention30 Incorrect Params count: 3; Must be: 4"), std::string::npos);
    EXPECT_NE(log.find("TDriver30 ProcessCheck " + common::Utf16ToUtf8(device)), std::string::npos);
}

// A host that loads the add-in, prints a receipt with it and unloads it, again and again: nothing
// the add-in started (the driver's copy of the receipts going to the disk) runs on once its library
// is gone.
TEST_F(AddInTest, LoadedAndUnloadedAHundredTimesWhileItPrintsTheHostGoesOn)
{
    setenv("XDG_DATA_HOME", (Folder / "data").c_str(), 1);
    for (int round = 0; round < 100 && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        {
            AddInLibrary library(PINDREL34_ADDIN);
            ASSERT_TRUE(library.Loaded()) << library.Error();
            HostObject object(library, u"Pindrel34");
            ASSERT_TRUE(object.Created());
            ASSERT_TRUE(object.Call(u"Open", {V8Variant{}}) && object.Result.bVal);
            const std::u16string device = TextOf(object.Params[0]);
            if (round == 0)
                ASSERT_TRUE(object.Call(u"ОткрытьСмену", {object.Text(device), object.Text(u""), V8Variant{}}) &&
                            object.Result.bVal);
            ASSERT_TRUE(object.Call(u"ProcessCheck", {object.Text(device), HostBool(false), object.Text(kReceipt), {}}));
            EXPECT_TRUE(object.Result.bVal);
            ASSERT_TRUE(object.Call(u"Close", {object.Text(device)}));
            object.Destroy();
        }
        EXPECT_EQ(dlopen(PINDREL34_ADDIN, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stays loaded";
    }
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(RegisterState().documentNumber, 101);
}

TEST_F(AddInTest, TextsThatCannotBeTrustedAreRefusedAndNothingIsFiscalised)
{
    std::u16string device;
    ASSERT_NO_FATAL_FAILURE(OpenDeviceWithShift(device));
    HostObject& object = *Object;
    const int documents = RegisterState().documentNumber;
    auto lastError = [&] {
        EXPECT_TRUE(object.Call(u"GetLastError", {V8Variant{}}));
        return common::Utf16ToUtf8(TextOf(object.Params[0]));
    };

    std::u16string withReplacement = kReceipt;
    withReplacement.replace(withReplacement.find(u"Батон"), 1, u"\uFFFD");
    const struct {
        const char* name;
        std::u16string package;
        std::string error;
    } refused[] = {
        {"a lone high surrogate", std::u16string(kReceipt).replace(std::u16string_view(kReceipt).find(u"Кефир"), 1, 1, char16_t(0xD83D)),
         "Параметр CheckPackage: текст содержит недопустимый символ UTF-16 (одиночный суррогат) в позиции "},
        {"a lone low surrogate at the end", std::u16string(kReceipt) + char16_t(0xDC00),
         "Параметр CheckPackage: текст содержит недопустимый символ UTF-16 (одиночный суррогат) в позиции "},
        {"a replacement character", withReplacement, "Параметр CheckPackage: текст содержит символ замены U+FFFD в позиции "},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(object.Call(u"ProcessCheck", {object.Text(device), HostBool(false), object.Text(c.package), {}}));
        EXPECT_FALSE(object.Result.bVal);
        EXPECT_EQ(lastError().rfind(c.error, 0), 0u) << lastError();
    }

    // A package as an 8-bit text: refused by the add-in as the driver refuses any input, after a
    // call whose error differs.
    ASSERT_TRUE(object.Call(u"PrintCheckCopy", {object.Text(device), object.Text(u"x")}));
    const std::string receipt8 = common::Utf16ToUtf8(kReceipt);
    ASSERT_TRUE(object.Call(u"ProcessCheck",
                            {object.Text(device), HostBool(false), HostPString(object.Memory, receipt8), {}}));
    EXPECT_EQ(object.Result.vt, VTYPE_BOOL);
    EXPECT_FALSE(object.Result.bVal);
    EXPECT_EQ(RegisterState().documentNumber, documents) << "nothing was fiscalised";
    EXPECT_EQ(lastError(), "Параметр 3: ожидался текст в UTF-16 (wide string), передан 8-битный текст");
    EXPECT_EQ(object.Result.lVal, -20) << "the driver's code for an input it refuses";
    EXPECT_EQ(object.Params[0].vt, VTYPE_PWSTR);
    EXPECT_EQ(lastError(), "Параметр 3: ожидался текст в UTF-16 (wide string), передан 8-битный текст") << "asked again";

    // An error text quotes at most a hundred characters of the value.
    const std::u16string longName(5000, u'Ж');
    ASSERT_TRUE(object.Call(u"SetParameter", {object.Text(longName), object.Text(u"1")}));
    EXPECT_FALSE(object.Result.bVal);
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += "Ж";
    EXPECT_EQ(lastError(), "Неизвестный параметр: " + hundred + "\u2026");
    ASSERT_TRUE(object.Call(u"PrintCheckCopy", {object.Text(device), object.Text(std::u16string(300, u'7'))}));
    EXPECT_EQ(lastError(), "Неверный номер чека: " + std::string(100, '7') + "\u2026");

    // The same receipt, whole, still goes through.
    ASSERT_TRUE(object.Call(u"ProcessCheck", {object.Text(device), HostBool(false), object.Text(kReceipt), {}}));
    EXPECT_TRUE(object.Result.bVal) << lastError();
    object.Destroy();
    EXPECT_EQ(object.Memory.LiveBlocks(), 0u);
    EXPECT_TRUE(object.Memory.BadFrees().empty());
}

// A text longer than any call needs is refused as it comes, before the add-in copies, converts or
// logs it; one at the bound is still read.
TEST_F(AddInTest, AParameterTextPastTheBoundIsRefusedBeforeItIsCopied)
{
    std::u16string device;
    ASSERT_NO_FATAL_FAILURE(OpenDeviceWithShift(device));
    HostObject& object = *Object;
    auto lastError = [&] {
        EXPECT_TRUE(object.Call(u"GetLastError", {V8Variant{}}));
        return common::Utf16ToUtf8(TextOf(object.Params[0]));
    };
    const std::size_t bound = std::size_t{16} << 20;
    // The refused texts lie in memory that cannot be read: an add-in that copied, converted or logged
    // any character of one before refusing it ends this test with a fault at that read.
    const UnreadableText past(bound + 1);
    const std::string tooLong = ": текст слишком длинный (16777217 символов, допустимо не более 16777216)";
    // The parameters are made in host memory only for their call, which the next call frees.
    const struct {
        const char* name;
        std::u16string_view method;
        std::function<std::vector<V8Variant>()> params;
        std::size_t unreadable; // the parameter past the bound
        std::string error;
    } refused[] = {
        {"a parameter's value", u"SetParameter", [&] { return std::vector{object.Text(u"Password"), past.Wide()}; }, 1,
         "Параметр 2" + tooLong},
        {"a parameter's value as an 8-bit text", u"SetParameter",
         [&] { return std::vector{object.Text(u"Password"), past.Narrow()}; }, 1, "Параметр 2" + tooLong},
        {"a parameter's name", u"SetParameter", [&] { return std::vector{past.Wide(), object.Text(u"1")}; }, 0,
         "Параметр 1" + tooLong},
        {"an amount as a text", u"CashInOutcome",
         [&] { return std::vector{object.Text(device), object.Text(u""), past.Wide()}; }, 2, "Параметр 3" + tooLong},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(object.Call(c.method, c.params()));
        // Not the host memory's to free.
        object.Params[c.unreadable] = V8Variant{};
        EXPECT_EQ(object.Result.vt, VTYPE_BOOL);
        EXPECT_FALSE(object.Result.bVal);
        EXPECT_EQ(lastError(), c.error);
        EXPECT_EQ(object.Result.lVal, -20) << "the driver's code for an input it refuses";
    }
    EXPECT_LT(Log().size(), std::size_t{1} << 20) << "no refused text reached the log";

    // At the bound an amount that is no number is read as any other: the driver's own answer.
    ASSERT_TRUE(object.Call(u"CashInOutcome", {object.Text(device), object.Text(u""), object.Text(u"x")}));
    const std::string notANumber = lastError();
    ASSERT_TRUE(object.Call(u"CashInOutcome",
                            {object.Text(device), object.Text(u""), object.Text(std::u16string(bound, u'x'))}));
    EXPECT_FALSE(object.Result.bVal);
    EXPECT_EQ(lastError(), notANumber);
}

// What a crash investigation needs most: the calls just before the host died.
TEST_F(AddInTest, TheLastCallsAreInTheLogWhenTheHostIsKilledRightAfterThem)
{
    HostProcess host(Folder / "state", StatusHost(3));
    ASSERT_TRUE(host.Started());
    for (int call = 0; call < 4; ++call)
        ASSERT_EQ(host.NextCall(), '1') << "call " << call;
    const int status = host.Kill();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::string log = Log();
    EXPECT_EQ(Occurrences(log, "[DEBUG] TExtention30 GetCurrentStatus ParamCount = 3\r\n"), 3u) << log;
    EXPECT_EQ(Occurrences(log, "[DEBUG] TDriver30 GetCurrentStatus "), 3u) << log;
}

// Several 1C sessions on one computer share the log: every line of each is kept, whole.
TEST_F(AddInTest, HostProcessesSharingTheLogLoseNoLine)
{
    constexpr int kProcesses = 3;
    constexpr int kCalls = 300;
    std::vector<std::unique_ptr<HostProcess>> hosts;
    for (int n = 0; n < kProcesses; ++n) {
        hosts.push_back(std::make_unique<HostProcess>(Folder / ("state" + std::to_string(n)), StatusHost(kCalls)));
        ASSERT_TRUE(hosts.back()->Started());
    }
    for (auto& host : hosts) {
        for (int call = 0; call <= kCalls; ++call)
            ASSERT_EQ(host->NextCall(), '1') << "call " << call;
    }
    std::map<std::string, int> statusLines; // by the thread id in the header, the process's own
    for (auto& host : hosts) {
        std::ostringstream thread;
        thread << std::setw(8) << std::setfill('0') << host->Pid();
        statusLines[thread.str()] = 0;
        EXPECT_EQ(host->Finish(), 0);
    }

    const std::regex line(R"(\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3}\] \[(\d{8,})\] \[(DEBUG| INFO|TRACE|ERROR)\] [^\r\n]*)");
    const std::string log = Log();
    std::size_t pos = 0;
    while (pos < log.size()) {
        const auto end = log.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "a line without its end";
        const std::string text = log.substr(pos, end - pos);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        if (text.find("] TExtention30 GetCurrentStatus ParamCount = 3") != std::string::npos)
            ++statusLines[m[1]];
        pos = end + 2;
    }
    EXPECT_EQ(statusLines.size(), std::size_t{kProcesses});
    for (const auto& [thread, count] : statusLines)
        EXPECT_EQ(count, kCalls) << "process " << thread;
}

// An amount in one of the integer types the float reader does not take is no amount: the driver
// refuses it as it refuses a zero, and no cash moves.
TEST_F(AddInTest, CashInOutcomeTakesItsAmountOnlyInTheTypesThatReadAsNumbers)
{
    std::u16string device;
    ASSERT_NO_FATAL_FAILURE(OpenDeviceWithShift(device));
    HostObject& object = *Object;
    const emu::DeviceState before = RegisterState();

    const struct {
        const char* name;
        V8Variant amount;
        bool taken;
    } cases[] = {
        {"I1", HostTagged(VTYPE_I1, [](V8Variant& v) { v.i8Val = 5; }), false},
        {"UI2", HostTagged(VTYPE_UI2, [](V8Variant& v) { v.ushortVal = 5; }), false},
        {"UI4", HostTagged(VTYPE_UI4, [](V8Variant& v) { v.ulVal = 5; }), false},
        {"I2", HostTagged(VTYPE_I2, [](V8Variant& v) { v.shortVal = 5; }), true},
        {"UI1", HostTagged(VTYPE_UI1, [](V8Variant& v) { v.ui8Val = 5; }), true},
        {"I4", HostInt(5), true},
    };
    int taken = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(object.Call(u"НапечататьЧекВнесенияВыемки", {object.Text(device), object.Text(u""), c.amount}));
        EXPECT_EQ(object.Result.bVal, c.taken);
        if (c.taken) {
            ++taken;
        } else {
            ASSERT_TRUE(object.Call(u"GetLastError", {V8Variant{}}));
            EXPECT_EQ(common::Utf16ToUtf8(TextOf(object.Params[0])), "Не указана сумма внесения или выемки");
        }
        EXPECT_EQ(RegisterState().cashInDrawer, before.cashInDrawer + taken * 50000);
    }
    object.Destroy();
    EXPECT_EQ(object.Memory.LiveBlocks(), 0u);
    EXPECT_TRUE(object.Host.Errors.empty());
}

TEST_F(AddInTest, TheTwoBuildsDifferInNameAndFormat)
{
    struct {
        const char* path;
        std::u16string name;
        std::u16string otherName;
        int32_t revision;
    } cases[] = {
        {PINDREL34_ADDIN, u"Pindrel34", u"Pindrel3", 3004},
        {PINDREL3_ADDIN, u"Pindrel3", u"Pindrel34", 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        AddInLibrary library(c.path);
        ASSERT_TRUE(library.Loaded()) << library.Error();
        EXPECT_EQ(std::u16string(library.GetClassNames()), c.name);
        IComponentBase* none = nullptr;
        EXPECT_EQ(library.GetClassObject(c.otherName.c_str(), &none), 0);
        std::u16string lower = c.name;
        lower[0] = u'p';
        EXPECT_EQ(library.GetClassObject(lower.c_str(), &none), 0);
        EXPECT_EQ(none, nullptr);

        HostObject object(library, c.name);
        ASSERT_TRUE(object.Created());
        ASSERT_TRUE(object.Call(u"GetInterfaceRevision", {}));
        EXPECT_EQ(object.Result.lVal, c.revision);
        object.Destroy();
        EXPECT_EQ(object.Memory.LiveBlocks(), 0u);
    }
}

// Two 1C cash desks and a cashier's program that locks the port print 100 receipts each on one
// register at once: none is refused, every receipt answered true is a document of its own, whole
// (its cashier, its items, its payment), no document is one nobody was answered for, and the
// shift's sales and the drawer are the receipts answered.
TEST_F(AddInTest, TwoDesksAndAnotherProgramOnOneRegisterEachGetTheirOwnWholeDocuments)
{
    constexpr int kReceipts = 100;
    std::u16string device;
    ASSERT_NO_FATAL_FAILURE(OpenDeviceWithShift(device));
    const emu::DeviceState start = RegisterState();
    std::map<std::int32_t, DeskReceipt> answered; // by document
    auto answer = [&](std::int32_t document, const DeskReceipt& receipt, const std::string& who) {
        EXPECT_TRUE(answered.emplace(document, receipt).second) << who << " was answered another's document " << document;
    };
    {
        HostProcess deskA(Folder / "state", DeskHost(kReceipts, "A"));
        HostProcess deskB(Folder / "state", DeskHost(kReceipts, "B"));
        HostProcess cashier(Folder / "state",
                            {PRINTING_PROCESS, (Folder / "state").string(), "print", std::to_string(kReceipts)});
        ASSERT_TRUE(deskA.Started() && deskB.Started() && cashier.Started());
        for (auto [desk, host] : {std::pair{"A", &deskA}, std::pair{"B", &deskB}}) {
            for (int n = 1; n <= kReceipts; ++n) {
                const std::string line = host->NextLine();
                const HostAnswer a = ReadAnswer(line);
                ASSERT_EQ(a.receipt, n) << desk << ": " << line;
                EXPECT_TRUE(a.answered) << desk << ": " << line;
                if (a.answered)
                    answer(a.document, MakeDeskReceipt(desk, n), std::string("desk ") + desk + " " + std::to_string(n));
            }
            EXPECT_EQ(host->Finish(), 0);
        }
        for (std::string line = cashier.NextLine(); !line.empty(); line = cashier.NextLine()) {
            EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
            if (line.rfind("error", 0) != 0)
                answer(std::stoi(line), kCashiersReceipt, "the cashier's program");
        }
        EXPECT_EQ(cashier.Finish(), 0);
    }

    const emu::DeviceState state = RegisterState();
    EXPECT_EQ(answered.size(), std::size_t{3 * kReceipts});
    EXPECT_EQ(state.documentNumber - start.documentNumber, static_cast<int>(answered.size()))
        << "a document nobody was answered for";
    std::int64_t sales = 0;
    std::int64_t cash = 0;
    for (const auto& [document, receipt] : answered) {
        EXPECT_EQ(ReceiptOf(state, document), receipt) << "document " << document;
        sales += receipt.total;
        cash += receipt.cash;
    }
    EXPECT_EQ(emu::FNTotal(state, 1, 1) - emu::FNTotal(start, 1, 1), sales * 100) << "the shift's sales";
    EXPECT_EQ(state.cashInDrawer - start.cashInDrawer, cash * 100);
}

// Another program (this test, with the driver alone) holds the port and a receipt open: a desk's
// ProcessCheck neither adds to it nor cancels it. It waits, its log naming the holder, and prints
// its own receipt once the other closed its receipt and let the port go.
TEST_F(AddInTest, AReceiptAnotherProgramHoldsOpenIsNeitherAddedToNorCancelled)
{
    std::u16string device;
    ASSERT_NO_FATAL_FAILURE(OpenDeviceWithShift(device));
    vontel::Vontel other;
    ASSERT_EQ(other.LockPort(), 0);
    other.setCheckType(1);
    other.setPrice(50 * vontel::kCurrencyScale);
    other.setQuantity(1);
    other.setSumm1(0);
    other.setStringForPrinting(u"Товар другой программы");
    ASSERT_EQ(other.FNOperation(), 0);

    HostProcess desk(Folder / "state", DeskHost(1, "C"));
    ASSERT_TRUE(desk.Started());
    const std::string waiting = "TVontel1C30 ProcessCheck: порт занят, ожидание: Порт заблокирован другим клиентом: ";
    const std::string holder = "." + std::to_string(::getpid()) + ".'" + program_invocation_short_name + "'";
    auto waits = [&] {
        const std::string log = Log();
        const std::size_t at = log.find(waiting);
        return at != std::string::npos && log.substr(at, log.find("\r\n", at) - at).ends_with(holder);
    };
    ASSERT_TRUE(Eventually([&] { return waits() || desk.HasOutput(); }));
    ASSERT_TRUE(waits()) << "the desk did not wait: " << desk.NextLine() << "\n" << Log();

    other.setSumm1(50 * vontel::kCurrencyScale);
    ASSERT_EQ(other.FNCloseCheckEx(), 0) << "the receipt closes as it was opened";
    const std::int32_t its = other.DocumentNumber();
    ASSERT_EQ(other.UnlockPort(), 0);
    const std::string line = desk.NextLine();
    const HostAnswer ours = ReadAnswer(line);
    ASSERT_TRUE(ours.answered) << line;

    const emu::DeviceState state = RegisterState();
    EXPECT_EQ(ReceiptOf(state, its), (DeskReceipt{"", {{"Товар другой программы", 5000}}, 5000, 5000, 0}));
    EXPECT_EQ(ReceiptOf(state, ours.document), MakeDeskReceipt("C", 1));
    EXPECT_EQ(Log().find("аннулирован"), std::string::npos) << Log();
    EXPECT_EQ(desk.Finish(), 0);
}

} // namespace
