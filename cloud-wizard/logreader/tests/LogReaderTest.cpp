/*
 * Runs the built reader program, whose path comes from the NIMBAR_LOGREADER macro, on logs written
 * by ErrorLog. It checks the output and exit codes with the default pass string, with a pass file,
 * and with a missing or absent log argument.
 */
#include "ErrorLog.h"
#include "LogSettings.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nimbar {
namespace {

struct ReaderRun {
    int exitCode = -1;
    QByteArray out, err;
};

ReaderRun Reader(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral(NIMBAR_LOGREADER), arguments);
    ReaderRun r;
    // exitCode stays -1 when the process times out after 30 seconds or does not exit normally.
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

TEST(LogReader, PrintsTheLogWrittenWithTheDefaultPassString)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ERROR_LOG_Nimbar.rep"));
    ErrorLog log(file, kDefaultLogPassString);
    log.AppendLog(QStringLiteral("APP EXCEPT Ошибка чтения\r\n"), false);
    log.AppendLog(QStringLiteral("POST EXCEPT x\r\nURL=u\r\nDATA=d\r\nRESULT="), true);

    const ReaderRun r = Reader({file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The UTF-8 output must match ReadText exactly, Cyrillic included.
    EXPECT_EQ(QString::fromUtf8(r.out), log.ReadText());
    EXPECT_TRUE(r.out.contains("APP EXCEPT Ошибка чтения\r\n"));
}

TEST(LogReader, PassStringFromAFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log.rep"));
    // "другой" in the ANSI code page; the pass file holds it in UTF-8.
    ErrorLog(file, "\xE4\xF0\xF3\xE3\xEE\xE9").AppendLog(QStringLiteral("secret entry"), false);
    const QString passFile = dir.filePath(QStringLiteral("pass.txt"));
    QFile f(passFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("другой\r\n");
    f.close();

    const ReaderRun withFile = Reader({QStringLiteral("--pass-file"), passFile, file});
    EXPECT_EQ(withFile.exitCode, 0);
    EXPECT_TRUE(withFile.out.contains("secret entry"));
    const ReaderRun withDefault = Reader({file});
    // With no pass file, the reader takes its pass string from LogPassString instead, and the
    // entry must not come out.
    EXPECT_FALSE(withDefault.out.contains("secret entry"));
}

TEST(LogReader, MissingFileIsAnError)
{
    const ReaderRun r = Reader({QStringLiteral("/nonexistent/ERROR_LOG_Nimbar.rep")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("no such file"));
    // With no positional argument, showHelp exits with code 2.
    EXPECT_EQ(Reader({}).exitCode, 2);
}

} // namespace
} // namespace nimbar
