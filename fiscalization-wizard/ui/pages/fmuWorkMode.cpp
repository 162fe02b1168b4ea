/*
 * Edits the tax systems, work modes, extended work modes and agent kinds as bit masks shown by
 * check boxes; each BitBox list pairs a box with its bit number. SetBits spreads a mask over the
 * boxes and Bits gathers them back. FormShow shows the route's chosen values, then ReadDevice
 * fills those still at kNotChosen from device tables or the fiscal storage's registration. Next
 * packs the boxes into a TWorkModeInput for ApplyWorkModeInput and routes to
 * TfmFiscalizationBefore.
 */
#include "fmuWorkMode.h"

#include "DriverAccess.h"
#include "PageLook.h"
#include "RegDataInput.h"
#include "Registration.h"
#include "WizardDriver.h"
#include "fmuFiscalizationBefore.h"
#include "fmuReasonCodes.h"
#include "ui_fmuWorkMode.h"
#include "untController.h"

#include <Application.h>
#include <QtText.h>

namespace pellingo {

TfmWorkMode::TfmWorkMode(QWidget* parent) : TParamPage(parent), FUi(std::make_unique<Ui::TfmWorkMode>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmWorkMode"));
    setWindowTitle(common::GetResQ("Тип налогообложения и режим работы ККТ"));
    const Ui::TfmWorkMode& u = *FUi;
    // Bit 3 has no tax box, so SetBits ignores it and Bits never sets it.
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
    // Only the box for work-mode bit 2 governs whether the automat number edit is enabled.
    connect(FUi->chkWorkMode2, &QCheckBox::clicked, this, &TfmWorkMode::UpdateAutomatNumber);
    connect(FUi->btnSelectReasonCodes, &QPushButton::clicked, this,
            [this] { common::Guarded([this] { SelectReasonCodes(); }, this); });
}

TfmWorkMode::~TfmWorkMode() = default;

void TfmWorkMode::SetBits(const QList<BitBox>& boxes, std::uint32_t value)
{
    // Bits with no box are ignored. For value 5 (binary 101), chkTax0 and chkTax2 are checked and
    // the other tax boxes unchecked.
    for (const BitBox& b : boxes) b.box->setChecked(((value >> b.bit) & 1u) != 0);
}

std::uint8_t TfmWorkMode::Bits(const QList<BitBox>& boxes)
{
    // The result is 8 bits wide; the boxes use bits 0 to 6, so every box fits.
    std::uint8_t value = 0;
    for (const BitBox& b : boxes)
        if (b.box->isChecked()) value |= static_cast<std::uint8_t>(1u << b.bit);
    return value;
}

void TfmWorkMode::UpdateAutomatNumber() { EnableEdit(FUi->edtAutomatNumber, FUi->chkWorkMode2->isChecked()); }

void TfmWorkMode::ShowWorkModeEx(std::uint32_t value, std::uint8_t offered)
{
    for (const BitBox& b : FWorkModeEx) {
        const bool on = ((offered >> b.bit) & 1u) != 0;
        b.box->setEnabled(on);
        // A box outside offered is unchecked even when value has its bit, so Bits never returns an
        // extended mode that wasn't offered.
        b.box->setChecked(on && ((value >> b.bit) & 1u) != 0);
    }
}

void TfmWorkMode::FormShow()
{
    const TRegParams& p = Controller().RegParams;
    // The route's own automat number, or the register's (read below); never the last register's.
    FUi->edtAutomatNumber->setText(p.AutomatNumber);
    UpdateAutomatNumber();
    // kNotChosen shows as no boxes checked; ReadDevice may fill them from the device afterwards.
    SetBits(FTax, p.TaxSystem == kNotChosen ? 0 : p.TaxSystem);
    SetBits(FWorkMode, p.WorkMode == kNotChosen ? 0 : p.WorkMode);
    // This first pass computes the offer with the tag flag false; ReadDevice recomputes it once
    // the model is known.
    ShowWorkModeEx(p.WorkModeEx == kNotChosen ? 0 : p.WorkModeEx, OfferedWorkModesEx(p.FFD, false));
    SetBits(FAgent, p.Agent == kNotChosen ? 0 : p.Agent);
    // The reason code applies only to a re-registration that keeps the FN.
    const bool changeOnly = !p.FirstTime && !p.NewFN;
    FUi->lblReasonCode->setVisible(changeOnly);
    FUi->cbReasonCode->setVisible(changeOnly);
    // A new route (the work types clear the reasons) starts from the first reason and no extended
    // codes; the same route shown again shows what it chose.
    FUi->cbReasonCode->setCurrentIndex(ReasonItemOfCode(p.ReasonCode));
    FUi->edtReasonCodes->setText(QString::number(p.ReasonCodesEx));
    // Whether ReadDevice succeeds or throws, the driver is disconnected and the automat edit's
    // state recomputed; an error is rethrown to the caller.
    try {
        ReadDevice();
    } catch (...) {
        Driver().Disconnect();
        UpdateAutomatNumber();
        throw;
    }
    Driver().Disconnect();
    // ReadDevice may change chkWorkMode2 through SetBits without a clicked signal, so the edit's
    // enabled state is refreshed here.
    UpdateAutomatNumber();
}

void TfmWorkMode::ReadDevice()
{
    const TRegParams& p = Controller().RegParams;
    vontel::Vontel& drv = Driver();
    // The family that takes the extended work mode and the agent sign as tags of the registration
    // document never gets table 18's fields for them: what it holds is in its fiscal storage.
    const bool asTags = IsModelFamilyA(drv);
    const std::uint8_t offered = OfferedWorkModesEx(p.FFD, asTags);
    // Re-applies the model's offer to the boxes' current checks, unchecking any mode this model
    // doesn't offer.
    ShowWorkModeEx(Bits(FWorkModeEx), offered);
    const bool fromStorage = asTags && !p.FirstTime;
    // The table is read only when the route hasn't chosen an agent and the value won't come from
    // the storage below.
    if (p.Agent == kNotChosen && !fromStorage)
        SetBits(FAgent, static_cast<std::uint32_t>(ReadTableIntDef(drv, 18, 1, 16)));
    // For a first registration everything below is skipped: only the offer and possibly the agent
    // come from the device.
    if (p.FirstTime) return;
    if (p.OFDEnabled && !IsModel19(drv)) FUi->edtAutomatNumber->setText(ReadTableText(drv, 24, 1, 1));
    if (!asTags) ShowWorkModeEx(static_cast<std::uint32_t>(ReadTableIntDef(drv, 18, 1, 21)), offered);
    const std::optional<TFNRegistration> registered = ReadFNRegistration(drv);
    // Without a registration record the work mode and tax system keep what FormShow showed.
    if (!registered) return;
    // Only values still at kNotChosen are taken from the registration; chosen ones stay.
    if (p.WorkMode == kNotChosen) SetBits(FWorkMode, registered->WorkMode);
    if (p.TaxSystem == kNotChosen) SetBits(FTax, registered->TaxSystem);
    if (!fromStorage) return;
    if (p.WorkModeEx == kNotChosen) ShowWorkModeEx(registered->WorkModeEx, offered);
    if (p.Agent == kNotChosen) {
        // The agent sign is looked up by the registration document's number; no result leaves the
        // agent boxes as they are.
        if (const std::optional<std::uint8_t> agent = ReadAgentSign(drv, registered->DocNumber))
            SetBits(FAgent, *agent);
    }
}

void TfmWorkMode::SelectReasonCodes()
{
    TfmReasonCodes* dialog = TfmReasonCodes::Instance();
    // Without a dialog instance the button does nothing.
    if (!dialog) return;
    dialog->SetCode(ReasonCodesFromText(FUi->edtReasonCodes->text()));
    // On cancel the text stays as typed.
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

#include "moc_fmuWorkMode.cpp"
