/*
 * Small helpers the wizard shares: the driver's baud-rate index table, texts for ping results and
 * yes/no states, a line splitter used for the port list, the e-mail check for the account login, a
 * file search by mask and a strict 0/1 parser. The ping texts are stored untranslated and marked
 * with tr_noop, and GetResQ translates whichever one is returned. None of the functions keeps
 * state between calls.
 */
#include "NimbarTypes.h"

#include "QtText.h"

#include <QDir>

namespace nimbar {

namespace {
// Marks a text for the catalogue; it is translated where it is shown.
constexpr const char* tr_noop(const char* text) { return text; }
} // namespace

int BaudRateOfIndex(int index)
{
    // Example: index 6 gives 115200 and index 7 gives -1.
    static constexpr int kRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
    if (index < 0 || index >= static_cast<int>(std::size(kRates)))
        return -1;
    return kRates[index];
}

QString PingResultText(int value)
{
    static const char* const kTexts[] = {
        tr_noop("Успешно"),
        tr_noop("Не смог создать raw socket (нет ресурсов)"),
        tr_noop("Не смог послать пинг по любой причине"),
        tr_noop("В ответ пришел не ip-пакет "),
        tr_noop(" - "),
        tr_noop("Ответ с неверным id или номером"),
        tr_noop("Нет ответа от сервера"),
        tr_noop("Ответ с неверной длиной"),
        tr_noop("Получил нулевой ip по url"),
        tr_noop("Не смог получить ip по url"),
    };
    // A value outside the table, negative or 10 and up, gives the unknown text.
    if (value < 0 || value >= static_cast<int>(std::size(kTexts)))
        return common::GetResQ("Неизвестно");
    return common::GetResQ(kTexts[value]);
}

QString YesNoText(bool value)
{
    return value ? common::GetResQ("Да") : common::GetResQ("Нет");
}

QString ConnectedText(bool value)
{
    return value ? common::GetResQ("Подключен") : common::GetResQ("Не подключен");
}

QString PingFailedText(int value)
{
    return value != 0 ? common::GetResQ("Пинг не выполнен.") : QString();
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one break. For example, "COM1\r\nCOM2\n" gives COM1 and COM2, while
        // "a\n\nb" keeps the empty middle line.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

bool IsEmailPartValid(const QString& part)
{
    for (QChar c : part) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                        u == u'_' || u == u'-' || u == u'.';
        if (!ok)
            return false;
    }
    return true;
}

bool IsEmailValid(const QString& email)
{
    constexpr qsizetype kMinDomainLength = 5;
    const qsizetype at = email.indexOf(u'@');
    if (at < 0)
        return false;
    const QString local = email.left(at);
    const QString domain = email.mid(at + 1);
    if (local.isEmpty() || domain.size() < kMinDomainLength)
        return false;
    // The first dot must leave at least two characters after it.
    const qsizetype dot = domain.indexOf(u'.');
    // Example: domain "ab.cd" passes, since 3 > 3 is false, while "abc.d" fails, since 4 > 3.
    if (dot < 0 || dot + 1 > domain.size() - 2)
        return false;
    return IsEmailPartValid(local) && IsEmailPartValid(domain);
}

QString FindFileByMask(const QString& folder, const QString& mask)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    return names.isEmpty() ? QString() : dir.absoluteFilePath(names.first());
}

bool ParseZeroOne(const QString& text, bool& value)
{
    // value is left unchanged when the text is neither "1" nor "0".
    if (text == u"1")
        value = true;
    else if (text == u"0")
        value = false;
    else
        return false;
    return true;
}

} // namespace nimbar
