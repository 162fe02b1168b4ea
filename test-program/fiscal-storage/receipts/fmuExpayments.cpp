/*
 * A dialog that holds the extra payment sums 3 to 13, typed into edits named edtSumm3 to
 * edtSumm13. At construction, control values load from the settings key when that key exists, and
 * LoadStoredSumms then runs over the range 3 to 13 with Summ. At destruction, control values are
 * saved back under the same key. OK parses every edit into a new array and commits it to Summ only
 * when all of them parse.
 */
#include "fmuExpayments.h"

#include "Application.h"
#include "ControlParams.h"
#include "EError.h"
#include "FieldNumbers.h"
#include "FormRegistry.h"
#include "QtText.h"
#include "RegistryKey.h"
#include "StoredSumms.h"
#include "ui_fmuExpayments.h"
#include "untUtil.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace quorbin {

namespace {

// The same path is used for loading and saving, so the values saved when the dialog is destroyed
// are the ones restored the next time it is made.
constexpr char kParamsKey[] = "\\SOFTWARE\\Lorvik\\Tests\\Vontel\\A4\\Param";
constexpr int kFirst = 3;
constexpr int kLast = 13;

// Edits are found by object name, so the form's edits must be named edtSumm3 to edtSumm13.
QLineEdit* SummEdit(QWidget* form, int k) { return form->findChild<QLineEdit*>(QStringLiteral("edtSumm%1").arg(k)); }

vontel::Currency SummOf(QWidget* form, int k)
{
    return SummOfField(SummEdit(form, k)->text(), "Summ" + std::to_string(k));
}

} // namespace

TfmExPayments::TfmExPayments(QWidget* parent)
    : TBaseForm(parent, Qt::Dialog)
    , FUi(std::make_unique<Ui::TfmExPayments>())
{
    setObjectName(QStringLiteral("fmExPayments"));
    FUi->setupUi(this);
    setWindowTitle(common::GetResQ("Доп. типы оплаты"));
    FUi->btnOK->setDefault(true);
    SetDefaultButton(FUi->btnOK);
    connect(FUi->btnOK, &QPushButton::clicked, this, [this] {
        // SetModalResult is reached only if UpdateObject returns normally, so a bad field leaves
        // the dialog open.
        common::Guarded([this] {
            UpdateObject();
            SetModalResult(common::mrOk);
        }, this);
    });
    const common::RegistryKey key(QString::fromLatin1(kParamsKey));
    if (key.keyExists()) common::LoadControlParams(objectName(), this, key, common::BadValue::Skip);
    LoadStoredSumms(this, kFirst, kLast, Summ);
}

TfmExPayments::~TfmExPayments()
{
    // The registry write is wrapped so that no failure can leave the destructor.
    try {
        common::RegistryKey key(QString::fromLatin1(kParamsKey));
        common::SaveControlParams(objectName(), this, key);
    } catch (...) {
        // Settings that cannot be written are lost; the program still ends.
    }
}

void TfmExPayments::UpdateObject()
{
    // Fills a local array and assigns it at the end, so an error at k = 7 leaves Summ untouched;
    // summ[k - 3] holds sum k.
    std::array<vontel::Currency, 11> summ{};
    for (int k = kFirst; k <= kLast; ++k) summ[k - kFirst] = SummOf(this, k);
    Summ = summ;
}

// Escape closes without taking the edits.
void TfmExPayments::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape cancels; with a modifier held, the key goes to the base form.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        SetModalResult(common::mrCancel);
        close();
        return;
    }
    TBaseForm::keyPressEvent(event);
}

QUORBIN_REGISTER_DIALOG(TfmExPayments)

} // namespace quorbin

#include "moc_fmuExpayments.cpp"
