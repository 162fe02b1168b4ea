// The driver's 1C class on an in-process virtual register.
#include "Link.h"
#include "VirtualRegister.h"
#include "Vontel1C30.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>

using namespace vontel;

namespace {

class Vontel1C30Test : public ::testing::Test {
protected:
    // An attribute of the answer's Parameters element (or of its root when it has none).
    static std::string Attr(const Text& xml, const char* name)
    {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(ToUtf8(xml).c_str())) << ToUtf8(xml);
        pugi::xml_node node = doc.document_element();
        if (node.child("Parameters"))
            node = node.child("Parameters");
        return node.attribute(name).value();
    }

    bool Printed(const std::string& line)
    {
        const auto& tape = Register->transient().printed;
        return std::find(tape.begin(), tape.end(), line) != tape.end();
    }

    Text LastError()
    {
        Text text;
        Driver.GetLastError(text);
        return text;
    }

    Text OpenDevice()
    {
        Text id;
        EXPECT_TRUE(Driver.Open(id)) << ToUtf8(LastError());
        return id;
    }

    std::shared_ptr<emu::VirtualRegister> Register = std::make_shared<emu::VirtualRegister>("");
    TVontel1C30 Driver{[this] {
        auto d = std::make_unique<Vontel>();
        d->setLink(std::make_shared<DirectLink>(Register));
        return d;
    }};
};

constexpr const char16_t* kCashier = uR"(<InputParameters><Parameters CashierName="Кассир"/></InputParameters>)";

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
    ASSERT_TRUE(Driver.OpenShift(id, kCashier, out)) << ToUtf8(LastError());
    EXPECT_EQ(Attr(out, "ShiftState"), "2");
    EXPECT_EQ(Attr(out, "ShiftNumber"), "1");

    ASSERT_TRUE(Driver.ProcessCheck(id, false, kReceipt, out)) << ToUtf8(LastError());
    EXPECT_EQ(Attr(out, "CheckNumber"), "2");
    EXPECT_FALSE(Attr(out, "FiscalSign").empty());
    EXPECT_EQ(Attr(out, "ShiftNumber"), "1");
    EXPECT_TRUE(Printed("Молоко"));
    EXPECT_TRUE(Printed("Спасибо за покупку"));
    EXPECT_TRUE(Printed("ИТОГ 165.50"));
    EXPECT_TRUE(Printed("СДАЧА 34.50"));
    EXPECT_EQ(Register->Snapshot().cashInDrawer, CurrencyFromDouble(165.5));

    EXPECT_TRUE(Driver.CashInOutcome(id, kCashier, 500)) << ToUtf8(LastError());
    EXPECT_TRUE(Driver.CashInOutcome(id, u"", -200)) << ToUtf8(LastError());
    EXPECT_EQ(Register->Snapshot().cashInDrawer, CurrencyFromDouble(465.5));
    EXPECT_FALSE(Driver.CashInOutcome(id, u"", -1000)); // more than the drawer holds
    EXPECT_EQ(Register->Snapshot().cashInDrawer, CurrencyFromDouble(465.5));

    ASSERT_TRUE(Driver.ProcessCorrectionCheck(id, uR"(<CheckCorrectionPackage>
        <Parameters CashierName="Кассир" OperationType="1" CorrectionType="0" VATRate="20"/>
        <Payments Cash="10"/></CheckCorrectionPackage>)", out)) << ToUtf8(LastError());
    EXPECT_EQ(Attr(out, "CheckNumber"), "5");

    EXPECT_TRUE(Driver.PrintTextDocument(
        id, uR"(<Document><Positions><TextString Text="Строка 1"/><TextString Text="Строка 2"/></Positions></Document>)"));
    EXPECT_TRUE(Printed("Строка 2"));
    EXPECT_TRUE(Driver.PrintXReport(id, kCashier));
    EXPECT_TRUE(Printed("НАЛИЧНОСТЬ В КАССЕ 475.50"));
    EXPECT_TRUE(Driver.PrintCheckCopy(id, u"2"));
    EXPECT_TRUE(Printed("КОПИЯ ДОКУМЕНТА 2"));
    EXPECT_FALSE(Driver.PrintCheckCopy(id, u"99"));
    EXPECT_TRUE(Driver.OpenCashDrawer(id));
    ASSERT_TRUE(Driver.GetCurrentStatus(id, u"", out));
    EXPECT_EQ(Attr(out, "ShiftState"), "2");
    ASSERT_TRUE(Driver.ReportCurrentStatusOfSettlements(id, kCashier, out));
    EXPECT_EQ(Attr(out, "CheckNumber"), "6");
    Integer width = 0;
    ASSERT_TRUE(Driver.GetLineLength(id, width));
    EXPECT_EQ(width, 48);
    ASSERT_TRUE(Driver.GetDataKKT(id, out));
    EXPECT_EQ(Attr(out, "KKTSerialNumber"), Register->Snapshot().serialNumber);

    ASSERT_TRUE(Driver.CloseShift(id, kCashier, out));
    EXPECT_EQ(Attr(out, "ShiftState"), "1");
    EXPECT_EQ(Attr(out, "ShiftNumber"), "1");
    EXPECT_TRUE(Driver.Close(id));
    EXPECT_FALSE(Driver.Close(id));
}

TEST_F(Vontel1C30Test, FailuresBecomeFalseWithTheLastError)
{
    const Text id = OpenDevice();
    Text out;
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
    EXPECT_TRUE(Driver.OpenCashDrawer(id));
    Text text;
    EXPECT_EQ(Driver.GetLastError(text), 0);
}

TEST_F(Vontel1C30Test, AFailedReceiptIsCancelled)
{
    const Text id = OpenDevice();
    Text out;
    ASSERT_TRUE(Driver.OpenShift(id, u"", out));
    // The second item's department is refused by the register after the first was taken.
    EXPECT_FALSE(Driver.ProcessCheck(id, false, uR"(<CheckPackage><Parameters OperationType="1"/><Positions>
        <FiscalString Name="a" PriceWithDiscount="1" VATRate="20"/>
        <FiscalString Name="b" PriceWithDiscount="1" VATRate="20" Department="99"/>
        </Positions><Payments Cash="2"/></CheckPackage>)", out));
    EXPECT_TRUE(Printed("ЧЕК АННУЛИРОВАН"));
    EXPECT_FALSE(Register->transient().receiptOpen);
    EXPECT_FALSE(Driver.ProcessCheck(id, false, uR"(<CheckPackage><Parameters OperationType="1"/><Positions>
        <FiscalString Name="a" PriceWithDiscount="10" VATRate="20"/></Positions><Payments Cash="5"/></CheckPackage>)",
                                     out));
    Text text;
    EXPECT_NE(Driver.GetLastError(text), 0);
    EXPECT_EQ(ToUtf8(text), "Сумма оплаты меньше суммы чека");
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
    ASSERT_TRUE(Driver.ProcessCheck(id, false, uR"(<CheckPackage><Parameters OperationType="1"/><Positions>
        <FiscalString Name="a" Quantity="1.5" PriceWithDiscount="64.99" VATRate="20"/>
        </Positions><Payments Cash="97.49"/></CheckPackage>)", out)) << ToUtf8(LastError());
    EXPECT_TRUE(Printed("  64.99 * 1.5 = 97.49"));
    EXPECT_TRUE(Printed("ИТОГ 97.49"));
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
        const std::string request = "<RequestKM GUID=\"g1\" MarkingCode=\"" + c.code + "\" PlannedStatus=\"1\"/>";
        ASSERT_TRUE(Driver.RequestKM(id, FromUtf8(request), out)) << ToUtf8(LastError());
        EXPECT_EQ(Attr(out, "CheckingResult"), c.result);
        ASSERT_TRUE(Driver.GetProcessingKMResult(id, out, status));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Attr(out, "GUID"), "g1");
        EXPECT_EQ(Attr(out, "Result"), c.result);
        EXPECT_EQ(Attr(out, "ResultCode"), c.resultCode);
        EXPECT_EQ(Attr(out, "StatusInfo"), c.statusInfo);
    }
    EXPECT_TRUE(Driver.ConfirmKM(id, u"g1", 0));
    EXPECT_FALSE(Driver.ConfirmKM(id, u"g1", 0)); // already confirmed

    ASSERT_TRUE(Driver.RequestKM(id, uR"(<RequestKM GUID="g2" MarkingCode="bad"/>)", out));
    EXPECT_EQ(Attr(out, "CheckingResult"), "false");
    EXPECT_TRUE(Driver.ConfirmKM(id, u"g2", 1));
    ASSERT_TRUE(Driver.CloseSessionRegistrationKM(id));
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
    EXPECT_EQ(doc.select_nodes("//Parameter").size(), 4u);
    EXPECT_TRUE(Driver.SetParameter(u"ComNumber", u"1"));
    ASSERT_TRUE(Driver.GetAdditionalActions(out));
    EXPECT_NE(out.find(u"PrintTestLine"), Text::npos);
    EXPECT_TRUE(Driver.DoAdditionalAction(u"PrintTestLine")) << ToUtf8(LastError());
    EXPECT_TRUE(Printed("Тестовая строка"));
    Text demo;
    ASSERT_TRUE(Driver.DeviceTest(out, demo));
    EXPECT_EQ(demo, u"false");

    Driver.set_lo_FormatVersion(34);
    EXPECT_EQ(Driver.GetInterfaceRevision(), 3004);
    Driver.set_lo_FormatVersion(30);
    EXPECT_EQ(Driver.GetInterfaceRevision(), 3000);
}

TEST_F(Vontel1C30Test, FiscalStorageOperationsWriteTheRegistration)
{
    const Text id = OpenDevice();
    EXPECT_FALSE(Driver.OperationFN(id, 4, u"<ParametersFiscal/>"));
    EXPECT_FALSE(Driver.OperationFN(id, 1, u"<ParametersFiscal/>")); // no INN, no number
    ASSERT_TRUE(Driver.OperationFN(id, 1, uR"(<ParametersFiscal OrganizationVATIN="7701234567" KKTNumber="0000000001012345"
        OrganizationName="ООО Ромашка"/>)")) << ToUtf8(LastError());
    Text out;
    ASSERT_TRUE(Driver.GetDataKKT(id, out));
    EXPECT_EQ(Attr(out, "OrganizationVATIN"), "7701234567");
    EXPECT_EQ(Attr(out, "KKTNumber"), "0000000001012345");
    EXPECT_EQ(Attr(out, "Fiscal"), "true");
    ASSERT_TRUE(Driver.OpenShift(id, u"", out));
    EXPECT_FALSE(Driver.OperationFN(id, 2, uR"(<ParametersFiscal OrganizationVATIN="1" KKTNumber="2"/>)"));
}

} // namespace
