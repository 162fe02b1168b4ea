#include "SettingsFile.h"

#include "Format.h"

#include "QtText.h"

#include <QStringDecoder>

namespace nimbar {

namespace {

using common::GetResQ;

constexpr int kLineCount = 10;
constexpr int kMinQuilTimeout = 30;
constexpr int kMaxQuilTimeout = 3600;
constexpr int kMinZarnTimeout = 120;
constexpr int kMaxZarnTimeout = 3600;
// A wrong value is quoted in the message up to this length.
constexpr qsizetype kMaxQuotedValue = 40;

// The line (counted from 1, breaks as SplitLines takes them) of the first bytes that are not UTF-8.
int FirstNonUtf8Line(const QByteArray& bytes)
{
    // Each line's bytes, up to but not including its break, are decoded on their own. The first
    // line that fails gives the number.
    int line = 1;
    qsizetype start = 0;
    auto valid = [&bytes, &start](qsizetype end) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder.decode(QByteArrayView(bytes).sliced(start, end - start));
        return !decoder.hasError();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        if (!valid(i))
            return line;
        // CR LF is taken as one break and a lone CR or LF as one too, so the count matches the
        // numbering of the parsed lines.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
        ++line;
    }
    // When no earlier line fails, the bad bytes lie after the last break, in this last line.
    return line;
}

QString Quoted(const QString& value)
{
    // For example, a value of 50 characters shows its first 40 followed by an ellipsis.
    return value.size() > kMaxQuotedValue ? value.left(kMaxQuotedValue) + u'…' : value;
}

} // namespace

std::optional<TSettingRecord> ParseSettingsFile(const QByteArray& bytes, TSettingsFileFault* fault)
{
    auto faulty = [fault](int line, const QString& text) -> std::optional<TSettingRecord> {
        if (fault)
            *fault = TSettingsFileFault{line, text};
        return std::nullopt;
    };
    // The whole file is decoded in one call, and hasError reports any invalid sequence anywhere in
    // it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        const int line = FirstNonUtf8Line(bytes);
        return faulty(line, Format(GetResQ("Строка %d: текст не в кодировке UTF-8."), {line}));
    }
    // A leading U+FEFF, left by a UTF-8 byte-order mark, is dropped before the lines are split.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = SplitLines(text);
    if (lines.size() < kLineCount) {
        const int missing = static_cast<int>(lines.size()) + 1;
        return faulty(missing, Format(GetResQ("Строка %d отсутствует."), {missing}));
    }
    // Trimming comes after the count, so blank lines still count, and a value with spaces around
    // it still parses.
    for (QString& line : lines)
        line = line.trimmed();

    // The lines by their numbers as the file's users count them, checked in that order, so the
    // message names the first wrong one.
    auto line = [&lines](int number) -> const QString& { return lines.at(number - 1); };
    auto zeroOne = [&](int number, bool& value) {
        return ParseZeroOne(line(number), value);
    };
    auto number = [&](int number, int min, int max, int& value) {
        bool ok = false;
        // Base 10 only, so text such as "0x10" or "1e3" fails. An empty line also leaves ok false.
        value = line(number).toInt(&ok, 10);
        return ok && value >= min && value <= max;
    };
    auto wrongZeroOne = [&](int number) {
        return faulty(number, Format(GetResQ("Строка %d: «%s» вместо 0 или 1."), {number, Quoted(line(number))}));
    };
    auto wrongNumber = [&](int number, int min, int max) {
        return faulty(number, Format(GetResQ("Строка %d: «%s» вместо целого числа от %d до %d."),
                                     {number, Quoted(line(number)), min, max}));
    };
    TSettingRecord r;
    if (!zeroOne(1, r.UseQuil))
        return wrongZeroOne(1);
    if (!zeroOne(2, r.HideGoods))
        return wrongZeroOne(2);
    if (!number(3, kMinQuilTimeout, kMaxQuilTimeout, r.QuilTimeout))
        return wrongNumber(3, kMinQuilTimeout, kMaxQuilTimeout);
    if (!zeroOne(4, r.UseZarn))
        return wrongZeroOne(4);
    if (!zeroOne(5, r.ManageApp))
        return wrongZeroOne(5);
    if (!number(6, kMinZarnTimeout, kMaxZarnTimeout, r.ZarnTimeout))
        return wrongNumber(6, kMinZarnTimeout, kMaxZarnTimeout);
    r.Account = line(7);
    r.Password = line(8);
    r.MerchantPoint = line(9);
    if (!zeroOne(10, r.AutoContinue))
        return wrongZeroOne(10);
    // Enabled is what GoToPage needs before it lets an unattended run go on.
    r.Enabled = true;
    return r;
}

QString FaultySettingsFileMessage(const QString& path, const TSettingsFileFault& fault)
{
    // A rule of 70 dashes frames the format description above and below.
    const QString rule(70, u'-');
    const QString format = GetResQ(
        "\r\n\r\nСтрока 1, использование финансового сервера:\r\n 0 (не использовать) или 1 (использовать)\r\n\r\n"
        "Строка 2, маскирование названий товаров:\r\n 0 (не маскировать) или 1 (маскировать)\r\n\r\n"
        "Строка 3, тайм-аут передачи чека, в секундах:\r\n от 30 до 3600\r\n\r\n"
        "Строка 4, использование технического сервера:\r\n 0 (не использовать) или 1 (использовать)\r\n\r\n"
        "Строка 5, управление прошивками:\r\n 0 (запретить) или 1 (разрешить)\r\n\r\n"
        "Строка 6, тайм-аут передачи состояния, в секундах:\r\n от 120 до 3600\r\n\r\n"
        "Строка 7, аккаунт уже существующего ЛК:\r\n адрес электронной почты \r\n\r\n"
        "Строка 8, пароль для входа в ЛК:\r\n значение пароля\r\n\r\n"
        "Строка 9, название уже созданной в ЛК Торговой точки:\r\n название торговой точки\r\n\r\n"
        "Строка 10, автоматическое продолжение:\r\n 0 (не использовать) или 1 (использовать)\r\n\r\n");
    // What is wrong comes first, on the line after the file's name.
    const QString where = fault.text.isEmpty() ? QString() : fault.text + QStringLiteral("\r\n");
    // The arguments in order are: the path, the fault text with its break and the first rule, the
    // description of the ten lines, the closing rule, and what the user should do.
    return Format(GetResQ("Файл %s поврежден, проверьте содержимое файла:\r\n%s%s%s\r\n%s"),
                  {path, where + rule, format, rule,
                   GetResQ("В файле должно быть ровно 10 строк, формат UTF8. Скорректируйте файл, или удалите его "
                           "(для ручного выбора значений в Мастере).")});
}

} // namespace nimbar
