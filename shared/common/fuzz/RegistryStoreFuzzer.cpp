// The settings store fuzzed with the text of registry.ini: it reads every text that the INI reader
// reads, reading a key's values raises nothing but the store's own error, and after one value was
// written and saved, every other entry of the file reads as it did before, and a new value's line is
// all that was added to the file's bytes; a file that cannot be read whole is left as it was.
#include "FuzzCheck.h"
#include "RegistryKey.h"
#include "RegistryText.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

QString g_root;
int g_run = 0;

std::map<QString, QVariant> Entries(const QString& fileName, bool* whole = nullptr)
{
    QSettings settings(fileName, QSettings::IniFormat);
    if (whole) *whole = settings.status() == QSettings::NoError;
    std::map<QString, QVariant> entries;
    // A key read as "/a//b" is the entry "a/b", which is how it is looked up and written back.
    for (const QString& key : settings.allKeys()) {
        const QString entry = key.split(u'/', Qt::SkipEmptyParts).join(u'/');
        entries.emplace(entry, settings.value(entry));
    }
    return entries;
}

// The same value, a list of texts read back as a list of variants included (one element in the
// "@String(...)" form makes the reader give the latter).
bool SameValue(const QVariant& a, const QVariant& b)
{
    if (a == b) return true;
    const auto isList = [](const QVariant& v) {
        return v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList;
    };
    if (!isList(a) || !isList(b)) return false;
    const QVariantList x = a.toList(), y = b.toList();
    if (x.size() != y.size()) return false;
    for (qsizetype i = 0; i < x.size(); ++i)
        if (!SameValue(x[i], y[i])) return false;
    return true;
}

void RemoveRoot()
{
    QDir(g_root).removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // In memory where there is such a folder: every input is saved and synced to disk.
    std::string folder = QDir(QStringLiteral("/dev/shm")).exists() ? "/dev/shm" : QDir::tempPath().toStdString();
    folder += "/lorvik-registry-fuzz-XXXXXX";
    FUZZ_CHECK(::mkdtemp(folder.data()) != nullptr);
    g_root = QString::fromStdString(folder);
    std::atexit(RemoveRoot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A new folder for every input: QSettings keeps what it read of a file by its name.
    const QString home = g_root + QStringLiteral("/%1").arg(++g_run);
    FUZZ_CHECK(QDir().mkpath(home + QStringLiteral("/Lorvik")));
    ::setenv("XDG_CONFIG_HOME", home.toLocal8Bit().constData(), 1);
    const QString fileName = common::RegistryKey::fileName();
    FUZZ_CHECK(fileName.startsWith(home));
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // What the file holds is read from a copy: a reader of the file itself would leave what it read
    // in QSettings' cache for the store to find.
    const QString original = home + QStringLiteral("/original.ini");
    for (const QString& name : {fileName, original}) {
        QFile file(name);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(input) == input.size());
    }
    bool whole = false;
    const std::map<QString, QVariant> before = Entries(original, &whole);
    // Where both read the file whole, the store reads each text the reader reads, and no text where
    // the reader reads something else.
    if (const common::RegistryText text(input); whole && text.brokenLine() == 0) {
        for (const auto& [key, value] : before) {
            if (value.typeId() == QMetaType::QString) FUZZ_CHECK(text.text(key) == value.toString());
            else if (value.isValid()) FUZZ_CHECK(!text.text(key));
        }
    }

    const QString written = QStringLiteral("SOFTWARE/Lorvik/Fuzz/Written");
    {
        common::RegistryKey key(QStringLiteral("\\SOFTWARE\\Lorvik\\Fuzz"));
        try {
            for (const QString& name : key.valueNames()) {
                try {
                    key.readString(name);
                } catch (const common::ERegistryException&) {
                }
                try {
                    key.readInteger(name);
                } catch (const common::ERegistryException&) {
                }
            }
            key.writeString(QStringLiteral("Written"), QStringLiteral("value"));
            key.flush();
        } catch (const common::ERegistryException&) {
        }
    }

    QFile file(fileName);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    const QByteArray output = file.readAll();
    file.close();
    // A file that could not be read whole is never written back.
    FUZZ_CHECK(whole || output == input);
    if (output != input) {
        // Read through a copy, so nothing QSettings kept of the file takes part.
        const QString copy = home + QStringLiteral("/copy.ini");
        FUZZ_CHECK(QFile::copy(fileName, copy));
        const std::map<QString, QVariant> after = Entries(copy);
        for (const auto& [key, value] : before) {
            if (key == written)
                continue;
            const auto it = after.find(key);
            FUZZ_CHECK(it != after.end());
            // An entry the reader lists but cannot look up (a key that starts with a separator) is
            // written back under the name it is looked up by: it must be there, its old value unknown.
            FUZZ_CHECK(!value.isValid() || SameValue(it->second, value));
        }
        const auto it = after.find(written);
        FUZZ_CHECK(it != after.end() && it->second == QVariant(QStringLiteral("str:value")));
        if (before.find(written) == before.end()) {
            // The input's bytes are all there, in one piece before the new lines and one after them.
            qsizetype same = 0;
            while (same < input.size() && same < output.size() && output[same] == input[same]) ++same;
            FUZZ_CHECK(output.size() > input.size() && output.endsWith(input.sliced(same)));
        }
    }
    QDir(home).removeRecursively();
    return 0;
}
