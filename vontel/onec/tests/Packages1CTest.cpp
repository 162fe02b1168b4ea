// The 1C packages read and written without a register.
#include "Packages1C.h"

#include <gtest/gtest.h>

using namespace vontel::onec;

TEST(Packages1C, CheckPackageWithItemsTextsAndPayments)
{
    const CheckPackage c = ParseCheckPackage(R"(<?xml version="1.0" encoding="UTF-8"?>
<CheckPackage>
  <Parameters CashierName="Иванов И." CashierVATIN="123456789012" OperationType="2" TaxVariant="1"
              CustomerEmail="buyer@example.org"/>
  <Positions>
    <FiscalString Name="Хлеб" Quantity="2" PriceWithDiscount="35,50" AmountWithDiscount="71" VATRate="10"
                  Department="3" PaymentMethod="4" CalculationSubject="1"/>
    <TextString Text="Спасибо"/>
    <Barcode BarcodeType="EAN13" Value="4600000000008"/>
    <Unknown/>
  </Positions>
  <Payments Cash="50" ElectronicPayment="21"/>
</CheckPackage>)");
    EXPECT_EQ(c.cashier.name, "Иванов И.");
    EXPECT_EQ(c.cashier.vatin, "123456789012");
    EXPECT_EQ(c.operation, OperationType::SaleReturn);
    EXPECT_EQ(c.taxVariant, 1);
    EXPECT_EQ(c.customerContact, "buyer@example.org");
    ASSERT_EQ(c.positions.size(), 3u);
    ASSERT_TRUE(c.positions[0].item);
    EXPECT_EQ(c.positions[0].item->name, "Хлеб");
    EXPECT_DOUBLE_EQ(c.positions[0].item->price, 35.5); // a comma reads as the point
    EXPECT_DOUBLE_EQ(c.positions[0].item->amount, 71);
    EXPECT_EQ(c.positions[0].item->tax, 2);
    EXPECT_EQ(c.positions[0].item->department, 3);
    EXPECT_EQ(c.positions[1].text, "Спасибо");
    EXPECT_EQ(c.positions[2].text, "4600000000008");
    EXPECT_DOUBLE_EQ(c.payments.Total(), 71);
}

TEST(Packages1C, MalformedPackagesAreRejected)
{
    struct {
        const char* name;
        const char* xml;
    } cases[] = {
        {"not XML", "<CheckPackage"},
        {"other root", "<Document/>"},
        {"operation type out of range", R"(<CheckPackage><Parameters OperationType="5"/></CheckPackage>)"},
        {"quantity is text",
         R"(<CheckPackage><Positions><FiscalString Name="a" Quantity="x" VATRate="20"/></Positions></CheckPackage>)"},
        {"unknown VAT rate",
         R"(<CheckPackage><Positions><FiscalString Name="a" VATRate="18"/></Positions></CheckPackage>)"},
        {"item without name", R"(<CheckPackage><Positions><FiscalString VATRate="20"/></Positions></CheckPackage>)"},
        {"zero quantity",
         R"(<CheckPackage><Positions><FiscalString Name="a" Quantity="0" VATRate="20"/></Positions></CheckPackage>)"},
        {"negative payment", R"(<CheckPackage><Payments Cash="-1"/></CheckPackage>)"},
        {"infinite amount", R"(<CheckPackage><Payments Cash="inf"/></CheckPackage>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(ParseCheckPackage(c.xml), PackageError);
    }
    EXPECT_THROW(ParseCorrectionPackage(R"(<CheckCorrectionPackage><Parameters CorrectionType="2"/>
        <Payments Cash="1"/></CheckCorrectionPackage>)"), PackageError);
    EXPECT_THROW(ParseCorrectionPackage("<CheckCorrectionPackage/>"), PackageError); // no sum
    EXPECT_THROW(ParseMarkingRequest(R"(<RequestKM GUID="g"/>)"), PackageError);
    EXPECT_THROW(ParseInputParameters("<Other/>"), PackageError);
}

TEST(Packages1C, EmptyInputParametersMeanNoCashier)
{
    EXPECT_EQ(ParseInputParameters("").name, "");
    EXPECT_EQ(ParseInputParameters(R"(<InputParameters><Parameters CashierName="Петров"/></InputParameters>)").name,
              "Петров");
}

TEST(Packages1C, AnswersAreEscapedXml)
{
    const std::string xml = ParametersDocument("OutputParameters", {{"A", "1 < 2 & \"3\""}, {"B", "Смена"}});
    EXPECT_NE(xml.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos);
    EXPECT_NE(xml.find("<Parameters A=\"1 &lt; 2 &amp; &quot;3&quot;\" B=\"Смена\" />"), std::string::npos) << xml;
    EXPECT_EQ(FormatAmount(12.5), "12.5");
    EXPECT_EQ(FormatAmount(100), "100");
    EXPECT_EQ(FormatAmount(0.1 + 0.2), "0.3");
}
