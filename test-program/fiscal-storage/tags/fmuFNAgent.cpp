/*
 * Shows the agent page. On every send it reads the check boxes and edits afresh into TAgentValues
 * and hands them to the FNAgentSends functions, together with the radio buttons' choice or a
 * forced position mode. UpdateMode enables the supplier's INN and name controls only in position
 * mode. It runs at construction, on each radio click, on page update and whenever the buttons are
 * enabled again.
 */
#include "fmuFNAgent.h"

#include "FNAgentSends.h"
#include "FormRegistry.h"
#include "ui_fmuFNAgent.h"
#include "untDriver.h"

#include <QCheckBox>
#include <QLineEdit>

namespace quorbin {

namespace {

// This is the same order as agentFields; each tag finds its widgets by name as chkTag<n> and
// edtTag<n>.
constexpr int kAgentTags[] = {1075, 1044, 1073, 1074, 1026, 1005, 1016};
// Check boxes chkAgentSign0 to chkAgentSign6 give bits 0 to 6 of the sign.
constexpr int kSignBits = 7;

} // namespace

TfmFNAgent::TfmFNAgent(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFNAgent>())
{
    FUi->setupUi(this);
    connect(FUi->rbPosition, &QAbstractButton::clicked, this, &TfmFNAgent::UpdateMode);
    connect(FUi->rbDocument, &QAbstractButton::clicked, this, &TfmFNAgent::UpdateMode);
    ConnectOperation(FUi->btnSendAgentSign, &TfmFNAgent::SendAgentSign);
    ConnectOperation(FUi->btnSendAgentData, &TfmFNAgent::SendAgentData);
    // The INN button always uses the position send, since the INN goes only with an item and the
    // button is disabled in document mode.
    ConnectOperation(FUi->btnSendSupplierINN, &TfmFNAgent::SendSupplierINNPosition);
    ConnectOperation(FUi->btnSendSupplierData, &TfmFNAgent::SendSupplierData);
    // Sets the controls for the radio button checked on start.
    UpdateMode();
}

TfmFNAgent::~TfmFNAgent() = default;

void TfmFNAgent::UpdatePage()
{
    UpdateMode();
}

void TfmFNAgent::EnableButtons(bool Value)
{
    TPage::EnableButtons(Value);
    // UpdateMode runs after the base, so its disabling in document mode is what remains once the
    // buttons are enabled again.
    if (Value) UpdateMode();
}

bool TfmFNAgent::PositionMode() const
{
    return FUi->rbPosition->isChecked();
}

// The supplier's INN and name go only with an item.
void TfmFNAgent::UpdateMode()
{
    const bool position = PositionMode();
    FUi->edtSupplierINN->setEnabled(position);
    FUi->btnSendSupplierINN->setEnabled(position);
    FUi->edtTag1225->setEnabled(position);
    FUi->chkTag1225->setEnabled(position);
}

TAgentValues TfmFNAgent::Values() const
{
    TAgentValues v;
    for (int bit = 0; bit < kSignBits; ++bit) {
        // For example, boxes 0 and 2 checked give a sign of 5.
        if (findChild<QCheckBox*>(QStringLiteral("chkAgentSign%1").arg(bit))->isChecked()) v.sign |= static_cast<std::uint8_t>(1u << bit);
    }
    for (int tag : kAgentTags) {
        v.agentFields.push_back({tag, findChild<QCheckBox*>(QStringLiteral("chkTag%1").arg(tag))->isChecked(),
                                 findChild<QLineEdit*>(QStringLiteral("edtTag%1").arg(tag))->text()});
    }
    v.supplierINN = FUi->edtSupplierINN->text();
    // The phones and the name are read in either mode; SendSupplierData alone decides which of
    // them go.
    v.supplierPhones = {1171, FUi->chkTag1171->isChecked(), FUi->edtTag1171->text()};
    v.supplierName = {1225, FUi->chkTag1225->isChecked(), FUi->edtTag1225->text()};
    return v;
}

// These three follow the radio buttons, read at each click.
void TfmFNAgent::SendAgentSign() { quorbin::SendAgentSign(Driver(), Values(), PositionMode()); }

void TfmFNAgent::SendAgentData() { quorbin::SendAgentData(Driver(), Values(), PositionMode()); }

void TfmFNAgent::SendSupplierData() { quorbin::SendSupplierData(Driver(), Values(), PositionMode()); }

// These pass true whatever the radio buttons show.
void TfmFNAgent::SendAgentSignPosition() { quorbin::SendAgentSign(Driver(), Values(), true); }

void TfmFNAgent::SendAgentDataPosition() { quorbin::SendAgentData(Driver(), Values(), true); }

void TfmFNAgent::SendSupplierINNPosition() { quorbin::SendSupplierINN(Driver(), Values()); }

void TfmFNAgent::SendSupplierDataPosition() { quorbin::SendSupplierData(Driver(), Values(), true); }

QUORBIN_REGISTER_PAGE(TfmFNAgent)

} // namespace quorbin

#include "moc_fmuFNAgent.cpp"
