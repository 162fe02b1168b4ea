#pragma once
// The logins the wizard proposes on its next run, in the wizard's key of the settings store. Only the
// login is kept: the account's password never reaches the settings store.
#include <QString>

namespace nimbar {

// The value names: the login of a newly created account and that of an existing one.
inline const QString kNewAccountLoginValue = QStringLiteral("EMAIL");
inline const QString kAccountLoginValue = QStringLiteral("Login");

// Empty text when the key or the value is missing; a value of another type raises
// common::ERegistryException.
QString ReadRegistryValue(const QString& name);
// Creates the key when needed and writes a string value.
void WriteRegistryValue(const QString& name, const QString& text);
// Writes the trimmed login, when not empty, under the value of the account kind.
void RememberLogin(const QString& login, bool newAccount);

} // namespace nimbar
