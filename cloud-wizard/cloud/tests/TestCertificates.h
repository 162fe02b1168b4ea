#pragma once
// Certificates for the TLS tests, made once per test program with the openssl command-line tool:
// two CAs, a server certificate from each (127.0.0.1 and localhost), a client certificate from
// each with an encrypted PKCS#8 key, the client's certificate file led by bag-attribute lines.
#include <QString>
#include <QTemporaryDir>

namespace nimbar::test {

struct CertificateSet {
    QString caCrt;
    QString serverCrt, serverKey; // key unencrypted
    QString clientCrt, clientKey; // key encrypted with kClientKeyPass
};

class TestCertificates {
public:
    static constexpr const char* kClientKeyPass = "123456";

    // Made on first use; a failure is reported by ok() and error().
    static const TestCertificates& Get();

    bool ok() const { return fError.isEmpty(); }
    const QString& error() const { return fError; }
    const CertificateSet& trusted() const { return fTrusted; } // the client's CA file names this CA
    const CertificateSet& other() const { return fOther; }     // a CA the client does not know

private:
    TestCertificates();
    bool Make(const QString& prefix, CertificateSet& set);
    bool Run(const QStringList& arguments);

    QTemporaryDir fDir;
    QString fConfig;
    QString fError;
    int fSerial = 1;
    CertificateSet fTrusted, fOther;
};

} // namespace nimbar::test
