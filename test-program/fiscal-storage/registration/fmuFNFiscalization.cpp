/*
 * Registers the fiscal-storage registration page. Input() copies the controls into a
 * TRegistrationInput, which the two report buttons check for INN length and pass to the report
 * builders inside PageOperation. The tax, work-mode and extended work-mode check boxes are bit
 * masks; clicking a tax or work-mode box rewrites the matching decimal edit, and a fiscalization
 * query sets the boxes and edits back from the device's answer. UpdateForm keeps the
 * automat-number edit tied to work-mode box 2 and the INN typing limit tied to the INN type.
 */
#include "fmuFNFiscalization.h"

#include "Application.h"
#include "BinUtils.h"
#include "ComboWidths.h"
#include "EError.h"
#include "EditTypingLimit.h"
#include "FNRegistration.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "NumberKeys.h"
#include "QtText.h"
#include "StartupDialogs.h"
#include "fmuReasonCodes.h"
#include "ui_fmuFNFiscalization.h"
#include "untDriver.h"

namespace quorbin {

using common::GetResQ;

namespace {

std::vector<QCheckBox*> TaxBoxes(Ui::TfmFNFiscalization& ui)
{
    // Tax bit 3 has no box: BitsOf and SetBits skip the null entry, so checking boxes 0 and 4
    // gives 17, and a result with bit 3 set shows in the edit but in no box.
    return {ui.chbTax0, ui.chbTax1, ui.chbTax2, nullptr, ui.chbTax4, ui.chbTax5};
}

std::vector<QCheckBox*> WorkModeBoxes(Ui::TfmFNFiscalization& ui)
{
    return {ui.chbWorkmode0, ui.chbWorkMode1, ui.chbWorkMode2, ui.chbWorkMode3, ui.chbWorkMode4, ui.chbWorkMode5};
}

std::vector<QCheckBox*> WorkModeExBoxes(Ui::TfmFNFiscalization& ui)
{
    // Seven boxes, so the mask fits the uint8_t WorkModeEx of the input.
    return {ui.chkWorkModeEx0, ui.chkWorkModeEx1, ui.chkWorkModeEx2, ui.chkWorkModeEx3,
            ui.chkWorkModeEx4, ui.chkWorkModeEx5, ui.chkWorkModeEx6};
}

// Bit i set when box i (where there is one) is checked.
int BitsOf(const std::vector<QCheckBox*>& boxes)
{
    // Box i adds 1 << i, so with boxes 1 and 2 checked the value is 6.
    int value = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i] && boxes[i]->isChecked()) value |= 1 << i;
    return value;
}

void SetBits(const std::vector<QCheckBox*>& boxes, std::int32_t value)
{
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]) boxes[i]->setChecked(common::TestBit(static_cast<std::uint32_t>(value), static_cast<int>(i)));
}

} // namespace

TfmFNFiscalization::TfmFNFiscalization(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFNFiscalization>())
{
    FUi->setupUi(this);
    // These three edits accept only number keys.
    for (QLineEdit* edit : {FUi->edtINN, FUi->edtTaxType, FUi->edtWorkMode}) AcceptNumberKeys(edit);
    connect(FUi->btnFNBuildRegistrationReport, &QAbstractButton::clicked, this, [this] { RegistrationClick(false); });
    connect(FUi->btnFNBuildReregistrationReport, &QAbstractButton::clicked, this, [this] { RegistrationClick(true); });
    ConnectOperation(FUi->btnFNBeginRegistrationReport, &TfmFNFiscalization::BeginRegistrationReport);
    ConnectOperation(FUi->btnFNGetFiscalizationResult, &TfmFNFiscalization::GetFiscalizationResult);
    ConnectOperation(FUi->btnFNGetFiscalizationResultByNumber, &TfmFNFiscalization::GetFiscalizationResultByNumber);
    ConnectOperation(FUi->btnFNGetDocumentAsString, &TfmFNFiscalization::GetDocumentAsString);
    ConnectOperation(FUi->btnFNRequestRegistrationTLV, &TfmFNFiscalization::RequestRegistrationTLV);
    connect(FUi->btnReasonCodes, &QAbstractButton::clicked, this, &TfmFNFiscalization::ReasonCodesClick);
    for (QCheckBox* box : TaxBoxes(*FUi))
        if (box) connect(box, &QAbstractButton::clicked, this, &TfmFNFiscalization::TaxClick);
    for (QCheckBox* box : WorkModeBoxes(*FUi)) connect(box, &QAbstractButton::clicked, this, &TfmFNFiscalization::WorkModeClick);
    for (QCheckBox* box : WorkModeExBoxes(*FUi)) connect(box, &QAbstractButton::clicked, this, &TfmFNFiscalization::WorkModeClick);
    connect(FUi->cbINNType, &QComboBox::currentIndexChanged, this, &TfmFNFiscalization::UpdateForm);
    // The default reason-code index is 1, so a re-registration sends RegistrationReasonCode 2
    // unless it is changed.
    FUi->cbReasonCode->setCurrentIndex(1);
    FitComboBoxes(this);
    UpdateForm();
}

TfmFNFiscalization::~TfmFNFiscalization() = default;

void TfmFNFiscalization::UpdatePage()
{
    UpdateForm();
}

void TfmFNFiscalization::ParamsLoaded()
{
    // After stored parameters are loaded, the tax and work-mode edits are recomputed from the
    // boxes, so the boxes decide the edit texts.
    TaxClick();
    WorkModeClick();
}

void TfmFNFiscalization::showEvent(QShowEvent* event)
{
    UpdateForm();
    TPage::showEvent(event);
}

TRegistrationInput TfmFNFiscalization::Input() const
{
    TRegistrationInput in;
    in.INNType = FUi->cbINNType->currentIndex();
    in.INN = FUi->edtINN->text();
    in.KKTRegistrationNumber = FUi->edtKKTRegistrationNumber->text();
    in.TaxType = FUi->edtTaxType->text();
    in.WorkMode = FUi->edtWorkMode->text();
    // Automatic mode follows work-mode box 2, the same box that enables the automat-number edit.
    in.Automatic = FUi->chbWorkMode2->isChecked();
    in.AutomatNumber = FUi->edtAutomatNumber->text();
    in.WorkModeEx = static_cast<std::uint8_t>(BitsOf(WorkModeExBoxes(*FUi)));
    in.ReasonCodeEx = FUi->edtReasonCodeEx->text();
    in.ReasonCodeIndex = FUi->cbReasonCode->currentIndex();
    return in;
}

void TfmFNFiscalization::RegistrationClick(bool reregistration)
{
    const TRegistrationInput in = Input();
    try {
        // The INN length is checked before PageOperation, so a wrong length shows its message and
        // the driver is never touched.
        CheckINNLength(in.INNType, in.INN);
    } catch (...) {
        common::ShowException(std::current_exception(), this);
        return;
    }
    // The input is captured by value, so the controls are read only once, before the operation
    // starts.
    PageOperation([this, in, reregistration] {
        FUi->Memo->clear();
        TFNLines head;
        head.Heading(reregistration ? GetResQ("Сформировать отчет о перерегистрации")
                                    : GetResQ("Сформировать отчет о регистрации ККТ"));
        // The heading is shown before the report is built, so it stays in the memo when the build
        // throws.
        ShowReport(FUi->Memo, head.Lines());
        TDriver& drv = Driver();
        AddReport(FUi->Memo, reregistration ? BuildReregistrationReport(drv, in) : BuildRegistrationReport(drv, in));
    });
}

void TfmFNFiscalization::BeginRegistrationReport()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // The report type is the combo's position.
    drv.setReportTypeInt(FUi->cbReportTypeInt->currentIndex());
    Check(drv.FNBeginRegistrationReport());
}

void TfmFNFiscalization::GetFiscalizationResult()
{
    FUi->Memo->clear();
    const TFNRegistrationResult result = QueryFiscalizationResult(Driver());
    ShowResult(GetResQ("Запрос итогов фискализации ФН"), result);
    // The INN is copied as the device returns it, while the by-number query trims it first.
    FUi->edtINN->setText(result.INN);
}

void TfmFNFiscalization::GetFiscalizationResultByNumber()
{
    FUi->Memo->clear();
    const vontel::Integer number = IntOfText(FUi->edtRegistrationNumber->text());
    const TFNRegistrationResult result = QueryFiscalizationResultByNumber(Driver(), number);
    ShowResult(GetResQ("Запрос итогов фискализации ФН по номеру"), result);
    FUi->edtINN->setText(result.INN.trimmed());
}

void TfmFNFiscalization::ShowResult(const QString& heading, const TFNRegistrationResult& result)
{
    ShowReport(FUi->Memo, FNRegistrationResultReport(heading, result));
    FUi->edtKKTRegistrationNumber->setText(result.KKTRegistrationNumber);
    // Each mask is written both as the decimal edit and as the boxes, then UpdateForm re-enables
    // the automat edit to match box 2.
    FUi->edtTaxType->setText(QString::number(result.TaxType));
    SetBits(TaxBoxes(*FUi), result.TaxType);
    FUi->edtWorkMode->setText(QString::number(result.WorkMode));
    SetBits(WorkModeBoxes(*FUi), result.WorkMode);
    SetBits(WorkModeExBoxes(*FUi), result.WorkModeEx);
    UpdateForm();
}

// Shows whatever the driver returns, also after an error.
void TfmFNFiscalization::GetDocumentAsString()
{
    TDriver& drv = Driver();
    drv.setRequestDocumentType(1);
    drv.setShowTagNumber(true);
    drv.setRegistrationNumber(IntOfText(FUi->edtRegistrationNumber->text()));
    // The result is not checked, so the memo shows StringForPrinting even when the call fails.
    drv.FNGetDocumentAsString();
    FUi->Memo->setPlainText(QString::fromStdU16String(drv.StringForPrinting()));
}

void TfmFNFiscalization::RequestRegistrationTLV()
{
    TDriver& drv = Driver();
    drv.setTagNumber(IntOfText(FUi->edtTagNumber->text()));
    drv.setRegistrationNumber(IntOfText(FUi->edtRegistrationNumber->text()));
    drv.FNRequestRegistrationTLV();
    // The TLV data is shown as hex of its bytes.
    FUi->Memo->setPlainText(QString::fromStdString(common::StrToHex(vontel::TextToBytes(drv.TLVData()))));
}

void TfmFNFiscalization::ReasonCodesClick()
{
    auto* dialog = StartupDialog<TfmReasonCodes>();
    if (!dialog) return;
    try {
        // An edit that is no number shows the conversion error and the dialog is not opened.
        dialog->SetCode(ReasonCodeExOf(FUi->edtReasonCodeEx->text()));
    } catch (...) {
        common::ShowException(std::current_exception(), this);
        return;
    }
    // The edit changes only when the dialog ends with OK.
    if (dialog->ShowModal() == common::mrOk) FUi->edtReasonCodeEx->setText(QString::number(dialog->GetCode()));
}

void TfmFNFiscalization::TaxClick()
{
    // A tax change does not affect the form state, so unlike WorkModeClick no UpdateForm follows.
    FUi->edtTaxType->setText(QString::number(BitsOf(TaxBoxes(*FUi))));
}

void TfmFNFiscalization::WorkModeClick()
{
    FUi->edtWorkMode->setText(QString::number(BitsOf(WorkModeBoxes(*FUi))));
    UpdateForm();
}

void TfmFNFiscalization::UpdateForm()
{
    const bool automatic = FUi->chbWorkMode2->isChecked();
    FUi->edtAutomatNumber->setEnabled(automatic);
    QPalette palette = FUi->edtAutomatNumber->palette();
    // A disabled automat-number edit is painted in the button color, not the base color.
    palette.setColor(QPalette::Base, this->palette().color(automatic ? QPalette::Base : QPalette::Button));
    FUi->edtAutomatNumber->setPalette(palette);
    // The limit follows the INN type, because UpdateForm is connected to the combo's index change:
    // type 0 allows 12 characters, and any other type allows 10.
    common::SetTypingLimit(FUi->edtINN, FUi->cbINNType->currentIndex() == 0 ? 12 : 10);
}

QUORBIN_REGISTER_PAGE(TfmFNFiscalization)

} // namespace quorbin

#include "moc_fmuFNFiscalization.cpp"
