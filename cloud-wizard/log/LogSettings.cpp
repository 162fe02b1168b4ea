/*
 * Reads the log's pass string from the wizard's registry key, falling back to the built-in default
 * only when the value is absent.
 */
#include "LogSettings.h"

#include "QtText.h"
#include "RegistryKey.h"

namespace nimbar {

std::string LogPassString()
{
    const common::RegistryKey key(kNimbarKeyPath);
    const QString name = QStringLiteral("LogPassString");
    if (!key.valueExists(name))
        return kDefaultLogPassString;
    return common::QStringToCp1251(key.readString(name)).toStdString();
}

} // namespace nimbar
