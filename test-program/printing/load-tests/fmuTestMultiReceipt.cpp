/*
 * Runs the receipt generator (TLoadTest) from the page's controls. The constructor connects the
 * start button to RunTest through FLoop, which also holds the stop button, and connects every
 * apply-type box and check box to UpdateEnabling. UpdateEnabling passes those selectors to
 * LoadTestEnabling and turns the value controls on or off to match. RunTest reads the parameters,
 * chooses a seed, builds hooks that route the engine's steps, stop checks, pauses and progress
 * through FLoop, and runs the test. ShowProgress measures elapsed time from FStartTime, which
 * RunTest sets before its first call.
 */
#include "fmuTestMultiReceipt.h"

#include "DateText.h"
#include "FieldNumbers.h"
#include "FormRegistry.h"
#include "LoopPause.h"
#include "PageLoop.h"
#include "ui_fmuTestMultiReceipt.h"
#include "untDriver.h"
#include "untUtil.h"

#include <QTime>

namespace quorbin {

TfmTestMultiReceipt::TfmTestMultiReceipt(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmTestMultiReceipt>())
{
    FUi->setupUi(this);
    // No tax system is selected at first, so ReadParams gives SNO 0; cycling over that empty
    // choice is refused with a message naming "СНО:".
    FUi->cbSNO->setCurrentIndex(-1);
    FUi->edtQuantity->setText(QStringLiteral("1"));
    // The progress fields stay empty until a run writes them.
    FUi->edtDoneDays->clear();
    FUi->edtDoneReceipts->clear();
    FUi->edtElapsed->clear();
    FLoop = new TPageLoop(this, FUi->btnStop);
    // RunTest runs only inside FLoop->Run, so the engine's Step and Stopped hooks reach a live
    // loop.
    connect(FUi->btnStart, &QAbstractButton::clicked, this, [this] { FLoop->Run([this] { RunTest(); }); });
    for (QComboBox* box : {FUi->cbReceiptTypeApplyType, FUi->cbDepartmentApplyType, FUi->cbSNOApplyType,
                           FUi->cbPaymentTypeApplyType, FUi->cbTaxApplyType})
        connect(box, &QComboBox::currentIndexChanged, this, &TfmTestMultiReceipt::UpdateEnabling);
    for (QCheckBox* box : {FUi->chbRandomQuantity, FUi->chbRandomPrice, FUi->chbRandomOperationCount,
                           FUi->chbRandomReceiptCount, FUi->chbCloseDay, FUi->chbUnlimitedDayCount})
        connect(box, &QCheckBox::toggled, this, &TfmTestMultiReceipt::UpdateEnabling);
    // This sets the initial state, so controls that the defaults disable start disabled (for
    // example seDayCount while chbCloseDay is clear).
    UpdateEnabling();
}

TfmTestMultiReceipt::~TfmTestMultiReceipt() = default;

bool TfmTestMultiReceipt::Running() const
{
    return FLoop->Running();
}

void TfmTestMultiReceipt::UpdatePage()
{
    UpdateEnabling();
}

void TfmTestMultiReceipt::UpdateEnabling()
{
    // Only the selectors go in, and LoadTestEnabling decides. For example, checking CloseDay
    // enables seDayCount and chbUnlimitedDayCount; then checking UnlimitedDayCount disables
    // seDayCount again.
    TLoadTestChoices c;
    c.ReceiptTypeApplyType = FUi->cbReceiptTypeApplyType->currentIndex();
    c.DepartmentApplyType = FUi->cbDepartmentApplyType->currentIndex();
    c.SNOApplyType = FUi->cbSNOApplyType->currentIndex();
    c.PaymentApplyType = FUi->cbPaymentTypeApplyType->currentIndex();
    c.TaxApplyType = FUi->cbTaxApplyType->currentIndex();
    c.RandomQuantity = FUi->chbRandomQuantity->isChecked();
    c.RandomPrice = FUi->chbRandomPrice->isChecked();
    c.RandomOperationCount = FUi->chbRandomOperationCount->isChecked();
    c.RandomReceiptCount = FUi->chbRandomReceiptCount->isChecked();
    c.CloseDay = FUi->chbCloseDay->isChecked();
    c.UnlimitedDayCount = FUi->chbUnlimitedDayCount->isChecked();
    const TLoadTestEnabled e = LoadTestEnabling(c);
    FUi->cbReceiptType->setEnabled(e.ReceiptType);
    FUi->cbDepartment->setEnabled(e.Department);
    FUi->cbSNO->setEnabled(e.SNO);
    FUi->cbPaymentType->setEnabled(e.PaymentType);
    FUi->cbTax->setEnabled(e.Tax);
    FUi->edtQuantity->setEnabled(e.Quantity);
    FUi->edtPrice->setEnabled(e.Price);
    FUi->seOperationCount->setEnabled(e.OperationCount);
    FUi->seReceiptCount->setEnabled(e.ReceiptCount);
    FUi->seDayCount->setEnabled(e.DayCount);
    FUi->chbUnlimitedDayCount->setEnabled(e.UnlimitedDayCount);
}

TTestReceiptParams TfmTestMultiReceipt::ReadParams() const
{
    TTestReceiptParams p;
    // ReceiptType, PaymentType and Tax are the combo index plus one, so the first item is 1.
    // Department and the apply types are the raw index; cbPaymentType at index 1 gives 2, and
    // Summ2 takes the total.
    p.ReceiptType = FUi->cbReceiptType->currentIndex() + 1;
    p.Department = FUi->cbDepartment->currentIndex();
    p.DepartmentApplyType = FUi->cbDepartmentApplyType->currentIndex();
    // A text that won't convert throws here, before RunTest builds the engine, so a bad field
    // causes no device call.
    p.Quantity = FloatOfField(FUi->edtQuantity->text(), common::GetRes("Количество"));
    p.RandomQuantity = FUi->chbRandomQuantity->isChecked();
    p.Price = CurrencyOfField(FUi->edtPrice->text(), common::GetRes("Цена"));
    p.RandomPrice = FUi->chbRandomPrice->isChecked();
    p.OperationCount = FUi->seOperationCount->value();
    p.RandomOperationCount = FUi->chbRandomOperationCount->isChecked();
    p.ReceiptCount = FUi->seReceiptCount->value();
    p.RandomReceiptCount = FUi->chbRandomReceiptCount->isChecked();
    p.CloseDay = FUi->chbCloseDay->isChecked();
    p.DayCount = FUi->seDayCount->value();
    p.UnlimitedDayCount = FUi->chbUnlimitedDayCount->isChecked();
    p.PaymentApplyType = FUi->cbPaymentTypeApplyType->currentIndex();
    p.PaymentType = FUi->cbPaymentType->currentIndex() + 1;
    const int sno = FUi->cbSNO->currentIndex();
    // The index becomes a one-bit mask: index 5 gives 1 << 5 = 32, which is the TaxType sent. No
    // selection (-1) gives 0.
    p.SNO = sno >= 0 ? static_cast<std::uint8_t>(1 << sno) : 0;
    p.SNOApplyType = FUi->cbSNOApplyType->currentIndex();
    p.PositionName = FUi->edtPositionName->text().toStdU16String();
    p.PositionAddNumber = FUi->chbPositionAddNumber->isChecked();
    p.Tax = FUi->cbTax->currentIndex() + 1;
    p.TaxApplyType = FUi->cbTaxApplyType->currentIndex();
    p.ReceiptTypeApplyType = FUi->cbReceiptTypeApplyType->currentIndex();
    p.RequestDocumentStatus = FUi->chbRequestDocStatus->isChecked();
    return p;
}

void TfmTestMultiReceipt::RunTest()
{
    FStartTime = QDateTime::currentDateTime();
    ShowProgress({});
    // Parameters are read after the counters are reset, so a bad field still leaves the progress
    // shown at the default state.
    const TTestReceiptParams params = ReadParams();
    // A seed set by a test is used for every later run; without one, the start time's milliseconds
    // are cut to 32 bits.
    const std::uint32_t seed = FSeed ? *FSeed : static_cast<std::uint32_t>(FStartTime.toMSecsSinceEpoch());
    TLoadTest::Hooks hooks;
    hooks.Step = [this] { FLoop->Step(); };
    hooks.Stopped = [this] { return FLoop->Stopped(); };
    // Stepping after the caller's hook means a stop pressed inside FOnReceipt is seen before the
    // next receipt starts.
    hooks.Progress = [this](const TReceiptTestState& state) {
        ShowProgress(state);
        if (FOnReceipt) FOnReceipt(state);
        FLoop->Step();
    };
    hooks.Pause = LoopPause(FLoop);
    hooks.RetryLimit = FRetryLimit;
    // The combo box is read each time the engine asks, so a change during a run applies from the
    // next receipt on.
    hooks.ExactPaymentType = [this] { return FUi->cbPaymentType->currentIndex() + 1; };
    TLoadTest test(Driver(), seed, std::move(hooks));
    // The counts as the run left them, also the shift it completed last.
    struct Final {
        TfmTestMultiReceipt* page;
        TLoadTest& test;
        ~Final() { page->ShowProgress(test.State()); }
    } const final{this, test};
    test.Run(params);
}

void TfmTestMultiReceipt::ShowProgress(const TReceiptTestState& state)
{
    // The time of day the elapsed time makes, so whole days drop out.
    const qint64 ms = FStartTime.msecsTo(QDateTime::currentDateTime()) % (24LL * 3600 * 1000);
    FUi->edtElapsed->setText(TimeToText(QTime(0, 0).addMSecs(static_cast<int>(ms))));
    FUi->edtDoneDays->setText(QString::number(state.DayCount));
    FUi->edtDoneReceipts->setText(QString::number(state.RecCount));
}

QUORBIN_REGISTER_PAGE(TfmTestMultiReceipt)

} // namespace quorbin

#include "moc_fmuTestMultiReceipt.cpp"
