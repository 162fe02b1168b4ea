/*
 * Drives the HTTPS transport, through TransportFixture, against a local TLS test server that plays
 * scripted answers and records each request, connection and client certificate. Post sends a JSON
 * body to a service method and fills the except string. The boxes list and progressStops count
 * record what the transport shows the user, and LogText and LogEntries read the error log. The
 * tests pin down the request's form, three attempts on failure with one box in the end, which
 * answers are the service's own, masking in the log, redirects, cookies, retry pauses,
 * cancellation, a missing TLS library and a log that cannot be written.
 */
#include "TransportFixture.h"

#include "QorCloud.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace nimbar::test {
namespace {

// The tests compare the sent bytes with this body's UTF-8 exactly. The log checks look for its
// password masked, and for s3cr, the password's head, never in clear.
const QString kBody = QStringLiteral("{\r\n\t\"Email\":\"user@example.ru\",\r\n\t\"Password\":\"s3cr\\\"et\"\r\n}");
// After all attempts fail, Post sets except to this text whatever the reason; the reason itself
// goes to the box and the log.
const QString kExcept = QStringLiteral("Ошибка при обращении на сервер.");
// Every connection-failure box starts with this line, then CRLF and the last attempt's reason.
const QString kNoConnection = QStringLiteral("Не удалось подключиться к серверу!");

using TransportTest = TransportFixture;

TEST_F(TransportTest, PostsTheBodyWithTheClientCertificateAndHeaders)
{
    StartServer(TestCertificates::Get().trusted());
    server->Script({Answer::Json("{\"IsSucess\":true}")});
    // except starts non-empty so the check below proves Post clears it on success.
    QString except = QStringLiteral("stale");
    EXPECT_EQ(Post(kBody, QStringLiteral("AuthorizeUser"), except), QStringLiteral("{\"IsSucess\":true}"));
    EXPECT_TRUE(except.isEmpty());

    ASSERT_EQ(server->Requests().size(), 1u);
    const RecordedRequest& r = server->Requests()[0];
    EXPECT_EQ(r.method, "POST");
    // The path is the service's API path with the method name appended.
    EXPECT_EQ(r.path, "/TessoraAPIService.svc/api/AuthorizeUser");
    EXPECT_EQ(r.body, kBody.toUtf8());
    // Header names are looked up in lower case and their values matched byte for byte.
    EXPECT_EQ(r.headers.value("content-type"), "application/json");
    EXPECT_EQ(r.headers.value("accept"),
              "text/html,application/xhtml+xml,application/xml,application/json;q=0.9,*/*;q=0.8");
    EXPECT_EQ(r.headers.value("accept-charset"), "utf-8");
    EXPECT_EQ(r.headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
    // The server received the client certificate of the trusted set, identified by its common
    // name.
    EXPECT_EQ(r.clientCertificate.subjectInfo(QSslCertificate::CommonName).value(0), QStringLiteral("trusted test client"));
    // A success writes no log entry and shows no box.
    EXPECT_EQ(LogEntries(), 0);
    EXPECT_TRUE(boxes.isEmpty());
}

// Every failure is tried three times, logged once per attempt without the password, and reported
// once, in the user's words; the log also keeps Qt's own.
TEST_F(TransportTest, FailuresAreRetriedLoggedAndReported)
{
    const CertificateSet& trusted = TestCertificates::Get().trusted();
    const CertificateSet& other = TestCertificates::Get().other();
    // The TLS library's reason follows, in the user's language.
    const char* kHandshake = "Не удалось установить защищенное соединение с сервером: ";
    const char* kClosed = "Сервер закрыл соединение, не ответив.";
    struct Case {
        const char* name;
        const CertificateSet* serverSet;
        const CertificateSet* clientSet;
        bool caFile;
        const char* passPhrase;
        std::vector<Answer> script;
        int requests;  // complete HTTP requests the server saw
        bool connects; // the client reached the server at all
        const char* reason; // the start of the reason the box gives
        const char* logged; // words of Qt's error text that the log keeps
    };
    // The first four cases fail before any complete HTTP request, so requests is 0. The rest reach
    // the server on each of the three attempts, so requests is 3. Only the wrong pass phrase stops
    // before connecting at all, so the server counts no connection.
    const Case cases[] = {
        {"server certificate from another CA", &other, &trusted, true, "123456", {}, 0, true, kHandshake,
         "SSL handshake failed"},
        {"server CA only in the CA file, which is not set", &trusted, &trusted, false, "123456", {}, 0, true, kHandshake,
         "SSL handshake failed"},
        {"client certificate from another CA", &trusted, &other, true, "123456", {}, 0, true, kClosed,
         "Connection closed"},
        {"wrong pass phrase of the private key", &trusted, &trusted, true, "654321", {}, 0, false,
         "Не удалось открыть закрытый ключ ", "Could not load private key"},
        {"500 answer", &trusted, &trusted, true, "123456", {Answer::Status(500)}, 3, true,
         "Сервер ответил ошибкой HTTP 500.", "Internal Server Error"},
        // The service may have taken the request: sent once an attempt, never again behind the program's back.
        {"dropped connection", &trusted, &trusted, true, "123456", {Answer::Drop()}, 3, true, kClosed,
         "Connection closed"},
        {"silent server", &trusted, &trusted, true, "123456", {Answer::Silent()}, 3, true,
         "Сервер не ответил за отведенное время.", "(Read timed out.)\r\n"},
        {"redirect to plain http", &trusted, &trusted, true, "123456", {}, 3, true,
         "Переадресация на другой сервер отклонена: http://127.0.0.1:", "Redirect to another origin refused"},
        // Told at the first repeat: one request an attempt.
        {"redirect to itself", &trusted, &trusted, true, "123456",
         {Answer::Redirect(307, "/TessoraAPIService.svc/api/AuthorizeUser")}, 3, true,
         "Сервер переадресует запрос по кругу: https://127.0.0.1:", "Redirect loop at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a fresh transport, no boxes, no progress stops and no log file, so
        // every count below belongs to that case.
        transport.reset();
        boxes.clear();
        progressStops = 0;
        log.DeleteLogFile();
        UseClient(*c.clientSet);
        // Without the CA file, the client has no way to verify the trusted server certificate, and
        // the second case expects the handshake to fail.
        settings.caFile = c.caFile ? trusted.caCrt : QString();
        settings.keyPassPhrase = QLatin1String(c.passPhrase);
        // Long enough for a handshake and a request on a busy machine: only the silent server waits it out.
        settings.readTimeoutMs = 1500;
        StartServer(*c.serverSet);
        std::vector<Answer> script = c.script;
        // The plain-http target needs the server's port, which is known only after StartServer, so
        // this script is built here rather than in the table.
        if (std::string(c.name) == "redirect to plain http")
            script = {Answer::Redirect(307, QStringLiteral("http://127.0.0.1:%1/x").arg(server->serverPort()).toUtf8())};
        server->Script(script);

        QString except;
        EXPECT_EQ(Post(kBody, QStringLiteral("AuthorizeUser"), except), QString());
        EXPECT_EQ(except, kExcept);
        EXPECT_EQ(int(server->Requests().size()), c.requests);
        // A case that reaches the server opens at least one connection per attempt; the key
        // failure opens none.
        if (c.connects)
            EXPECT_GE(server->Connections(), 3);
        else
            EXPECT_EQ(server->Connections(), 0);
        // The progress stop comes once, when the failure is reported. The success tests below
        // expect it to stay at zero.
        EXPECT_EQ(progressStops, 1);

        const QString text = LogText();
        // The box names the last attempt's reason on a line of its own, as the log does.
        ASSERT_EQ(boxes.size(), 1);
        ASSERT_TRUE(boxes[0].startsWith(kNoConnection + QStringLiteral("\r\n"))) << boxes[0].toStdString();
        // The 2 skips the CRLF after the first line.
        const QString reason = boxes[0].mid(kNoConnection.size() + 2);
        EXPECT_TRUE(reason.startsWith(QString::fromUtf8(c.reason))) << reason.toStdString();
        EXPECT_FALSE(reason.contains(u'\n'));
        // The last attempt's log entry carries the same reason after POST EXCEPT.
        EXPECT_TRUE(text.contains(QStringLiteral("POST EXCEPT ") + reason)) << reason.toStdString();
        EXPECT_EQ(LogEntries(), 3) << text.toStdString();
        // Each of the three attempts logs the full URL once and the body, with its password
        // masked, once.
        EXPECT_EQ(text.count(QStringLiteral("URL=") + server->Url(kApiPath + QStringLiteral("AuthorizeUser"))), 3);
        EXPECT_EQ(text.count(QStringLiteral("\"Password\":\"***\"")), 3);
        EXPECT_FALSE(text.contains(QStringLiteral("s3cr")));
        // Qt's own error text is kept in the log beside the reason in the user's words.
        EXPECT_TRUE(text.contains(QLatin1String(c.logged))) << text.toStdString();
    }
}

// A refusal that the service explains (its ErrorMessage, here with HTTP 500) is its answer: not
// tried again, no box about the connection, the service's text for the page to show.
TEST_F(TransportTest, TheServicesErrorMessageWithAnHttpErrorIsItsAnswer)
{
    StartServer(TestCertificates::Get().trusted());
    const QByteArray refusal = "{\"IsSucess\":false,\"ErrorMessage\":\"Пользователь заблокирован\",\"ErrorType\":7}";
    server->Script({Answer{Answer::Kind::Respond, 500, refusal, {}}});
    QString except = QStringLiteral("stale");
    EXPECT_EQ(Post(kBody, QStringLiteral("AuthorizeUser"), except), QString::fromUtf8(refusal));
    EXPECT_TRUE(except.isEmpty());
    EXPECT_EQ(server->Requests().size(), 1u);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(progressStops, 0);
    EXPECT_EQ(LogEntries(), 0);
    // The refusal is still written under POST ANSWER, yet LogEntries stays at zero, so that count
    // does not include answers the service gives.
    EXPECT_TRUE(LogText().contains(QStringLiteral("POST ANSWER\r\n")));
}

// The answer shapes that once reached the log with their secrets: a token quoted in the service's
// message, Russian, header and short names, the cashier's INN, texts that are not JSON. None of what
// the exchange sent, the wizard holds or the key's pass phrase is, nor any value of a secret name,
// reaches the log.
TEST_F(TransportTest, NoSecretOfTheExchangeReachesTheLogWhateverTheAnswersShape)
{
    const QString login = u"owner@shop.example"_qs;
    const QString password = u"Пароль-42"_qs;
    const QString token = u"5d1c0e7a-91b2"_qs;
    const QString quilToken = u"QUIL-7f3a9c2e"_qs; // held by the wizard, not sent in these calls
    // quilToken is in no request body, so only heldSecrets can keep it out of the log.
    heldSecrets = {quilToken};
    StartServer(TestCertificates::Get().trusted());
    struct Case {
        const char* name;
        QString body;
        QString answer;
        QStringList secrets;
    };
    // These bodies carry the login and password, or the token. When an answer repeats those sent
    // values, they are masked by value.
    const QString profile = ProfileBody(login, password);
    const QString list = MerchantListBody(token);
    const Case cases[] = {
        {"the token in the service's message", list,
         u"{\"IsSucess\":false,\"ErrorMessage\":\"Токен "_qs + token + u" недействителен\"}"_qs, {token}},
        {"Russian names", profile, u"{\"IsSucess\":false,\"Пароль\":\"ru-1\",\"Токен\":\"ru-2\"}"_qs,
         {u"ru-1"_qs, u"ru-2"_qs, login, password}},
        {"headers in JSON", list,
         u"{\"IsSucess\":false,\"Headers\":{\"Authorization\":\"Bearer hd-1\",\"Cookie\":\"sid=hd-2\"}}"_qs,
         {u"hd-1"_qs, u"hd-2"_qs, token}},
        // Each on the first line, which is what the log keeps of a text.
        {"a header as text", list, u"Authorization: Bearer hd-3\r\nServer: test"_qs, {u"hd-3"_qs}},
        {"another header as text", list, u"Cookie: sid=hd-4; lang=ru"_qs, {u"hd-4"_qs}},
        {"a token named in the service's error text", list,
         u"{\"IsSucess\":false,\"ErrorMessage\":\"Токен пользователя 9b7e-41c2 истек\"}"_qs, {u"9b7e-41c2"_qs}},
        {"the cashier's INN in the service's error text", profile,
         u"{\"IsSucess\":false,\"Error\":{\"Message\":\"ИНН кассира 7729045318 не найден\"}}"_qs,
         {u"7729045318"_qs}},
        {"short names", profile, u"{\"IsSucess\":false,\"pwd\":\"sn-1\",\"pin\":\"pn-1\",\"Pass\":\"sn-2\"}"_qs,
         {u"sn-1"_qs, u"pn-1"_qs, u"sn-2"_qs}},
        {"the cashier's INN", profile, u"{\"IsSucess\":false,\"CashierINN\":\"7729045318\",\"ИНН\":7702345678}"_qs,
         {u"7729045318"_qs, u"7702345678"_qs}},
        {"a Russian name in a text", profile, u"Пароль: nj-1"_qs, {u"nj-1"_qs}},
        {"what was sent and what is held, in a text", profile,
         u"Вход "_qs + login + u" / "_qs + password + u" отклонен, касса "_qs + quilToken + u" занята"_qs,
         {login, password, quilToken}},
        {"the key's pass phrase", list, u"{\"IsSucess\":false,\"ErrorMessage\":\"key 123456 refused\"}"_qs,
         {u"123456"_qs}},
    };
    // The log is not cleared between cases, so each case adds one POST ANSWER and one RESULT=
    // section, and entries tracks their running total.
    int entries = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->Script({Answer::Json(c.answer.toUtf8())});
        QString except;
        // Post returns each answer, JSON or not, unchanged and leaves except empty: masking
        // touches only the log.
        EXPECT_EQ(Post(c.body, QStringLiteral("AuthorizeUser"), except), c.answer);
        EXPECT_TRUE(except.isEmpty());
        const QString text = LogText();
        EXPECT_EQ(int(text.count(u"POST ANSWER\r\n"_qs)), ++entries) << "each failed answer is logged";
        for (const QString& secret : c.secrets)
            EXPECT_FALSE(text.contains(secret, Qt::CaseInsensitive)) << secret.toStdString() << "\n" << text.toStdString();
        // Kept, and masked: not left out.
        EXPECT_EQ(int(text.count(u"RESULT="_qs)), entries);
        // section with -1 takes the text after the last RESULT=, which is the entry this case just
        // wrote.
        EXPECT_TRUE(text.section(u"RESULT="_qs, -1).contains(u"***"_qs)) << text.toStdString();
    }
}

TEST_F(TransportTest, AFailedAttemptIsFollowedByTheNext)
{
    StartServer(TestCertificates::Get().trusted());
    // The second answer serves the second attempt.
    server->Script({Answer::Status(500), Answer::Json("{\"IsSucess\":true}")});
    QString except;
    EXPECT_EQ(Post(kBody, QStringLiteral("AuthorizeUser"), except), QStringLiteral("{\"IsSucess\":true}"));
    EXPECT_TRUE(except.isEmpty());
    EXPECT_EQ(server->Requests().size(), 2u);
    EXPECT_EQ(LogEntries(), 1);
    // A bare 500 has no body, so the single entry's RESULT is empty.
    EXPECT_TRUE(LogText().contains(QStringLiteral("RESULT=\r\n===")));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(progressStops, 0);
}

// A redirect within the service's origin is followed in the same attempt: 307 and 308 with the
// body, the others as a GET. One login authorises once, and the token is the program's.
TEST_F(TransportTest, ARedirectWithinTheServiceIsOneLogin)
{
    struct Case {
        int status;
        QByteArray method;
        QByteArray body;
    };
    // 307 and 308 must repeat the POST with the same body; 303 and 302 turn it into a GET with no
    // body.
    for (const Case& c : {Case{307, "POST", kBody.toUtf8()}, Case{308, "POST", kBody.toUtf8()}, Case{303, "GET", {}},
                          Case{302, "GET", {}}}) {
        SCOPED_TRACE(c.status);
        transport.reset();
        log.DeleteLogFile();
        StartServer(TestCertificates::Get().trusted());
        server->Script({Answer::Redirect(c.status, "/TessoraAPIService.svc/api/Moved"),
                        Answer::Json("{\"IsSucess\":true,\"SuccessUserToken\":\"T-1\"}")});
        QorCloud cloud(server->Url(kApiPath));
        // The login goes through the transport's send function, so QorCloud sees the redirected
        // exchange as one successful answer.
        cloud.setSendTessoraFunc(Transport().SendFunc());
        cloud.setQor_Email(u"user@example.ru"_qs);
        cloud.setQor_Password(u"s3cr\"et"_qs);
        EXPECT_TRUE(cloud.Qor_Autorize());
        EXPECT_EQ(cloud.Qor_Cassa().SuccessUserToken, u"T-1"_qs);

        ASSERT_EQ(server->Requests().size(), 2u);
        EXPECT_EQ(server->Requests()[0].path, "/TessoraAPIService.svc/api/AuthorizeUser");
        EXPECT_EQ(server->Requests()[1].path, "/TessoraAPIService.svc/api/Moved");
        EXPECT_EQ(server->Requests()[1].method, c.method);
        EXPECT_EQ(server->Requests()[1].body, c.body);
        // Both requests present the same client certificate.
        EXPECT_EQ(server->Requests()[1].clientCertificate, server->Requests()[0].clientCertificate);
        // A redirect followed within one attempt logs nothing.
        EXPECT_TRUE(LogText().isEmpty()) << LogText().toStdString();
        EXPECT_TRUE(boxes.isEmpty());
    }
}

TEST_F(TransportTest, RedirectToAnotherOriginIsRefusedAndTheOtherServerHearsNothing)
{
    StartServer(TestCertificates::Get().trusted());
    // Same scheme and host, another port: another origin, which a certificate check alone would let pass.
    TlsTestServer stranger(TestCertificates::Get().trusted(), TestCertificates::Get().trusted());
    ASSERT_TRUE(stranger.Start());
    stranger.Script({Answer::Json("{\"IsSucess\":true}")});
    const QString target = stranger.Url(kApiPath + QStringLiteral("AuthorizeUser"));
    server->Script({Answer::Redirect(307, target.toUtf8())});

    QString except;
    EXPECT_EQ(Post(kBody, QStringLiteral("AuthorizeUser"), except), QString());
    EXPECT_EQ(except, kExcept);
    // Each of the three attempts is redirected and refused, and the stranger never sees a
    // connection.
    EXPECT_EQ(server->Requests().size(), 3u);
    EXPECT_EQ(stranger.Connections(), 0);
    EXPECT_TRUE(stranger.Requests().empty());
    EXPECT_EQ(LogEntries(), 3);
    EXPECT_TRUE(LogText().contains(QStringLiteral("POST EXCEPT Переадресация на другой сервер отклонена: ") + target))
        << LogText().toStdString();
}

TEST_F(TransportTest, CookiesAreKeptBetweenCalls)
{
    StartServer(TestCertificates::Get().trusted());
    Answer first = Answer::Json("{}");
    // The second request must send back only name and value, without the Path and Secure
    // attributes.
    first.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc123; Path=/; Secure")));
    server->Script({first, Answer::Json("{}")});
    QString except;
    Post(kBody, QStringLiteral("AuthorizeUser"), except);
    Post(kBody, QStringLiteral("GetMerchantList"), except);
    ASSERT_EQ(server->Requests().size(), 2u);
    EXPECT_FALSE(server->Requests()[0].headers.contains("cookie"));
    EXPECT_EQ(server->Requests()[1].headers.value("cookie"), "session=abc123");
}

TEST_F(TransportTest, AttemptsAreOneSecondApart)
{
    settings.retryPauseMs = 1000;
    StartServer(TestCertificates::Get().trusted());
    server->Script({Answer::Status(500)});
    QElapsedTimer clock;
    clock.start();
    QString except;
    Post(kBody, QStringLiteral("AuthorizeUser"), except);
    // A pause follows every failed attempt, the last one included.
    EXPECT_GE(clock.elapsed(), 3000);
    ASSERT_EQ(server->Requests().size(), 3u);
    // atMs is when the server received each request, so attempts that follow one another are at
    // least the pause apart.
    EXPECT_GE(server->Requests()[1].atMs - server->Requests()[0].atMs, 1000);
    EXPECT_GE(server->Requests()[2].atMs - server->Requests()[1].atMs, 1000);
}

TEST_F(TransportTest, WaitKeepsEventsFlowingAndCancelEndsTheAttempts)
{
    // Both waits are 20 s. A post that ends in under 10 s therefore shows that the cancel, not a
    // timeout, ended it.
    settings.readTimeoutMs = 20000;
    settings.retryPauseMs = 20000;
    StartServer(TestCertificates::Get().trusted());
    server->Script({Answer::Silent()});
    // A timer of the window keeps running while the post waits; once the request has been waiting
    // for a few of its ticks, the user confirms the cancel, as the window's cancel button does.
    int ticksWhileWaiting = 0;
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, [&] {
        // Ticks before the request reaches the server are not counted, so the cancel falls while
        // the request waits for its answer.
        if (server->Requests().empty())
            return;
        if (++ticksWhileWaiting == 5) {
            // The flag stops further attempts, and closing the socket ends the current one; the
            // box then names the cancel as the reason.
            Transport().setCancelFlag(true);
            Transport().CloseSocket();
        }
    });
    // A 10 ms timer. Five counted ticks show that the event loop kept running during the post.
    progress.start(10);
    QElapsedTimer clock;
    clock.start();
    QString except;
    EXPECT_EQ(Post(kBody, QStringLiteral("AuthorizeUser"), except), QString());
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_GE(ticksWhileWaiting, 5);
    EXPECT_EQ(except, kExcept);
    // A cancel in the first attempt leaves one request, one log entry and no retry.
    EXPECT_EQ(server->Requests().size(), 1u);
    EXPECT_EQ(LogEntries(), 1);
    EXPECT_TRUE(LogText().contains(QStringLiteral("POST EXCEPT Запрос прерван. (Operation canceled)")));
    EXPECT_EQ(boxes, QStringList{kNoConnection + QStringLiteral("\r\nЗапрос прерван.")});
}

TEST_F(TransportTest, MissingTlsLibraryIsLookedForBesideTheProgramOnce)
{
    StartServer(TestCertificates::Get().trusted());
    QStringList folders;
    // The third hook returns false, which here leads the transport to look for the TLS library in
    // the program's folder. The fourth hook records that folder, and the fifth is left empty.
    Transport().setHooks({[this] { ++progressStops; }, [this](const QString& text) { boxes << text; },
                          [] { return false; }, [&folders](const QString& folder) { folders << folder; }, {}});
    QString except;
    EXPECT_EQ(Post(kBody, QStringLiteral("AuthorizeUser"), except), QString());
    EXPECT_EQ(except, kExcept);
    EXPECT_EQ(folders, QStringList{programDir});
    EXPECT_TRUE(Transport().InExeDirSSLibraryMode());
    // In this mode only two attempts are logged, not three. The box asking for the libraries comes
    // before the usual connection box.
    EXPECT_EQ(LogEntries(), 2);
    EXPECT_EQ(LogText().count(QStringLiteral("POST EXCEPT Не удалось загрузить библиотеку TLS. (Could not load SSL library.)")), 2);
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Не обнаружены требуемые библиотеки OpenSSL.\r\nПожалуйста, "
                                                 "разместите libeay32.dll и ssleay32.dll в папке программы и "
                                                 "перезапустите ее."),
                                  kNoConnection + QStringLiteral("\r\nНе удалось загрузить библиотеку TLS.")}));
    // No attempt reaches the server.
    EXPECT_EQ(server->Connections(), 0);
}

TEST_F(TransportTest, OtherErrorsDoNotTouchTheTlsLibrary)
{
    for (const char* message : {"Connection refused", "SSL handshake failed", "could not load the page"}) {
        SCOPED_TRACE(message);
        // Each of these messages is about something other than loading the TLS library, and the
        // call returns true for each.
        EXPECT_TRUE(Transport().HandleMissingSslLibrary(QLatin1String(message)));
    }
    EXPECT_FALSE(Transport().InExeDirSSLibraryMode());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(TransportTest, LogThatCannotBeWrittenDoesNotStopTheAttempts)
{
    // The log's folders do not exist, so its writes cannot succeed.
    ErrorLog broken(temp.filePath(QStringLiteral("no/such/folder/log.rep")), "x");
    TessoraTransport t(settings, &broken);
    // Only the box hook is set; the others stay empty.
    t.setHooks({{}, [this](const QString& text) { boxes << text; }, {}, {}, {}});
    t.LocateCertificateFiles();
    StartServer(TestCertificates::Get().trusted());
    server->Script({Answer::Status(500)});
    QString except;
    t.PostJson(kBody, server->Url(kApiPath + QStringLiteral("AuthorizeUser")), except);
    // The three attempts and the single box come out as they do with a working log.
    EXPECT_EQ(server->Requests().size(), 3u);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(kNoConnection + QStringLiteral("\r\n")));
}

} // namespace
} // namespace nimbar::test
