#include "fmuWorkMode.h"

#include "DriverAccess.h"
#include "PageLook.h"
#include "RegDataInput.h"
#include "WizardDriver.h"
#include "fmuFiscalizationBefore.h"
#include "fmuReasonCodes.h"
#include "ui_fmuWorkMode.h"
#include "untController.h"

#include <Application.h>
#include <QtText.h>

namespace pellingo {

namespace {

// The extended boxes of format 1.2 and later: bits 4..6.
constexpr int kFirstNewExBit = 4;

bool NewFormat() { return Controller().RegParams.FFD > 3; }

} // namespace

TfmWorkMode::TfmWorkMode(QWidget* parent) : TParamPage(parent), FUi(std::make_unique<Ui::TfmWorkMode>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmWorkMode"));
    setWindowTitle(common::GetResQ("Тип налогообложения и режим работы ККТ"));
    const Ui::TfmWorkMode& u = *FUi;
    FTax = {{u.chkTax0, 0}, {u.chkTax1, 1}, {u.chkTax2, 2}, {u.chkTax4, 4}, {u.chkTax5, 5}};
    FWorkMode = {{u.chkWorkMode0, 0}, {u.chkWorkMode1, 1}, {u.chkWorkMode2, 2},
                 {u.chkWorkMode3, 3}, {u.chkWorkMode4, 4}, {u.chkWorkMode5, 5}};
    FWorkModeEx = {{u.chkWorkModeEx0, 0}, {u.chkWorkModeEx1, 1}, {u.chkWorkModeEx2, 2}, {u.chkWorkModeEx3, 3},
                   {u.chkWorkModeEx4, 4}, {u.chkWorkModeEx5, 5}, {u.chkWorkModeEx6, 6}};
    FAgent = {{u.chkAgent0, 0}, {u.chkAgent1, 1}, {u.chkAgent2, 2}, {u.chkAgent3, 3},
              {u.chkAgent4, 4}, {u.chkAgent5, 5}, {u.chkAgent6, 6}};
    DigitsOnly(FUi->edtReasonCodes);
    FUi->edtReasonCodes->setText(QStringLiteral("0"));
    FUi->cbReasonCode->setCurrentIndex(0);
    connect(FUi->chkWorkMode2, &QCheckBox::clicked, this, &TfmWorkMode::UpdateAutomatNumber);
    connect(FUi->btnSelectReasonCodes, &QPushButton::clicked, this,
            [this] { common::Guarded([this] { SelectReasonCodes(); }, this); });
}

TfmWorkMode::~TfmWorkMode() = default;

void TfmWorkMode::SetBits(const QList<BitBox>& boxes, std::uint32_t value)
{
    for (const BitBox& b : boxes) b.box->setChecked(((value >> b.bit) & 1u) != 0);
}

std::uint8_t TfmWorkMode::Bits(const QList<BitBox>& boxes)
{
    std::uint8_t value = 0;
    for (const BitBox& b : boxes)
        if (b.box->isChecked()) value |= static_cast<std::uint8_t>(1u << b.bit);
    return value;
}

void TfmWorkMode::UpdateAutomatNumber() { EnableEdit(FUi->edtAutomatNumber, FUi->chkWorkMode2->isChecked()); }

void TfmWorkMode::FormShow()
{
    const TRegParams& p = Controller().RegParams;
    // The route's own automat number, or the register's (read below); never the last register's.
    FUi->edtAutomatNumber->setText(p.AutomatNumber);
    UpdateAutomatNumber();
    for (const BitBox& b : FWorkModeEx) {
        if (b.bit < kFirstNewExBit) continue;
        b.box->setEnabled(NewFormat());
        if (!NewFormat()) b.box->setChecked(false);
    }
    SetBits(FTax, p.TaxSystem == kNotChosen ? 0 : p.TaxSystem);
    SetBits(FWorkMode, p.WorkMode == kNotChosen ? 0 : p.WorkMode);
    if (p.WorkModeEx == kNotChosen) {
        SetBits(FWorkModeEx, 0);
    } else {
        for (const BitBox& b : FWorkModeEx)
            if (b.bit < kFirstNewExBit || NewFormat()) b.box->setChecked(((p.WorkModeEx >> b.bit) & 1u) != 0);
    }
    const bool changeOnly = !p.FirstTime && !p.NewFN;
    FUi->lblReasonCode->setVisible(changeOnly);
    FUi->cbReasonCode->setVisible(changeOnly);
    try {
        ReadDevice();
    } catch (...) {
        Driver().Disconnect();
        UpdateAutomatNumber();
        throw;
    }
    Driver().Disconnect();
    UpdateAutomatNumber();
}

void TfmWorkMode::ReadDevice()
{
    const TRegParams& p = Controller().RegParams;
    vontel::Vontel& drv = Driver();
    SetBits(FAgent, p.Agent == kNotChosen ? static_cast<std::uint32_t>(ReadTableIntDef(drv, 18, 1, 16)) : p.Agent);
    if (p.FirstTime) return;
    const bool model19 = IsModel19(drv);
    if (p.OFDEnabled && !model19) FUi->edtAutomatNumber->setText(ReadTableText(drv, 24, 1, 1));
    if (!model19) {
        const auto bits = static_cast<std::uint32_t>(ReadTableIntDef(drv, 18, 1, 21));
        for (const BitBox& b : FWorkModeEx)
            if (b.bit < kFirstNewExBit || NewFormat()) b.box->setChecked(((bits >> b.bit) & 1u) != 0);
    }
    if (drv.FNGetFiscalizationResult() == 0) {
        if (p.WorkMode == kNotChosen) SetBits(FWorkMode, static_cast<std::uint32_t>(drv.WorkMode()));
        if (p.TaxSystem == kNotChosen) SetBits(FTax, static_cast<std::uint32_t>(drv.TaxType()));
    }
}

void TfmWorkMode::SelectReasonCodes()
{
    TfmReasonCodes* dialog = TfmReasonCodes::Instance();
    if (!dialog) return;
    dialog->SetCode(ReasonCodesFromText(FUi->edtReasonCodes->text()));
    if (dialog->exec() == QDialog::Accepted) FUi->edtReasonCodes->setText(QString::number(dialog->GetCode()));
}

void TfmWorkMode::Next()
{
    TWorkModeInput input;
    input.TaxSystem = Bits(FTax);
    input.WorkMode = Bits(FWorkMode);
    input.WorkModeEx = Bits(FWorkModeEx);
    input.Agent = Bits(FAgent);
    input.AutomatNumber = FUi->edtAutomatNumber->text();
    input.ReasonIndex = FUi->cbReasonCode->currentIndex();
    input.ReasonCodes = FUi->edtReasonCodes->text();
    ApplyWorkModeInput(input, Controller().RegParams);
    Controller().NextPageClass = &TfmFiscalizationBefore::staticMetaObject;
}

} // namespace pellingo
