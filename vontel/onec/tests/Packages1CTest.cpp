// The 1C packages read and written without a register.
#include "Packages1C.h"

#include <gtest/gtest.h>

using namespace vontel::onec;

// The package carries one of each position kind; the unknown element is dropped, so three
// positions remain, and the barcode becomes a text position holding its value.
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
    // OperationType 2 reads as SaleReturn, and VATRate 10 reads as tax code 2.
    EXPECT_EQ(c.operation, OperationType::SaleReturn);
    EXPECT_EQ(c.taxVariant, 1);
    EXPECT_EQ(c.customerContact, "buyer@example.org");
    ASSERT_EQ(c.positions.size(), 3u);
    ASSERT_TRUE(c.positions[0].item);
    EXPECT_EQ(c.positions[0].item->name, "Хлеб");
    EXPECT_EQ(c.positions[0].item->price, 355000); // a comma reads as the point
    // Amounts are scaled by 10000 per rouble: 71 roubles is 710000, just as 35.50 is 355000.
    EXPECT_EQ(c.positions[0].item->amount, 710000);
    EXPECT_EQ(c.positions[0].item->tax, 2);
    EXPECT_EQ(c.positions[0].item->department, 3);
    EXPECT_EQ(c.positions[1].text, "Спасибо");
    EXPECT_EQ(c.positions[2].text, "4600000000008");
    // Cash 50 plus ElectronicPayment 21 is 71 roubles, 710000, the same as the item's amount.
    EXPECT_EQ(c.payments.Total(), 710000);
}

// Without an amount an item costs price times quantity as the register computes it: the quantity's
// decimal in millionths, the product to the kopeck, halves up (64.99 x 1.5 = 97.485 is 97.49).
TEST(Packages1C, AnItemWithoutAmountIsPriceTimesQuantityToTheKopeck)
{
    // Each amount is the product rounded to the kopeck and scaled: 1.5 x 100.25 = 150.375 gives
    // 1503800; 0.5 x 0.01 = 0.005 rounds up to 0.01, which is 100; 999.999 x 99999.99 =
    // 99999890.00001 gives 999998900000.
    struct Case {
        const char* quantity;
        const char* price;
        vontel::Currency amount;
    } cases[] = {{"1.5", "64.99", 974900}, {"1,5", "100,25", 1503800}, {"0.5", "0.01", 100}, {"999.999", "99999.99", 999998900000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        // Only Quantity and PriceWithDiscount are given, so the parser has to derive the amount
        // itself.
        const CheckPackage check = ParseCheckPackage(std::string("<CheckPackage><Positions><FiscalString Name=\"a\" Quantity=\"") +
                                                     c.quantity + "\" PriceWithDiscount=\"" + c.price +
                                                     "\" VATRate=\"20\"/></Positions></CheckPackage>");
        ASSERT_TRUE(check.positions.at(0).item);
        EXPECT_EQ(check.positions[0].item->amount, c.amount);
    }
}

// Each case has to throw PackageError rather than read part of the package.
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
    // A correction with CorrectionType 2 is refused, and so is a correction with neither
    // parameters nor payments.
    EXPECT_THROW(ParseCorrectionPackage(R"(<CheckCorrectionPackage><Parameters CorrectionType="2"/>
        <Payments Cash="1"/></CheckCorrectionPackage>)"), PackageError);
    EXPECT_THROW(ParseCorrectionPackage("<CheckCorrectionPackage/>"), PackageError); // no sum
    // A marking request that has a GUID but no MarkingCode is refused.
    EXPECT_THROW(ParseMarkingRequest(R"(<RequestKM GUID="g"/>)"), PackageError);
    // InputParameters is the only root this parser accepts.
    EXPECT_THROW(ParseInputParameters("<Other/>"), PackageError);
}

TEST(Packages1C, TaxVariantsAndAmountsOutOfRangeAreRefused)
{
    // Builds a complete check with an OperationType, one item at VATRate 20 and a payments
    // element, so each case changes only the part under test.
    const auto check = [](const std::string& parameters, const std::string& item, const std::string& payments) {
        return "<CheckPackage><Parameters OperationType=\"1\" " + parameters + "/><Positions><FiscalString Name=\"a\" " +
               "VATRate=\"20\" " + item + "/></Positions><Payments " + payments + "/></CheckPackage>";
    };
    const auto correction = [](const std::string& parameters, const std::string& payments) {
        return "<CheckCorrectionPackage><Parameters OperationType=\"1\" VATRate=\"20\" " + parameters +
               "/><Payments " + payments + "/></CheckCorrectionPackage>";
    };
    // Two items at 10 roubles cost 20, so Cash 20 pays the check exactly in the cases that are
    // accepted.
    const std::string item = "Quantity=\"2\" PriceWithDiscount=\"10\"";
    struct Case {
        const char* name;
        std::string xml;
        const char* error; // empty: accepted
    };
    // Tax variants 0 to 5 pass, while 6, 7, 32 and -1 fail. 900000000000000 is the largest cash
    // accepted and 1e15 fails. Two payments that each fit still fail together, because their sum
    // leaves the range.
    const Case cases[] = {
        {"tax variant 0", check("TaxVariant=\"0\"", item, "Cash=\"20\""), ""},
        {"tax variant 5", check("TaxVariant=\"5\"", item, "Cash=\"20\""), ""},
        {"tax variant 6", check("TaxVariant=\"6\"", item, "Cash=\"20\""), "Неверная система налогообложения: 6"},
        {"tax variant 7", check("TaxVariant=\"7\"", item, "Cash=\"20\""), "Неверная система налогообложения: 7"},
        {"tax variant 32", check("TaxVariant=\"32\"", item, "Cash=\"20\""), "Неверная система налогообложения: 32"},
        {"tax variant -1", check("TaxVariant=\"-1\"", item, "Cash=\"20\""), "Неверная система налогообложения: -1"},
        {"correction tax variant 33", correction("TaxVariant=\"33\"", "Cash=\"1\""), "Неверная система налогообложения: 33"},
        {"largest cash the currency holds", check("", item, "Cash=\"900000000000000\""), ""},
        {"cash 1e15", check("", item, "Cash=\"1e15\""), "Сумма вне допустимого диапазона: Cash = 1e15"},
        {"electronic payment -1e300", check("", item, "ElectronicPayment=\"-1e300\""), "Сумма вне допустимого диапазона"},
        {"payments adding up past the range",
         check("", item, "Cash=\"900000000000000\" Barter=\"900000000000000\""), "Сумма оплаты вне допустимого диапазона"},
        {"price 1e15", check("", "PriceWithDiscount=\"1e15\"", "Cash=\"1\""), "PriceWithDiscount"},
        {"amount 1e16", check("", item + " AmountWithDiscount=\"1e16\"", "Cash=\"1\""), "AmountWithDiscount"},
        {"quantity times price infinite", check("", "Quantity=\"1e200\" PriceWithDiscount=\"1e200\"", "Cash=\"1\""),
         "Сумма вне допустимого диапазона: PriceWithDiscount"},
        {"quantity times price past the range, amount given",
         check("", "Quantity=\"1e10\" PriceWithDiscount=\"1e10\" AmountWithDiscount=\"1\"", "Cash=\"1\""),
         "Произведение цены на количество вне допустимого диапазона"},
        {"correction cash 1e15", correction("", "Cash=\"1e15\""), "Сумма вне допустимого диапазона: Cash"},
    };
    // The correction root chooses the parser; rfind at position 0 tests only for the prefix.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            if (c.xml.rfind("<CheckCorrectionPackage", 0) == 0)
                ParseCorrectionPackage(c.xml);
            else
                ParseCheckPackage(c.xml);
            // This is reached only when nothing was thrown, so it fails any case that expected an
            // error.
            EXPECT_STREQ(c.error, "") << "accepted";
        } catch (const PackageError& e) {
            // The expected text only has to be part of the message. The empty text of an accepted
            // case matches anything, so the next check makes such a case fail if it threw.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            EXPECT_STRNE(c.error, "") << e.what();
        }
    }
}

TEST(Packages1C, EmptyInputParametersMeanNoCashier)
{
    // An empty string is not XML, yet it reads as parameters with no cashier name rather than as
    // an error.
    EXPECT_EQ(ParseInputParameters("").name, "");
    EXPECT_EQ(ParseInputParameters(R"(<InputParameters><Parameters CashierName="Петров"/></InputParameters>)").name,
              "Петров");
}

TEST(Packages1C, AnswersAreEscapedXml)
{
    // The value holds <, & and quotes, which have to come back as entities; Cyrillic text is
    // written as it is.
    const std::string xml = ParametersDocument("OutputParameters", {{"A", "1 < 2 & \"3\""}, {"B", "Смена"}});
    EXPECT_NE(xml.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos);
    EXPECT_NE(xml.find("<Parameters A=\"1 &lt; 2 &amp; &quot;3&quot;\" B=\"Смена\" />"), std::string::npos) << xml;
    // FormatAmount divides by 10000 and drops trailing zeros: 125000 is 12.5 and 1000000 is 100.
    EXPECT_EQ(FormatAmount(125000), "12.5");
    EXPECT_EQ(FormatAmount(1000000), "100");
    // 974850 is 97.485 and rounds half away from zero to 97.49; the negative value rounds the same
    // way to -97.49.
    EXPECT_EQ(FormatAmount(974850), "97.49");
    EXPECT_EQ(FormatAmount(-974850), "-97.49");
}
