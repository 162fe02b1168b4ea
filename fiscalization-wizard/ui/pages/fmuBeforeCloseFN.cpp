#include "fmuBeforeCloseFN.h"

#include "DriverAccess.h"
#include "WizardDriver.h"
#include "fmuCloseFN.h"
#include "untController.h"

#include <EError.h>
#include <EditTypingLimit.h>
#include <QtText.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace pellingo {

namespace {

constexpr int kMaxCashierLength = 64;
constexpr int kCashierTable = 2;
constexpr int kCashierRow = 30;
constexpr int kCashierField = 2;

} // namespace

TfmBeforeCloseFN::TfmBeforeCloseFN(QWidget* parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmBeforeCloseFN"));
    setWindowTitle(common::GetResQ("Закрытие архива ФН"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(24, 24, 24, 24);
    auto* hint = new QLabel(common::GetResQ("Введите имя и должность кассира и нажмите \"Далее\", \r\nчтобы закрыть архив ФН"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    QFont bold = hint->font();
    bold.setBold(true);
    hint->setFont(bold);
    box->addWidget(hint);
    auto* form = new QFormLayout;
    edtCashier = new QLineEdit(this);
    edtCashier->setObjectName(QStringLiteral("edtCashier"));
    common::SetTypingLimit(edtCashier, kMaxCashierLength, common::TypingLimitWord::Say);
    form->addRow(common::GetResQ("Имя и должность кассира:"), edtCashier);
    box->addLayout(form);
    box->addStretch();
}

void TfmBeforeCloseFN::FormShow()
{
    // A longer name would be refused by the device with no word on why; a device that does not
    // tell its field's size keeps the usual limit. Typed, pasted or dropped, the name stops there,
    // and a tip says so.
    const int size = ReadTextFieldSize(Driver(), kCashierTable, kCashierField);
    common::SetTypingLimit(edtCashier, size > 0 ? std::min(size, kMaxCashierLength) : kMaxCashierLength,
                           common::TypingLimitWord::Say);
}

// The connection stays open for the closing that follows.
void TfmBeforeCloseFN::Next()
{
    const QString cashier = edtCashier->text();
    if (cashier.isEmpty()) throw common::EError(common::GetRes("Введите имя и должность кассира"));
    WriteTableStr(Driver(), kCashierTable, kCashierRow, kCashierField, cashier);
    Controller().NextPageClass = &TfmCloseFN::staticMetaObject;
}

} // namespace pellingo

#include "moc_fmuBeforeCloseFN.cpp"
