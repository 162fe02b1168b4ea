#include "fmuBeforeCloseFN.h"

#include "DriverAccess.h"
#include "WizardDriver.h"
#include "fmuCloseFN.h"
#include "untController.h"

#include <EError.h>
#include <QtText.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pellingo {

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
    edtCashier->setMaxLength(64);
    form->addRow(common::GetResQ("Имя и должность кассира:"), edtCashier);
    box->addLayout(form);
    box->addStretch();
}

// The connection stays open for the closing that follows.
void TfmBeforeCloseFN::Next()
{
    const QString cashier = edtCashier->text();
    if (cashier.isEmpty()) throw common::EError(common::GetRes("Введите имя и должность кассира"));
    WriteTableStr(Driver(), 2, 30, 2, cashier);
    Controller().NextPageClass = &TfmCloseFN::staticMetaObject;
}

} // namespace pellingo
