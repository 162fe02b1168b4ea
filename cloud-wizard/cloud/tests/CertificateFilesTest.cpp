#include "TessoraTransport.h"

#include "CloudSettings.h"
#include "Dialogs.h"
#include "EmbeddedCertificates.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace nimbar {
namespace {

int Mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CertificateFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.programDir = temp.filePath(QStringLiteral("program"));
        settings.privateDir = temp.filePath(QStringLiteral("home/.local/share/Lorvik/Nimbar"));
        ASSERT_TRUE(QDir().mkpath(settings.programDir + QStringLiteral("/TessoraCerts")));
    }

    void Put(const QString& relative, const QByteArray& text = "x")
    {
        QFile f(settings.programDir + u'/' + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    TessoraTransport& Located()
    {
        transport = std::make_unique<TessoraTransport>(settings, nullptr);
        transport->setHooks({{}, [this](const QString& text) { boxes << text; }, {}, {}, {}});
        transport->LocateCertificateFiles();
        return *transport;
    }

    QTemporaryDir temp;
    TransportSettings settings;
    std::unique_ptr<TessoraTransport> transport;
    QStringList boxes;
};

TEST_F(CertificateFilesTest, ProgramFolderWinsOverItsSubfolder)
{
    Put(QStringLiteral("Client.crt"));
    Put(QStringLiteral("TessoraCerts/Client.crt"));
    Put(QStringLiteral("TessoraCerts/Client.key"));
    TessoraTransport& t = Located();
    EXPECT_EQ(t.CertFileName(), settings.programDir + QStringLiteral("/Client.crt"));
    EXPECT_EQ(t.KeyFileName(), settings.programDir + QStringLiteral("/TessoraCerts/Client.key"));
    EXPECT_FALSE(QFileInfo::exists(settings.privateDir));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(CertificateFilesTest, MissingFilesComeFromTheBuiltInTextsInTheUsersOwnFolder)
{
    Put(QStringLiteral("Client.crt"));
    TessoraTransport& t = Located();
    const QString folder = settings.privateDir + QStringLiteral("/TessoraCerts");
    EXPECT_EQ(t.TempDirectory(), settings.privateDir);
    EXPECT_EQ(t.CertFileName(), settings.programDir + QStringLiteral("/Client.crt"));
    EXPECT_EQ(t.KeyFileName(), folder + QStringLiteral("/Client.key"));
    // Both texts are written, readable by their owner only.
    EXPECT_EQ(Mode(folder), 0700);
    EXPECT_EQ(Mode(folder + QStringLiteral("/Client.key")), 0600);
    EXPECT_EQ(Mode(folder + QStringLiteral("/Client.crt")), 0600);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("Client.crt"), QStringLiteral("Client.key")}));
}

TEST_F(CertificateFilesTest, BuiltInFilesAreCrLfTextsTheDefaultPassPhraseOpens)
{
    TessoraTransport& t = Located();
    const QByteArray crt = Read(t.CertFileName());
    const QByteArray key = Read(t.KeyFileName());
    EXPECT_TRUE(crt.startsWith("Bag Attributes\r\n"));
    EXPECT_EQ(crt.count("\r\n"), crt.count('\n'));
    EXPECT_EQ(key.count("\r\n"), 30);
    EXPECT_TRUE(key.startsWith("-----BEGIN ENCRYPTED PRIVATE KEY-----\r\n"));
    EXPECT_TRUE(key.endsWith("-----END ENCRYPTED PRIVATE KEY-----\r\n"));
    EXPECT_EQ(QSslCertificate::fromData(crt).size(), 1);
    EXPECT_FALSE(QSslKey(key, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, CloudSettings().keyPassPhrase.toUtf8()).isNull());
}

TEST_F(CertificateFilesTest, ExistingFolderIsNarrowedToTheOwner)
{
    const QString folder = settings.privateDir + QStringLiteral("/TessoraCerts");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    Located();
    EXPECT_EQ(Mode(folder), 0700);
}

TEST_F(CertificateFilesTest, FolderThatCannotBeMadeIsReportedWithTheSystemCode)
{
    // A file where a folder should be: ENOTDIR (20, 14 hex), also for the root user.
    settings.privateDir = temp.filePath(QStringLiteral("blocker"));
    QFile blocker(settings.privateDir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TessoraTransport& t = Located();
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Ошибка создания сертификата 14"),
                                  QStringLiteral("Ошибка хранения сертификата 14")}));
    EXPECT_EQ(t.CertFileName(), settings.privateDir + QStringLiteral("/TessoraCerts/Client.crt"));
    EXPECT_EQ(t.KeyFileName(), settings.privateDir + QStringLiteral("/TessoraCerts/Client.key"));
}

TEST_F(CertificateFilesTest, SaveKeysReportsFailure)
{
    TessoraTransport t(settings, nullptr);
    int error = 0;
    EXPECT_FALSE(t.SaveKeys(temp.filePath(QStringLiteral("absent")), &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(t.SaveKeys(temp.path(), &error));
    EXPECT_EQ(Read(temp.filePath(QStringLiteral("Client.key"))).replace("\r\n", "\n"), EmbeddedClientKey());
}

TEST_F(CertificateFilesTest, WithoutAHookTheBoxGoesThroughTheDialogs)
{
    common::RecordingDialogs dialogs;
    common::ScopedDialogs scope(dialogs);
    settings.privateDir = temp.filePath(QStringLiteral("blocker"));
    QFile blocker(settings.privateDir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TessoraTransport(settings, nullptr).LocateCertificateFiles();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Ошибка создания сертификата 14"));
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
}

} // namespace
} // namespace nimbar
