// nimbar-logreader: prints the text of a Nimbar error log for support.
#include "ErrorLog.h"
#include "LogSettings.h"
#include "QtText.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>

// Exits with 0 when the text was written and 1 on a file, read or output error. It exits with 2
// when there is not exactly one log argument.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nimbar-logreader"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Decrypts a Nimbar error log (ERROR_LOG_Nimbar.rep) and writes its text, UTF-8, to standard output.\n"
        "The pass string is the wizard's setting LogPassString, or the first line of --pass-file."));
    parser.addHelpOption();
    const QCommandLineOption passFile(QStringLiteral("pass-file"),
                                      QStringLiteral("Read the pass string from the first line of <file>."),
                                      QStringLiteral("file"));
    parser.addOption(passFile);
    parser.addPositionalArgument(QStringLiteral("log"), QStringLiteral("The encrypted log file."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    try {
        std::string pass;
        if (parser.isSet(passFile)) {
            QFile f(parser.value(passFile));
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "nimbar-logreader: %s: %s\n", qPrintable(f.fileName()), qPrintable(f.errorString()));
                return 1;
            }
            QByteArray line = f.readLine();
            // Strips CRLF or LF, so a pass file saved with either line end gives the same pass
            // string.
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            // The file is read as UTF-8 and turned into the ANSI bytes the wizard keeps, matching
            // the key the log was written with.
            pass = common::QStringToCp1251(QString::fromUtf8(line)).toStdString();
        } else {
            pass = nimbar::LogPassString();
        }
        const QString fileName = parser.positionalArguments().constFirst();
        // Checked here because ReadText treats a missing file as an empty log and would print
        // nothing with exit 0.
        if (!QFile::exists(fileName)) {
            std::fprintf(stderr, "nimbar-logreader: %s: no such file\n", qPrintable(fileName));
            return 1;
        }
        const QByteArray text = nimbar::ErrorLog(fileName, pass).ReadText().toUtf8();
        std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
        // A failed flush of standard output, such as to a closed pipe, gives exit 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nimbar-logreader: %s\n", e.what());
        return 1;
    }
}
