#pragma once
// What the error log keeps of the texts that go to and come from the service: the log is for the
// maker's support, who must never read a password or a token there.
#include <QString>
#include <QStringView>

namespace nimbar {

// A name that holds a secret: it contains "password", "passphrase", "token", "secret", "apikey" or
// "api_key", letters in any case ("Password", "NewPassword", "AuthToken", "SuccessUserToken",
// "AccessToken", "ApiKey", "ClientSecret"...).
bool IsSecretName(QStringView name);

// The JSON text with the value of every member of a secret name replaced by "***", at any depth and
// whatever the value (a text, a number, an object, an array). A text that is not valid JSON is
// replaced whole.
QString MaskSecretMembers(const QString& json);

// A text that is not JSON with what may be a secret replaced by "***": the value after a secret
// name and a ':' or '=' ("AccessToken=x", "\"token\": \"x\""), and every long run of letters, digits
// and "+=_-" that looks like a key (16 characters with a letter and a digit, or 32 of any).
QString MaskTokenShaped(QStringView text);

// An answer of the service as the log keeps it: empty for a JSON object whose IsSucess is true (not
// logged); a JSON object or array with its secret members masked; any other text (cut or trailing
// JSON, an HTML page, a bare value) only by its length and its first line, masked and cut.
QString AnswerLogText(const QString& answer);

} // namespace nimbar
