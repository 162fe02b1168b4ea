/*
 * Builds the TLS test certificates by writing an openssl configuration into a temporary folder and
 * running the openssl tool once per step. Get makes one shared instance on its first call. The
 * constructor writes the configuration, then Make builds the trusted set and, only if that worked,
 * the other set. Within Make the steps run in order, CA first, because each step reads files that
 * earlier steps wrote. Run stops the chain at the first failure and keeps the reason in fError.
 * Serial numbers come from one counter shared by both sets.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>

namespace nimbar::test {

namespace {

const char kConfig[] = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = unused
[ca_ext]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server_ext]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
[client_ext]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = clientAuth
)";

} // namespace

const TestCertificates& TestCertificates::Get()
{
    // A function-local static is built once, on the first call. A failure therefore stays recorded
    // for every later caller.
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates()
{
    fConfig = fDir.filePath(QStringLiteral("openssl.cnf"));
    QFile config(fConfig);
    // On failure no set is made, so ok() reports false with this reason.
    if (!config.open(QIODevice::WriteOnly) || config.write(kConfig) < 0) {
        fError = QStringLiteral("cannot write the openssl configuration");
        return;
    }
    config.close();
    // The other set is tried only after the trusted one succeeded, so fError always holds the
    // reason of the first failure.
    if (Make(QStringLiteral("trusted"), fTrusted))
        Make(QStringLiteral("other"), fOther);
}

bool TestCertificates::Run(const QStringList& arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(fDir.path());
    openssl.start(QStringLiteral("openssl"), arguments);
    // A run fails when it does not end within 60 seconds, crashes, or exits with a nonzero code.
    // The error message keeps the arguments and openssl's standard error output.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        fError = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.join(u' '), QString::fromLocal8Bit(openssl.readAllStandardError()));
        return false;
    }
    return true;
}

bool TestCertificates::Make(const QString& prefix, CertificateSet& set)
{
    // Every file of a set is named after the prefix; for example, prefix trusted gives
    // trusted-ca.crt, trusted-server.key and so on in the temporary folder.
    const QString p = fDir.filePath(prefix);
    const QString caKey = p + QStringLiteral("-ca.key");
    set.caCrt = p + QStringLiteral("-ca.crt");
    set.serverCrt = p + QStringLiteral("-server.crt");
    set.serverKey = p + QStringLiteral("-server.key");
    set.clientCrt = p + QStringLiteral("-Client.crt");
    set.clientKey = p + QStringLiteral("-Client.key");
    const QString serverCsr = p + QStringLiteral("-server.csr");
    const QString clientCsr = p + QStringLiteral("-client.csr");
    const QString clientPem = p + QStringLiteral("-client.pem");
    // openssl's pass: form, which gives the client key's passphrase on the command line.
    const QString pass = QStringLiteral("pass:") + QLatin1String(kClientKeyPass);
    // Options for a new unencrypted P-256 key, used for the CA key and the server key.
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // Signs a request with this set's CA for two days. Each call takes the next serial from the
    // shared counter, so the trusted server gets 1, the trusted client 2, the other server 3 and
    // the other client 4.
    auto sign = [&](const QString& csr, const QString& out, const QString& extensions) {
        return Run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr, QStringLiteral("-CA"),
                    set.caCrt, QStringLiteral("-CAkey"), caKey, QStringLiteral("-set_serial"),
                    QString::number(fSerial++), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-out"),
                    out, QStringLiteral("-extfile"), fConfig, QStringLiteral("-extensions"), extensions});
    };
    // The trusted client's key is RSA, the other's EC: both kinds of encrypted key get loaded.
    const QStringList clientKeyAlgorithm =
        prefix == QStringLiteral("trusted")
            ? QStringList{QStringLiteral("-algorithm"), QStringLiteral("RSA"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("rsa_keygen_bits:2048")}
            : QStringList{QStringLiteral("-algorithm"), QStringLiteral("EC"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1")};
    // The steps are chained with &&, so the first failure skips the rest. In order: the
    // self-signed CA, the server key and request, the server certificate, the AES-256-CBC
    // encrypted client key, the client request signed with that key, and the client certificate
    // written to the intermediate pem.
    const bool made =
        Run(QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-config"), fConfig} + ec +
            QStringList{QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), set.caCrt, QStringLiteral("-days"),
                        QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=%1 test CA").arg(prefix),
                        QStringLiteral("-extensions"), QStringLiteral("ca_ext")}) &&
        Run(QStringList{QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-config"), fConfig} + ec +
            QStringList{QStringLiteral("-keyout"), set.serverKey, QStringLiteral("-out"), serverCsr,
                        QStringLiteral("-subj"), QStringLiteral("/CN=localhost")}) &&
        sign(serverCsr, set.serverCrt, QStringLiteral("server_ext")) &&
        Run(QStringList{QStringLiteral("genpkey")} + clientKeyAlgorithm +
            QStringList{QStringLiteral("-aes-256-cbc"), QStringLiteral("-pass"), pass, QStringLiteral("-out"),
                        set.clientKey}) &&
        Run({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-config"), fConfig, QStringLiteral("-key"),
             set.clientKey, QStringLiteral("-passin"), pass, QStringLiteral("-out"), clientCsr, QStringLiteral("-subj"),
             QStringLiteral("/CN=%1 test client").arg(prefix)}) &&
        sign(clientCsr, clientPem, QStringLiteral("client_ext"));
    // Run has already put the reason in fError.
    if (!made)
        return false;

    // The certificate file as the service hands it out: bag attributes, subject and issuer, then PEM.
    QFile pem(clientPem), crt(set.clientCrt);
    if (!pem.open(QIODevice::ReadOnly) || !crt.open(QIODevice::WriteOnly)) {
        fError = QStringLiteral("cannot write %1").arg(set.clientCrt);
        return false;
    }
    // The text lines come before the PEM; for prefix other they read friendlyName: other test
    // client, subject=CN = other test client and issuer=CN = other test CA.
    crt.write(QStringLiteral("Bag Attributes\n    localKeyID: 01 00 00 00 \n    friendlyName: %1 test client\n"
                             "subject=CN = %1 test client\nissuer=CN = %1 test CA\n")
                  .arg(prefix)
                  .toUtf8());
    // The PEM follows unchanged after the text lines.
    crt.write(pem.readAll());
    return true;
}

} // namespace nimbar::test
