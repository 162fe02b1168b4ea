#pragma once
// Folders and files only their owner may read: the client's private key never sits where other
// users can see it. Failures report errno.
#include <QByteArray>
#include <QString>

namespace nimbar {

// Creates the folder and any missing parents with mode 0700; an existing folder is narrowed to 0700.
bool MakePrivateDir(const QString& path, int& systemError);
// Writes the file with mode 0600 under a temporary name in the same folder and renames it into place.
bool WritePrivateFile(const QString& path, const QByteArray& data, int& systemError);

} // namespace nimbar
