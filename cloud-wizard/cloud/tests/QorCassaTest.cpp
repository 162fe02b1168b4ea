#include "QorCassa.h"

#include <gtest/gtest.h>

namespace nimbar {
namespace {

TEST(QorCassa, ClearingTheRecord)
{
    TQor_Cassa full{QStringLiteral("e"), QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("k"),
                    QStringLiteral("m"), QStringLiteral("err"), 5, true, QStringLiteral("tok")};
    TQor_Cassa r = full;
    Clear_Qor_CassaRecord(r, true);
    EXPECT_EQ(r.Email, full.Email);
    EXPECT_EQ(r.Password, full.Password);
    EXPECT_EQ(r.KKMNativeNumber, full.KKMNativeNumber);
    EXPECT_EQ(r.KKMToken, full.KKMToken);
    EXPECT_EQ(r.MerchantName, full.MerchantName);
    EXPECT_TRUE(r.ErrorMessage.isEmpty());
    EXPECT_TRUE(r.SuccessUserToken.isEmpty());
    EXPECT_FALSE(r.IsSucess);
    EXPECT_EQ(r.ErrorType, 0);

    Clear_Qor_CassaRecord(r, false);
    EXPECT_TRUE(r.Email.isEmpty() && r.Password.isEmpty() && r.KKMNativeNumber.isEmpty() && r.KKMToken.isEmpty() &&
                r.MerchantName.isEmpty());
}

// The answer-parsing rules, each row from a record that already holds an earlier answer.
TEST(QorCassa, ParseJsonSimpleRules)
{
    struct Case {
        const char* name;
        QString json;
        bool result;
        QString errorMessage = QStringLiteral("earlier");
        int errorType = 7;
        bool isSucess = true;
        QString token = QStringLiteral("T0");
        QString password = QStringLiteral("pw");
        QStringList merchants = {QStringLiteral("M0")};
    };
    const Case cases[] = {
        {"members the answer leaves out keep their values", QStringLiteral("{}"), true},
        {"names in any letter case", QStringLiteral("{\"errormessage\":\"x\",\"ISSUCESS\":false,\"successUserToken\":\"T1\"}"),
         true, QStringLiteral("x"), 7, false, QStringLiteral("T1")},
        {"later members win", QStringLiteral("{\"ErrorMessage\":\"a\",\"ErrorMessage\":\"b\"}"), true, QStringLiteral("b")},
        {"IsSucess as the text True", QStringLiteral("{\"IsSucess\":\"tRUE\"}"), true},
        {"IsSucess 1 is not true", QStringLiteral("{\"IsSucess\":1}"), true, QStringLiteral("earlier"), 7, false},
        {"text null in any case", QStringLiteral("{\"ErrorMessage\":\"NULL\",\"SuccessUserToken\":null}"), true, QString(), 7,
         true, QString()},
        {"number into a text field", QStringLiteral("{\"ErrorMessage\":12.50}"), true, QStringLiteral("12.50")},
        {"object into a text field", QStringLiteral("{\"ErrorMessage\":{\"a\":1}}"), true, QString()},
        {"integer from a padded string", QStringLiteral("{\"ErrorType\":\" 42 \"}"), true, QStringLiteral("earlier"), 42},
        {"negative integer", QStringLiteral("{\"ErrorType\":-3}"), true, QStringLiteral("earlier"), -3},
        {"integer null", QStringLiteral("{\"ErrorType\":null}"), true, QStringLiteral("earlier"), 0},
        {"fraction is not an integer", QStringLiteral("{\"ErrorType\":1.5}"), true, QStringLiteral("earlier"), 0},
        {"integer out of range", QStringLiteral("{\"ErrorType\":99999999999}"), true, QStringLiteral("earlier"), 0},
        {"word is not an integer", QStringLiteral("{\"ErrorType\":\"five\"}"), true, QStringLiteral("earlier"), 0},
        {"an answer sets a request field", QStringLiteral("{\"Password\":\"changed\"}"), true, QStringLiteral("earlier"), 7,
         true, QStringLiteral("T0"), QStringLiteral("changed")},
        {"merchant names appended", QStringLiteral("{\"MerchantData\":[{\"Name\":\"A\",\"Id\":1},{\"name\":\"x\",\"Name\":\"B\"},{}]}"),
         true, QStringLiteral("earlier"), 7, true, QStringLiteral("T0"), QStringLiteral("pw"),
         {QStringLiteral("M0"), QStringLiteral("A"), QStringLiteral("B")}},
        {"MerchantData null adds nothing", QStringLiteral("{\"MerchantData\":null,\"IsSucess\":true}"), true},
        {"MerchantData in another case is ignored", QStringLiteral("{\"merchantdata\":5}"), true},
        {"MerchantData not an array: the fields before it are set",
         QStringLiteral("{\"ErrorMessage\":\"before\",\"MerchantData\":{},\"ErrorType\":1}"), false, QStringLiteral("before")},
        {"MerchantData element not an object",
         QStringLiteral("{\"MerchantData\":[{\"Name\":\"A\"},\"B\"],\"ErrorMessage\":\"after\"}"), false,
         QStringLiteral("earlier"), 7, true, QStringLiteral("T0"), QStringLiteral("pw"), {QStringLiteral("M0"), QStringLiteral("A")}},
        {"not JSON", QStringLiteral("<html></html>"), false},
        {"JSON but not an object", QStringLiteral("[{\"IsSucess\":false}]"), false},
        {"empty answer", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQor_Cassa r;
        r.ErrorMessage = QStringLiteral("earlier");
        r.ErrorType = 7;
        r.IsSucess = true;
        r.SuccessUserToken = QStringLiteral("T0");
        r.Password = QStringLiteral("pw");
        QStringList merchants{QStringLiteral("M0")};
        EXPECT_EQ(ParseJsonSimple(c.json, r, merchants), c.result);
        EXPECT_EQ(r.ErrorMessage, c.errorMessage);
        EXPECT_EQ(r.ErrorType, c.errorType);
        EXPECT_EQ(r.IsSucess, c.isSucess);
        EXPECT_EQ(r.SuccessUserToken, c.token);
        EXPECT_EQ(r.Password, c.password);
        EXPECT_EQ(merchants, c.merchants);
    }
}

} // namespace
} // namespace nimbar
