#include "fmuCommand.h"

#include "CommandScan.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "PageLoop.h"
#include "ui_fmuCommand.h"
#include "untDriver.h"

namespace quorbin {

TfmCommand::TfmCommand(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmCommand>())
{
    FUi->setupUi(this);
    // The scan has no stop button: the loop keeps the window and the driver while it runs.
    FLoop = new TPageLoop(this, nullptr, FUi->Memo);
    ConnectOperation(FUi->btnSend, &TfmCommand::Send);
    connect(FUi->btnUnsupported, &QPushButton::clicked, this, [this] { FLoop->Run([this] { ScanUnsupported(); }); });
    ConnectOperation(FUi->btnPing, &TfmCommand::Ping);
}

TfmCommand::~TfmCommand() = default;

void TfmCommand::Send()
{
    TDriver& drv = Driver();
    drv.setBinaryConversion(1);
    drv.setTransferBytes(FUi->edtCommand->text().toStdU16String());
    drv.ExchangeBytes();
    // The answer field follows the driver whatever the result; the panel shows the code.
    FUi->edtAnswer->setText(QString::fromStdU16String(drv.TransferBytes()));
}

void TfmCommand::ScanUnsupported()
{
    FUi->Memo->clear();
    ScanUnsupportedCommands(Driver(), [this] { FLoop->Step(); }, [this](const QStringList& lines) { AddReport(FUi->Memo, lines); });
}

void TfmCommand::Ping()
{
    TDriver& drv = Driver();
    drv.setURL(FUi->edtURL->text().toStdU16String());
    Check(drv.Ping());
    FUi->edtPingResult->setText(QString::number(drv.PingResult()));
    FUi->edtPingTime->setText(QString::number(drv.PingTime()));
}

QUORBIN_REGISTER_PAGE(TfmCommand)

} // namespace quorbin

#include "moc_fmuCommand.cpp"
