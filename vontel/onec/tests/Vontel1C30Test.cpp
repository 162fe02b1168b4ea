// The driver's 1C class on an in-process virtual register.
#include "Cp1251.h"
#include "FNStorage.h"
#include "Link.h"
#include "LogFile.h"
#include "TempFolder.h"
#include "VirtualRegister.h"
#include "Vontel1C30.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace vontel;

namespace {

// Each test gets its own virtual register and a driver whose factory links every device it opens
// to that register. The register's tape, drawer and documents then show what the driver did.
class Vontel1C30Test : public ::testing::Test {
protected:
    // An attribute of the answer's Parameters element (or of its root when it has none).
    static std::string Attr(const Text& xml, const char* name)
    {
        pugi::xml_document doc;
        // If the answer is not XML this fails the test but still goes on to return an empty value.
        EXPECT_TRUE(doc.load_string(ToUtf8(xml).c_str())) << ToUtf8(xml);
        pugi::xml_node node = doc.document_element();
        if (node.child("Parameters"))
            node = node.child("Parameters");
        return node.attribute(name).value();
    }

    bool Printed(const std::string& line)
    {
        // transient().printed is the register's tape of printed lines; a line matches only when it
        // is equal in full.
        const auto& tape = Register->transient().printed;
        return std::find(tape.begin(), tape.end(), line) != tape.end();
    }

    Text LastError()
    {
        // GetLastError fills in the text of the most recent operation's failure.
        Text text;
        Driver.GetLastError(text);
        return text;
    }

    Text OpenDevice()
    {
        // Open writes the new device's ID into its argument; the first one in a test is "1".
        Text id;
        EXPECT_TRUE(Driver.Open(id)) << ToUtf8(LastError());
        return id;
    }

    // Another program's driver object on the register, told apart from the 1C class's by its link.
    std::unique_ptr<Vontel> Other()
    {
        // It has its own DirectLink to the same register, so the register sees a second client,
        // separate from the 1C class's devices.
        auto d = std::make_unique<Vontel>();
        d->setLink(std::make_shared<DirectLink>(Register));
        return d;
    }

    // An item of price (whole roubles) that other sends, opening a receipt when none is.
    static void SendItem(Vontel& other, const char16_t* name, int price)
    {
        other.setCheckType(1);
        other.setPrice(price * kCurrencyScale);
        other.setQuantity(1);
        other.setSumm1(0);
        other.setStringForPrinting(name);
        // An ASSERT in a helper returns only from the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_EQ(other.FNOperation(), 0);
    }

    std::shared_ptr<emu::VirtualRegister> Register = std::make_shared<emu::VirtualRegister>("");
    // The factory reads Register through this at each Open, so every device in a test shares this
    // one register.
    TVontel1C30 Driver{[this] {
        auto d = std::make_unique<Vontel>();
        d->setLink(std::make_shared<DirectLink>(Register));
        return d;
    }};
};

// An InputParameters package that names a cashier, sent with shift, cash and report documents.
constexpr const char16_t* kCashier = uR"(<InputParameters><Parameters CashierName="Кассир"/></InputParameters>)";

constexpr const char16_t* kCorrection = uR"(<CheckCorrectionPackage>
  <Parameters CashierName="Кассир" OperationType="1" CorrectionType="0" VATRate="20"/>
  <Payments Cash="10"/></CheckCorrectionPackage>)";

// The two items, 2 x 60 = 120 and 45.50, come to 165.50; cash of 200 leaves 34.50 change.
constexpr const char16_t* kReceipt = uR"(<CheckPackage>
  <Parameters CashierName="Кассир" OperationType="1" TaxVariant="0"/>
  <Positions>
    <FiscalString Name="Молоко" Quantity="2" PriceWithDiscount="60" AmountWithDiscount="120" VATRate="10"/>
    <FiscalString Name="Хлеб" Quantity="1" PriceWithDiscount="45.50" AmountWithDiscount="45.50" VATRate="10"/>
    <TextString Text="Спасибо за покупку"/>
  </Positions>
  <Payments Cash="200" ElectronicPayment="0"/>
</CheckPackage>)";

TEST_F(Vontel1C30Test, ShiftReceiptsCashAndReportsOnTheRegister)
{
    const Text id = OpenDevice();
    EXPECT_EQ(id, u"1");

    Text out;
    // Opening the shift is fiscal document 1 of shift 1.
    ASSERT_TRUE(Driver.OpenShift(id, kCashier, out)) << ToUtf8(LastError());
    EXPECT_EQ(Attr(out, "ShiftState"), "2");
    EXPECT_EQ(Attr(out, "ShiftNumber"), "1");

    ASSERT_TRUE(Driver.ProcessCheck(id, false, kReceipt, out)) << ToUtf8(LastError());
    // The receipt comes after the shift opening, so it is document 2.
    EXPECT_EQ(Attr(out, "CheckNumber"), "2");
    EXPECT_FALSE(Attr(out, "FiscalSign").empty());
    EXPECT_EQ(Attr(out, "ShiftNumber"), "1");
    EXPECT_TRUE(Printed("Молоко"));
    EXPECT_TRUE(Printed("Спасибо за покупку"));
    EXPECT_TRUE(Printed("ИТОГ 165.50"));
    EXPECT_TRUE(Printed("СДАЧА 34.50"));
    // Only the receipt's total goes into the drawer, not the cash handed over.
    EXPECT_EQ(Register->Snapshot().cashInDrawer, CurrencyFromDouble(165.5));

    // A positive amount puts cash in and a negative one takes it out: 165.50 + 500 - 200 = 465.50.
    // The empty package is accepted and means no cashier.
    EXPECT_TRUE(Driver.CashInOutcome(id, kCashier, 500)) << ToUtf8(LastError());
    EXPECT_TRUE(Driver.CashInOutcome(id, u"", -200)) << ToUtf8(LastError());
    EXPECT_EQ(Register->Snapshot().cashInDrawer, CurrencyFromDouble(465.5));
    // The drawer holds less than 1000, so the register refuses and the drawer is left unchanged.
    EXPECT_FALSE(Driver.CashInOutcome(id, u"", -1000)); // more than the drawer holds
    EXPECT_EQ(Register->Snapshot().cashInDrawer, CurrencyFromDouble(465.5));

    ASSERT_TRUE(Driver.ProcessCorrectionCheck(id, uR"(<CheckCorrectionPackage>
        <Parameters CashierName="Кассир" OperationType="1" CorrectionType="0" VATRate="20"/>
        <Payments Cash="10"/></CheckCorrectionPackage>)", out)) << ToUtf8(LastError());
    // Documents 3 and 4 were the cash in and cash out, so the correction is 5. Its cash of 10
    // brings the drawer to 475.50, the sum the X report prints.
    EXPECT_EQ(Attr(out, "CheckNumber"), "5");

    EXPECT_TRUE(Driver.PrintTextDocument(
        id, uR"(<Document><Positions><TextString Text="Строка 1"/><TextString Text="Строка 2"/></Positions></Document>)"));
    EXPECT_TRUE(Printed("Строка 2"));
    EXPECT_TRUE(Driver.PrintXReport(id, kCashier));
    EXPECT_TRUE(Printed("НАЛИЧНОСТЬ В КАССЕ 475.50"));
    // Copies can only be made of existing documents: number 2 is the receipt, and 99 never
    // existed.
    EXPECT_TRUE(Driver.PrintCheckCopy(id, u"2"));
    EXPECT_TRUE(Printed("КОПИЯ ДОКУМЕНТА 2"));
    EXPECT_FALSE(Driver.PrintCheckCopy(id, u"99"));
    EXPECT_TRUE(Driver.OpenCashDrawer(id));
    ASSERT_TRUE(Driver.GetCurrentStatus(id, u"", out));
    EXPECT_EQ(Attr(out, "ShiftState"), "2");
    ASSERT_TRUE(Driver.ReportCurrentStatusOfSettlements(id, kCashier, out));
    // The settlements report is also a fiscal document, number 6.
    EXPECT_EQ(Attr(out, "CheckNumber"), "6");
    Integer width = 0;
    ASSERT_TRUE(Driver.GetLineLength(id, width));
    EXPECT_EQ(width, 48);
    ASSERT_TRUE(Driver.GetDataKKT(id, out));
    EXPECT_EQ(Attr(out, "KKTSerialNumber"), Register->Snapshot().serialNumber);

    // After closing, the answer keeps the shift's number while its state turns to closed.
    ASSERT_TRUE(Driver.CloseShift(id, kCashier, out));
    EXPECT_EQ(Attr(out, "ShiftState"), "1");
    EXPECT_EQ(Attr(out, "ShiftNumber"), "1");
    EXPECT_TRUE(Driver.Close(id));
    // The ID is gone after the first Close, so a second Close fails.
    EXPECT_FALSE(Driver.Close(id));
}

TEST_F(Vontel1C30Test, FailuresBecomeFalseWithTheLastError)
{
    const Text id = OpenDevice();
    Text out;
    // Each case is one failing call plus part of the error text it expects; an empty text matches
    // any message.
    struct {
        const char* name;
        std::function<bool()> call;
        const char16_t* error; // a part of the error text
    } cases[] = {
        {"receipt without an open shift", [&] { return Driver.ProcessCheck(id, false, kReceipt, out); }, u""},
        {"unknown device", [&] { return Driver.OpenCashDrawer(u"7"); }, u"Устройство не подключено: 7"},
        {"malformed package", [&] { return Driver.PrintTextDocument(id, u"<Document"); }, u"Ошибка разбора XML"},
        {"unknown parameter", [&] { return Driver.SetParameter(u"Colour", u"1"); }, u"Неизвестный параметр: Colour"},
        {"password not a number", [&] { return Driver.SetParameter(u"Password", u"abc"); }, u"Password"},
        {"unknown action", [&] { return Driver.DoAdditionalAction(u"Dance"); }, u"Неизвестное действие"},
        {"marking without a session",
         [&] { return Driver.RequestKM(id, uR"(<RequestKM GUID="g" MarkingCode="x"/>)", out); }, u"Сессия"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
        Text text;
        EXPECT_NE(Driver.GetLastError(text), 0);
        EXPECT_NE(text.find(c.error), Text::npos) << ToUtf8(text);
    }
    // A successful call resets the last error to 0.
    EXPECT_TRUE(Driver.OpenCashDrawer(id));
    Text text;
    EXPECT_EQ(Driver.GetLastError(text), 0);
}

TEST_F(Vontel1C30Test, AFailedReceiptIsCancelled)
{
    const Text id = OpenDevice();
    Text out;
    // The shift is opened with an empty package, so no cashier is sent.
    ASSERT_TRUE(Driver.OpenShift(id, u"", out));
    // The second item's department is refused by the register after the first was taken.
    EXPECT_FALSE(Driver.ProcessCheck(id, false, uR"(<CheckPackage><Parameters OperationType="1"/><Positions>
        <FiscalString Name="a" PriceWithDiscount="1" VATRate="20"/>
        <FiscalString Name="b" PriceWithDiscount="1" VATRate="20" Department="99"/>
        </Positions><Payments Cash="2"/></CheckPackage>)", out));
    // The register accepted the first item before it refused department 99, so the driver cancels
    // the open receipt instead of leaving it open.
    EXPECT_TRUE(Printed("ЧЕК АННУЛИРОВАН"));
    EXPECT_FALSE(Register->transient().receiptOpen);
    // A 10 rouble item paid with 5 is refused, and the error is exactly the register's text.
    EXPECT_FALSE(Driver.ProcessCheck(id, false, uR"(<CheckPackage><Parameters OperationType="1"/><Positions>
        <FiscalString Name="a" PriceWithDiscount="10" VATRate="20"/></Positions><Payments Cash="5"/></CheckPackage>)",
                                     out));
    Text text;
    EXPECT_NE(Driver.GetLastError(text), 0);
    EXPECT_EQ(ToUtf8(text), "Сумма оплаты меньше суммы чека");
    // With Electronically true and a customer phone, the receipt goes through on electronic
    // payment alone.
    EXPECT_TRUE(Driver.ProcessCheck(id, true, uR"(<CheckPackage><Parameters OperationType="1" CustomerPhone="+70000000000"/>
        <Positions><FiscalString Name="a" PriceWithDiscount="10" VATRate="20"/><TextString Text="не печатается"/></Positions>
        <Payments ElectronicPayment="10"/></CheckPackage>)", out)) << ToUtf8(LastError());
    EXPECT_FALSE(Printed("не печатается")); // an electronic receipt prints no text lines
}

// An item without its amount: the driver and the register agree on price times quantity to the
// kopeck, so the exact payment is enough.
TEST_F(Vontel1C30Test, AnItemWithoutAmountIsPaidToTheKopeck)
{
    const Text id = OpenDevice();
    Text out;
    ASSERT_TRUE(Driver.OpenShift(id, u"", out));
    // The driver computes 1.5 x 64.99 = 97.485 as 97.49, the same as the register does, so 97.49
    // in cash covers the check.
    ASSERT_TRUE(Driver.ProcessCheck(id, false, uR"(<CheckPackage><Parameters OperationType="1"/><Positions>
        <FiscalString Name="a" Quantity="1.5" PriceWithDiscount="64.99" VATRate="20"/>
        </Positions><Payments Cash="97.49"/></CheckPackage>)", out)) << ToUtf8(LastError());
    EXPECT_TRUE(Printed("  64.99 * 1.5 = 97.49"));
    EXPECT_TRUE(Printed("ИТОГ 97.49"));
    // One kopeck less than that product is refused.
    EXPECT_FALSE(Driver.ProcessCheck(id, false, uR"(<CheckPackage><Parameters OperationType="1"/><Positions>
        <FiscalString Name="a" Quantity="1.5" PriceWithDiscount="64.99" VATRate="20"/>
        </Positions><Payments Cash="97.48"/></CheckPackage>)", out));
    EXPECT_EQ(ToUtf8(LastError()), "Сумма оплаты меньше суммы чека");
}

TEST_F(Vontel1C30Test, MarkingCodeRequests)
{
    const Text id = OpenDevice();
    Text out;
    Integer status = -1;
    // Requests need an open marking session; without one RequestKM fails, as the failures test
    // shows.
    ASSERT_TRUE(Driver.OpenSessionRegistrationKM(id));
    // The storage's local result is a bit field: only "checked with the key" and "positive" together
    // are a good check; a code it could not check with the key (0) is no good one.
    const std::string serial = "0104600000000008" "21" "ABCDEFGHIJKLM";
    struct Case {
        const char* name;
        std::string code;
        const char* result, *resultCode, *statusInfo;
    } cases[] = {
        {"not checked with the key", serial, "false", "0", "2"},
        {"not checked at all", "bad", "false", "-1", "2"},
        {"checked and positive", serial + "&#x1D;91EE10&#x1D;92" + std::string(88, 'k'), "true", "3", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses GUID g1, and the result read back each time is the result of the
        // latest request.
        const std::string request = "<RequestKM GUID=\"g1\" MarkingCode=\"" + c.code + "\" PlannedStatus=\"1\"/>";
        ASSERT_TRUE(Driver.RequestKM(id, FromUtf8(request), out)) << ToUtf8(LastError());
        EXPECT_EQ(Attr(out, "CheckingResult"), c.result);
        // GetProcessingKMResult gives status 0 and the same verdict as RequestKM's CheckingResult,
        // together with the request's GUID.
        ASSERT_TRUE(Driver.GetProcessingKMResult(id, out, status));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Attr(out, "GUID"), "g1");
        EXPECT_EQ(Attr(out, "Result"), c.result);
        EXPECT_EQ(Attr(out, "ResultCode"), c.resultCode);
        EXPECT_EQ(Attr(out, "StatusInfo"), c.statusInfo);
    }
    // A checked code can be confirmed once; confirming the same GUID a second time fails.
    EXPECT_TRUE(Driver.ConfirmKM(id, u"g1", 0));
    EXPECT_FALSE(Driver.ConfirmKM(id, u"g1", 0)); // already confirmed

    // A code that failed its check can still be confirmed, here with confirmation type 1.
    ASSERT_TRUE(Driver.RequestKM(id, uR"(<RequestKM GUID="g2" MarkingCode="bad"/>)", out));
    EXPECT_EQ(Attr(out, "CheckingResult"), "false");
    EXPECT_TRUE(Driver.ConfirmKM(id, u"g2", 1));
    ASSERT_TRUE(Driver.CloseSessionRegistrationKM(id));
    // The session is already closed, so closing it again fails.
    EXPECT_FALSE(Driver.CloseSessionRegistrationKM(id));
}

TEST_F(Vontel1C30Test, DescriptionParametersAndActions)
{
    Text out;
    ASSERT_TRUE(Driver.GetDescription(out));
    EXPECT_EQ(Attr(out, "MainDriverInstalled"), "true");
    ASSERT_TRUE(Driver.GetParameters(out));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(ToUtf8(out).c_str()));
    // GetParameters lists four settings as Parameter elements, and ComNumber is one that
    // SetParameter accepts.
    EXPECT_EQ(doc.select_nodes("//Parameter").size(), 4u);
    EXPECT_TRUE(Driver.SetParameter(u"ComNumber", u"1"));
    ASSERT_TRUE(Driver.GetAdditionalActions(out));
    EXPECT_NE(out.find(u"PrintTestLine"), Text::npos);
    // The action name comes from GetAdditionalActions, and the action prints a test line on the
    // register's tape.
    EXPECT_TRUE(Driver.DoAdditionalAction(u"PrintTestLine")) << ToUtf8(LastError());
    EXPECT_TRUE(Printed("Тестовая строка"));
    Text demo;
    ASSERT_TRUE(Driver.DeviceTest(out, demo));
    // The virtual register reports that demo mode is off.
    EXPECT_EQ(demo, u"false");

    // The interface revision follows the format version that 1C sets: 34 gives 3004 and 30 gives
    // 3000.
    Driver.set_lo_FormatVersion(34);
    EXPECT_EQ(Driver.GetInterfaceRevision(), 3004);
    Driver.set_lo_FormatVersion(30);
    EXPECT_EQ(Driver.GetInterfaceRevision(), 3000);
}

TEST_F(Vontel1C30Test, FiscalStorageOperationsWriteTheRegistration)
{
    const Text id = OpenDevice();
    // Operation type 4 is refused here, and type 1 needs the organization's INN and the register
    // number.
    EXPECT_FALSE(Driver.OperationFN(id, 4, u"<ParametersFiscal/>"));
    EXPECT_FALSE(Driver.OperationFN(id, 1, u"<ParametersFiscal/>")); // no INN, no number
    ASSERT_TRUE(Driver.OperationFN(id, 1, uR"(<ParametersFiscal OrganizationVATIN="7701234567" KKTNumber="0000000001012345"
        OrganizationName="ООО Ромашка"/>)")) << ToUtf8(LastError());
    Text out;
    ASSERT_TRUE(Driver.GetDataKKT(id, out));
    EXPECT_EQ(Attr(out, "OrganizationVATIN"), "7701234567");
    EXPECT_EQ(Attr(out, "KKTNumber"), "0000000001012345");
    // After the successful operation the register reports itself as fiscal, with the INN and
    // number that were written.
    EXPECT_EQ(Attr(out, "Fiscal"), "true");
    ASSERT_TRUE(Driver.OpenShift(id, u"", out));
    // With a shift open, type 2 is refused.
    EXPECT_FALSE(Driver.OperationFN(id, 2, uR"(<ParametersFiscal OrganizationVATIN="1" KKTNumber="2"/>)"));
}

// Another program holds the port with its receipt open: each document waits for it as long as it
// is let, then is refused with the holder named; the receipt keeps its one item and nothing more
// is printed, and it closes as it was opened.
TEST_F(Vontel1C30Test, ADocumentWaitsForTheHolderOfThePortAndIsRefusedNamingIt)
{
    const Text id = OpenDevice();
    Text out;
    ASSERT_TRUE(Driver.OpenShift(id, u"", out)) << ToUtf8(LastError());
    const std::unique_ptr<Vontel> other = Other();
    // The other program takes the port lock first, then opens its receipt with a 50 rouble item.
    ASSERT_EQ(other->LockPort(), 0);
    ASSERT_NO_FATAL_FAILURE(SendItem(*other, u"Товар другой программы", 50));
    const std::size_t printed = Register->view().printed.size();
    // Without this, each document would wait the driver's full wait before giving up.
    Driver.SetPortWait(std::chrono::milliseconds(20));

    // The refusal names the holder as a dot, the process ID, a dot and the quoted program name.
    // The other client runs in this same process, so these are the test's own values.
    const std::string holder = "." + std::to_string(::getpid()) + ".'" + program_invocation_short_name + "'";
    const struct {
        const char* name;
        std::function<bool()> call;
    } documents[] = {
        {"ProcessCheck", [&] { return Driver.ProcessCheck(id, false, kReceipt, out); }},
        {"ProcessCorrectionCheck", [&] { return Driver.ProcessCorrectionCheck(id, kCorrection, out); }},
        {"CashInOutcome", [&] { return Driver.CashInOutcome(id, kCashier, 100); }},
        {"PrintTextDocument",
         [&] { return Driver.PrintTextDocument(id, uR"(<Document><Positions><TextString Text="x"/></Positions></Document>)"); }},
        {"OpenShift", [&] { return Driver.OpenShift(id, kCashier, out); }},
        {"CloseShift", [&] { return Driver.CloseShift(id, kCashier, out); }},
        {"PrintXReport", [&] { return Driver.PrintXReport(id, kCashier); }},
    };
    for (const auto& d : documents) {
        SCOPED_TRACE(d.name);
        EXPECT_FALSE(d.call());
        Text text;
        // Every refusal carries the same code, -18, together with the port-lock message.
        EXPECT_EQ(Driver.GetLastError(text), -18);
        const std::string error = ToUtf8(text);
        EXPECT_EQ(error.rfind("Порт заблокирован другим клиентом: ", 0), 0u) << error;
        EXPECT_TRUE(error.ends_with(holder)) << error;
        // None of the 1C document reached the register: the other receipt is still open at 50
        // roubles, and the tape has no new line.
        EXPECT_TRUE(Register->view().receiptOpen);
        EXPECT_EQ(Register->view().receiptTotal, 50 * kCurrencyScale) << "nothing added to the receipt";
        EXPECT_EQ(Register->view().printed.size(), printed) << "nothing printed";
    }

    // The other program pays its 50 and closes its receipt, and the stored document is a receipt
    // for just that sum.
    other->setSumm1(50 * kCurrencyScale);
    ASSERT_EQ(other->FNCloseCheckEx(), 0);
    const auto receipt = emu::FindFNDocument(Register->Snapshot(), other->DocumentNumber());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->type, emu::kFNReceipt);
    EXPECT_EQ(ToCurrency(receipt->fields.at("Summ1")), 50 * kCurrencyScale);
    // Once the lock is released, the 1C receipt goes through as the next document after the other
    // one.
    ASSERT_EQ(other->UnlockPort(), 0);
    EXPECT_TRUE(Driver.ProcessCheck(id, false, kReceipt, out)) << ToUtf8(LastError());
    EXPECT_EQ(Attr(out, "CheckNumber"), std::to_string(other->DocumentNumber() + 1));
}

// A receipt left open when a receipt of the 1C class begins, with nobody holding the port (its
// program does not lock it, or ended): it is cancelled, never added to or closed, and the log says
// so; the 1C receipt is a document of its own items only.
TEST_F(Vontel1C30Test, AReceiptLeftOpenWithThePortFreeIsCancelledAndLogged)
{
    // For this test, logging goes to a file in a temporary folder.
    lorvik::testing::TempFolder folder;
    common::TLogFile& log = common::GetLogFile();
    log.SetFileName(folder / "onec.log");
    log.SetEnabled(true);
    // Turns the log off when the test leaves, including when a failed ASSERT returns early.
    struct LogOff {
        ~LogOff() { common::GetLogFile().SetEnabled(false); }
    } const logOff;
    // Rereads the whole log on each call; the file is stored in CP1251 and converted here for
    // comparison.
    auto logText = [&] {
        std::ifstream in(folder / "onec.log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return common::Cp1251ToUtf8(text.str());
    };
    const std::string cancelled = "TVontel1C30 ProcessCheck: аннулирован чек, который оставила открытым другая "
                                  "программа (она завершилась или не блокирует порт)";

    const Text id = OpenDevice();
    Text out;
    ASSERT_TRUE(Driver.OpenShift(id, u"", out)) << ToUtf8(LastError());
    const struct {
        const char* name;
        bool locks;
    } leavers[] = {
        {"a program that does not lock the port", false},
        {"a program that ended holding the lock", true},
    };
    int round = 0;
    for (const auto& c : leavers) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Vontel> other = Other();
        if (c.locks)
            ASSERT_EQ(other->LockPort(), 0);
        ASSERT_NO_FATAL_FAILURE(SendItem(*other, u"Товар другой программы", 50));
        if (c.locks)
            other.reset(); // its link gone, its lock with it

        // The 1C receipt succeeds in both rounds because the receipt left open is cancelled first.
        ASSERT_TRUE(Driver.ProcessCheck(id, false, kReceipt, out)) << ToUtf8(LastError());
        ++round;
        // The answer's CheckNumber finds the fiscal document, whose Summ1 has to be 165.50, with
        // none of the 50 roubles left behind.
        const auto receipt = emu::FindFNDocument(Register->Snapshot(), std::stoi(Attr(out, "CheckNumber")));
        ASSERT_TRUE(receipt);
        EXPECT_EQ(ToCurrency(receipt->fields.at("Summ1")), CurrencyFromDouble(165.5)) << "its own items only";
        // Counts build up over the rounds, so after round n there are n cancellation lines on the
        // tape and n in the log.
        EXPECT_EQ(std::count(Register->view().printed.begin(), Register->view().printed.end(), "ЧЕК АННУЛИРОВАН"), round);
        std::size_t lines = 0;
        // Each search starts one character past the last match, so every occurrence of the message
        // is counted.
        for (std::size_t at = logText().find(cancelled); at != std::string::npos; at = logText().find(cancelled, at + 1))
            ++lines;
        EXPECT_EQ(lines, static_cast<std::size_t>(round)) << logText();
    }
    // Two 1C receipts of 165.50 each went into the drawer, and the cancelled 50 rouble receipts
    // added nothing.
    EXPECT_EQ(Register->Snapshot().cashInDrawer, 2 * CurrencyFromDouble(165.5)) << "the left receipts took nothing";
}

// While a receipt is open within an open shift the status says the shift is open (2), or open past
// its 24 hours (3), with its number; a closed shift is 1.
TEST_F(Vontel1C30Test, TheStatusTellsTheShiftAlsoWhileADocumentIsOpen)
{
    const Text id = OpenDevice();
    Text out;
    // Before any shift, the state is 1 and the number is 0.
    ASSERT_TRUE(Driver.GetCurrentStatus(id, u"", out));
    EXPECT_EQ(Attr(out, "ShiftState"), "1");
    EXPECT_EQ(Attr(out, "ShiftNumber"), "0");
    ASSERT_TRUE(Driver.OpenShift(id, u"", out)) << ToUtf8(LastError());
    const std::unique_ptr<Vontel> other = Other();
    // Moves the shift's opening time back, so the register sees the shift as older by that many
    // seconds.
    auto age = [&](std::int64_t seconds) {
        ASSERT_TRUE(Register->Update([seconds](emu::DeviceState& s) { s.sessionOpenedAt -= seconds; }));
    };
    // The steps build on each other: an item from the other client opens a receipt, ageing the
    // shift by 25 hours takes it past the 24-hour limit, and cancelling the receipt leaves the
    // shift open but still overdue.
    const struct {
        const char* name;
        std::function<void()> step;
        const char* state;
    } steps[] = {
        {"open", [] {}, "2"},
        {"a receipt open", [&] { SendItem(*other, u"Товар", 10); }, "2"},
        {"a receipt open past 24 hours", [&] { age(25 * 3600); }, "3"},
        {"past 24 hours", [&] { ASSERT_EQ(other->CancelCheck(), 0); }, "3"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // An ASSERT inside a step returns only from its lambda, so this check is what stops the
        // loop when a step fails.
        ASSERT_NO_FATAL_FAILURE(s.step());
        // The other client does not lock the port, so the status can be read even while its
        // receipt is open.
        ASSERT_TRUE(Driver.GetCurrentStatus(id, u"", out)) << ToUtf8(LastError());
        EXPECT_EQ(Attr(out, "ShiftState"), s.state);
        EXPECT_EQ(Attr(out, "ShiftNumber"), "1");
    }
}

} // namespace
