/*
 * A page of exchange-with-OFD queries. Each query button clears the memo, calls one driver
 * request, passes its result to Check and shows lines built by the FNExchangeReports functions
 * from the driver's properties. Printing the operator confirmation only sets the document number
 * and calls the driver. Saving writes the memo as a text file.
 */
#include "fmuFNOFD.h"

#include "Application.h"
#include "Dialogs.h"
#include "FNExchangeReports.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "NumberKeys.h"
#include "QtText.h"
#include "ui_fmuFNOFD.h"
#include "untDriver.h"

namespace quorbin {

using common::GetResQ;

TfmFNOFD::TfmFNOFD(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFNOFD>())
{
    FUi->setupUi(this);
    UseFixedFont(FUi->Memo);
    FUi->Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AcceptNumberKeys(FUi->edtDocumentNumber);
    ConnectOperation(FUi->btnFNGetInfoExchangeStatus, &TfmFNOFD::GetInfoExchangeStatus);
    ConnectOperation(FUi->btnFNGetUnconfirmedDocCount, &TfmFNOFD::GetUnconfirmedDocCount);
    ConnectOperation(FUi->btnFNGetOFDTicketByDocNumber, &TfmFNOFD::GetOFDTicket);
    ConnectOperation(FUi->btnFNPrintOperatorConfirm, &TfmFNOFD::PrintOperatorConfirm);
    connect(FUi->btnSaveAs, &QAbstractButton::clicked, this, [this] { common::Guarded([this] { SaveAs(); }, this); });
}

TfmFNOFD::~TfmFNOFD() = default;

void TfmFNOFD::GetInfoExchangeStatus()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.FNGetInfoExchangeStatus());
    // The braces fill TInfoExchange in its field order (Status, MessageState, MessageCount,
    // DocumentNumber, Date, Time), so the arguments must keep that order.
    ShowReport(FUi->Memo, InfoExchangeReport({drv.InfoExchangeStatus(), drv.MessageState(), drv.MessageCount(),
                                              drv.DocumentNumber(), drv.Date(), drv.Time()}));
}

void TfmFNOFD::GetUnconfirmedDocCount()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.FNGetUnconfirmedDocCount());
    ShowReport(FUi->Memo, UnconfirmedCountReport(drv.DocumentCount()));
}

void TfmFNOFD::GetOFDTicket()
{
    FUi->Memo->clear();
    const std::int32_t number = IntOfText(FUi->edtDocumentNumber->text());
    TDriver& drv = Driver();
    drv.setDocumentNumber(number);
    Check(drv.FNGetOFDTicketByDocNumber());
    const std::string sign = vontel::TextToBytes(drv.FiscalSignOFD());
    // The report shows the document number the driver returns, not the one typed.
    ShowReport(FUi->Memo, OFDTicketReport(drv.Date(), drv.Time(), QByteArray(sign.data(), static_cast<qsizetype>(sign.size())),
                                          drv.DocumentNumber()));
}

void TfmFNOFD::PrintOperatorConfirm()
{
    const std::int32_t number = IntOfText(FUi->edtDocumentNumber->text());
    TDriver& drv = Driver();
    drv.setDocumentNumber(number);
    // Its result is not passed to Check, and the memo is left as it was.
    drv.FNPrintOperatorConfirm();
}

void TfmFNOFD::SaveAs()
{
    // No file name is proposed, unlike the data page's Doc plus number .hex.
    SaveReportAs(this, FUi->Memo,
                 {GetResQ("Сохранить"), QString(),
                  GetResQ("Текстовые файлы (*.txt)") + QStringLiteral(";;") + GetResQ("Все файлы (*.*)"),
                  QStringLiteral("txt")});
}

QUORBIN_REGISTER_PAGE(TfmFNOFD)

} // namespace quorbin

#include "moc_fmuFNOFD.cpp"
