#pragma once
// The cloud service's steps of the account pages: a new profile, the authorization with the list of
// merchant points, and the registration of the device at a merchant point. Each tells the user
// why it failed and returns false.
#include <functional>

namespace nimbar {

class TWizardHost;

// Runs a cloud call with the gauge at the given maximum, its timer running and the navigation
// buttons disabled; the gauge is completed and hidden and the buttons enabled again afterwards.
bool WithCloudProgress(TWizardHost& host, int maximum, const std::function<bool()>& call);

// Registers the profile of the engine's e-mail and password; the merchant points are cleared.
bool RegisterProfile(TWizardHost& host);
// Authorizes and fetches the account's merchant points.
bool AuthorizeAndListMerchants(TWizardHost& host);
// Registers the device (serial number and token) at the merchant point: the name typed on page 10
// after a new account or from page 10, else the entry checked on page 9.
bool RegisterDeviceAtMerchant(TWizardHost& host);
// Keeps the login of page 8 for the next run, under the value of the account kind.
void RememberLogin(TWizardHost& host);

} // namespace nimbar
