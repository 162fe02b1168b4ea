/*
 * Drives the marking-code operations of the fiscal storage. Each button clears the result memo,
 * sets what the operation needs on the driver, makes the call, and turns the values the driver
 * then holds into lines through the MarkingLines functions. UpdateEnabled keeps the measure unit,
 * quantity and fraction fields usable only for an item status that carries a quantity.
 * Notifications are read in steps: begin, read blocks, then confirm with the number and checksum
 * the user types.
 */
#include "fmuFNKTN2.h"

#include "FNReceiptCalls.h"
#include "FormRegistry.h"
#include "MarkingCalls.h"
#include "MemoReport.h"
#include "NumberKeys.h"
#include "QtText.h"
#include "ui_fmuFNKTN2.h"

namespace quorbin {

using common::GetResQ;

namespace {
// Returns the text unchanged, so the status literals reach GetResQ exactly as written.
constexpr const char* tr_noop(const char* text) { return text; }
} // namespace

TfmFNKTN2::TfmFNKTN2(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFNKTN2>())
{
    FUi->setupUi(this);
    // The entries stand in status order, so an entry's index plus one is the ItemStatus value
    // sent; the numbers at the start of the texts show that mapping.
    for (const char* status : {tr_noop("1. Штучный товар, реализован"), tr_noop("2. Мерный товар, в стадии реализации"),
                               tr_noop("3. Штучный товар, возвращен"), tr_noop("4. Часть товара, возвращена")})
        FUi->cbItemStatus->addItem(GetResQ(status));
    FUi->cbItemStatus->setCurrentIndex(0);
    // Each unit keeps its code as data. CheckItemBarcode sends that code, not the index, and the
    // text shows the code before the name, as in "255. Иное".
    for (const TCodeItem& item : MeasureUnits())
        FUi->cbMeasureUnit->addItem(QStringLiteral("%1. ").arg(item.code) + GetResQ(item.text), item.code);
    FUi->cbMeasureUnit->setCurrentIndex(0);
    connect(FUi->cbItemStatus, &QComboBox::currentIndexChanged, this, &TfmFNKTN2::UpdateEnabled);
    connect(FUi->chkDivisionalQuantity, &QAbstractButton::clicked, this, &TfmFNKTN2::UpdateEnabled);
    ConnectOperation(FUi->btnFNSendItemBarcode, &TfmFNKTN2::SendItemBarcode);
    ConnectOperation(FUi->btnFNCheckItemBarcode, &TfmFNKTN2::CheckItemBarcode);
    ConnectOperation(FUi->btnFNAcceptMakringCode, &TfmFNKTN2::AcceptMarkingCode);
    ConnectOperation(FUi->btnFNDeclineMarkingCode, &TfmFNKTN2::DeclineMarkingCode);
    ConnectOperation(FUi->btnFNGetKMServerExchangeStatus, &TfmFNKTN2::GetKMServerExchangeStatus);
    ConnectOperation(FUi->btnFNGetMarkingCodeWorkStatus, &TfmFNKTN2::GetMarkingCodeWorkStatus);
    ConnectOperation(FUi->btnFNMarkingClearBuffer, &TfmFNKTN2::MarkingClearBuffer);
    ConnectOperation(FUi->btnFNBeginReadNotifications, &TfmFNKTN2::BeginReadNotifications);
    ConnectOperation(FUi->btnFNReadNotificationBlock, &TfmFNKTN2::ReadNotificationBlock);
    ConnectOperation(FUi->btnFNConfirmNotificationRead, &TfmFNKTN2::ConfirmNotificationRead);
    UpdateEnabled();
}

TfmFNKTN2::~TfmFNKTN2() = default;

void TfmFNKTN2::UpdatePage() { UpdateEnabled(); }

void TfmFNKTN2::UpdateEnabled()
{
    // The page test shows statuses 2 and 4 carrying a quantity and statuses 1 and 3 not. When a
    // quantity is carried, the fraction box picks either the single quantity field or the
    // numerator and denominator.
    const bool quantity = CarriesQuantity(FUi->cbItemStatus->currentIndex() + 1);
    const bool divisional = FUi->chkDivisionalQuantity->isChecked();
    FUi->cbMeasureUnit->setEnabled(quantity);
    FUi->edtQuantity->setEnabled(quantity && !divisional);
    FUi->edtNumerator->setEnabled(quantity && divisional);
    FUi->edtDenominator->setEnabled(quantity && divisional);
}

bool TfmFNKTN2::HexMode() const { return FUi->rbHEX->isChecked(); }

void TfmFNKTN2::ShowLines(const QStringList& lines) { AddReport(FUi->memResult, lines); }

void TfmFNKTN2::SendItemBarcode()
{
    FUi->memResult->clear();
    TDriver& drv = Driver();
    SetMarkingCode(drv, FUi->memBarcode->toPlainText(), HexMode());
    // A nonzero result ends here and leaves the memo empty, so the driver's type and check values
    // are not shown.
    if (drv.FNSendItemBarcode() != 0) return;
    ShowLines(QStringList{GetResQ("Распознанный тип КТ: ") + RecognisedTypeText(drv.MarkingType(), drv.MarkingTypeEx())}
              + CheckLines(MarkingCheckOf(drv), false));
}

void TfmFNKTN2::CheckItemBarcode()
{
    FUi->memResult->clear();
    TMarkingCheckInput input;
    input.itemStatus = FUi->cbItemStatus->currentIndex() + 1;
    // All the quantity fields are read even when disabled; the page test shows the quantity text
    // ignored when the fraction box is checked.
    input.measureUnit = FUi->cbMeasureUnit->currentData().toInt();
    input.divisional = FUi->chkDivisionalQuantity->isChecked();
    input.quantity = FUi->edtQuantity->text();
    input.numerator = FUi->edtNumerator->text();
    input.denominator = FUi->edtDenominator->text();
    TDriver& drv = Driver();
    CheckMarkingCode(drv, input, FUi->memBarcode->toPlainText(), HexMode());
    ShowLines(CheckLines(MarkingCheckOf(drv), true));
}

void TfmFNKTN2::AcceptMarkingCode()
{
    FUi->memResult->clear();
    TDriver& drv = Driver();
    // The page test expects a failed acceptance to leave the memo empty, so the saved-result lines
    // come only after a call that Check accepted.
    Check(drv.FNAcceptMakringCode());
    ShowLines(SavedResultLines(drv.KMServerCheckingStatus()));
}

void TfmFNKTN2::DeclineMarkingCode()
{
    FUi->memResult->clear();
    TDriver& drv = Driver();
    Check(drv.FNDeclineMarkingCode());
    ShowLines(SavedResultLines(drv.KMServerCheckingStatus()));
}

void TfmFNKTN2::GetKMServerExchangeStatus()
{
    FUi->memResult->clear();
    TDriver& drv = Driver();
    Check(drv.FNGetKMServerExchangeStatus());
    // The brace list follows the field order of TKMExchangeStatus: state, count, number, date,
    // time, free memory.
    ShowLines(KMExchangeLines({drv.MessageState(), drv.MessageCount(), drv.MessageNumber(), drv.Date(), drv.Time(),
                               drv.FreeMemorySize()}));
}

void TfmFNKTN2::GetMarkingCodeWorkStatus()
{
    FUi->memResult->clear();
    TDriver& drv = Driver();
    Check(drv.FNGetMarkingCodeWorkStatus());
    ShowLines(MarkingWorkStatusLines({drv.MCCheckStatus(), drv.MCNotificationStatus(), drv.MCCommandFlags(),
                                      drv.MCCheckResultSavedCount(), drv.MCRealizationCount(), drv.MCStorageSize(),
                                      drv.MessageCount()}));
}

void TfmFNKTN2::MarkingClearBuffer()
{
    FUi->memResult->clear();
    Check(Driver().FNMarkingClearBuffer());
}

void TfmFNKTN2::BeginReadNotifications()
{
    FUi->memResult->clear();
    TDriver& drv = Driver();
    Check(drv.FNBeginReadNotifications());
    ShowLines(NotificationsBegunLines(drv.NotificationCount(), drv.NotificationNumber(), drv.NotificationSize()));
}

void TfmFNKTN2::ReadNotificationBlock()
{
    FUi->memResult->clear();
    TDriver& drv = Driver();
    Check(drv.FNReadNotificationBlock());
    // DataBlock comes back as text; TextToBytes gives the 8-bit bytes that NotificationBlockLines
    // writes as hex pairs.
    ShowLines(NotificationBlockLines(drv.NotificationNumber(), drv.DataOffset(), drv.NotificationSize(),
                                     vontel::TextToBytes(drv.DataBlock())));
}

void TfmFNKTN2::ConfirmNotificationRead()
{
    FUi->memResult->clear();
    const std::int32_t number = IntOfText(FUi->edtNotificationNumber->text());
    const std::int32_t checkSum = IntOfText(FUi->edtCheckSum->text());
    TDriver& drv = Driver();
    // The page test expects both values to be set in this order before the confirming call.
    drv.setNotificationNumber(number);
    drv.setCheckSum(checkSum);
    Check(drv.FNConfirmNotificationRead());
}

QUORBIN_REGISTER_PAGE(TfmFNKTN2)

} // namespace quorbin

#include "moc_fmuFNKTN2.cpp"
