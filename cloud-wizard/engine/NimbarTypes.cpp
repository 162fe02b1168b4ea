#include "NimbarTypes.h"

#include "QtText.h"

namespace nimbar {

namespace {
// Marks a text for the catalogue; it is translated where it is shown.
constexpr const char* tr_noop(const char* text) { return text; }
} // namespace

int BaudRateOfIndex(int index)
{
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

} // namespace nimbar
