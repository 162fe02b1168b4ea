/*
 * Shows the fiscal storage's non-clearable totals in a fixed-font memo. One button reads the four
 * plain sums. One reads the extended sums for the receipt type picked in the combo box. One reads
 * the extended sums for types 1 to 4 in turn. Each handler clears the memo first, and each driver
 * call goes through Check.
 */
#include "fmuNonClearableSumm.h"

#include "FNExchangeReports.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "ui_fmuNonClearableSumm.h"
#include "untDriver.h"

#include <QScopeGuard>

namespace quorbin {

namespace {

// CheckType := type, the call, the report by the type read back.
QStringList SummExReport(TDriver& drv, int type)
{
    // The heading comes from the CheckType the driver gives back after the call, not from the type
    // that was asked for.
    drv.setCheckType(type);
    TPage::Check(drv.FNGetNonClearableSummEx());
    return NonClearableExReport(drv.CheckType(), SixteenSums(drv));
}

} // namespace

TfmNonClearableSumm::TfmNonClearableSumm(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmNonClearableSumm>())
{
    FUi->setupUi(this);
    UseFixedFont(FUi->Memo);
    ConnectOperation(FUi->btnFNGetNonClearableSumm, &TfmNonClearableSumm::GetSumm);
    ConnectOperation(FUi->btnFNGetNonClearableSummEx, &TfmNonClearableSumm::GetSummEx);
    ConnectOperation(FUi->btnReadAllNonClearableSumm, &TfmNonClearableSumm::ReadAll);
}

TfmNonClearableSumm::~TfmNonClearableSumm() = default;

void TfmNonClearableSumm::GetSumm()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.FNGetNonClearableSumm());
    ShowReport(FUi->Memo, NonClearableReport({drv.Summ1(), drv.Summ2(), drv.Summ3(), drv.Summ4()}));
}

void TfmNonClearableSumm::GetSummEx()
{
    FUi->Memo->clear();
    // The combo box counts from 0 and the types count from 1, so index 2 asks for type 3.
    ShowReport(FUi->Memo, SummExReport(Driver(), FUi->cbCheckType->currentIndex() + 1));
}

// A failing type ends the run; the memo keeps the reports before it.
void TfmNonClearableSumm::ReadAll()
{
    FUi->Memo->clear();
    QStringList lines;
    // The guard shows the lines on any exit, so a Check that ends the run at a failing type still
    // leaves the earlier reports in the memo.
    auto show = qScopeGuard([&] { ShowReport(FUi->Memo, lines); });
    // Each report is followed by a 25-dash line, so types 1 and 2 read before a failing type 3
    // give two reports, each with its line.
    for (int type = 1; type <= 4; ++type) lines << SummExReport(Driver(), type) << QString(25, u'-');
}

QUORBIN_REGISTER_PAGE(TfmNonClearableSumm)

} // namespace quorbin

#include "moc_fmuNonClearableSumm.cpp"
