#pragma once
// The cloud service's address and the TLS settings, read from the wizard's registry key.
#include <QString>

namespace nimbar {

struct CloudSettings {
    QString host = QStringLiteral("api.tessora.ru");               // "ServiceHost"
    int port = 444;                                                // "ServicePort"
    QString basePath = QStringLiteral("/TessoraAPIService.svc/api/"); // "ServiceBasePath"
    QString caFile;        // "CAFile": PEM certificates trusted besides the system's store
    QString keyPassPhrase = QStringLiteral("738204"); // "KeyPassPhrase": opens the client's private key
};

// The values present under the wizard's key, the defaults above for the others. A value of another
// type raises common::ERegistryException.
CloudSettings LoadCloudSettings();

// "https://<host>:<port><base path>"; the method name follows it.
QString ApiBaseUrl(const CloudSettings& settings);

} // namespace nimbar
