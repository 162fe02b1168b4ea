/*
 * A page for the older receipt commands. Each button copies parameters from its edits, lists and
 * spin boxes into the shared driver and then calls one driver method inside a page operation. Item
 * buttons share SetParams; the close buttons share SetSumms and SetTaxes. The extended close also
 * takes sums 5 to 16 from the startup dialog. UpdatePage reads model parameter 31 to choose the
 * captions of four buttons, and an event filter widens two drop-down lists whenever they open.
 */
#include "fmuReceipt.h"

#include "FieldNumbers.h"
#include "FormRegistry.h"
#include "QtText.h"
#include "StartupDialogs.h"
#include "fmuExPayments2.h"
#include "ui_fmuReceipt.h"
#include "untDriver.h"
#include "untUtil.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QSpinBox>

namespace quorbin {

namespace {

// Shown text, passed through GetResQ, and the code stored as the item's data, which is what
// reaches the driver.
struct TCodedItem {
    const char* text;
    int code;
};

constexpr TCodedItem kCheckTypes[] = {
    {"Продажа", 0}, {"Покупка", 1}, {"Возврат продажи", 2}, {"Возврат покупки", 3},
};

// Codes are not row indexes: rows 4 to 7 carry 16 to 19, so choosing row 5 sends OperationType 17.
constexpr TCodedItem kOperationTypes[] = {
    {"Продажа", 0},         {"Покупка", 1},         {"Возврат продажи", 2},         {"Возврат покупки", 3},
    {"Сторно продажи", 16}, {"Сторно покупки", 17}, {"Сторно возврата продажи", 18}, {"Сторно возврата покупки", 19},
};

// Where the storno buttons say "correction" instead.
constexpr int kCorrectionParam = 31;
// The value of parameter 31 that selects the correction captions; any other value, or text that is
// no number, gives the storno ones.
constexpr int kCorrectionMode = 3;

// Clearing first means a second fill does not duplicate items.
void FillCoded(QComboBox* box, std::span<const TCodedItem> items)
{
    box->clear();
    for (const TCodedItem& item : items) box->addItem(common::GetResQ(item.text), item.code);
    box->setCurrentIndex(0);
}

// field is the name that a refusal of the text reports, such as "Summ3".
vontel::Currency Summ(const QLineEdit* edit, const char* field)
{
    return SummOfField(edit->text(), field);
}

// The field's label goes through GetRes, so a refusal names the field by its shown label.
void CheckText(const QLineEdit* edit, const char* field)
{
    common::CheckIntStr(edit->text().toStdString(), common::GetRes(field));
}

} // namespace

TfmReceipt::TfmReceipt(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmReceipt>())
{
    FUi->setupUi(this);
    FillCheckTypes();
    FillOperationTypes();
    // The filter sits on the popup views, not on the boxes, because the view's Show event is what
    // eventFilter widens on.
    for (QComboBox* box : {FUi->cbCheckType, FUi->cbOperationType}) box->view()->installEventFilter(this);
    // The lists stay narrow beside the sums; they open wide enough for their texts.
    for (QComboBox* box : {FUi->cbCheckType, FUi->cbOperationType, FUi->cbTax1, FUi->cbTax2, FUi->cbTax3, FUi->cbTax4,
                           FUi->cbNumber}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
    }
    for (QSpinBox* box : {FUi->seDepartment, FUi->seExciseCode, FUi->seNumber}) box->setMaximumWidth(110);
    // Neither cbNumber nor seNumber is read by any operation here; the list only switches the spin
    // box on for rows above 0.
    FUi->cbNumber->setCurrentIndex(0);
    FUi->seNumber->setEnabled(false);
    connect(FUi->cbNumber, &QComboBox::currentIndexChanged, this,
            [this](int index) { FUi->seNumber->setEnabled(index > 0); });

    // Binds an item button: inside a page operation, SetParams fills the item parameters and then
    // the given driver method runs, for example Sale for btnSale.
    const auto item = [this](QAbstractButton* button, vontel::Integer (vontel::Vontel::*method)()) {
        connect(button, &QAbstractButton::clicked, this, [this, method] {
            PageOperation([this, method] {
                SetParams();
                (Driver().*method)();
            });
        });
    };
    item(FUi->btnSale, &vontel::Vontel::Sale);
    item(FUi->btnSaleEx, &vontel::Vontel::SaleEx);
    item(FUi->btnBuy, &vontel::Vontel::Buy);
    item(FUi->btnReturnSale, &vontel::Vontel::ReturnSale);
    item(FUi->btnReturnBuy, &vontel::Vontel::ReturnBuy);
    item(FUi->btnStorno, &vontel::Vontel::Storno);
    item(FUi->btnDiscount, &vontel::Vontel::Discount);
    item(FUi->btnStornoDiscount, &vontel::Vontel::StornoDiscount);
    item(FUi->btnCharge, &vontel::Vontel::Charge);
    item(FUi->btnStornoCharge, &vontel::Vontel::StornoCharge);

    // Binds buttons that send no parameters; resetBlock is true only for the two cancel buttons.
    const auto plain = [this](QAbstractButton* button, vontel::Integer (vontel::Vontel::*method)(), bool resetBlock) {
        connect(button, &QAbstractButton::clicked, this, [this, method, resetBlock] {
            PageOperation([method, resetBlock] {
                TDriver& drv = Driver();
                (drv.*method)();
                // The slip document's next block starts from the top again.
                if (resetBlock) drv.setOperationBlockFirstString(0);
            });
        });
    };
    plain(FUi->btnCancelCheck, &vontel::Vontel::CancelCheck, true);
    plain(FUi->btnSysAdminCancelCheck, &vontel::Vontel::SysAdminCancelCheck, true);
    plain(FUi->btnRepeatDocument, &vontel::Vontel::RepeatDocument, false);
    plain(FUi->btnContinuePrint, &vontel::Vontel::ContinuePrint, false);
    plain(FUi->btnBeep, &vontel::Vontel::Beep, false);

    connect(FUi->btnOpenCheck, &QAbstractButton::clicked, this, [this] {
        PageOperation([this] {
            TDriver& drv = Driver();
            // currentData is the code from kCheckTypes, which here equals the row.
            drv.setCheckType(FUi->cbCheckType->currentData().toInt());
            drv.OpenCheck();
        });
    });
    connect(FUi->btnCashIncome, &QAbstractButton::clicked, this,
            [this] { PageOperation([this] { CashMove(&vontel::Vontel::CashIncome); }); });
    connect(FUi->btnCashOutcome, &QAbstractButton::clicked, this,
            [this] { PageOperation([this] { CashMove(&vontel::Vontel::CashOutcome); }); });
    ConnectOperation(FUi->btnCheckSubTotal, &TfmReceipt::CheckSubTotal);
    ConnectOperation(FUi->btnCloseCheck, &TfmReceipt::CloseCheck);
    ConnectOperation(FUi->btnCloseCheckWithKPK, &TfmReceipt::CloseCheckWithKPK);
    ConnectOperation(FUi->btnCloseCheckEx, &TfmReceipt::CloseCheckEx);
    ConnectOperation(FUi->btnCloseCheckBel, &TfmReceipt::CloseCheckBel);
    ConnectOperation(FUi->btnExcisableOperation, &TfmReceipt::ExcisableOperation);
    // Not a page operation: it only opens the dialog.
    connect(FUi->btnExPayments, &QAbstractButton::clicked, this, &TfmReceipt::ShowExPayments);
}

TfmReceipt::~TfmReceipt() = default;

void TfmReceipt::FillCheckTypes()
{
    FillCoded(FUi->cbCheckType, kCheckTypes);
}

void TfmReceipt::FillOperationTypes()
{
    FillCoded(FUi->cbOperationType, kOperationTypes);
}

bool TfmReceipt::eventFilter(QObject* watched, QEvent* event)
{
    // Only a Show on one of the two watched views widens a list; every event is still passed on to
    // TPage.
    if (event->type() == QEvent::Show) {
        for (QComboBox* box : {FUi->cbCheckType, FUi->cbOperationType})
            if (watched == box->view()) WidenList(box);
    }
    return TPage::eventFilter(watched, event);
}

void TfmReceipt::WidenList(QComboBox* box)
{
    const QFontMetrics metrics(box->view()->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
    // For example, a widest item of 170 px gives a list 180 px wide.
    box->view()->setMinimumWidth(widest + 10);
}

void TfmReceipt::SetStornoCaptions(bool corrections)
{
    FUi->btnStorno->setText(common::GetResQ(corrections ? "Коррекция" : "Сторно"));
    FUi->btnStornoCharge->setText(common::GetResQ(corrections ? "Коррекция надбавки" : "Сторно надбавки"));
    FUi->btnStornoDiscount->setText(common::GetResQ(corrections ? "Коррекция скидки" : "Сторно скидки"));
    FUi->btnCancelCheck->setText(common::GetResQ(corrections ? "Отменить чек" : "Аннулировать"));
}

void TfmReceipt::UpdatePage()
{
    TPage::UpdatePage();
    // Without a driver nothing is read and the captions stay as they are.
    if (!DriverExists()) return;
    TDriver& drv = Driver();
    // A model index of 0 also skips the read and leaves the captions.
    if (drv.ModelIndex() == 0) return;
    drv.setModelParamNumber(kCorrectionParam);
    // A failed read leaves the captions as they were instead of resetting them.
    if (drv.ReadModelParamValue() != 0) return;
    bool ok = false;
    // The value arrives as text, so it is trimmed and then parsed. A parse failure counts as not
    // 3: " 3 " gives the corrections, and "1" gives the storno names.
    const int value = QString::fromStdU16String(vontel::ToText(drv.ModelParamValue())).trimmed().toInt(&ok);
    SetStornoCaptions(ok && value == kCorrectionMode);
}

void TfmReceipt::UpdateExPayments()
{
    // Copies the dialog's sums when clicked; without the dialog, FSumm keeps what it had, at first
    // all zero.
    if (auto* dialog = StartupDialog<TfmExPayments2>()) FSumm = dialog->Summ;
}

void TfmReceipt::SetTaxes()
{
    TDriver& drv = Driver();
    // Each tax is sent as the list's row index, not as item data.
    drv.setTax1(FUi->cbTax1->currentIndex());
    drv.setTax2(FUi->cbTax2->currentIndex());
    drv.setTax3(FUi->cbTax3->currentIndex());
    drv.setTax4(FUi->cbTax4->currentIndex());
}

void TfmReceipt::SetParams()
{
    // Every field is parsed before the first setter, so a bad quantity, amount or price stops the
    // operation with nothing sent.
    CheckText(FUi->edtQuantity, "Количество");
    const vontel::Currency summ1 = Summ(FUi->edtSumm1, "Summ1");
    const vontel::Currency price = Summ(FUi->edtPrice, "Price");
    const double quantity = FloatOfField(FUi->edtQuantity->text(), common::GetRes("Количество"));
    const vontel::Integer wareCode = StrToInt(FUi->edtWareCode->text().toStdU16String());
    TDriver& drv = Driver();
    drv.setSumm1(summ1);
    drv.setPrice(price);
    drv.setQuantity(quantity);
    drv.setDepartment(FUi->seDepartment->value());
    SetTaxes();
    drv.setUseWareCode(FUi->cbUseWareCode->isChecked());
    drv.setWareCode(wareCode);
    drv.Connect();
    drv.setStringForPrinting(FUi->edtName->text().toStdU16String());
}

void TfmReceipt::SetSumms()
{
    // All four are parsed before any is set, so a bad Summ3 sends none of them.
    const vontel::Currency s1 = Summ(FUi->edtSumm1, "Summ1");
    const vontel::Currency s2 = Summ(FUi->edtSumm2, "Summ2");
    const vontel::Currency s3 = Summ(FUi->edtSumm3, "Summ3");
    const vontel::Currency s4 = Summ(FUi->edtSumm4, "Summ4");
    TDriver& drv = Driver();
    drv.setSumm1(s1);
    drv.setSumm2(s2);
    drv.setSumm3(s3);
    drv.setSumm4(s4);
}

void TfmReceipt::SetCloseParams()
{
    CheckText(FUi->edtDiscountOnCheck, "Скидка на чек");
    SetSumms();
    SetTaxes();
    TDriver& drv = Driver();
    drv.setDiscountOnCheck(FloatOfField(FUi->edtDiscountOnCheck->text(), common::GetRes("Скидка на чек")));
    drv.setStringForPrinting(FUi->edtStringForPrint->text().toStdU16String());
}

void TfmReceipt::ClosingChecks()
{
    // All five texts are checked before any is parsed or set.
    CheckText(FUi->edtSumm1, "Сумма 1");
    CheckText(FUi->edtSumm2, "Сумма 2");
    CheckText(FUi->edtSumm3, "Сумма 3");
    CheckText(FUi->edtSumm4, "Сумма 4");
    CheckText(FUi->edtDiscountOnCheck, "Скидка на чек");
}

void TfmReceipt::ShowChange(int result)
{
    // Change is read only after a successful close; a failure empties the field rather than
    // leaving an old amount.
    if (result == 0)
        FUi->edtChange->setText(QString::fromStdString(Driver().AmountToStr(Driver().Change())));
    else
        FUi->edtChange->clear();
}

void TfmReceipt::CashMove(vontel::Integer (vontel::Vontel::*method)())
{
    // The check names the edit by its label, and the parse names it Summ1.
    CheckText(FUi->edtSumm1, "Сумма 1");
    const vontel::Currency summ1 = Summ(FUi->edtSumm1, "Summ1");
    TDriver& drv = Driver();
    drv.setSumm1(summ1);
    (drv.*method)();
}

void TfmReceipt::CheckSubTotal()
{
    TDriver& drv = Driver();
    // On success the subtotal is read back from the driver's Summ1; otherwise the field is
    // emptied.
    if (drv.CheckSubTotal() == 0)
        FUi->edtCheckSubTotal->setText(QString::fromStdString(drv.AmountToStr(drv.Summ1())));
    else
        FUi->edtCheckSubTotal->clear();
}

void TfmReceipt::CloseCheck()
{
    SetCloseParams();
    ShowChange(Driver().CloseCheck());
}

void TfmReceipt::CloseCheckWithKPK()
{
    SetCloseParams();
    TDriver& drv = Driver();
    const int result = drv.CloseCheckWithKPK();
    ShowChange(result);
    // The KPK line follows the same rule as the change: shown on 0, cleared otherwise.
    if (result == 0)
        FUi->edtKPKStr->setText(QString::fromStdU16String(drv.KPKStr()));
    else
        FUi->edtKPKStr->clear();
}

void TfmReceipt::CloseCheckEx()
{
    // The dialog's sums are copied first, so the close sends what was last accepted there:
    // FSumm[0] goes as Summ5 and FSumm[11] as Summ16.
    UpdateExPayments();
    ClosingChecks();
    SetSumms();
    TDriver& drv = Driver();
    // Sums 5-16 by name: calls through an array of member pointers trip the sanitizer build's checks.
    for (std::size_t i = 0; i < FSumm.size(); ++i) drv.set("Summ" + std::to_string(i + 5), FSumm[i]);
    SetTaxes();
    drv.setDiscountOnCheck(FloatOfField(FUi->edtDiscountOnCheck->text(), common::GetRes("Скидка на чек")));
    drv.setStringForPrinting(FUi->edtStringForPrint->text().toStdU16String());
    ShowChange(drv.CloseCheckEx());
}

void TfmReceipt::CloseCheckBel()
{
    ClosingChecks();
    // In this order, so a message names the first field that is no amount.
    SetSumms();
    TDriver& drv = Driver();
    // A bad discount value is found after the four sums are already set on the driver, but before
    // the close is called.
    drv.setDiscountValue(Summ(FUi->edtDiscountValue, "DiscountValue"));
    drv.setChargeValue(Summ(FUi->edtChargeValue, "ChargeValue"));
    drv.setDiscountOnCheck(FloatOfField(FUi->edtDiscountOnCheck->text(), common::GetRes("Скидка на чек")));
    ShowChange(drv.CloseCheckBel());
}

void TfmReceipt::ExcisableOperation()
{
    // Only the price needs a check and parse; the excise code and department come from spin boxes.
    CheckText(FUi->edtPrice, "Цена");
    const vontel::Currency price = Summ(FUi->edtPrice, "Price");
    TDriver& drv = Driver();
    drv.setOperationType(FUi->cbOperationType->currentData().toInt());
    drv.setExciseCode(FUi->seExciseCode->value());
    drv.setDepartment(FUi->seDepartment->value());
    drv.setPrice(price);
    SetTaxes();
    drv.setStringForPrinting(FUi->edtStringForPrint->text().toStdU16String());
    drv.setBarCode(FUi->edtBarcode->text().toStdU16String());
    drv.ExcisableOperation();
}

void TfmReceipt::ShowExPayments()
{
    // Without the startup dialog, the button does nothing.
    if (auto* dialog = StartupDialog<TfmExPayments2>()) dialog->ShowModal();
}

QUORBIN_REGISTER_PAGE(TfmReceipt)

} // namespace quorbin

#include "moc_fmuReceipt.cpp"
