#include "MemoFile.h"

#include "Application.h"
#include "Dialogs.h"
#include "FileUtils.h"
#include "QtText.h"
#include "SaveFile.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QStringDecoder>

#include <functional>

namespace quorbin {

namespace {

QString Filter()
{
    return common::GetResQ("Текстовые файлы (*.txt)") + QStringLiteral(";;") + common::GetResQ("Все файлы (*.*)");
}

} // namespace

QString DecodeMemoFile(const QByteArray& bytes)
{
    QString text;
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        text = decoder.decode(bytes);
    } else {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = common::Cp1251ToQString(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QByteArray EncodeMemoFile(const QString& text)
{
    return text.toUtf8();
}

void LoadMemoFromFile(QWidget* parent, QPlainTextEdit* memo)
{
    const QString name = common::GetDialogs().openFileName(parent, QString(), QString(), Filter());
    if (name.isEmpty())
        return;
    memo->setPlainText(DecodeMemoFile(QByteArray::fromStdString(common::ReadFileData(name.toStdString()))));
}

void SaveMemoToFile(QWidget* parent, const QPlainTextEdit* memo)
{
    common::SaveFileAs(parent, {QString(), QString(), Filter(), QString()}, EncodeMemoFile(memo->toPlainText()));
}

void ConnectMemoFileButtons(QWidget* page, QAbstractButton* load, QAbstractButton* save, QPlainTextEdit* memo)
{
    auto guarded = [page](const std::function<void()>& action) {
        try {
            action();
        } catch (...) {
            common::ShowException(std::current_exception(), page);
        }
    };
    QObject::connect(load, &QAbstractButton::clicked, page, [=] { guarded([=] { LoadMemoFromFile(page, memo); }); });
    QObject::connect(save, &QAbstractButton::clicked, page, [=] { guarded([=] { SaveMemoToFile(page, memo); }); });
}

} // namespace quorbin
