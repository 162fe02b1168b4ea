/*
 * Keeps the wizard's error log as one encrypted file. AppendLog reads and decrypts the whole file
 * through ReadText, adds an entry built by FormatLogEntry, then encrypts everything with
 * EncryptLogText and replaces the file in one commit. The text is stored as Windows-1251 bytes run
 * through RC5 with the ErrorLog's pass string, so reads and writes must use the same pass string.
 * Read and write failures come out as std::runtime_error naming the file.
 */
#include "ErrorLog.h"

#include "QtText.h"
#include "RC5.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <sstream>
#include <stdexcept>
#include <string.h>
#include <time.h>

namespace nimbar {

namespace {

QString SystemDateTimeText(const QDateTime& now)
{
    const QLocale locale = QLocale::system();
    // user-locale: the log's entry heading carries the date in the system's format, as support reads it
    return locale.toString(now.date(), QLocale::ShortFormat) + u' ' + now.time().toString(QStringLiteral("hh:mm:ss"));
}

// The message is the verb phrase, a space, the file name, a colon and Qt's error string for that
// device.
[[noreturn]] void Fail(const char* what, const QFileDevice& file)
{
    throw std::runtime_error(std::string(what) + " " + file.fileName().toStdString() + ": " +
                             file.errorString().toStdString());
}

} // namespace

quint32 SystemTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // Computed in 64 bits and then cut to 32, so the count wraps to 0 after 2^32 ms, about 49.7
    // days of uptime.
    return quint32(quint64(ts.tv_sec) * 1000u + quint64(ts.tv_nsec) / 1000000u);
}

QString FormatLogEntry(const QString& text, bool extraLines, quint32 tickCount, const QDateTime& now)
{
    // Width 0 and base 16 give the count in hex without padding; toUpper then makes 0xABC12 read
    // ABC12.
    QString entry = QStringLiteral("--------------%1---------------\r\n").arg(tickCount, 0, 16).toUpper();
    entry += text;
    entry += QStringLiteral("\r\n===%1===\r\n").arg(SystemDateTimeText(now));
    if (extraLines)
        entry += QStringLiteral("\r\n\r\n\r\n");
    return entry;
}

QString DecryptLogBytes(QByteArray bytes, std::string_view passString)
{
    std::stringstream stream(std::string(bytes.constData(), std::size_t(bytes.size())));
    DecryptStream(stream, passString, bytes.size());
    std::string plain = stream.str();
    // Anything after the first NUL in the decrypted text is dropped.
    const std::size_t nul = plain.find('\0');
    if (nul != std::string::npos)
        plain.resize(nul);
    QString text = common::Cp1251ToQString(QByteArrayView(plain.data(), qsizetype(plain.size())));
    // The plain bytes are wiped before the buffer is freed; the returned QString still holds the
    // text.
    explicit_bzero(plain.data(), plain.size());
    return text;
}

QByteArray EncryptLogText(const QString& text, std::string_view passString)
{
    std::stringstream stream(common::QStringToCp1251(text).toStdString());
    // The byte count is the whole ANSI text, so its last size % 8 bytes stay plain; e.g. 37 bytes
    // give four enciphered blocks and a 5-byte tail.
    EncryptStream(stream, passString, std::int64_t(stream.str().size()));
    const std::string cipher = stream.str();
    return QByteArray(cipher.data(), qsizetype(cipher.size()));
}

ErrorLog::ErrorLog(QString fileName, std::string passString)
    : fFileName(std::move(fileName)), fPassString(std::move(passString))
{
}

ErrorLog::~ErrorLog()
{
    explicit_bzero(fPassString.data(), fPassString.size());
}

QString ErrorLog::DefaultFileName()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ERROR_LOG_Nimbar.rep");
}

void ErrorLog::DeleteLogFile()
{
    QFile::remove(fFileName);
}

QString ErrorLog::ReadText() const
{
    QFile file(fFileName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        Fail("Cannot read", file);
    return DecryptLogBytes(file.readAll(), fPassString);
}

void ErrorLog::AppendLog(const QString& text, bool extraLines)
{
    // ReadText runs first, so an unreadable existing file throws before anything is written.
    QString log = ReadText();
    log += FormatLogEntry(text, extraLines, SystemTickCount(), QDateTime::currentDateTime());
    // Written under a temporary name and renamed, so a failed write never loses the earlier entries.
    QSaveFile file(fFileName);
    if (!file.open(QIODevice::WriteOnly))
        Fail("Cannot write", file);
    // Request bodies hold logins and merchant data: the owner's eyes only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(EncryptLogText(log, fPassString));
    if (!file.commit())
        Fail("Cannot write", file);
}

} // namespace nimbar
