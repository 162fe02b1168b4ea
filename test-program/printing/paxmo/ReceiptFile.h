#pragma once
// The receipt file "Receipt.txt": receipts appended one after another as UTF-16LE without a
// byte-order mark, their lines joined by CR LF.
#include <QString>
#include <QStringList>

#include <string>

namespace quorbin {

// In the per-user data folder; a file beside the program (where it used to be) is copied there
// when the user has none yet.
std::string GetReceiptFileName();
// The bytes appended for a receipt of these lines (none after the last).
QByteArray EncodeReceipt(const QStringList& lines);
// Appends the receipt at the end of the file, created when missing, holding an exclusive lock so
// no other writer mixes in. Nothing is written, and no file made, for no text. Raises
// common::EFOpenError naming the file when it cannot be opened (a symbolic link is not followed) or
// another program holds it.
void SaveReceipt(const std::string& fileName, const QStringList& lines);

} // namespace quorbin
