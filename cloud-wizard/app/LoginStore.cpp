/*
 * Keeps login strings in the wizard's key of the settings store. Each write flushes at once.
 */
#include "LoginStore.h"

#include "LogSettings.h"
#include "RegistryKey.h"

namespace nimbar {

QString ReadRegistryValue(const QString& name)
{
    const common::RegistryKey key(kNimbarKeyPath);
    return key.valueExists(name) ? key.readString(name) : QString();
}

void WriteRegistryValue(const QString& name, const QString& text)
{
    common::RegistryKey key(kNimbarKeyPath);
    key.writeString(name, text);
    key.flush();
}

void RememberLogin(const QString& login, bool newAccount)
{
    // A login of only spaces writes nothing, so the login stored before stays.
    const QString trimmed = login.trimmed();
    if (!trimmed.isEmpty())
        WriteRegistryValue(newAccount ? kNewAccountLoginValue : kAccountLoginValue, trimmed);
}

} // namespace nimbar
