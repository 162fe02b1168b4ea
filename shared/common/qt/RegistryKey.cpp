#include "RegistryKey.h"

#include "DriverTypes.h"
#include "IniText.h"
#include "QtText.h"
#include "RegistryText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <map>
#include <mutex>
#include <optional>
#include <vector>
#include <unistd.h>

namespace common {

namespace {

const QString kInteger = QStringLiteral("int");
const QString kString = QStringLiteral("str");
const QString kBool = QStringLiteral("bool");
const QString kDateTime = QStringLiteral("datetime");
// An empty value name (the key's default value) cannot be a key of the file; a lone '%' never
// results from encoding a name, so it stands for it.
const QString kEmptyName = QStringLiteral("%");

// The file's keys take '/' and '\' as group separators; encoding them (and '%') keeps a name whole.
QString EncodeName(const QString& name)
{
    if (name.isEmpty()) return kEmptyName;
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c == u'%') out += QStringLiteral("%25");
        else if (c == u'/') out += QStringLiteral("%2F");
        else if (c == u'\\') out += QStringLiteral("%5C");
        else out += c;
    }
    return out;
}

QString DecodeName(const QString& stored)
{
    if (stored == kEmptyName) return {};
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QStringView code = QStringView(stored).mid(i + 1, 2);
        if (stored[i] == u'%' && code == u"25") out += u'%';
        else if (stored[i] == u'%' && code == u"2F") out += u'/';
        else if (stored[i] == u'%' && code == u"5C") out += u'\\';
        else {
            out += stored[i];
            continue;
        }
        i += 2;
    }
    return out;
}

[[noreturn]] void Raise(const std::string& text, const QString& name)
{
    throw ERegistryException(text + " '" + name.toStdString() + "'");
}

[[noreturn]] void RaiseWrongType(const QString& name)
{
    Raise(GetRes("Неверный тип данных для"), name);
}

// Size, modification time and inode: a file written anew differs in one of them.
QByteArray Stamp(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return {};
    return QByteArray::number(qlonglong(st.st_size)) + ':' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + ':' +
           QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ':' + QByteArray::number(qulonglong(st.st_ino));
}

// Empty when the text reads whole, else why it does not.
QString Damage(const QByteArray& bytes, const RegistryText& text)
{
    std::size_t line = FirstBrokenIniLine(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (line == 0) line = text.brokenLine();
    return line ? GetResQ("ошибка в строке %1").arg(line) : QString();
}

// The file may be read but not written: the system's check, and the owner's own write bit, which
// the superuser's check passes over.
bool ReadOnly(const QString& file)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(file);
    if (::stat(name.constData(), &st) != 0) return false;
    return (st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0) || ::access(name.constData(), W_OK) != 0;
}

// A new settings file is private: it holds logins of the user's accounts.
void CreatePrivateFile(const QString& file)
{
    if (QFileInfo::exists(file)) return;
    const QString folder = QFileInfo(file).absolutePath();
    QDir().mkpath(folder);
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

} // namespace

// The settings file as the keys of this process see it.
struct RegistryKey::File {
    RegistryText text;  // as last read or saved, with the changes not saved yet made on it
    std::vector<std::function<void(RegistryText&)>> changes; // not saved yet, in order
    QByteArray stamp;   // of the file when it was last read or saved
    bool loaded = false;
    bool saves = true;  // false for a file that did not read whole or may not be written
};

namespace {

struct OpenFiles {
    std::mutex mutex;
    std::map<QString, std::shared_ptr<RegistryKey::File>> files;
    RegistryKey::DamageReporter reporter;
};

OpenFiles& GetOpenFiles()
{
    static OpenFiles files;
    return files;
}

void Report(const OpenFiles& files, const QString& text)
{
    if (files.reporter) files.reporter(text);
    else qWarning("%s", qUtf8Printable(text));
}

// Reads the file when it changed since it was last read or saved. Changes not saved yet are made
// again on what it holds now; a file that does not read whole, or may not be written, is reported.
void Refresh(OpenFiles& files, const QString& name, RegistryKey::File& file)
{
    const QByteArray stamp = Stamp(name);
    if (file.loaded && stamp == file.stamp) return;
    file.loaded = true;
    file.stamp = stamp;
    QByteArray bytes;
    QString damage;
    if (QFile f(name); f.exists()) {
        if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
        else damage = GetResQ("не удалось прочитать файл");
    }
    RegistryText text(bytes);
    if (damage.isEmpty()) damage = Damage(bytes, text);
    if (!damage.isEmpty()) {
        file.text = RegistryText();
        file.changes.clear();
        file.saves = false;
        Report(files, GetResQ("Файл настроек \"%1\" прочитан не целиком (%2). Он оставлен без изменений; "
                              "до конца работы программа использует настройки по умолчанию и не сохраняет их.")
                          .arg(QDir::toNativeSeparators(name), damage));
        return;
    }
    if (!file.saves) file.changes.clear(); // made on defaults, or on a file that could not be written
    for (const auto& change : file.changes) change(text);
    file.text = std::move(text);
    file.saves = !ReadOnly(name);
    // Its settings are read; what changes is kept here and not saved.
    if (!file.saves)
        Report(files, GetResQ("Не удалось сохранить настройки в файл") + QStringLiteral(" \"%1\"").arg(QDir::toNativeSeparators(name)));
}

// Writes the changes not saved yet into the file as it is now, under its lock; false when they could not be.
bool Save(const QString& name, RegistryKey::File& file)
{
    if (!file.saves || file.changes.empty()) return true;
    CreatePrivateFile(name);
    // The lock that every writer of the file takes; a folder that may not be written has none.
    QLockFile lock(name + QStringLiteral(".lock"));
    if (!lock.tryLock(10000) && lock.error() != QLockFile::PermissionError) return false;
    if (ReadOnly(name)) return false;
    if (const QByteArray stamp = Stamp(name); stamp != file.stamp) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QByteArray bytes = f.readAll();
        RegistryText text(bytes);
        // Damaged by another program meanwhile: left as it is.
        if (!Damage(bytes, text).isEmpty()) return false;
        for (const auto& change : file.changes) change(text);
        file.text = std::move(text);
    }
    QSaveFile out(name);
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly) || !file.text.write(out) || !out.commit()) return false;
    file.changes.clear();
    file.stamp = Stamp(name);
    return true;
}

} // namespace

void RegistryKey::setDamageReporter(DamageReporter reporter)
{
    OpenFiles& files = GetOpenFiles();
    std::lock_guard lock(files.mutex);
    files.reporter = std::move(reporter);
}

RegistryKey::RegistryKey(const QString& keyPath) : m_fileName(fileName())
{
    QStringList parts;
    for (const QString& part : keyPath.split(u'\\', Qt::SkipEmptyParts)) parts << EncodeName(part);
    if (parts.isEmpty()) Raise(GetRes("Не удалось открыть раздел реестра"), keyPath);
    m_group = parts.join(u'/');

    OpenFiles& files = GetOpenFiles();
    std::lock_guard lock(files.mutex);
    // Files of other folders (a test's, a fuzz input's) that no key uses and that hold nothing unsaved
    // are read again when needed.
    std::erase_if(files.files, [&](const auto& open) {
        return open.first != m_fileName && open.second.use_count() == 1 && open.second->changes.empty();
    });
    std::shared_ptr<File>& file = files.files[m_fileName];
    if (!file) file = std::make_shared<File>();
    m_file = file;
    Refresh(files, m_fileName, *m_file);
}

RegistryKey::~RegistryKey()
{
    std::lock_guard lock(GetOpenFiles().mutex);
    Save(m_fileName, *m_file);
}

QString RegistryKey::fileName()
{
    return QString::fromStdString(UserConfigHome()) + QStringLiteral("/Lorvik/registry.ini");
}

QString RegistryKey::entry(const QString& name) const
{
    return m_group + u'/' + EncodeName(name);
}

bool RegistryKey::keyExists() const
{
    std::lock_guard lock(GetOpenFiles().mutex);
    return m_file->text.hasEntriesIn(m_group);
}

bool RegistryKey::valueExists(const QString& name) const
{
    std::lock_guard lock(GetOpenFiles().mutex);
    return m_file->text.contains(entry(name));
}

QStringList RegistryKey::valueNames() const
{
    std::lock_guard lock(GetOpenFiles().mutex);
    QStringList names;
    for (const QString& s : m_file->text.childKeys(m_group)) names << DecodeName(s);
    return names;
}

// The text of a value of the given type; raises when the value is missing or of another type.
QString RegistryKey::readTyped(const QString& name, const QString& type) const
{
    std::optional<QString> text;
    {
        std::lock_guard lock(GetOpenFiles().mutex);
        if (!m_file->text.contains(entry(name))) Raise(GetRes("Не удалось получить данные для"), name);
        // A hand-edited entry may read as a list or a variant; it is of no type we write.
        text = m_file->text.text(entry(name));
    }
    if (!text) RaiseWrongType(name);
    const qsizetype colon = text->indexOf(u':');
    if (colon < 0 || QStringView(*text).left(colon) != type) RaiseWrongType(name);
    return text->mid(colon + 1);
}

void RegistryKey::change(std::function<void(RegistryText&)> edit)
{
    std::lock_guard lock(GetOpenFiles().mutex);
    edit(m_file->text);
    if (m_file->saves) m_file->changes.push_back(std::move(edit));
}

void RegistryKey::writeTyped(const QString& name, const QString& type, const QString& text)
{
    change([key = entry(name), value = type + u':' + text](RegistryText& t) { t.setText(key, value); });
}

int RegistryKey::readInteger(const QString& name) const
{
    bool ok = false;
    const int value = readTyped(name, kInteger).toInt(&ok);
    if (!ok) RaiseWrongType(name);
    return value;
}

QString RegistryKey::readString(const QString& name) const
{
    if (!valueExists(name)) return {};
    return readTyped(name, kString);
}

bool RegistryKey::readBool(const QString& name) const
{
    const QString text = readTyped(name, kBool);
    if (text == u"1") return true;
    if (text == u"0") return false;
    RaiseWrongType(name);
}

QDateTime RegistryKey::readDateTime(const QString& name) const
{
    const QString text = readTyped(name, kDateTime);
    if (text.isEmpty()) return {};
    const QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid()) RaiseWrongType(name);
    return value;
}

void RegistryKey::writeInteger(const QString& name, int value)
{
    writeTyped(name, kInteger, QString::number(value));
}

void RegistryKey::writeString(const QString& name, const QString& value)
{
    writeTyped(name, kString, value);
}

void RegistryKey::writeBool(const QString& name, bool value)
{
    writeTyped(name, kBool, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void RegistryKey::writeDateTime(const QString& name, const QDateTime& value)
{
    writeTyped(name, kDateTime, value.isValid() ? value.toString(Qt::ISODateWithMs) : QString());
}

void RegistryKey::deleteValue(const QString& name)
{
    change([key = entry(name)](RegistryText& t) { t.remove(key); });
}

void RegistryKey::deleteKey()
{
    change([group = m_group](RegistryText& t) { t.removeGroup(group); });
}

void RegistryKey::flush()
{
    std::lock_guard lock(GetOpenFiles().mutex);
    if (!Save(m_fileName, *m_file))
        throw ERegistryException(GetRes("Не удалось сохранить настройки в файл") + " \"" + m_fileName.toStdString() + "\"");
}

} // namespace common
