#include "SecretMask.h"

#include <gtest/gtest.h>

namespace nimbar {
namespace {

TEST(SecretMask, SecretNamesInAnyLetterCase)
{
    for (const char16_t* name : {u"Password", u"NewPassword", u"KeyPassPhrase", u"AuthToken", u"KKMToken",
                                 u"SuccessUserToken", u"refreshtoken", u"ACCESSTOKEN", u"UserToken", u"ApiKey",
                                 u"api_key", u"Secret", u"ClientSecret", u"token"}) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        EXPECT_TRUE(IsSecretName(name));
    }
    for (const char16_t* name : {u"Email", u"ErrorMessage", u"ErrorType", u"IsSucess", u"KKMNativeNumber",
                                 u"MerchantName", u"MerchantData", u"Name", u"Key", u"Pass"}) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        EXPECT_FALSE(IsSecretName(name));
    }
}

TEST(SecretMask, RequestBodiesKeepTheirLayoutWithTheSecretsMasked)
{
    const QString body = QStringLiteral("{\r\n\t\"Email\":\"e\",\r\n\t\"password\":\"p\\\"w\",\r\n\t\"Inner\":{\"AuthToken\":\"t\"},"
                                        "\"KKMToken\":5}");
    EXPECT_EQ(MaskSecretMembers(body),
              QStringLiteral("{\r\n\t\"Email\":\"e\",\r\n\t\"password\":\"***\",\r\n\t\"Inner\":{\"AuthToken\":\"***\"},"
                             "\"KKMToken\":\"***\"}"));
    EXPECT_EQ(MaskSecretMembers(QStringLiteral("{\"Password\":\"p")), QStringLiteral("***"));
}

// Every shape an answer of the service, or of something in its place, can take: what the log keeps
// holds none of the secrets, and enough to tell the answers apart.
TEST(SecretMask, TheLogOfAnAnswerHoldsNoSecretWhateverItsShape)
{
    const QString kToken = QStringLiteral("T0k3n-8f2c9a7e5b1d4c6a");
    struct Case {
        const char* name;
        QString answer;
        QString logged; // empty: not logged at all
    };
    const Case cases[] = {
        {"a success", u"{\"IsSucess\":true,\"SuccessUserToken\":\""_qs + kToken + u"\"}"_qs, {}},
        {"a refusal", u"{\"IsSucess\":false,\"ErrorMessage\":\"Неверный пароль\",\"ErrorType\":3}"_qs,
         u"{\"IsSucess\":false,\"ErrorMessage\":\"Неверный пароль\",\"ErrorType\":3}"_qs},
        {"a token beside a refusal", u"{\"IsSucess\":false,\"SuccessUserToken\":\""_qs + kToken + u"\"}"_qs,
         u"{\"IsSucess\":false,\"SuccessUserToken\":\"***\"}"_qs},
        {"a token held as an object", u"{\"IsSucess\":false,\"SuccessUserToken\":{\"Value\":\""_qs + kToken + u"\"}}"_qs,
         u"{\"IsSucess\":false,\"SuccessUserToken\":\"***\"}"_qs},
        {"a token as a number", u"{\"ApiKey\":123456789012345678}"_qs, u"{\"ApiKey\":\"***\"}"_qs},
        {"the other names, deep and in any case",
         u"{\"Data\":[{\"refreshToken\":\"a1\",\"ACCESSTOKEN\":\"a2\"},{\"apikey\":\"a3\",\"Secret\":\"a4\","
         u"\"UserToken\":\"a5\",\"NewPassword\":\"a6\"}]}"_qs,
         u"{\"Data\":[{\"refreshToken\":\"***\",\"ACCESSTOKEN\":\"***\"},{\"apikey\":\"***\",\"Secret\":\"***\","
         u"\"UserToken\":\"***\",\"NewPassword\":\"***\"}]}"_qs},
        {"an array", u"[{\"AuthToken\":\""_qs + kToken + u"\"}]"_qs, u"[{\"AuthToken\":\"***\"}]"_qs},
        {"a bare JSON text", u"\""_qs + kToken + u"\""_qs, u"not JSON, 24 characters, first line: \"***\""_qs},
        {"cut JSON", u"{\"IsSucess\":false,\"AccessToken\":\"ab"_qs,
         u"not JSON, 35 characters, first line: {\"IsSucess\":false,\"AccessToken\":***"_qs},
        {"cut JSON with the token as an object", u"{\"AuthToken\":{\"v\":\"ab"_qs,
         u"not JSON, 21 characters, first line: {\"AuthToken\":***"_qs},
        {"trailing text", u"{\"AuthToken\":\"ab\"} <!-- cache -->"_qs,
         u"not JSON, 33 characters, first line: {\"AuthToken\":***} <!-- cache -->"_qs},
        {"an HTML page on one line", u"<html><body>502 Bad Gateway, token=ab&x=1</body></html>"_qs,
         u"not JSON, 55 characters, first line: <html><body>502 Bad Gateway, token=***&x=1</body></html>"_qs},
        {"an HTML page, the token further down", u"<html>\r\n<body>"_qs + kToken + u"</body>\r\n</html>"_qs,
         u"not JSON, 52 characters, first line: <html>"_qs},
        {"a key without a name", u"upstream said: session "_qs + kToken + u" expired"_qs,
         u"not JSON, 53 characters, first line: upstream said: session *** expired"_qs},
        {"nothing", QString(), u"not JSON, 0 characters, first line: "_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString logged = AnswerLogText(c.answer);
        EXPECT_EQ(logged, c.logged);
        for (const QString& secret : {kToken, u"\"ab"_qs, u"=ab"_qs, u"a1"_qs, u"a6"_qs})
            EXPECT_FALSE(logged.contains(secret)) << secret.toStdString();
    }
}

TEST(SecretMask, ALongFirstLineIsCutAfterItsKeysAreMasked)
{
    // The key stands across the cut: cut first, its head would be too short to be taken for a key.
    const QString key = QStringLiteral("9f8e7d6c5b4a39281706f5e4d3c2b1a0");
    QString answer;
    while (answer.size() < 190)
        answer += QStringLiteral("lorem ");
    answer += key + QStringLiteral(" ipsum");
    const QString logged = AnswerLogText(answer);
    EXPECT_TRUE(logged.startsWith(u"not JSON, "_qs + QString::number(answer.size()) + u" characters, first line: lorem"_qs))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains(key.left(8)));
    EXPECT_TRUE(logged.endsWith(u'…'));
    EXPECT_LE(logged.size(), 250);
}

} // namespace
} // namespace nimbar
