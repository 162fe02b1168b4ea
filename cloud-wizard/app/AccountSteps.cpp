/*
 * Carries out the cloud steps of the account pages through the host's engine; a failed engine call
 * is reported to the user in a critical message box with the engine's error text, and the step
 * returns false. WithCloudProgress wraps a call: it shows the gauge and disables navigation before
 * the call, then restores both whether the call returns or throws. Page contents are read with
 * host.PageAs by page index, and the account choice decides whether the merchant name comes from
 * the new-merchant page or from the checked point.
 */
#include "AccountSteps.h"

#include "LoginStore.h"
#include "Navigation.h"
#include "WizardHost.h"
#include "pages/AccountChoicePage.h"
#include "pages/AuthAccountPage.h"
#include "pages/MerchantPointsPage.h"
#include "pages/NewMerchantPage.h"

#include "Format.h"
#include "Nimbar.h"

#include "QtText.h"

namespace nimbar {

namespace {

// Used both as the maximum that RegisterDeviceAtMerchant passes in and as the amount that finish
// hands to CompleteProgress.
constexpr int kCloudProgressUnits = 25000;
constexpr int kCloudFinalPauseMs = 500;

bool NewAccountChosen(TWizardHost& host)
{
    return host.PageAs<TAccountChoicePage>(kAccountChoicePage).Choice() == TAccountChoice::NewProfile;
}

} // namespace

bool WithCloudProgress(TWizardHost& host, int maximum, const std::function<bool()>& call)
{
    host.ShowProgress();
    host.SetProgressMaximum(maximum);
    host.StartProgressTimer();
    host.EnableNavigation(false, false);
    // finish runs on both the normal and the throwing path, so the gauge is hidden and the buttons
    // come back either way; the exception is then rethrown unchanged.
    auto finish = [&host] {
        host.StopProgressTimer();
        host.CompleteProgress(kCloudProgressUnits, kCloudFinalPauseMs);
        host.HideProgress();
        host.EnableNavigation(true, true);
    };
    bool ok = false;
    try {
        ok = call();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return ok;
}

bool RegisterProfile(TWizardHost& host)
{
    TNimbar& engine = host.Engine();
    const bool ok = engine.Qor_RegisterNewProfile();
    if (!ok)
        host.ShowMessage(Format(common::GetResQ("Не удалось выполнить регистрацию нового профиля.\r\r%s"),
                                {engine.Qor_ErrorMessage()}),
                         QMessageBox::Critical);
    // The merchant list is cleared whether or not the registration succeeded.
    engine.ClearMerchantList();
    return ok;
}

bool AuthorizeAndListMerchants(TWizardHost& host)
{
    TNimbar& engine = host.Engine();
    if (!engine.Qor_Autorize()) {
        host.ShowMessage(Format(common::GetResQ("Не удалось выполнить авторизацию.\r\r%s"), {engine.Qor_ErrorMessage()}),
                         QMessageBox::Critical);
        return false;
    }
    engine.ClearMerchantList();
    // The check between the two calls lets a stopping wizard skip fetching the list; it returns
    // false without showing a message.
    if (host.Stopping())
        return false;
    if (!engine.Qor_GetMerchantList()) {
        host.ShowMessage(Format(common::GetResQ("Не удалось получить список торговых точек.\r\r%s"),
                                {engine.Qor_ErrorMessage()}),
                         QMessageBox::Critical);
        return false;
    }
    return true;
}

bool RegisterDeviceAtMerchant(TWizardHost& host)
{
    return WithCloudProgress(host, kCloudProgressUnits, [&host] {
        QString name;
        // A new account, or already being on the new-merchant page, takes the typed name;
        // otherwise the checked point is used. With no checked point it returns false without a
        // message, and the gauge is still finished by WithCloudProgress.
        if (NewAccountChosen(host) || host.ActivePageIndex() == kNewMerchantPage) {
            name = host.PageAs<TNewMerchantPage>(kNewMerchantPage).MerchantName();
        } else {
            const TMerchantPointsPage& points = host.PageAs<TMerchantPointsPage>(kMerchantPointsPage);
            if (!points.HasCheckedPoint())
                return false;
            name = points.CheckedPoint();
        }
        TNimbar& engine = host.Engine();
        engine.setQor_MerchantName(name);
        if (engine.Qor_CreateUpdateKKT())
            return true;
        host.ShowMessage(Format(common::GetResQ("ККТ не зарегистрирована!\r\n%s"), {engine.Qor_ErrorMessage()}),
                         QMessageBox::Critical);
        return false;
    });
}

void RememberLogin(TWizardHost& host)
{
    const TAccountChoice choice = host.PageAs<TAccountChoicePage>(kAccountChoicePage).Choice();
    // Other choices keep nothing. The bool passed on says whether the login belongs to a new
    // profile.
    if (choice != TAccountChoice::NewProfile && choice != TAccountChoice::UseProfile)
        return;
    // The qualified name calls the namespace function that takes a login and a flag, not this
    // overload that takes a host.
    nimbar::RememberLogin(host.PageAs<TAuthAccountPage>(kAuthAccountPage).Login(),
                          choice == TAccountChoice::NewProfile);
}

} // namespace nimbar
