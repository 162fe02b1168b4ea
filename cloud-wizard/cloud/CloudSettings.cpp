/*
 * Reads the service address and TLS settings from the wizard's registry key, keeping the struct's
 * default wherever a value is absent. It then joins host, port and base path into the https URL
 * that each method name is appended to.
 */
#include "CloudSettings.h"

#include "LogSettings.h"
#include "RegistryKey.h"

#include <QUrl>

namespace nimbar {

CloudSettings LoadCloudSettings()
{
    CloudSettings s;
    const common::RegistryKey key(kNimbarKeyPath);
    auto text = [&key](const char* name, QString& value) {
        if (key.valueExists(QLatin1String(name)))
            value = key.readString(QLatin1String(name));
    };
    text("ServiceHost", s.host);
    if (key.valueExists(QStringLiteral("ServicePort")))
        s.port = key.readInteger(QStringLiteral("ServicePort"));
    text("ServiceBasePath", s.basePath);
    text("CAFile", s.caFile);
    text("KeyPassPhrase", s.keyPassPhrase);
    return s;
}

QString ApiBaseUrl(const CloudSettings& settings)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(settings.host);
    url.setPort(settings.port);
    return url.toString(QUrl::FullyEncoded) + settings.basePath;
}

} // namespace nimbar
