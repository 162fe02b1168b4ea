/*
 * A tool dialog that holds the payment sums 5 to 16. The constructor restores the edits' texts
 * from one registry key and then fills Summ from them. "OK" parses all twelve edits into Summ. The
 * destructor writes the edits back under the same key. The edits are found by their object names,
 * so the form must name them edtSumm5 to edtSumm16.
 */
#include "fmuExPayments2.h"

#include "Application.h"
#include "ControlParams.h"
#include "EError.h"
#include "FieldNumbers.h"
#include "FormRegistry.h"
#include "QtText.h"
#include "RegistryKey.h"
#include "StoredSumms.h"
#include "ui_fmuExPayments2.h"
#include "untUtil.h"

#include <QLineEdit>

namespace quorbin {

namespace {

constexpr char kParamsKey[] = "\\SOFTWARE\\Lorvik\\Tests\\Vontel\\A4\\Param";

QLineEdit* SummEdit(QWidget* form, int k)
{
    // findChild gives null for a name the form lacks, so every number from 5 to 16 needs its edit.
    return form->findChild<QLineEdit*>(QStringLiteral("edtSumm%1").arg(k));
}

std::string FieldName(int k)
{
    return "Summ" + std::to_string(k);
}

} // namespace

TfmExPayments2::TfmExPayments2(QWidget* parent)
    : TBaseForm(parent, Qt::Tool)
    , FUi(std::make_unique<Ui::TfmExPayments2>())
{
    setObjectName(QStringLiteral("fmExPayments2"));
    FUi->setupUi(this);
    setWindowTitle(common::GetResQ("Доп. типы оплаты"));
    FUi->btnOK->setDefault(true);
    SetDefaultButton(FUi->btnOK);
    connect(FUi->btnOK, &QPushButton::clicked, this, [this] {
        // If UpdateObject throws, SetModalResult is skipped, so the dialog stays open and Summ is
        // unchanged.
        common::Guarded([this] {
            UpdateObject();
            SetModalResult(common::mrOk);
        }, this);
    });
    LoadParams();
    LoadStoredSumms(this, 5, 16, Summ);
}

TfmExPayments2::~TfmExPayments2()
{
    try {
        SaveParams();
    } catch (...) {
        // Settings that cannot be written are lost; the program still ends.
    }
}

void TfmExPayments2::UpdateObject()
{
    // Building a local copy and assigning it only at the end is what keeps Summ whole on a throw.
    // Index k - 5 puts Summ5 at 0 and Summ16 at 11.
    std::array<vontel::Currency, 12> summ{};
    for (int k = 5; k <= 16; ++k) summ[k - 5] = SummOfField(SummEdit(this, k)->text(), FieldName(k));
    Summ = summ;
}

void TfmExPayments2::LoadParams()
{
    const common::RegistryKey key(QString::fromLatin1(kParamsKey));
    // A missing key means nothing was saved yet, and the edits keep their form defaults.
    if (key.keyExists()) common::LoadControlParams(objectName(), this, key, common::BadValue::Skip);
}

void TfmExPayments2::SaveParams()
{
    common::RegistryKey key(QString::fromLatin1(kParamsKey));
    common::SaveControlParams(objectName(), this, key);
}

QUORBIN_REGISTER_DIALOG(TfmExPayments2)

} // namespace quorbin

#include "moc_fmuExPayments2.cpp"
