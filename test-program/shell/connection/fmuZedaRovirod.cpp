#include "fmuZedaRovirod.h"

#include "Application.h"
#include "Dialogs.h"
#include "EError.h"
#include "FormRegistry.h"
#include "ListenerText.h"
#include "MemoReport.h"
#include "QtText.h"
#include "ui_fmuZedaRovirod.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace quorbin {

namespace {

using common::GetResQ;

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
    , FUDPServer(new QUdpSocket(this))
    , FTCPServer(new QTcpServer(this))
{
    FUi->setupUi(this);
    connect(FUi->btnOpen, &QPushButton::clicked, this, [this] { common::Guarded([this] { OpenPort(); }, this); });
    connect(FUi->btnClose, &QPushButton::clicked, this, &TfmZedaRovirod::ClosePort);
    connect(FUi->btnClear, &QPushButton::clicked, this, &TfmZedaRovirod::Clear);
    connect(FUi->btnSave, &QPushButton::clicked, this, [this] { common::Guarded([this] { Save(); }, this); });
    connect(FTCPServer, &QTcpServer::newConnection, this, &TfmZedaRovirod::AcceptConnections);
    connect(FUDPServer, &QUdpSocket::readyRead, this, &TfmZedaRovirod::ReadDatagrams);
}

TfmZedaRovirod::~TfmZedaRovirod() = default;

quint16 TfmZedaRovirod::ListeningPort() const
{
    if (FTCPServer->isListening()) return FTCPServer->serverPort();
    if (FUDPServer->state() == QAbstractSocket::BoundState) return FUDPServer->localPort();
    return 0;
}

void TfmZedaRovirod::OpenPort()
{
    FLineCount = 0;
    const quint16 port = PortOf(FUi->edtPort->text());
    if (FUi->rbTCP->isChecked()) {
        FTCPServer->close();
        if (!FTCPServer->listen(QHostAddress::Any, port))
            throw common::EError(common::GetRes("Не удалось открыть порт") + ": " + FTCPServer->errorString().toStdString());
    } else {
        FUDPServer->close();
        if (!FUDPServer->bind(QHostAddress::Any, port))
            throw common::EError(common::GetRes("Не удалось открыть порт") + ": " + FUDPServer->errorString().toStdString());
    }
    FUi->lblCount->setText(QString::number(FLineCount));
    FUi->btnOpen->setEnabled(false);
    FUi->btnClose->setEnabled(true);
    FUi->btnClose->setFocus();
}

void TfmZedaRovirod::ClosePort()
{
    FTCPServer->close();
    // The connections it accepted go with it.
    for (QTcpSocket* socket : FTCPServer->findChildren<QTcpSocket*>()) socket->abort();
    FUDPServer->close();
    FUi->btnClose->setEnabled(false);
    FUi->btnOpen->setEnabled(true);
    FUi->btnOpen->setFocus();
}

void TfmZedaRovirod::AcceptConnections()
{
    while (QTcpSocket* socket = FTCPServer->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { DataArrived(socket->readAll()); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TfmZedaRovirod::ReadDatagrams()
{
    while (FUDPServer->hasPendingDatagrams()) DataArrived(FUDPServer->receiveDatagram().data());
}

void TfmZedaRovirod::DataArrived(const QByteArray& bytes)
{
    const QString text = DecodePacket(bytes, FUi->chkCP866->isChecked());
    if (FUi->chkShowData->isChecked()) AppendText(text);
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
    FUi->Memo->clear();
}

void TfmZedaRovirod::Save()
{
    SaveReportAs(this, FUi->Memo,
                 {GetResQ("Сохранить"), QStringLiteral("ZedaRovirod.txt"), GetResQ("Текстовый файл (*.txt)"),
                  QStringLiteral("txt")});
}

QUORBIN_REGISTER_PAGE(TfmZedaRovirod)

} // namespace quorbin
