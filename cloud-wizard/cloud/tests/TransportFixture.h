/*
 * Gives each transport test a temporary folder, the trusted client files copied into the program
 * folder, and settings that point at the trusted CA. A test starts a server with StartServer, and
 * Post then goes through a transport made on first use. The transport's hooks count progress
 * stops, collect box texts and hand over heldSecrets, so tests can check those fields and the log.
 */
#pragma once
// A transport against a TLS test server, with its log, error boxes and progress stops recorded.
#include "ErrorLog.h"
#include "TessoraTransport.h"
#include "TestCertificates.h"
#include "TlsTestServer.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace nimbar::test {

inline const QString kApiPath = QStringLiteral("/TessoraAPIService.svc/api/");

class TransportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const TestCertificates& certs = TestCertificates::Get();
        // An ASSERT in SetUp ends the test when the certificates could not be made, showing
        // openssl's reason.
        ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
        programDir = temp.filePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(programDir));
        UseClient(certs.trusted());
        settings.caFile = certs.trusted().caCrt;
        settings.keyPassPhrase = QLatin1String(TestCertificates::kClientKeyPass);
        settings.programDir = programDir;
        settings.privateDir = temp.filePath(QStringLiteral("private"));
        settings.readTimeoutMs = 5000;
        settings.retryPauseMs = 20;
    }

    // The client certificate and key the program finds in its folder.
    void UseClient(const CertificateSet& set)
    {
        // The old file is removed first because QFile::copy does not overwrite an existing file;
        // this lets a test switch to other() after SetUp.
        for (const auto& [from, to] : {std::pair{set.clientCrt, QStringLiteral("Client.crt")},
                                       std::pair{set.clientKey, QStringLiteral("Client.key")}}) {
            const QString target = programDir + u'/' + to;
            QFile::remove(target);
            ASSERT_TRUE(QFile::copy(from, target));
        }
    }

    void StartServer(const CertificateSet& serverSet)
    {
        // Whatever set the server presents, it accepts only clients of the trusted CA.
        server = std::make_unique<TlsTestServer>(serverSet, TestCertificates::Get().trusted());
        ASSERT_TRUE(server->Start());
    }

    TessoraTransport& Transport()
    {
        // The transport is built on first use, so a test can change the settings and client files
        // before its first call.
        if (!transport) {
            transport = std::make_unique<TessoraTransport>(settings, &log);
            transport->setHooks({[this] { ++progressStops; }, [this](const QString& text) { boxes << text; }, {}, {},
                                 [this] { return heldSecrets; }});
            transport->LocateCertificateFiles();
        }
        return *transport;
    }

    QString Post(const QString& body, const QString& method, QString& exceptMessage)
    {
        return Transport().PostJson(body, server->Url(kApiPath + method), exceptMessage);
    }

    QString LogText() const { return log.ReadText(); }
    // Counts the POST EXCEPT entries in the log text.
    int LogEntries() const { return int(LogText().count(QStringLiteral("POST EXCEPT "))); }

    QTemporaryDir temp;
    QString programDir;
    TransportSettings settings;
    // Declared after temp, so the folder already exists when the log takes its path.
    ErrorLog log{temp.filePath(QStringLiteral("ERROR_LOG_Nimbar.rep")), "test pass string"};
    // Declared before transport, so the transport is destroyed first and the server after it.
    std::unique_ptr<TlsTestServer> server;
    std::unique_ptr<TessoraTransport> transport;
    QStringList boxes;
    int progressStops = 0;
    // What the wizard holds, for the transport's log.
    QStringList heldSecrets;
};

} // namespace nimbar::test
