/*
 * Drives the "ФП" page: each button copies the setting from its combo box, if it has one, into a
 * driver property, calls one driver method and, on a zero result, copies the driver's output
 * properties into the page's edits. On a nonzero result the sums and the last record clear the
 * edits they would have filled, so old values never sit beside a failed request. InitFM only calls
 * the driver.
 */
#include "fmuFiscalMemory.h"

#include "DateText.h"
#include "DeviceStatusReports.h"
#include "FormRegistry.h"
#include "QtText.h"
#include "ui_fmuFiscalMemory.h"
#include "untDriver.h"

namespace quorbin {

namespace {

// Index 1 of cbFMType sends TypeOfSumOfEntriesFM true; any other index sends false.
constexpr int kAfterLastFiscalization = 1; // item of cbFMType
// The TypeOfLastEntryFMEx value that replaces the shift or fiscal text with "Активиз. ЭКЛЗ".
constexpr vontel::Integer kEJActivationRecord = 2;

} // namespace

TfmFiscalMemory::TfmFiscalMemory(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFiscalMemory>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnGetFMRecordsSum, &TfmFiscalMemory::GetFMRecordsSum);
    ConnectOperation(FUi->btnGetLastFMRecordDate, &TfmFiscalMemory::GetLastFMRecordDate);
    ConnectOperation(FUi->btnInitFM, &TfmFiscalMemory::InitFM);
    ConnectOperation(FUi->btnCheckFM, &TfmFiscalMemory::CheckFM);
}

TfmFiscalMemory::~TfmFiscalMemory() = default;

void TfmFiscalMemory::GetFMRecordsSum()
{
    TDriver& drv = Driver();
    drv.setTypeOfSumOfEntriesFM(FUi->cbFMType->currentIndex() == kAfterLastFiscalization);
    // The edits and the sums share an index, so Summ1 lands in edtSumm1, and so on up to Summ4.
    QLineEdit* const fields[] = {FUi->edtSumm1, FUi->edtSumm2, FUi->edtSumm3, FUi->edtSumm4};
    if (drv.GetFMRecordsSum() != 0) {
        for (QLineEdit* field : fields) field->clear();
        return;
    }
    const vontel::Currency sums[] = {drv.Summ1(), drv.Summ2(), drv.Summ3(), drv.Summ4()};
    // Under a Russian locale Currency 125000 shows as "12,50" and 9990000 as "999,00".
    for (int i = 0; i < 4; ++i) fields[i]->setText(QString::fromStdString(drv.AmountToStr(sums[i])));
}

void TfmFiscalMemory::GetLastFMRecordDate()
{
    TDriver& drv = Driver();
    if (drv.GetLastFMRecordDate() != 0) {
        FUi->edtFMType->clear();
        FUi->edtFMDate->clear();
        return;
    }
    QString type = drv.TypeOfLastEntryFM() ? common::GetResQ("Смен. итог") : common::GetResQ("Фискал.");
    // Checked after the boolean, so an Ex value of 2 wins whatever TypeOfLastEntryFM says; any
    // other Ex value keeps the boolean's text.
    if (drv.TypeOfLastEntryFMEx() == kEJActivationRecord) type = common::GetResQ("Активиз. ЭКЛЗ");
    FUi->edtFMType->setText(type);
    FUi->edtFMDate->setText(DateToText(drv.Date()));
}

void TfmFiscalMemory::InitFM()
{
    Driver().InitFM();
}

void TfmFiscalMemory::CheckFM()
{
    TDriver& drv = Driver();
    // The combo's index is sent as the checking type itself, so reordering its items changes what
    // is sent.
    drv.setCheckingType(FUi->cbCheckingType->currentIndex());
    // Cleared before the call, so a failed check leaves the count empty instead of the previous
    // count.
    FUi->edtRecordsCount->clear();
    if (drv.CheckFM() == 0) FUi->edtRecordsCount->setText(QString::number(drv.RecordCount()));
}

QUORBIN_REGISTER_PAGE(TfmFiscalMemory)

} // namespace quorbin

#include "moc_fmuFiscalMemory.cpp"
