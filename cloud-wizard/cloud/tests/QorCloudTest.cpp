#include "QorCloud.h"

#include "CloudSettings.h"
#include "LogSettings.h"
#include "RegistryKey.h"
#include "TransportFixture.h"

namespace nimbar::test {
namespace {

// A transport that records what it was given and answers from a list.
struct FakeTransport {
    QStringList bodies, urls;
    QStringList answers;
    QString exceptMessage;

    TSendDataToHTTP Func()
    {
        return [this](const QString& data, const QString& url, QString& except) {
            bodies << data;
            urls << url;
            except = exceptMessage;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
};

TEST(QorCloud, BodiesAndUrlsOfTheFourCalls)
{
    QorCloud cloud(QStringLiteral("https://h:444/TessoraAPIService.svc/api/"));
    FakeTransport fake;
    fake.answers = {QStringLiteral("{\"IsSucess\":true,\"SuccessUserToken\":\"T1\"}"),
                    QStringLiteral("{\"IsSucess\":true,\"SuccessUserToken\":\"T2\"}"),
                    QStringLiteral("{\"IsSucess\":true}"), QStringLiteral("{\"IsSucess\":true}")};
    cloud.setSendTessoraFunc(fake.Func());
    cloud.setQor_Email(QStringLiteral("user@example.ru"));
    cloud.setQor_Password(QStringLiteral("pa\"ss\\word"));
    cloud.setQor_MerchantName(QStringLiteral("Торговая \"точка\""));

    EXPECT_TRUE(cloud.Qor_RegisterNewProfile());
    EXPECT_TRUE(cloud.Qor_Autorize());
    EXPECT_TRUE(cloud.Qor_GetMerchantList());
    EXPECT_TRUE(cloud.Qor_CreateUpdateKKT(QStringLiteral("0012345678"), QStringLiteral("tok\\en")));

    const QString profile =
        QStringLiteral("{\r\n\t\"Email\":\"user@example.ru\",\r\n\t\"Password\":\"pa\\\"ss\\\\word\"\r\n}");
    EXPECT_EQ(fake.bodies, (QStringList{profile, profile, QStringLiteral("{\r\n\t\"AuthToken\":\"T2\"\r\n}"),
                                        QStringLiteral("{\r\n\t\"AuthToken\":\"T2\",\r\n\t\"KKMNativeNumber\":\"0012345678\","
                                                       "\r\n\t\"KKMToken\":\"tok\\\\en\",\r\n\t\"MerchantName\":"
                                                       "\"Торговая \\\"точка\\\"\"\r\n}")}));
    EXPECT_EQ(fake.urls, (QStringList{QStringLiteral("https://h:444/TessoraAPIService.svc/api/RegisterNewProfile"),
                                      QStringLiteral("https://h:444/TessoraAPIService.svc/api/AuthorizeUser"),
                                      QStringLiteral("https://h:444/TessoraAPIService.svc/api/GetMerchantList"),
                                      QStringLiteral("https://h:444/TessoraAPIService.svc/api/CreateUpdateLogicalKassa")}));
    EXPECT_EQ(cloud.Qor_Cassa().KKMNativeNumber, QStringLiteral("0012345678"));
    EXPECT_EQ(cloud.Qor_Cassa().KKMToken, QStringLiteral("tok\\en"));
}

TEST(QorCloud, CallsThatCannotBeMadeReturnFalseWithoutARequest)
{
    QorCloud cloud(QStringLiteral("https://h/"));
    // No transport assigned.
    EXPECT_FALSE(cloud.Qor_Autorize());

    FakeTransport fake;
    cloud.setSendTessoraFunc(fake.Func());
    // No account token yet.
    EXPECT_FALSE(cloud.Qor_GetMerchantList());
    EXPECT_FALSE(cloud.Qor_CreateUpdateKKT(QStringLiteral("1"), QStringLiteral("2")));
    EXPECT_TRUE(fake.bodies.isEmpty());
}

TEST(QorCloud, OutcomeOfAnAnswer)
{
    struct Case {
        const char* name;
        QString answer;
        QString exceptMessage;
        bool result;
    };
    const Case cases[] = {
        {"success", QStringLiteral("{\"IsSucess\":true}"), {}, true},
        {"transport failed", QStringLiteral("{\"IsSucess\":true}"), QStringLiteral("Ошибка при обращении на сервер."),
         false},
        {"refused by the service", QStringLiteral("{\"IsSucess\":false,\"ErrorMessage\":\"Нет\"}"), {}, false},
        {"not JSON", QStringLiteral("<html>"), {}, false},
        {"IsSucess as the text True", QStringLiteral("{\"IsSucess\":\"True\"}"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QorCloud cloud(QStringLiteral("https://h/"));
        FakeTransport fake;
        fake.answers = {c.answer};
        fake.exceptMessage = c.exceptMessage;
        cloud.setSendTessoraFunc(fake.Func());
        EXPECT_EQ(cloud.Qor_Autorize(), c.result);
    }
}

TEST(QorCloud, AnswerWithoutIsSucessKeepsTheEarlierSuccess)
{
    QorCloud cloud(QStringLiteral("https://h/"));
    FakeTransport fake;
    fake.answers = {QStringLiteral("{\"IsSucess\":true,\"SuccessUserToken\":\"T\"}"),
                    QStringLiteral("{\"MerchantData\":null}")};
    cloud.setSendTessoraFunc(fake.Func());
    EXPECT_TRUE(cloud.Qor_Autorize());
    EXPECT_TRUE(cloud.Qor_GetMerchantList());
    EXPECT_TRUE(cloud.MerchantList().isEmpty());
}

TEST(CloudSettings, DefaultsAndRegistryValues)
{
    CloudSettings defaults = LoadCloudSettings();
    EXPECT_EQ(ApiBaseUrl(defaults), QStringLiteral("https://api.tessora.ru:444/TessoraAPIService.svc/api/"));
    EXPECT_EQ(defaults.keyPassPhrase, QStringLiteral("738204"));
    EXPECT_TRUE(defaults.caFile.isEmpty());
    EXPECT_EQ(LogPassString(), std::string(kDefaultLogPassString));
    const TransportSettings transport = DefaultTransportSettings(defaults);
    EXPECT_EQ(transport.readTimeoutMs, 25000);
    EXPECT_EQ(transport.retryPauseMs, 1000);
    EXPECT_EQ(transport.keyPassPhrase, defaults.keyPassPhrase);
    // The built-in key goes to the user's own data folder, never to a shared temporary one.
    EXPECT_EQ(transport.privateDir, qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Lorvik/Nimbar"));

    {
        common::RegistryKey key(kNimbarKeyPath);
        key.writeString(QStringLiteral("ServiceHost"), QStringLiteral("127.0.0.1"));
        key.writeInteger(QStringLiteral("ServicePort"), 8443);
        key.writeString(QStringLiteral("ServiceBasePath"), QStringLiteral("/api/"));
        key.writeString(QStringLiteral("CAFile"), QStringLiteral("/etc/ca.pem"));
        key.writeString(QStringLiteral("KeyPassPhrase"), QStringLiteral("111111"));
        key.writeString(QStringLiteral("LogPassString"), QStringLiteral("пароль"));
    }
    const CloudSettings s = LoadCloudSettings();
    EXPECT_EQ(ApiBaseUrl(s), QStringLiteral("https://127.0.0.1:8443/api/"));
    EXPECT_EQ(s.caFile, QStringLiteral("/etc/ca.pem"));
    EXPECT_EQ(s.keyPassPhrase, QStringLiteral("111111"));
    EXPECT_EQ(LogPassString(), std::string("\xEF\xE0\xF0\xEE\xEB\xFC"));

    common::RegistryKey(kNimbarKeyPath).writeString(QStringLiteral("ServicePort"), QStringLiteral("444"));
    EXPECT_THROW(LoadCloudSettings(), common::ERegistryException);
    common::RegistryKey(kNimbarKeyPath).deleteKey();
}

// The four calls against the TLS test server, as the wizard makes them.
class QorCloudServerTest : public TransportFixture {
protected:
    void SetUp() override
    {
        TransportFixture::SetUp();
        StartServer(TestCertificates::Get().trusted());
        cloud = std::make_unique<QorCloud>(server->Url(kApiPath));
        cloud->setSendTessoraFunc(Transport().SendFunc());
    }
    std::unique_ptr<QorCloud> cloud;
};

TEST_F(QorCloudServerTest, RegisterAuthorizeListAndCreate)
{
    server->Script({Answer::Json("{\"IsSucess\":true,\"SuccessUserToken\":\"tok-1\"}"),
                    Answer::Json("{\"ErrorMessage\":null,\"ErrorType\":0,\"IsSucess\":true,\"SuccessUserToken\":\"tok-2\"}"),
                    Answer::Json("{\"IsSucess\":true,\"MerchantData\":[{\"Name\":\"Склад №1\"},{\"Id\":5,\"Name\":\"Shop\"}]}"),
                    Answer::Json("{\"IsSucess\":true,\"ErrorType\":0}")});
    cloud->setQor_Email(QStringLiteral("user@example.ru"));
    cloud->setQor_Password(QStringLiteral("Пароль\"1\\2"));
    cloud->setQor_MerchantName(QStringLiteral("Склад №1"));

    EXPECT_TRUE(cloud->Qor_RegisterNewProfile());
    EXPECT_TRUE(cloud->Qor_Autorize());
    EXPECT_TRUE(cloud->Qor_GetMerchantList());
    EXPECT_EQ(cloud->MerchantList(), (QStringList{QStringLiteral("Склад №1"), QStringLiteral("Shop")}));
    EXPECT_TRUE(cloud->Qor_CreateUpdateKKT(QStringLiteral("0001234567"), QStringLiteral("QT-77")));

    const QByteArray profile =
        "{\r\n\t\"Email\":\"user@example.ru\",\r\n\t\"Password\":\"Пароль\\\"1\\\\2\"\r\n}";
    const struct {
        QByteArray path, body;
    } expected[] = {
        {"/TessoraAPIService.svc/api/RegisterNewProfile", profile},
        {"/TessoraAPIService.svc/api/AuthorizeUser", profile},
        {"/TessoraAPIService.svc/api/GetMerchantList", "{\r\n\t\"AuthToken\":\"tok-2\"\r\n}"},
        {"/TessoraAPIService.svc/api/CreateUpdateLogicalKassa",
         "{\r\n\t\"AuthToken\":\"tok-2\",\r\n\t\"KKMNativeNumber\":\"0001234567\",\r\n\t\"KKMToken\":\"QT-77\","
         "\r\n\t\"MerchantName\":\"Склад №1\"\r\n}"},
    };
    ASSERT_EQ(server->Requests().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].path.toStdString());
        EXPECT_EQ(server->Requests()[i].path, expected[i].path);
        EXPECT_EQ(server->Requests()[i].body, expected[i].body);
    }
    EXPECT_EQ(LogEntries(), 0);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(QorCloudServerTest, AnswersThatAreNotASuccess)
{
    const QString kNotJson = QStringLiteral("Ответ сервера не в ожидаемом формате JSON.");
    struct Case {
        const char* name;
        QByteArray answer;
        bool result;
        QString email, errorMessage;
        int errorType;
        int status = 200;
    };
    const Case cases[] = {
        {"malformed JSON", "{\"IsSucess\":true,", false, QStringLiteral("user@example.ru"), kNotJson, 0},
        {"a cut answer with a token", "{\"IsSucess\":true,\"SuccessUserToken\":\"tok-9", false,
         QStringLiteral("user@example.ru"), kNotJson, 0},
        {"a proxy's error page", "<html><body>502 Bad Gateway</body></html>", false,
         QStringLiteral("user@example.ru"), kNotJson, 0},
        {"refused with a message", "{\"IsSucess\":false,\"ErrorMessage\":\"Неверный пароль\",\"ErrorType\":3}", false,
         QStringLiteral("user@example.ru"), QStringLiteral("Неверный пароль"), 3},
        {"an answer that sets a request field", "{\"IsSucess\":true,\"Email\":\"other@example.ru\"}", true,
         QStringLiteral("other@example.ru"), {}, 0},
        {"MerchantData that is not an array", "{\"ErrorMessage\":\"before\",\"MerchantData\":5,\"ErrorType\":9}", false,
         QStringLiteral("user@example.ru"), kNotJson, 0},
        {"refused with a message and HTTP 500", "{\"IsSucess\":false,\"ErrorMessage\":\"Сервис недоступен\"}", false,
         QStringLiteral("user@example.ru"), QStringLiteral("Сервис недоступен"), 0, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->Clear_Qor_CassaRecord(false);
        cloud->setQor_Email(QStringLiteral("user@example.ru"));
        server->Script({Answer{Answer::Kind::Respond, c.status, c.answer, {}}});
        EXPECT_EQ(cloud->Qor_Autorize(), c.result);
        EXPECT_EQ(cloud->Qor_Email(), c.email);
        EXPECT_EQ(cloud->Qor_ErrorMessage(), c.errorMessage);
        EXPECT_EQ(cloud->Qor_Cassa().ErrorType, c.errorType);
    }
    // The transport itself succeeded every time; each answer that was no success is in the log, a
    // text that is not JSON by its length and first line.
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(server->Requests().size(), std::size(cases)) << "the service's refusal is not asked again";
    const QString log = LogText();
    EXPECT_EQ(LogEntries(), 0) << "no post failed";
    EXPECT_EQ(log.count(QStringLiteral("POST ANSWER\r\n")), 6) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("tok-9"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\"SuccessUserToken\":***")));
    EXPECT_TRUE(log.contains(QStringLiteral("RESULT=not JSON, 17 characters, first line: {\"IsSucess\":true,")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(
        QStringLiteral("RESULT=not JSON, 41 characters, first line: <html><body>502 Bad Gateway</body></html>")));
    EXPECT_TRUE(log.contains(QStringLiteral("\"ErrorMessage\":\"Неверный пароль\"")));
    EXPECT_TRUE(log.contains(QStringLiteral("\"MerchantData\":5")));
    EXPECT_FALSE(log.contains(QStringLiteral("other@example.ru"))) << "a success is not logged";
}

TEST_F(QorCloudServerTest, UnreachableServiceFailsTheCall)
{
    server->Script({Answer::Status(500)});
    cloud->setQor_Email(QStringLiteral("user@example.ru"));
    EXPECT_FALSE(cloud->Qor_Autorize());
    EXPECT_EQ(server->Requests().size(), 3u);
    // The reason follows the message on a line of its own; the window's own message names the failure.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Не удалось подключиться к серверу!\r\n"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("\r\nСервер ответил ошибкой HTTP 500."))) << boxes[0].toStdString();
    EXPECT_EQ(cloud->Qor_ErrorMessage(), QStringLiteral("Ошибка при обращении на сервер."));
}

} // namespace
} // namespace nimbar::test
