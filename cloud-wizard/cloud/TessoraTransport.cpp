#include "TessoraTransport.h"

#include "Dialogs.h"
#include "DriverTypes.h"
#include "EmbeddedCertificates.h"
#include "ErrorLog.h"
#include "PrivateFiles.h"
#include "QorCassa.h"
#include "SecretMask.h"

#include "QtText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSet>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <exception>

namespace nimbar {

namespace {

using common::GetResQ;

const QString kExceptMessage = QStringLiteral("Ошибка при обращении на сервер.");
const QString kCertsFolder = QStringLiteral("TessoraCerts");
const QString kCrtName = QStringLiteral("Client.crt");
const QString kKeyName = QStringLiteral("Client.key");
// The text a post fails with when no TLS library can be loaded; HandleMissingSslLibrary looks for it.
const QString kNoTlsLibrary = QStringLiteral("Could not load SSL library.");
constexpr int kMaxRedirects = 150;
// Answers are small JSON objects; anything near this size is not one.
constexpr qint64 kMaxAnswerBytes = 8 * 1024 * 1024;

// A memo's lines as the memo saves them: each line ends in CR LF.
QByteArray MemoText(QByteArray text)
{
    text.replace("\r\n", "\n");
    if (text.endsWith('\n'))
        text.chop(1);
    QByteArray out;
    for (const QByteArray& line : text.split('\n'))
        out += line + "\r\n";
    return out;
}

QString AnswerText(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QSslKey LoadPrivateKey(const QByteArray& pem, const QByteArray& passPhrase)
{
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey, passPhrase);
        if (!key.isNull())
            return key;
    }
    return {};
}

// Scheme, host and port alike (a missing port taken as the scheme's own).
bool SameOrigin(const QUrl& a, const QUrl& b)
{
    auto defaultPort = [](const QUrl& url) { return url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80; };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The TLS library's reasons as a clause: in the user's language, each once, with a small first
// letter (unless the word is an abbreviation).
QString SslErrorsText(const QList<QSslError>& errors)
{
    QStringList reasons;
    for (const QSslError& error : errors) {
        QString reason = error.errorString();
        if (reason.size() > 1 && reason[1].isLower())
            reason[0] = reason[0].toLower();
        if (!reasons.contains(reason))
            reasons << reason;
    }
    return reasons.join(u"; "_qs);
}

// A request body that Qt's HTTP layer cannot send again by itself when the connection closes before
// the service answered (the service may have taken it): it goes back to its start only once the
// answer has begun, as for a 307 or 308. The request then fails, and the attempts are the program's.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray data) : fData(std::move(data)) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    void AnswerBegun() { fAnswerBegun = true; }
    qint64 size() const override { return fData.size(); }
    bool seek(qint64 position) override { return (position >= pos() || fAnswerBegun) && QIODevice::seek(position); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::clamp(qint64(fData.size()) - pos(), qint64(0), maxSize);
        std::memcpy(data, fData.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray fData;
    bool fAnswerBegun = false;
};

// A failed request's reason as the user reads it; Qt's own words go to the log only.
QString NetworkFailureText(QNetworkReply::NetworkError error, int httpStatus)
{
    if (httpStatus >= 400)
        return GetResQ("Сервер ответил ошибкой HTTP %1.").arg(httpStatus);
    switch (error) {
    case QNetworkReply::TimeoutError:
        return GetResQ("Сервер не ответил за отведенное время.");
    case QNetworkReply::OperationCanceledError:
        return GetResQ("Запрос прерван.");
    case QNetworkReply::ConnectionRefusedError:
        return GetResQ("Сервер отклонил подключение.");
    case QNetworkReply::RemoteHostClosedError:
        return GetResQ("Сервер закрыл соединение, не ответив.");
    case QNetworkReply::HostNotFoundError:
        return GetResQ("Сервер не найден.");
    case QNetworkReply::SslHandshakeFailedError:
        return GetResQ("Не удалось установить защищенное соединение с сервером.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return GetResQ("Нет связи с сетью.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return GetResQ("Ошибка прокси-сервера.");
    default:
        return GetResQ("Ошибка обмена с сервером (%1).").arg(static_cast<int>(error));
    }
}

} // namespace

TransportSettings DefaultTransportSettings(const CloudSettings& cloud)
{
    TransportSettings s;
    s.caFile = cloud.caFile;
    s.keyPassPhrase = cloud.keyPassPhrase;
    s.programDir = QCoreApplication::applicationDirPath();
    s.privateDir = QString::fromStdString(common::UserDataHome()) + QStringLiteral("/Lorvik/Nimbar");
    return s;
}

TessoraTransport::TessoraTransport(TransportSettings settings, ErrorLog* log, QObject* parent)
    : QObject(parent), fSettings(std::move(settings)), fLog(log), fManager(new QNetworkAccessManager(this))
{
    fManager->setProxy(QNetworkProxy::NoProxy);
    fManager->setCookieJar(new QNetworkCookieJar(fManager));
    fManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

TessoraTransport::~TessoraTransport()
{
    if (fReply)
        fReply->abort();
}

void TessoraTransport::setHooks(Hooks hooks)
{
    fHooks = std::move(hooks);
}

TSendDataToHTTP TessoraTransport::SendFunc()
{
    return [this](const QString& AData, const QString& Aurl, QString& AExceptMessage) {
        return PostJson(AData, Aurl, AExceptMessage);
    };
}

void TessoraTransport::setCancelFlag(bool value)
{
    fCancelFlag = value;
    if (value && fPauseLoop)
        fPauseLoop->quit();
}

void TessoraTransport::CloseSocket()
{
    if (fReply) {
        fClosedByUs = true;
        fReply->abort();
    }
    fManager->clearConnectionCache();
}

void TessoraTransport::ErrorBox(const QString& text)
{
    if (fHooks.errorBox)
        fHooks.errorBox(text);
    else
        common::GetDialogs().message(nullptr, QGuiApplication::applicationDisplayName(), text, QMessageBox::Critical);
}

void TessoraTransport::Log(const QString& text)
{
    if (!fLog)
        return;
    // The log only helps support: a log that cannot be written must not end the attempts.
    try {
        fLog->AppendLog(text, true);
    } catch (const std::exception&) {
    }
}

QStringList TessoraTransport::ExchangeSecrets(const QString& body) const
{
    QStringList secrets = SecretValuesOf(body);
    secrets << fSettings.keyPassPhrase;
    if (fHooks.heldSecrets)
        secrets << fHooks.heldSecrets();
    return secrets;
}

void TessoraTransport::Pause(int ms)
{
    if (fCancelFlag)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    fPauseLoop = &loop;
    loop.exec();
    fPauseLoop = nullptr;
}

QString TessoraTransport::PostJson(const QString& AData, const QString& Aurl, QString& AExceptMessage)
{
    AExceptMessage.clear();
    if (fBusy) {
        // A second post from inside the wait of the first cannot be served.
        AExceptMessage = kExceptMessage;
        return {};
    }
    fBusy = true;
    const QByteArray body = AData.toUtf8();
    QString result;
    // Passwords, tokens, INNs and the login stay out of the log: by name, and wherever their values stand.
    const QStringList secrets = ExchangeSecrets(AData);
    const auto masked = [&secrets](const QString& text) { return MaskForLog(text, secrets); };
    Failure failure;
    for (int attempt = 0; attempt < 3; ++attempt) {
        AExceptMessage.clear();
        failure = {};
        if (!PostOnce(Aurl, body, result, failure)) {
            AExceptMessage = kExceptMessage;
            result.clear();
            const QString reason =
                failure.detail.isEmpty() ? failure.text : failure.text + QStringLiteral(" (") + failure.detail + u')';
            Log(QStringLiteral("POST EXCEPT %1\r\nURL=%2\r\nDATA=%3\r\nRESULT=%4")
                    .arg(masked(reason), masked(Aurl), masked(AData), masked(result)));
            if (!HandleMissingSslLibrary(failure.detail))
                break;
        }
        if (AExceptMessage.isEmpty())
            break;
        Pause(fSettings.retryPauseMs);
        if (fCancelFlag)
            break;
    }
    if (!AExceptMessage.isEmpty()) {
        if (fHooks.stopProgress)
            fHooks.stopProgress();
        CloseSocket();
        // The reason on a line of its own, so the user need not read the encrypted log.
        const QString text = GetResQ("Не удалось подключиться к серверу!");
        ErrorBox(failure.text.isEmpty() ? text : text + QStringLiteral("\r\n") + failure.text);
    } else if (const QString failed = AnswerLogText(result, secrets); !failed.isEmpty()) {
        Log(QStringLiteral("POST ANSWER\r\nURL=%1\r\nDATA=%2\r\nRESULT=%3").arg(masked(Aurl), masked(AData), failed));
    }
    fBusy = false;
    return result;
}

bool TessoraTransport::MakeTlsConfiguration(QSslConfiguration& configuration, Failure& failure)
{
    configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setPeerVerifyDepth(2);
    if (!fSettings.caFile.isEmpty()) {
        // The system's store is read once: parsing it blocks the window for a moment.
        if (fTrustedCas.isEmpty()) {
            const QList<QSslCertificate> extra = QSslCertificate::fromPath(fSettings.caFile, QSsl::Pem);
            if (extra.isEmpty()) {
                failure = {GetResQ("Не удалось прочитать сертификаты удостоверяющих центров из файла %1.").arg(fSettings.caFile),
                           QStringLiteral("Could not load CA certificates from %1").arg(fSettings.caFile)};
                return false;
            }
            fTrustedCas = QSslConfiguration::systemCaCertificates() + extra;
        }
        configuration.setCaCertificates(fTrustedCas);
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(fCertFileName, QSsl::Pem);
    if (certificates.isEmpty()) {
        failure = {GetResQ("Не удалось прочитать сертификат клиента %1.").arg(fCertFileName),
                   QStringLiteral("Could not load certificate %1").arg(fCertFileName)};
        return false;
    }
    QFile keyFile(fKeyFileName);
    const QSslKey key = keyFile.open(QIODevice::ReadOnly)
                            ? LoadPrivateKey(keyFile.readAll(), fSettings.keyPassPhrase.toUtf8())
                            : QSslKey();
    if (key.isNull()) {
        failure = {GetResQ("Не удалось открыть закрытый ключ %1: проверьте его пароль.").arg(fKeyFileName),
                   QStringLiteral("Could not load private key %1, check the pass phrase").arg(fKeyFileName)};
        return false;
    }
    configuration.setLocalCertificate(certificates.first());
    configuration.setPrivateKey(key);
    return true;
}

bool TessoraTransport::PostOnce(const QString& url, const QByteArray& body, QString& answer, Failure& failure)
{
    const bool tls = fHooks.tlsAvailable ? fHooks.tlsAvailable() : QSslSocket::supportsSsl();
    if (!tls) {
        failure = {GetResQ("Не удалось загрузить библиотеку TLS."), kNoTlsLibrary};
        return false;
    }
    QSslConfiguration configuration;
    if (!MakeTlsConfiguration(configuration, failure))
        return false;

    // Redirects are followed here, within the service's own origin only: elsewhere the body with
    // the password would be posted and the client certificate shown to a stranger.
    const QUrl origin(url);
    QUrl target = origin;
    bool post = true;
    QSet<QString> sent;
    for (int redirects = 0;; ++redirects) {
        sent.insert(RequestKey(post, target));
        Reply reply;
        if (!Exchange(target, post ? &body : nullptr, configuration, reply, failure))
            return false;
        if (reply.redirect.isEmpty()) {
            answer = reply.text;
            return true;
        }
        if (fCancelFlag) {
            failure = {NetworkFailureText(QNetworkReply::OperationCanceledError, 0), QStringLiteral("Operation canceled")};
            return false;
        }
        const QUrl next = target.resolved(reply.redirect);
        if (!SameOrigin(origin, next)) {
            failure = {GetResQ("Переадресация на другой сервер отклонена: %1").arg(next.toString()),
                       QStringLiteral("Redirect to another origin refused: %1").arg(next.toString())};
            return false;
        }
        // 307 and 308 keep the method and the body; the others turn a POST into a GET.
        post = post && (reply.status == 307 || reply.status == 308);
        // A request the service has already answered with a redirect would be answered so again.
        if (redirects == kMaxRedirects || sent.contains(RequestKey(post, next))) {
            failure = {GetResQ("Сервер переадресует запрос по кругу: %1").arg(next.toString()),
                       QStringLiteral("Redirect loop at %1").arg(next.toString())};
            return false;
        }
        target = next;
    }
}

QString TessoraTransport::RequestKey(bool post, const QUrl& url) const
{
    QStringList cookies;
    for (const QNetworkCookie& cookie : fManager->cookieJar()->cookiesForUrl(url))
        cookies << QString::fromLatin1(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    return (post ? u"POST "_qs : u"GET "_qs) + url.toString(QUrl::FullyEncoded) + u'\n' + cookies.join(u"; "_qs);
}

bool TessoraTransport::Exchange(const QUrl& url, const QByteArray* body, const QSslConfiguration& configuration,
                                Reply& out, Failure& failure)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(configuration);
    request.setRawHeader("Accept",
                         "text/html,application/xhtml+xml,application/xml,application/json;q=0.9,*/*;q=0.8");
    request.setRawHeader("Accept-Charset", "utf-8");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(fSettings.readTimeoutMs);

    // Each request on a connection of its own, so that a connection closed after the request went
    // out always means that the service may have taken it: never sent again but by a new attempt.
    fManager->clearConnectionCache();
    QNetworkReply* reply;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto* data = new OneShotBody(*body);
        reply = fManager->post(request, data);
        data->setParent(reply);
        connect(reply, &QNetworkReply::metaDataChanged, data, [data] { data->AnswerBegun(); });
    } else {
        reply = fManager->get(request);
    }
    fReply = reply;
    fClosedByUs = false;
    bool tooLarge = false;
    QList<QSslError> sslErrors;
    connect(reply, &QNetworkReply::sslErrors, reply, [&sslErrors](const QList<QSslError>& errors) { sslErrors = errors; });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64) {
        if (received > kMaxAnswerBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    fReply = nullptr;
    QObject::disconnect(reply, &QNetworkReply::downloadProgress, nullptr, nullptr);
    QObject::disconnect(reply, &QNetworkReply::sslErrors, nullptr, nullptr);
    reply->deleteLater();

    if (tooLarge) {
        failure = {GetResQ("Ответ сервера длиннее %1 байт.").arg(kMaxAnswerBytes),
                   QStringLiteral("The answer is larger than %1 bytes").arg(kMaxAnswerBytes)};
        return false;
    }
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError) {
        if (IsRedirect(out.status))
            out.redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        out.text = AnswerText(reply->readAll());
        return true;
    }
    if (out.status >= 400) {
        // The service refused and said why: its answer, which the page shows.
        const QString text = AnswerText(reply->readAll());
        if (!ServiceErrorMessage(text).isEmpty()) {
            out.text = text;
            return true;
        }
    }
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError:
        if (fClosedByUs)
            break;
        // Qt ends a transfer that stayed silent past its time-out as if it had been cancelled.
        failure = {NetworkFailureText(QNetworkReply::TimeoutError, 0), QStringLiteral("Read timed out.")};
        return false;
    case QNetworkReply::ContentReSendError:
        // The connection closed after the request went out; Qt's HTTP layer would have sent it again.
        failure = {NetworkFailureText(QNetworkReply::RemoteHostClosedError, 0),
                   QStringLiteral("Connection closed after the request was sent")};
        return false;
    case QNetworkReply::SslHandshakeFailedError:
        if (sslErrors.isEmpty())
            break;
        // Why the service's certificate was not trusted: the user's to act on, not only support's.
        failure = {GetResQ("Не удалось установить защищенное соединение с сервером: %1.").arg(SslErrorsText(sslErrors)),
                   reply->errorString()};
        return false;
    default:
        break;
    }
    failure = {NetworkFailureText(reply->error(), out.status), reply->errorString()};
    return false;
}

bool TessoraTransport::HandleMissingSslLibrary(const QString& message)
{
    const QString upper = message.toUpper();
    if (!upper.contains(QStringLiteral("NOT LOAD")) || !upper.contains(QStringLiteral("SSL LIBRARY")))
        return true;
    if (!fInExeDirSSLibraryMode) {
        fInExeDirSSLibraryMode = true;
        if (fHooks.loadTlsFrom)
            fHooks.loadTlsFrom(fSettings.programDir);
        else
            QCoreApplication::addLibraryPath(fSettings.programDir);
        return true;
    }
    ErrorBox(QStringLiteral("Не обнаружены требуемые библиотеки OpenSSL.\r\nПожалуйста, разместите libeay32.dll и "
                            "ssleay32.dll в папке программы и перезапустите ее."));
    return false;
}

bool TessoraTransport::SaveKeys(const QString& APath, int* systemError)
{
    int error = 0;
    const bool ok = WritePrivateFile(APath + u'/' + kCrtName, MemoText(EmbeddedClientCrt()), error) &&
                    WritePrivateFile(APath + u'/' + kKeyName, MemoText(EmbeddedClientKey()), error);
    if (!ok && systemError)
        *systemError = error;
    return ok;
}

void TessoraTransport::LocateCertificateFiles()
{
    fCertFileName.clear();
    fKeyFileName.clear();
    // The program's own folder wins over its subfolder.
    for (const QString& folder : {fSettings.programDir + u'/' + kCertsFolder, fSettings.programDir}) {
        if (QFileInfo::exists(folder + u'/' + kCrtName))
            fCertFileName = folder + u'/' + kCrtName;
        if (QFileInfo::exists(folder + u'/' + kKeyName))
            fKeyFileName = folder + u'/' + kKeyName;
    }
    if (!fCertFileName.isEmpty() && !fKeyFileName.isEmpty())
        return;

    const QString folder = TempDirectory() + u'/' + kCertsFolder;
    auto hex = [](int code) { return QString::number(code, 16).toUpper(); };
    try {
        int error = 0;
        if (!MakePrivateDir(folder, error))
            ErrorBox(QStringLiteral("Ошибка создания сертификата %1").arg(hex(error)));
        if (!SaveKeys(folder, &error))
            ErrorBox(QStringLiteral("Ошибка хранения сертификата %1").arg(hex(error)));
    } catch (const std::exception& e) {
        ErrorBox(QStringLiteral("Ошибка сертификата!\r\n") + QString::fromUtf8(e.what()));
    }
    if (fKeyFileName.isEmpty())
        fKeyFileName = folder + u'/' + kKeyName;
    if (fCertFileName.isEmpty())
        fCertFileName = folder + u'/' + kCrtName;
}

} // namespace nimbar

#include "moc_TessoraTransport.cpp"
