#pragma once
// The wizard's error log for support: one run's failed requests and unhandled errors, RC5-encrypted
// as a whole so the file is not readable as text. Each append decrypts, adds and re-encrypts.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <string>
#include <string_view>

namespace nimbar {

class ErrorLog {
public:
    // passString: the log's pass string as ANSI (Windows-1251) bytes.
    ErrorLog(QString fileName, std::string passString);
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;
    ~ErrorLog();

    // The program's folder followed by "ERROR_LOG_Nimbar.rep".
    static QString DefaultFileName();
    const QString& LogFileName() const { return fFileName; }

    // Adds one entry; extraLines puts three empty lines after it. Throws std::runtime_error when the
    // file cannot be read or written; the caller's error handler decides what follows.
    void AppendLog(const QString& text, bool extraLines);
    // Removes the file so that a run starts a fresh log.
    void DeleteLogFile();
    // The decrypted text; empty when there is no file. Throws std::runtime_error on a read error.
    QString ReadText() const;

private:
    QString fFileName;
    std::string fPassString;
};

// One entry as it stands in the log: the tick-count line, the text, the date line, the empty lines.
QString FormatLogEntry(const QString& text, bool extraLines, quint32 tickCount, const QDateTime& now);
// The whole file's bytes to its text (cut at the first NUL), and the text to the file's bytes.
QString DecryptLogBytes(QByteArray bytes, std::string_view passString);
QByteArray EncryptLogText(const QString& text, std::string_view passString);
// Milliseconds since the system started, as a 32-bit count that wraps.
quint32 SystemTickCount();

} // namespace nimbar
