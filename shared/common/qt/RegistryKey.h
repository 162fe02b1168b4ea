#pragma once
// The stand-in for a key of the user's registry: typed values in an INI file.
//
// All keys live in one file, $XDG_CONFIG_HOME/Lorvik/registry.ini (~/.config/Lorvik/registry.ini
// when XDG_CONFIG_HOME is unset), the user's part of the registry. A key path such as
// "\SOFTWARE\Lorvik\Vontel\A4\Params" is a group of that file; its values are entries of the group.
// Each entry holds its type and its text, "int:42", "str:text", "bool:1", "datetime:2024-05-01T10:00:00.000",
// so reading a value as another type is the error it is in the registry. Key components and value
// names are stored with '%', '/' and '\' percent-encoded, so any name stays one entry; values may hold
// any text (quoted and escaped in the INI form). Names and paths are case-sensitive.
//
// Only the lines of the values a program changes are written: every other line, a value that does
// not load or holds bytes that are no UTF-8 included, is written back as it was stored.
//
// A file that does not read whole (a quote left open, say) is never written back: the first key opened
// on it reports it once, and the keys of this process then work on empty settings held in memory, so
// that the entries of other programs survive; once the file is changed (repaired), the next key looks
// at it afresh. A file that may not be written is read, reported once, and its changes are not saved.
// A new file is created readable by its owner only; the file is replaced by a complete new one (in
// place where its folder may not be written).
//
// Several RegistryKey objects, in one process or several, may use the file at once: the keys of a
// process share its text, and a save takes the file's lock, reads what other programs saved meanwhile
// and makes its own changes on it.
#include "EError.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace common {

class RegistryText;

// A registry value that is missing where a value is required, of another type, or cannot be saved.
class ERegistryException : public EError {
public:
    using EError::EError;
};

class RegistryKey {
public:
    // Opens the key; it comes into being with its first value. An empty path raises ERegistryException.
    explicit RegistryKey(const QString& keyPath);
    // Saves the changes; failures are not reported here (call flush() to see them).
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // The file that holds every key.
    static QString fileName();

    // Receives the one message about a file that did not read whole; stderr when none is set.
    using DamageReporter = std::function<void(const QString& message)>;
    static void setDamageReporter(DamageReporter reporter);

    // The key holds a value or a subkey.
    bool keyExists() const;
    bool valueExists(const QString& name) const;
    QStringList valueNames() const;

    // Missing values and values of another type raise ERegistryException; a missing string reads
    // as empty, as the registry's string read does.
    int readInteger(const QString& name) const;
    QString readString(const QString& name) const;
    bool readBool(const QString& name) const;
    QDateTime readDateTime(const QString& name) const;

    void writeInteger(const QString& name, int value);
    void writeString(const QString& name, const QString& value);
    void writeBool(const QString& name, bool value);
    void writeDateTime(const QString& name, const QDateTime& value);

    void deleteValue(const QString& name);
    // Deletes the key with its values and subkeys.
    void deleteKey();

    // Writes the changes to the file now; raises ERegistryException when they cannot be saved.
    void flush();

    // The file as the keys of a process share it.
    struct File;

private:
    QString entry(const QString& name) const;
    QString readTyped(const QString& name, const QString& type) const;
    void writeTyped(const QString& name, const QString& type, const QString& text);
    // Makes the change on the text the keys of the process share, and keeps it to be saved.
    void change(std::function<void(RegistryText&)> edit);

    QString m_group;
    QString m_fileName;
    std::shared_ptr<File> m_file;
};

} // namespace common
