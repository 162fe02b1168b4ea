/*
 * Checks the log masking helpers from SecretMask.h. IsSecretName decides which member names count
 * as secret. MaskForLog masks a request body and keeps its layout. SecretValuesOf collects the
 * values that can be masked by value. AnswerLogText turns a service answer into the text the log
 * keeps. The answer cases cover JSON of every shape, texts that are not JSON, held values passed
 * in by the caller, and error messages that name a token or an INN. Most cases compare the exact
 * logged text, and some also assert that no known secret fragment survives.
 */
#include "SecretMask.h"

#include <gtest/gtest.h>

namespace nimbar {
namespace {

TEST(SecretMask, SecretNamesInAnyLetterCase)
{
    // Long names match inside compound names, in any letter case, and in inflected Russian forms.
    // The short names pin, pwd, Pass and INN are listed both alone and as a word of their own
    // inside camel case or snake case.
    for (const char16_t* name : {u"Password", u"NewPassword", u"KeyPassPhrase", u"AuthToken", u"KKMToken",
                                 u"SuccessUserToken", u"refreshtoken", u"ACCESSTOKEN", u"UserToken", u"ApiKey",
                                 u"api_key", u"Secret", u"ClientSecret", u"token", u"Пароль", u"НовыйПароль",
                                 u"Токен", u"ТОКЕН", u"токена", u"Пароля", u"паролем", u"Authorization", u"Proxy-Authorization", u"Cookie",
                                 u"Set-Cookie", u"pwd", u"UserPwd", u"pin", u"PIN", u"PinCode", u"pin_code",
                                 u"Pass", u"KeyPass", u"INN", u"CashierINN", u"cashier_inn", u"ИНН",
                                 u"ИННКассира"}) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        EXPECT_TRUE(IsSecretName(name));
    }
    // The short words only as words of their own.
    for (const char16_t* name : {u"Email", u"ErrorMessage", u"ErrorType", u"IsSucess", u"KKMNativeNumber",
                                 u"MerchantName", u"MerchantData", u"Name", u"Key", u"Passport", u"Shipping",
                                 u"Spinner", u"Inner", u"Innovation", u"Compass"}) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        // Here the short words occur only inside longer words: pin in Spinner and Shipping, inn in
        // Inner and Innovation, pass in Passport and Compass. Key alone is not secret, though
        // ApiKey is.
        EXPECT_FALSE(IsSecretName(name));
    }
}

TEST(SecretMask, RequestBodiesKeepTheirLayoutWithTheSecretsMasked)
{
    // The body mixes CRLF and tabs, an escaped quote inside the password, a nested object and a
    // numeric token. Only the three values may change, so the masker must step over the escaped
    // quote to find the string's end, and must replace a number with a quoted mask.
    const QString body = QStringLiteral("{\r\n\t\"Email\":\"e\",\r\n\t\"password\":\"p\\\"w\",\r\n\t\"Inner\":{\"AuthToken\":\"t\"},"
                                        "\"KKMToken\":5}");
    EXPECT_EQ(MaskForLog(body),
              QStringLiteral("{\r\n\t\"Email\":\"e\",\r\n\t\"password\":\"***\",\r\n\t\"Inner\":{\"AuthToken\":\"***\"},"
                             "\"KKMToken\":\"***\"}"));
    // When the body is cut inside an open string, the value is still masked. With no closing
    // quote, everything after the name's colon becomes an unquoted ***.
    EXPECT_EQ(MaskForLog(QStringLiteral("{\"Password\":\"p")), QStringLiteral("{\"Password\":***"));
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
    // A JSON object or array is logged as itself with each secret value, whether string, object or
    // number, replaced by "***". Anything else is logged as "not JSON, N characters, first line: "
    // plus the masked first line, where N is the unmasked length. For example, the bare string is
    // a quote, 22 characters of kToken and a quote, so N is 24. A success yields an empty text,
    // meaning nothing is logged.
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
        // The exact match is backed by a search for each secret fragment. The short value ab is
        // searched only with the quote or equals sign that precedes it in the answers.
        for (const QString& secret : {kToken, u"\"ab"_qs, u"=ab"_qs, u"a1"_qs, u"a6"_qs})
            EXPECT_FALSE(logged.contains(secret)) << secret.toStdString();
    }
}

// What the wizard holds or sent is masked wherever it stands, whatever the name beside it: in an
// error message, escaped as JSON writes it, in a member's name, in a text that is not JSON.
TEST(SecretMask, TheSecretsOfTheExchangeAreMaskedByTheirValues)
{
    // The held values include an email, a Cyrillic password with quotes, a token and an empty
    // entry. The expected texts show that the empty entry matches nowhere.
    const QStringList secrets{u"owner@shop.example"_qs, u"Пароль \"42\""_qs, u"5d1c0e7a"_qs, QString()};
    struct Case {
        const char* name;
        QString answer;
        QString logged;
    };
    const Case cases[] = {
        {"the token in the service's message, in another letter case",
         u"{\"IsSucess\":false,\"ErrorMessage\":\"Касса 5D1C0E7A занята\"}"_qs,
         u"{\"IsSucess\":false,\"ErrorMessage\":\"Касса *** занята\"}"_qs},
        {"the password as JSON escapes it", u"{\"IsSucess\":false,\"Detail\":[\"\\u041fароль \\\"42\\\"\"]}"_qs,
         u"{\"IsSucess\":false,\"Detail\":[\"***\"]}"_qs},
        {"the login in a URL", u"{\"IsSucess\":false,\"Link\":\"https://tessora.test/restore?login=owner%40shop.example\"}"_qs,
         u"{\"IsSucess\":false,\"Link\":\"https://tessora.test/restore?login=***\"}"_qs},
        {"the login as a member's name", u"{\"owner@shop.example\":{\"Locked\":true}}"_qs,
         u"{\"***\":{\"Locked\":true}}"_qs},
        {"not JSON", u"Неверный логин owner@shop.example или пароль Пароль \"42\""_qs,
         u"not JSON, 56 characters, first line: Неверный логин *** или пароль ***"_qs},
        {"Russian names in a text", u"Пароль: ab cd; Токен=ef"_qs, u"not JSON, 23 characters, first line: Пароль: ***"_qs},
        {"headers", u"Authorization: Bearer ab cd\r\nCookie: sid=ef"_qs,
         u"not JSON, 43 characters, first line: Authorization: ***"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held values go in as the second argument. Without them, as in the other tests, only
        // names and key-like text are masked.
        EXPECT_EQ(AnswerLogText(c.answer, secrets), c.logged);
    }
    // The Email value is masked here only because it is a held value. The first test shows the
    // name rule alone leaves Email's value in clear.
    EXPECT_EQ(MaskForLog(u"{\r\n\t\"Email\":\"owner@shop.example\",\r\n\t\"Password\":\"x\"\r\n}"_qs, secrets),
              u"{\r\n\t\"Email\":\"***\",\r\n\t\"Password\":\"***\"\r\n}"_qs);
    // Two held values that touch give a single *** rather than two adjacent masks.
    EXPECT_EQ(MaskForLog(u"abc5d1c0e7aowner@shop.exampledef"_qs, secrets), u"abc***def"_qs)
        << "secrets that touch are masked as one";
    // SecretValuesOf returns values in document order, nested ones included. Besides the secret
    // names, it also takes Email and login, whose names IsSecretName rejects, and it leaves out
    // MerchantName.
    EXPECT_EQ(SecretValuesOf(u"{\"Email\":\"e\",\"Password\":\"p\",\"AuthToken\":\"t\",\"MerchantName\":\"m\","
                             u"\"Inner\":{\"KKMToken\":\"k\",\"login\":\"l\"}}"_qs),
              (QStringList{u"e"_qs, u"p"_qs, u"t"_qs, u"k"_qs, u"l"_qs}));
}

// The service's error texts as they come, wherever they stand: a token or an INN that a text names is
// masked though the wizard never held it; what only tells support what happened stays.
TEST(SecretMask, ErrorTextsLeaveNoTokenOrInnInClear)
{
    struct Case {
        const char* name;
        QString answer;
        QString logged;
    };
    // A value is masked when a token or INN name comes before it: right after the name, later in
    // the same clause, in either kind of quotes, or after a colon or equals sign. A long hex run
    // is masked with no name at all. Escaped JSON inside a string is masked as JSON, so its
    // numeric Inn becomes an escaped quoted ***. The last two cases stay intact: a name with no
    // value after it, and numbers not preceded by such a name.
    const Case cases[] = {
        {"a token after its name", u"{\"IsSucess\":false,\"ErrorMessage\":\"Токен 5d1c0e7a-91b2 недействителен\"}"_qs,
         u"{\"IsSucess\":false,\"ErrorMessage\":\"Токен *** недействителен\"}"_qs},
        {"a token further on in its clause", u"{\"ErrorMessage\":\"Срок действия токена пользователя A1B2C3 истек. Войдите снова\"}"_qs,
         u"{\"ErrorMessage\":\"Срок действия токена пользователя *** истек. Войдите снова\"}"_qs},
        {"a quoted token", u"{\"ErrorMessage\":\"Токен «tk-x» отозван, token 'ab' too\"}"_qs,
         u"{\"ErrorMessage\":\"Токен *** отозван, token *** too\"}"_qs},
        {"a token after a colon", u"{\"ErrorMessage\":\"Неверный токен: QwErTy\"}"_qs,
         u"{\"ErrorMessage\":\"Неверный токен: ***\"}"_qs},
        {"a token as a parameter", u"{\"ErrorMessage\":\"AuthToken=abc&Lang=ru отклонен\"}"_qs,
         u"{\"ErrorMessage\":\"AuthToken=***&Lang=ru отклонен\"}"_qs},
        {"a token in a URL", u"{\"Link\":\"https://tessora.test/login?token=abc123&lang=ru\"}"_qs,
         u"{\"Link\":\"https://tessora.test/login?token=***&lang=ru\"}"_qs},
        {"the cashier's INN", u"{\"ErrorMessage\":\"ИНН кассира 7701234567 не совпадает с ИНН 770234567890\"}"_qs,
         u"{\"ErrorMessage\":\"ИНН кассира *** не совпадает с ИНН ***\"}"_qs},
        // After a colon, as a header's value, to the line's end.
        {"an INN after a colon", u"{\"ErrorMessage\":\"Кассир (ИНН: 7701234567) не найден\"}"_qs,
         u"{\"ErrorMessage\":\"Кассир (ИНН: ***\"}"_qs},
        {"nested and in an array", u"{\"Error\":{\"Details\":[{\"Text\":\"Token T-1 expired\"},\"ИНН 7701234567\"]}}"_qs,
         u"{\"Error\":{\"Details\":[{\"Text\":\"Token *** expired\"},\"ИНН ***\"]}}"_qs},
        {"JSON inside an error text", u"{\"ErrorMessage\":\"{\\\"AuthToken\\\":\\\"abc\\\",\\\"Inn\\\":7701234567}\"}"_qs,
         u"{\"ErrorMessage\":\"{\\\"AuthToken\\\":\\\"***\\\",\\\"Inn\\\":\\\"***\\\"}\"}"_qs},
        {"a key without a name", u"{\"ErrorMessage\":\"session 9f8e7d6c5b4a39281706f5e4d3c2b1a0 expired\"}"_qs,
         u"{\"ErrorMessage\":\"session *** expired\"}"_qs},
        {"not JSON", u"Токен 5d1c0e7a недействителен; ИНН 7701234567"_qs,
         u"not JSON, 45 characters, first line: Токен *** недействителен; ИНН ***"_qs},
        // Kept: what support needs to tell the answers apart.
        {"a refusal without a value", u"{\"ErrorMessage\":\"Неверный пароль. Токен не найден\"}"_qs,
         u"{\"ErrorMessage\":\"Неверный пароль. Токен не найден\"}"_qs},
        {"the register's serial number and an error code", u"{\"ErrorMessage\":\"Касса 0012345678 не найдена (код 404)\"}"_qs,
         u"{\"ErrorMessage\":\"Касса 0012345678 не найдена (код 404)\"}"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnswerLogText(c.answer).toStdString(), c.logged.toStdString());
    }
}

TEST(SecretMask, ALongFirstLineIsCutAfterItsKeysAreMasked)
{
    // The key stands across the cut: cut first, its head would be too short to be taken for a key.
    const QString key = QStringLiteral("9f8e7d6c5b4a39281706f5e4d3c2b1a0");
    QString answer;
    while (answer.size() < 190)
        answer += QStringLiteral("lorem ");
    // The loop stops at 32 repetitions, 192 characters, so the answer is 230 characters long. With
    // the prefix of about 38 characters, the key stands near position 230 of the logged text,
    // right where a 250-character limit cuts it.
    answer += key + QStringLiteral(" ipsum");
    const QString logged = AnswerLogText(answer);
    EXPECT_TRUE(logged.startsWith(u"not JSON, "_qs + QString::number(answer.size()) + u" characters, first line: lorem"_qs))
        << logged.toStdString();
    // Only the key's first eight characters are searched for. Masking before the cut leaves *** or
    // nothing of the key, while cutting first would leave this head in clear.
    EXPECT_FALSE(logged.contains(key.left(8)));
    // The ellipsis marks the cut, and the 250 limit covers the whole logged text, prefix included.
    EXPECT_TRUE(logged.endsWith(u'…'));
    EXPECT_LE(logged.size(), 250);
}

} // namespace
} // namespace nimbar
