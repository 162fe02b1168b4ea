#pragma once
// What the error log keeps of the texts that go to and come from the service: the log is for the
// maker's support, who must never read a password or a token there.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace nimbar {

// A name that holds a secret, letters in any case: one that contains "password", "passphrase",
// "passwd", "pwd", "token", "secret", "apikey", "api_key", "authorization", "cookie", "пароль" or
// "токен" ("NewPassword", "AuthToken", "Set-Cookie", "Пароль"), or that has "pass", "pin", "inn" or
// "инн" as a word of its own ("Pass", "UserPIN", "pin_code", "CashierINN"; not "Passport", "Inner").
bool IsSecretName(QStringView name);

// Every occurrence of each secret value (as written, in any letter case, or JSON-escaped) replaced
// by "***"; empty values are ignored. The secrets are what the wizard holds or sent.
QString MaskSecretValues(QStringView text, const QStringList& secrets);

// The JSON text with the value of every member of a secret name, and every text or number value
// that contains one of the secrets, replaced by "***", at any depth and whatever the value (a text, a
// number, an object, an array); then the secrets wherever else they stand. A text that is not valid
// JSON is replaced whole.
QString MaskSecretMembers(const QString& json, const QStringList& secrets = {});

// The values a JSON text (a request body) gives to members of a secret name or of the login ("Email",
// "Login"), at any depth.
QStringList SecretValuesOf(const QString& json);

// A text that is not JSON with what may be a secret replaced by "***": the value after a secret
// name and a ':' or '=' ("AccessToken=x", "\"token\": \"x\"", "Пароль: x"; after a ':' a bare value
// runs to the line's end, as a header's does), and every long run of letters, digits and "+=_-"
// that looks like a key (16 characters with a letter and a digit, or 32 of any).
QString MaskTokenShaped(QStringView text);

// An answer of the service as the log keeps it: empty for a JSON object whose IsSucess is true (not
// logged); a JSON object or array with its secret members and the secrets masked; any other text
// (cut or trailing JSON, an HTML page, a bare value) only by its length and its first line, masked
// and cut.
QString AnswerLogText(const QString& answer, const QStringList& secrets = {});

} // namespace nimbar
