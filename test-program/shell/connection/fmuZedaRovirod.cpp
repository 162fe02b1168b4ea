/*
 * Receives what a sender transmits on a TCP or UDP port through TSocketListener and shows it in a
 * memo. OpenPort parses the port field, starts listening and swaps the Open and Close buttons, and
 * ClosePort swaps them back. Each DataArrived packet is decoded, optionally appended to the memo
 * and counted in lines. AppendText trims the memo from its start to keep it within kMaxMemoChars,
 * and Save writes its text out through SaveReportAs.
 */
#include "fmuZedaRovirod.h"

#include "Application.h"
#include "Dialogs.h"
#include "EError.h"
#include "FormRegistry.h"
#include "ListenerText.h"
#include "MemoReport.h"
#include "QtText.h"
#include "SocketListener.h"
#include "ui_fmuZedaRovirod.h"

namespace quorbin {

namespace {

using common::GetResQ;

// Accepts 0 to 65535 after trimming. Empty text, text that is not a number, a negative number or a
// larger value such as 70000 throws an error naming the port field.
quint16 PortOf(const QString& text)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    if (!ok || port > 0xFFFF)
        throw common::EError(common::GetRes("Некорректное значение в поле") + " \"" + common::GetRes("Порт:") + "\"");
    return static_cast<quint16>(port);
}

} // namespace

TfmZedaRovirod::TfmZedaRovirod(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmZedaRovirod>())
    , FListener(new TSocketListener(this))
{
    FUi->setupUi(this);
    connect(FUi->btnOpen, &QPushButton::clicked, this, [this] { common::Guarded([this] { OpenPort(); }, this); });
    connect(FUi->btnClose, &QPushButton::clicked, this, &TfmZedaRovirod::ClosePort);
    connect(FUi->btnClear, &QPushButton::clicked, this, &TfmZedaRovirod::Clear);
    connect(FUi->btnSave, &QPushButton::clicked, this, [this] { common::Guarded([this] { Save(); }, this); });
    connect(FListener, &TSocketListener::DataArrived, this, &TfmZedaRovirod::DataArrived);
}

TfmZedaRovirod::~TfmZedaRovirod() = default;

quint16 TfmZedaRovirod::ListeningPort() const
{
    return FListener->Port();
}

void TfmZedaRovirod::OpenPort()
{
    // The line count starts again on every open.
    FLineCount = 0;
    const quint16 port = PortOf(FUi->edtPort->text());
    // The first argument is true when TCP is not selected. The listener's own error text is added
    // to the message.
    if (QString error; !FListener->Listen(!FUi->rbTCP->isChecked(), port, error))
        throw common::EError(common::GetRes("Не удалось открыть порт") + ": " + error.toStdString());
    FUi->lblCount->setText(QString::number(FLineCount));
    // The buttons swap only after a successful open, so a failed open leaves Open enabled.
    FUi->btnOpen->setEnabled(false);
    FUi->btnClose->setEnabled(true);
    FUi->btnClose->setFocus();
}

void TfmZedaRovirod::ClosePort()
{
    // The connections it accepted go with it.
    FListener->Close();
    FUi->btnClose->setEnabled(false);
    FUi->btnOpen->setEnabled(true);
    FUi->btnOpen->setFocus();
}

void TfmZedaRovirod::DataArrived(const QByteArray& bytes)
{
    const QString text = DecodePacket(bytes, FUi->chkCP866->isChecked());
    if (FUi->chkShowData->isChecked()) AppendText(text);
    // Lines are counted even when the data is not shown.
    FLineCount += CountLines(text);
    FUi->lblCount->setText(QString::number(FLineCount));
}

void TfmZedaRovirod::AppendText(const QString& text)
{
    // A text longer than the memo keeps only its end.
    const QString tail = text.size() > kMaxMemoChars ? text.right(kMaxMemoChars) : text;
    QTextDocument* doc = FUi->Memo->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(tail);
    // The document counts one character more than its text (the final paragraph separator).
    const int excess = doc->characterCount() - 1 - kMaxMemoChars;
    if (excess > 0) {
        cursor.setPosition(0);
        cursor.setPosition(excess, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

void TfmZedaRovirod::Clear()
{
    // FLineCount and its label stay as they are; only the text goes.
    FUi->Memo->clear();
}

void TfmZedaRovirod::Save()
{
    // The save caption, the default file name, the filter and the default extension are passed to
    // SaveReportAs.
    SaveReportAs(this, FUi->Memo,
                 {GetResQ("Сохранить"), QStringLiteral("ZedaRovirod.txt"), GetResQ("Текстовый файл (*.txt)"),
                  QStringLiteral("txt")});
}

QUORBIN_REGISTER_PAGE(TfmZedaRovirod)

} // namespace quorbin

#include "moc_fmuZedaRovirod.cpp"
