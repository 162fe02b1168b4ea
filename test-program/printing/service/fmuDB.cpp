/*
 * Receipt-database page. Each button first clears the result fields, then sets the document
 * number, database path and trimmed serial on the driver in that order, then makes one lookup
 * call. Find shows the sign, date-time, shift, sum and receipt text. Print shows only the sign and
 * date-time, and only on a zero code.
 */
#include "fmuDB.h"

#include "DateText.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "MoneyText.h"
#include "QtText.h"
#include "ui_fmuDB.h"
#include "untDriver.h"

namespace quorbin {

TfmDB::TfmDB(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmDB>())
{
    FUi->setupUi(this);
    FUi->lblNote->setWordWrap(true);
    ConnectOperation(FUi->btnFindDocument, &TfmDB::FindDocument);
    ConnectOperation(FUi->btnPrintDocument, &TfmDB::PrintDocument);
}

TfmDB::~TfmDB() = default;

void TfmDB::ClearResults()
{
    for (QLineEdit* edit : {FUi->edtFiscalSign, FUi->edtDateTime, FUi->edtSessionNumber, FUi->edtSumm}) edit->clear();
    FUi->Memo->clear();
}

void TfmDB::SetQuery()
{
    // A number that does not parse ends the handler here, before any driver property is set.
    const vontel::Integer number = StrToInt(FUi->edtDocumentNumber->text().toStdU16String());
    TDriver& drv = Driver();
    drv.setDocumentNumber(number);
    drv.setDBFilePath(FUi->edtDBFilePath->text().toStdU16String());
    drv.setSerialNumber(FUi->edtSerialNumber->text().trimmed().toStdU16String());
}

void TfmDB::ShowSignAndTime(TDriver& drv)
{
    FUi->edtFiscalSign->setText(QString::fromStdU16String(drv.FiscalSignAsString()));
    // The Date and Time values are added together: Time 0.25 with 1 Feb 2024 shows as 06:00:00 on
    // that day.
    FUi->edtDateTime->setText(DateTimeToText(vontel::Date{drv.Date().value + drv.Time().value}));
}

void TfmDB::FindDocument()
{
    ClearResults();
    SetQuery();
    TDriver& drv = Driver();
    if (drv.DBFindDocument() != 0) return;
    ShowSignAndTime(drv);
    FUi->edtSessionNumber->setText(QString::number(drv.SessionNumber()));
    FUi->edtSumm->setText(CurrToStrF(drv.Summ1()));
    ShowReport(FUi->Memo, QString::fromStdU16String(drv.StringForPrinting()).split(u'\n'));
}

void TfmDB::PrintDocument()
{
    ClearResults();
    SetQuery();
    TDriver& drv = Driver();
    // On a nonzero code every field stays as ClearResults left it.
    if (drv.DBPrintDocument() == 0) ShowSignAndTime(drv);
}

QUORBIN_REGISTER_PAGE(TfmDB)

} // namespace quorbin

#include "moc_fmuDB.cpp"
