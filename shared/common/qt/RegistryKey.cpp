#include "RegistryKey.h"

#include "DriverTypes.h"
#include "IniText.h"
#include "QtText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace common {

namespace {

const QString kInteger = QStringLiteral("int");
const QString kString = QStringLiteral("str");
const QString kBool = QStringLiteral("bool");
const QString kDateTime = QStringLiteral("datetime");
// An empty value name (the key's default value) cannot be a QSettings key; a lone '%' never
// results from encoding a name, so it stands for it.
const QString kEmptyName = QStringLiteral("%");

// QSettings takes '/' and '\' as group separators; encoding them (and '%') keeps a name whole.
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

// Files that did not read whole stay as they are: the keys of this process use an empty stand-in
// instead (defaults), so nothing that other programs keep there is lost by a write-back.
// A file changed since (repaired, say) is looked at afresh.
struct StandIn {
    QString file;
    QByteArray stamp; // the damaged file's size, time and inode when it was refused
};

// Size, modification time and inode: a file written anew differs in one of them.
QByteArray Stamp(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return {};
    return QByteArray::number(qlonglong(st.st_size)) + ':' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + ':' +
           QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ':' + QByteArray::number(qulonglong(st.st_ino));
}

struct StandIns {
    std::mutex mutex;
    std::map<QString, StandIn> files; // the damaged file -> its stand-in
    std::unique_ptr<QTemporaryDir> folder;
    RegistryKey::DamageReporter reporter;
};

StandIns& GetStandIns()
{
    static StandIns standIns;
    return standIns;
}

// Empty when the file reads whole (or is missing), else why it does not.
QString Damage(const QString& file)
{
    QFile f(file);
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly)) return QString::fromStdString(GetRes("не удалось прочитать файл"));
    const QByteArray bytes = f.readAll();
    if (const std::size_t line = FirstBrokenIniLine(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        return GetResQ("ошибка в строке %1").arg(line);
    // A file that may not be written reads all the same (that is not damage).
    const QSettings probe(file, QSettings::IniFormat);
    if (probe.status() == QSettings::FormatError) return GetResQ("ошибка формата");
    return {};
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

// The file that keys of `file` read and write in this process.
QString FileInUse(const QString& file)
{
    StandIns& s = GetStandIns();
    std::lock_guard lock(s.mutex);
    const QByteArray stamp = Stamp(file);
    if (const auto it = s.files.find(file); it != s.files.end()) {
        if (it->second.stamp == stamp) return it->second.file;
        s.files.erase(it);
    }
    const QString damage = Damage(file);
    const bool readOnly = damage.isEmpty() && ReadOnly(file);
    if (damage.isEmpty() && !readOnly) return file;
    if (!s.folder) s.folder = std::make_unique<QTemporaryDir>();
    static int count = 0;
    const QString standIn = s.folder->filePath(QStringLiteral("registry-%1.ini").arg(++count));
    s.files.emplace(file, StandIn{standIn, stamp});
    QString text;
    if (readOnly) {
        // Its settings are read; what changes is kept in a copy and not saved.
        QFile::copy(file, standIn);
        QFile::setPermissions(standIn, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        text = GetResQ("Не удалось сохранить настройки в файл") + QStringLiteral(" \"%1\"").arg(QDir::toNativeSeparators(file));
    } else {
        text = GetResQ("Файл настроек \"%1\" прочитан не целиком (%2). Он оставлен без изменений; "
                       "до конца работы программа использует настройки по умолчанию и не сохраняет их.")
                   .arg(QDir::toNativeSeparators(file), damage);
    }
    if (s.reporter) s.reporter(text);
    else qWarning("%s", qUtf8Printable(text));
    return standIn;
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

void RegistryKey::setDamageReporter(DamageReporter reporter)
{
    StandIns& s = GetStandIns();
    std::lock_guard lock(s.mutex);
    s.reporter = std::move(reporter);
}

RegistryKey::RegistryKey(const QString& keyPath)
    : m_file(FileInUse(fileName())), m_settings(std::make_unique<QSettings>(m_file, QSettings::IniFormat))
{
    QStringList parts;
    for (const QString& part : keyPath.split(u'\\', Qt::SkipEmptyParts)) parts << EncodeName(part);
    if (parts.isEmpty()) Raise(GetRes("Не удалось открыть раздел реестра"), keyPath);
    m_group = parts.join(u'/');
}

RegistryKey::~RegistryKey() = default;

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
    m_settings->beginGroup(m_group);
    const bool exists = !m_settings->childKeys().isEmpty() || !m_settings->childGroups().isEmpty();
    m_settings->endGroup();
    return exists;
}

bool RegistryKey::valueExists(const QString& name) const
{
    return m_settings->contains(entry(name));
}

QStringList RegistryKey::valueNames() const
{
    m_settings->beginGroup(m_group);
    const QStringList stored = m_settings->childKeys();
    m_settings->endGroup();
    QStringList names;
    for (const QString& s : stored) names << DecodeName(s);
    return names;
}

// The text of a value of the given type; raises when the value is missing or of another type.
QString RegistryKey::readTyped(const QString& name, const QString& type) const
{
    const QVariant stored = m_settings->value(entry(name));
    if (!stored.isValid()) Raise(GetRes("Не удалось получить данные для"), name);
    // A hand-edited entry may read back as a list or a variant; it is of no type we write.
    if (stored.typeId() != QMetaType::QString) RaiseWrongType(name);
    const QString text = stored.toString();
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0 || QStringView(text).left(colon) != type) RaiseWrongType(name);
    return text.mid(colon + 1);
}

void RegistryKey::writeTyped(const QString& name, const QString& type, const QString& text)
{
    CreatePrivateFile(m_file);
    m_settings->setValue(entry(name), type + u':' + text);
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
    m_settings->remove(entry(name));
}

void RegistryKey::deleteKey()
{
    m_settings->remove(m_group);
}

void RegistryKey::flush()
{
    m_settings->sync();
    if (m_settings->status() == QSettings::AccessError)
        throw ERegistryException(GetRes("Не удалось сохранить настройки в файл") + " \"" + fileName().toStdString() + "\"");
}

} // namespace common
