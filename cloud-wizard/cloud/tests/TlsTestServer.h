#pragma once
// An HTTPS server on loopback for the transport tests: TLS with a required client certificate,
// HTTP/1.1 requests recorded, answers taken from a script in order (the last one repeats). As a
// service does, it keeps a connection open after an answer for the client's next request.
#include "TestCertificates.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>

#include <vector>

class QSslSocket;

namespace nimbar::test {

struct Answer {
    enum class Kind {
        Respond, // status, headers and body
        Drop,    // close the connection without a word
        Silent,  // keep the connection open and say nothing
    };
    Kind kind = Kind::Respond;
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static Answer Json(const QByteArray& body) { return {Kind::Respond, 200, body, {}}; }
    static Answer Drop() { return {Kind::Drop, 0, {}, {}}; }
    static Answer Silent() { return {Kind::Silent, 0, {}, {}}; }
    static Answer Status(int status) { return {Kind::Respond, status, "{}", {}}; }
    // With the short page that services send beside it.
    static Answer Redirect(int status, const QByteArray& location)
    {
        return {Kind::Respond, status, "<html><body>Moved</body></html>", {{"Location", location}}};
    }
};

struct RecordedRequest {
    QByteArray method, path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QSslCertificate clientCertificate;
    qint64 atMs = 0; // since the server started
};

class TlsTestServer : public QTcpServer {
public:
    // The server presents `serverSet`'s certificate and accepts clients of `clientCaSet`'s CA only.
    TlsTestServer(const CertificateSet& serverSet, const CertificateSet& clientCaSet);
    ~TlsTestServer() override;

    bool Start();
    QString Url(const QString& path) const;
    void Script(std::vector<Answer> answers) { fScript = std::move(answers); }

    const std::vector<RecordedRequest>& Requests() const { return fRequests; }
    int Connections() const { return fConnections; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void OnReadable(QSslSocket* socket);
    Answer NextAnswer();

    QSslConfiguration fConfiguration;
    std::vector<Answer> fScript;
    std::vector<RecordedRequest> fRequests;
    QMap<QSslSocket*, QByteArray> fBuffers;
    QElapsedTimer fClock;
    int fConnections = 0;
};

} // namespace nimbar::test
