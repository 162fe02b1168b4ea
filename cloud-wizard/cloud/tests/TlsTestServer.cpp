/*
 * Implements the HTTPS test server. Each accepted connection becomes an encrypting socket with the
 * shared configuration, and its bytes collect in a per-socket buffer. Every complete request is
 * parsed, recorded and answered from the script. The buffer map doubles as the list of live
 * sockets: an entry is removed on disconnect, and the destructor aborts whatever remains.
 */
#include "TlsTestServer.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>

namespace nimbar::test {

namespace {

QByteArray ReadFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The reason phrase for the status line; any status not listed gets the word Status.
QByteArray Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

TlsTestServer::TlsTestServer(const CertificateSet& serverSet, const CertificateSet& clientCaSet)
{
    fConfiguration = QSslConfiguration::defaultConfiguration();
    fConfiguration.setProtocol(QSsl::TlsV1_2OrLater);
    fConfiguration.setLocalCertificateChain(QSslCertificate::fromPath(serverSet.serverCrt));
    // The server key is read as EC, which matches the P-256 keys the certificate sets make.
    fConfiguration.setPrivateKey(QSslKey(ReadFile(serverSet.serverKey), QSsl::Ec));
    fConfiguration.setCaCertificates(QSslCertificate::fromPath(clientCaSet.caCrt));
    fConfiguration.setPeerVerifyMode(QSslSocket::VerifyPeer); // a client without our CA's certificate is refused
    // The clock that each request's atMs is measured from.
    fClock.start();
}

TlsTestServer::~TlsTestServer()
{
    for (QSslSocket* socket : fBuffers.keys())
        socket->abort();
}

bool TlsTestServer::Start()
{
    // Port 0 lets the system pick a free port, which Url reads back through serverPort.
    return listen(QHostAddress::LocalHost, 0);
}

QString TlsTestServer::Url(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path);
}

Answer TlsTestServer::NextAnswer()
{
    // An empty script answers every request with 200 and an empty JSON object.
    if (fScript.empty())
        return Answer::Json("{}");
    Answer answer = fScript.front();
    // The last answer is never removed, so it repeats; a script {Drop, Json} drops the first
    // request and answers all the rest with the JSON.
    if (fScript.size() > 1)
        fScript.erase(fScript.begin());
    return answer;
}

void TlsTestServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    ++fConnections;
    // The empty buffer marks the socket as live until it disconnects.
    fBuffers.insert(socket, {});
    socket->setSslConfiguration(fConfiguration);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { OnReadable(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        fBuffers.remove(socket);
        // Deleted later because this runs inside the socket's own signal.
        socket->deleteLater();
    });
    socket->startServerEncryption();
}

void TlsTestServer::OnReadable(QSslSocket* socket)
{
    QByteArray& buffer = fBuffers[socket];
    buffer += socket->readAll();
    // A connection kept open may bring the next request with the same read.
    for (;;) {
        // A request is handled only once its whole header has arrived; otherwise the code waits
        // for more bytes.
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RecordedRequest request;
        // Lines are split on LF, and trimming removes the CR. The first line gives the method and
        // path, e.g. POST /x HTTP/1.1.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.path = start.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Lines without a colon, or starting with one, are skipped. A repeated name keeps its
            // last value.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Without Content-Length the body is taken as empty.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // If the body is incomplete, the header is parsed again when more bytes come; for example,
        // a header ending at 100 with length 20 needs 124 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // Removing the handled request lets the loop take a second one that is already buffered.
        buffer.remove(0, headerEnd + 4 + length);
        request.clientCertificate = socket->peerCertificate();
        request.atMs = fClock.elapsed();
        fRequests.push_back(request);

        const Answer answer = NextAnswer();
        switch (answer.kind) {
        case Answer::Kind::Silent:
            // Requests still buffered stay unread until the next readyRead.
            return;
        case Answer::Kind::Drop:
            socket->abort();
            return;
        case Answer::Kind::Respond:
            break;
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + Reason(answer.status) + "\r\n";
        reply += "Content-Type: application/json; charset=utf-8\r\n";
        reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        // Script headers follow the fixed ones.
        for (const auto& [name, value] : answer.headers)
            reply += name + ": " + value + "\r\n";
        reply += "\r\n" + answer.body;
        socket->write(reply);
    }
}

} // namespace nimbar::test
