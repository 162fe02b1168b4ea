/*
 * Collects the place-of-installation fields. FormShow fills each edit from the route's
 * registration parameters and reads the device table only for fields the route has left empty.
 * Next hands the edited values to ApplyUserInput together with a confirmation callback,
 * disconnects and routes to TfmINN.
 */
#include "fmuUserParams.h"

#include "DriverAccess.h"
#include "RegDataInput.h"
#include "WizardDriver.h"
#include "fmuINN.h"
#include "ui_fmuUserParams.h"
#include "untController.h"

#include <Dialogs.h>
#include <QtText.h>

namespace pellingo {

namespace {

// fromDevice is called only when chosen is empty. For example, a non-empty RegParams.User skips
// the table read for that field entirely.
QString Either(const QString& chosen, const std::function<QString()>& fromDevice)
{
    return chosen.isEmpty() ? fromDevice() : chosen;
}

} // namespace

TfmUserParams::TfmUserParams(QWidget* parent) : TParamPage(parent), FUi(std::make_unique<Ui::TfmUserParams>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmUserParams"));
    setWindowTitle(common::GetResQ("Настройки места установки ККТ"));
}

TfmUserParams::~TfmUserParams() = default;

void TfmUserParams::FormShow()
{
    const TRegParams& p = Controller().RegParams;
    vontel::Vontel& drv = Driver();
    // The guard spans all five lazy reads below; the lambdas capture drv by reference and run
    // inside this scope.
    DisconnectAtEnd disconnect(drv);
    FUi->edtUser->setText(Either(p.User, [&] { return ReadTableText(drv, 18, 1, 7); }));
    FUi->edtOperator->setText(Either(p.Cashier, [&] { return ReadTableText(drv, 18, 1, 8); }));
    FUi->edtAddress->setText(Either(p.Address, [&] { return ReadTableText(drv, 18, 1, 9); }));
    FUi->edtPaymentPlace->setText(Either(p.PayPlace, [&] { return ReadTableStrDef(drv, 18, 1, 14); }));
    FUi->edtSenderEmail->setText(Either(p.SenderEmail, [&] { return ReadTableStrDef(drv, 18, 1, 15); }));
    // The register keeps no cashier's INN: a route starts with none, never with the last route's.
    FUi->edtCashierINN->setText(p.CashierINN);
}

void TfmUserParams::Next()
{
    // Aggregate initialization assigns by position, so these six values must follow TUserInput's
    // member order.
    const TUserInput input{FUi->edtUser->text(),         FUi->edtOperator->text(),    FUi->edtAddress->text(),
                           FUi->edtPaymentPlace->text(), FUi->edtSenderEmail->text(), FUi->edtCashierINN->text()};
    ApplyUserInput(
        input,
        [this] {
            // Answers true only when the user presses Ok; whether and when it is asked is up to
            // ApplyUserInput.
            return common::GetDialogs().ask(this, common::GetResQ("Внимание"),
                                            common::GetResQ("Не введено место расчета") + QLatin1Char('\n') +
                                                common::GetResQ("Продолжить?"),
                                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning) == QMessageBox::Ok;
        },
        Controller().RegParams);
    // Reached only if ApplyUserInput returns normally; if it throws, NextPageClass keeps its
    // previous value.
    Driver().Disconnect();
    Controller().NextPageClass = &TfmINN::staticMetaObject;
}

} // namespace pellingo

#include "moc_fmuUserParams.cpp"
