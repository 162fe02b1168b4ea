/*
 * Builds, in code, a form for the registration values the chain's file does not hold: cashier
 * name, position and INN, the tax office site, the sender e-mail, the FFD version and a
 * re-registration reason. FormShow shows the reason only when the registration is neither the
 * first nor for a new FN. Next checks the cashier fields and throws common::EError on the first
 * bad one. It then writes all the values into the controller's registration parameters and leads
 * to the page before fiscalization.
 */
#include "fmuRegParamsQ7.h"

#include "Q7Defaults.h"
#include "RegDataInput.h"
#include "fmuFiscalizationBefore.h"
#include "untController.h"

#include <EError.h>
#include <QtText.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pellingo {

namespace {

// Because this throws, Next stops at the first failed check, before any registration parameter has
// been written.
[[noreturn]] void Fail(const std::string& message) { throw common::EError(message); }

} // namespace

TfmRegParamsQ7::TfmRegParamsQ7(QWidget* parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmRegParamsQ7"));
    setWindowTitle(common::GetResQ("Параметры регистрации (Q7)"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(24, 24, 24, 24);
    auto* form = new QFormLayout;
    auto addEdit = [this, form](const char* name, const QString& label) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        form->addRow(label, edit);
        return edit;
    };
    edtCashierName = addEdit("edtCashierName", common::GetResQ("ФИО кассира:"));
    edtCashierPosition = addEdit("edtCashierPosition", common::GetResQ("Должность кассира:"));
    edtCashierINN = addEdit("edtCashierINN", common::GetResQ("ИНН кассира:"));
    // Twelve characters allow the longest INN; CashierINNOf decides in Next whether the text is
    // accepted.
    edtCashierINN->setMaxLength(12);
    edtFNSSite = addEdit("edtFNSSite", common::GetResQ("Сайт ФНС:"));
    edtFNSSite->setText(QString::fromUtf8(kQ7TaxOfficeSite));
    edtSenderEmail = addEdit("edtSenderEmail", common::GetResQ("Адрес отправителя:"));
    edtSenderEmail->setText(QString::fromUtf8(kQ7SenderEmail));
    cbbFFD = new QComboBox(this);
    cbbFFD->setObjectName(QStringLiteral("cbbFFD"));
    // Next stores the item index as the FFD value, so this order matters: "1.0" gives 0 and "1.1"
    // gives 3.
    cbbFFD->addItems({QStringLiteral("1.0"), QStringLiteral("1.0 beta"), QStringLiteral("1.05"), QStringLiteral("1.1")});
    form->addRow(common::GetResQ("Версия ФФД:"), cbbFFD);
    lblReasonCode = new QLabel(common::GetResQ("Причина перерегистрации:"), this);
    lblReasonCode->setObjectName(QStringLiteral("lblReasonCode"));
    cbbReasonCode = new QComboBox(this);
    cbbReasonCode->setObjectName(QStringLiteral("cbbReasonCode"));
    cbbReasonCode->addItems({common::GetResQ("Замена ОФД"), common::GetResQ("Изменение реквизитов"),
                             common::GetResQ("Изменение настроек ККТ")});
    form->addRow(lblReasonCode, cbbReasonCode);
    box->addLayout(form);
    box->addStretch();
}

void TfmRegParamsQ7::FormShow()
{
    const TRegParams& p = Controller().RegParams;
    const bool reason = !p.FirstTime && !p.NewFN;
    edtCashierINN->setText(p.CashierINN);
    lblReasonCode->setVisible(reason);
    cbbReasonCode->setVisible(reason);
    // A new route (the work types clear the reason) starts from the first reason.
    cbbReasonCode->setCurrentIndex(ReasonItemOfCode(p.ReasonCode));
}

void TfmRegParamsQ7::Next()
{
    const QString name = edtCashierName->text();
    const QString position = edtCashierPosition->text();
    if (name.isEmpty()) Fail(common::GetRes("Введите ФИО кассира!"));
    if (position.isEmpty()) Fail(common::GetRes("Введите должность кассира!"));
    const std::optional<QString> inn = CashierINNOf(edtCashierINN->text());
    if (!inn) Fail(common::GetRes("Некорректный ИНН кассира!"));
    TRegParams& p = Controller().RegParams;
    // The single cashier text is the position, a space, then the name; for example, position
    // "Cashier" and name "A. B." give "Cashier A. B.".
    p.Cashier = position + QLatin1Char(' ') + name;
    p.CashierINN = *inn;
    p.TaxOfficeURL = edtFNSSite->text();
    p.SenderEmail = edtSenderEmail->text();
    p.FFD = cbbFFD->currentIndex();
    // Items are offset by two from the stored codes: the first item stores 2 and the third stores
    // 4. A value is stored even while the list is hidden.
    p.ReasonCode = cbbReasonCode->currentIndex() + 2;
    Controller().NextPageClass = &TfmFiscalizationBefore::staticMetaObject;
}

} // namespace pellingo

#include "moc_fmuRegParamsQ7.cpp"
