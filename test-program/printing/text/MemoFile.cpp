/*
 * Reads and writes memo text files and wires the load and save buttons. DecodeMemoFile chooses the
 * encoding. EncodeMemoFile tries the ANSI bytes first and keeps them only if DecodeMemoFile reads
 * them back as the same lines; otherwise it writes UTF-8 with a byte-order mark. Exceptions raised
 * inside the button handlers go to ShowException.
 */
#include "MemoFile.h"

#include "Application.h"
#include "Dialogs.h"
#include "FileUtils.h"
#include "MemoLines.h"
#include "QtText.h"
#include "SaveFile.h"

#include <QFile>

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QStringDecoder>

#include <functional>

namespace quorbin {

namespace {

QString Filter()
{
    // Qt separates dialog filters with ";;".
    return common::GetResQ("Текстовые файлы (*.txt)") + QStringLiteral(";;") + common::GetResQ("Все файлы (*.*)");
}

} // namespace

QString DecodeMemoFile(const QByteArray& bytes)
{
    QString text;
    // encodingForData recognises a byte-order mark and returns an empty optional when there is
    // none.
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        text = decoder.decode(bytes);
    } else {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8.decode(bytes);
        // Any invalid UTF-8 sequence makes the whole file be decoded again as Cp1251.
        if (utf8.hasError())
            text = common::Cp1251ToQString(bytes);
    }
    // Only CR LF pairs are folded; a lone CR stays in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QByteArray EncodeMemoFile(const QStringList& lines)
{
    const QByteArray ansi = common::AnsiTextBytes(lines);
    // The round trip fails on a character the ANSI bytes cannot hold. It also fails on non-ASCII
    // text whose ANSI bytes happen to form valid UTF-8, since decoding tries UTF-8 first. Either
    // case falls back to UTF-8.
    if (TextLines(DecodeMemoFile(ansi)) == lines) return ansi;
    // The byte-order mark makes DecodeMemoFile pick UTF-8 when the file is read back.
    QByteArray utf8("\xEF\xBB\xBF");
    for (const QString& line : lines) utf8 += line.toUtf8() + "\r\n";
    return utf8;
}

void LoadMemoFromFile(QWidget* parent, QPlainTextEdit* memo)
{
    const QString name = common::GetDialogs().openFileName(parent, QString(), QString(), Filter());
    if (name.isEmpty())
        return;
    const std::string bytes = common::ReadFileData(QFile::encodeName(name).toStdString(), kMaxMemoFileSize);
    if (bytes.size() > kMaxMemoFileSize)
        throw common::EFOpenError(
            common::GetResQ("Файл \"%1\" больше %2 байт").arg(name).arg(kMaxMemoFileSize).toStdString());
    memo->setPlainText(DecodeMemoFile(QByteArray::fromStdString(bytes)));
}

void SaveMemoToFile(QWidget* parent, const QPlainTextEdit* memo)
{
    common::SaveFileAs(parent, {QString(), QString(), Filter(), QStringLiteral("txt")},
                       EncodeMemoFile(TextLines(memo->toPlainText())));
}

void ConnectMemoFileButtons(QWidget* page, QAbstractButton* load, QAbstractButton* save, QPlainTextEdit* memo)
{
    // Catches everything so that no exception leaves a Qt slot; the page parents the message box.
    auto guarded = [page](const std::function<void()>& action) {
        try {
            action();
        } catch (...) {
            common::ShowException(std::current_exception(), page);
        }
    };
    // Using page as the context object ends the connections when the page is destroyed; the
    // pointers are captured by value.
    QObject::connect(load, &QAbstractButton::clicked, page, [=] { guarded([=] { LoadMemoFromFile(page, memo); }); });
    QObject::connect(save, &QAbstractButton::clicked, page, [=] { guarded([=] { SaveMemoToFile(page, memo); }); });
}

} // namespace quorbin
