#pragma once
// The HTTPS JSON transport of the wizard: POST with the client certificate, three attempts a second
// apart, each failure logged. Runs on the GUI thread; while it waits a local event loop keeps the
// window responsive, and the cancel flag ends the attempts. Destroy it with deleteLater, never from
// inside one of its waits.
#include "CloudSettings.h"
#include "QorCassa.h"

#include <QObject>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class QSslConfiguration;

namespace nimbar {

class ErrorLog;

struct TransportSettings {
    QString caFile;         // PEM certificates trusted besides the system's store; empty: the store only
    QString keyPassPhrase;  // opens the client's private key
    QString programDir;     // searched for "Client.crt" and "Client.key"
    QString privateDir;     // the user's own folder for the built-in files (TempDirectory)
    int readTimeoutMs = 25000;
    int retryPauseMs = 1000;
};

// The program's folder and the user's data folder "Lorvik/Nimbar", with the CA file and the pass
// phrase of the settings.
TransportSettings DefaultTransportSettings(const CloudSettings& cloud);

class TessoraTransport : public QObject {
    Q_OBJECT
public:
    // The window's side of a failure: stop its progress timer, show a message box with the
    // application's title and the error icon (common::GetDialogs() when errorBox is not set).
    struct Hooks {
        std::function<void()> stopProgress;
        std::function<void(const QString& text)> errorBox;
        // Whether TLS can be used at all; QSslSocket::supportsSsl by default.
        std::function<bool()> tlsAvailable;
        // Makes the TLS library be looked for in the given folder; adds it to the plugin paths by default.
        std::function<void(const QString& folder)> loadTlsFrom;
        // The secrets the wizard holds (login, password, tokens), kept out of the log wherever they stand.
        std::function<QStringList()> heldSecrets;
    };

    // log may be null; entries then go nowhere.
    TessoraTransport(TransportSettings settings, ErrorLog* log, QObject* parent = nullptr);
    ~TessoraTransport() override;

    void setHooks(Hooks hooks);

    // Posts AData (UTF-8) to Aurl and returns the answer; AExceptMessage is empty on success,
    // "Ошибка при обращении на сервер." when every attempt failed (then the error box is shown,
    // with the last attempt's reason). A refusal the service explains with its ErrorMessage, whatever
    // its HTTP status, is its answer.
    QString PostJson(const QString& AData, const QString& Aurl, QString& AExceptMessage);
    // PostJson bound to this object, for the engine's SendTessoraFunc.
    TSendDataToHTTP SendFunc();

    // Chooses the certificate and key files: program folder, then its "TessoraCerts" subfolder,
    // else the built-in texts written to TempDirectory()/TessoraCerts.
    void LocateCertificateFiles();
    // Writes the built-in certificate and key to APath ("Client.crt", "Client.key"; CR LF lines,
    // owner-only). False on any error; systemError then holds errno.
    bool SaveKeys(const QString& APath, int* systemError = nullptr);
    // The user's own folder that takes the built-in certificate files.
    QString TempDirectory() const { return fSettings.privateDir; }
    // Reacts to an error text that says the TLS library is missing; false = stop the attempts.
    bool HandleMissingSslLibrary(const QString& message);

    // The window's cancel flag: set on a confirmed cancel, cleared when an operation starts.
    bool CancelFlag() const { return fCancelFlag; }
    void setCancelFlag(bool value);
    // Ends the running request (it fails with an error).
    void CloseSocket();
    bool IsBusy() const { return fBusy; }

    const QString& CertFileName() const { return fCertFileName; }
    const QString& KeyFileName() const { return fKeyFileName; }
    bool InExeDirSSLibraryMode() const { return fInExeDirSSLibraryMode; }

private:
    // Why an attempt failed: in the user's words, and in those of Qt or the TLS library for the log.
    struct Failure {
        QString text;
        QString detail;
    };
    // One request's outcome: its status and answer, and where a redirect leads (empty: none).
    struct Reply {
        int status = 0;
        QUrl redirect;
        QString text;
    };
    // One attempt: the request and the redirects it is given within the service's origin.
    bool PostOnce(const QString& url, const QByteArray& body, QString& answer, Failure& failure);
    // One request, the body (POST) or none (GET) sent once; false when no answer came.
    bool Exchange(const QUrl& url, const QByteArray* body, const QSslConfiguration& configuration, Reply& out,
                  Failure& failure);
    // A request as the service sees it: method, address and cookies.
    QString RequestKey(bool post, const QUrl& url) const;
    bool MakeTlsConfiguration(QSslConfiguration& configuration, Failure& failure);
    void Pause(int ms);
    // What the log must not show of an exchange: the held secrets, the key's pass phrase and the
    // request's own secrets and login.
    QStringList ExchangeSecrets(const QString& body) const;
    void Log(const QString& text);
    void ErrorBox(const QString& text);

    TransportSettings fSettings;
    ErrorLog* fLog;
    Hooks fHooks;
    QNetworkAccessManager* fManager;
    QPointer<QNetworkReply> fReply;
    QList<QSslCertificate> fTrustedCas; // the system's store and the CA file, once read
    QEventLoop* fPauseLoop = nullptr;
    QString fCertFileName;
    QString fKeyFileName;
    bool fInExeDirSSLibraryMode = false;
    bool fCancelFlag = false;
    bool fBusy = false;
    bool fClosedByUs = false;
};

} // namespace nimbar
