#include "SettingsFile.h"

#include "Format.h"

#include "QtText.h"

#include <QStringDecoder>

namespace nimbar {

namespace {

constexpr int kLineCount = 10;
constexpr int kMinQuilTimeout = 30;
constexpr int kMaxQuilTimeout = 3600;
constexpr int kMinZarnTimeout = 120;
constexpr int kMaxZarnTimeout = 3600;

bool ParseNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok;
}

} // namespace

std::optional<TSettingRecord> ParseSettingsFile(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = SplitLines(text);
    if (lines.size() < kLineCount)
        return std::nullopt;
    for (QString& line : lines)
        line = line.trimmed();

    TSettingRecord r;
    // The lines by their numbers as the file's users count them.
    auto line = [&lines](int number) -> const QString& { return lines.at(number - 1); };
    if (!ParseZeroOne(line(1), r.UseQuil) || !ParseZeroOne(line(2), r.HideGoods) || !ParseZeroOne(line(4), r.UseZarn) ||
        !ParseZeroOne(line(5), r.ManageApp) || !ParseZeroOne(line(10), r.AutoContinue))
        return std::nullopt;
    if (!ParseNumber(line(3), r.QuilTimeout) || !ParseNumber(line(6), r.ZarnTimeout))
        return std::nullopt;
    r.Account = line(7);
    r.Password = line(8);
    r.MerchantPoint = line(9);
    if (r.QuilTimeout < kMinQuilTimeout || r.QuilTimeout > kMaxQuilTimeout || r.ZarnTimeout < kMinZarnTimeout ||
        r.ZarnTimeout > kMaxZarnTimeout)
        return std::nullopt;
    r.Enabled = true;
    return r;
}

QString FaultySettingsFileMessage(const QString& path)
{
    using common::GetResQ;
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
    return Format(GetResQ("Файл %s поврежден, проверьте содержимое файла:\r\n%s%s%s\r\n%s"),
                  {path, rule, format, rule,
                   GetResQ("В файле должно быть ровно 10 строк, формат UTF8. Скорректируйте файл, или удалите его "
                           "(для ручного выбора значений в Мастере).")});
}

} // namespace nimbar
