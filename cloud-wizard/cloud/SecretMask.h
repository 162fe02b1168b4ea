#pragma once
// What the error log keeps of the texts that go to and come from the service: the log is for the
// maker's support, who must never read a password, a token or the cashier's INN there.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace nimbar {

// A name that holds a secret, letters in any case: one that contains "password", "passphrase",
// "passwd", "pwd", "token", "secret", "apikey", "api_key", "authorization", "cookie", "парол" or
// "токен" ("NewPassword", "AuthToken", "Set-Cookie", "Пароля", "Токена"), or that has "pass", "pin",
// "inn" or "инн" as a word of its own ("Pass", "UserPIN", "pin_code", "CashierINN"; not "Passport",
// "Inner").
bool IsSecretName(QStringView name);

// The values a JSON text (a request body) gives to members of a secret name or of the login ("Email",
// "Login"), at any depth.
QStringList SecretValuesOf(const QString& json);

// Any text as the log keeps it (an answer, a request body, a URL, an error's text): "***" in place of
// - each of the secrets (what the wizard holds or sent), as written, JSON-escaped or URL-encoded, in
//   any letter case; empty ones are ignored;
// - in a JSON object or array (its layout kept), the value of every member of a secret name, whatever
//   it is, and every text and number that holds one of the secrets; every text value is masked by
//   this same rule in turn, so an error text, a text nested deep or a JSON text inside a text is;
// - in any other text: the value after a secret name and a ':' or '=' ("AccessToken=x", "?token=x",
//   "\"token\": \"x\""; a bare value after ':' to the line's end, as a header's), the quoted text
//   right after a secret name ("Токен «x»"), and every word with a digit in the rest of the secret
//   name's clause ("Токен пользователя x1 истек", "ИНН кассира 7701234567"); and every long run of
//   letters, digits and "+=_-" that looks like a key (16 characters with a letter and a digit, or
//   32 of any).
QString MaskForLog(QStringView text, const QStringList& secrets = {});

// An answer of the service as the log keeps it (MaskForLog): empty for a JSON object whose IsSucess
// is true (not logged); a JSON object or array whole; any other text (cut or trailing JSON, an HTML
// page, a bare value) only by its length and its first line, cut.
QString AnswerLogText(const QString& answer, const QStringList& secrets = {});

} // namespace nimbar
