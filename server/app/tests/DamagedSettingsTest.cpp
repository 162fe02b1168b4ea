// A settings file that does not read whole, as Halvex meets it at start: the program says so and
// serves with its defaults, and the file with the entries of the other programs stays byte for byte.
#include "RegistryKey.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Quorbin's, Halvex's and Nimbar's entries, with a quote left open in the middle.
const QByteArray kDamaged = "[SOFTWARE/Lorvik/Tests/Vontel/A4/Param]\n"
                            "MainForm.PageIndex=int:12\n"
                            "MainForm.Memo=\"str:left open\n"
                            "MainForm.Font=str:Mono\n"
                            "\n"
                            "[SOFTWARE/Lorvik/Vontel/A4/Params]\n"
                            "TCPPort=int:2002\n"
                            "CloseTimeout=int:10\n"
                            "\n"
                            "[Software/Lorvik/Nimbar]\n"
                            "Login=str:user@example.ru\n";

TEST(HalvexDamagedSettings, ProgramStartsSaysSoAndKeepsTheFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString config = folder.filePath("config");
    const QString file = config + "/Lorvik/registry.ini";
    ASSERT_TRUE(QDir().mkpath(config + "/Lorvik"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kDamaged);
    }
    ASSERT_TRUE(QDir().mkpath(folder.filePath("run")));
    QFile::setPermissions(folder.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();

    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_DATA_HOME", folder.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", folder.filePath("run"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    server.setProcessEnvironment(env);
    server.setReadChannel(QProcess::StandardError);
    // A start that saves its settings: the TCP port from the command line.
    server.start(HALVEX_PROGRAM, {QString("/t%1").arg(port)});
    ASSERT_TRUE(server.waitForStarted(10000));

    // Serving TCP means the window applied the settings and saved them.
    bool listening = false;
    for (int i = 0; i < 500 && !listening && server.state() == QProcess::Running; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        listening = socket.waitForConnected(1000);
        if (!listening) server.waitForFinished(20);
    }
    EXPECT_TRUE(listening);
    server.terminate();
    if (!server.waitForFinished(10000)) {
        server.kill();
        server.waitForFinished(5000);
    }
    const QString errors = QString::fromUtf8(server.readAllStandardError());
    EXPECT_EQ(errors.count(file), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("строке 3"))) << errors.toStdString();

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kDamaged);
    EXPECT_EQ(QDir(config + "/Lorvik").entryList(QDir::Files), QStringList{"registry.ini"});
}

} // namespace
