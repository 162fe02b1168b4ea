/*
 * Lists the modem's 43 parameters in the device's numbering, each with its name and whether it can
 * be read and written, and formats one as a list entry. The numbers are the device's own, not
 * positions: 0 to 13, then 200 up to 253 with gaps. `ModemItemText` joins the number, the flag
 * text from `ModemFlagText` and the translated name. The page's list and its read-all loop both go
 * through this table, and the flags decide which parameters are read.
 */
#include "ModemParams.h"

#include "QtText.h"

namespace quorbin {

// Marks a text for the catalogue; it is translated where it is shown.
#define tr_noop(text) text

// The names are the device's, double blanks included.
const std::array<TModemParam, 43> kModemParams{{
    {tr_noop("версия ПО"), 0, true, false},
    {tr_noop("пин-код  сим карты"), 1, true, true},
    {tr_noop("APN строка для включения GPRS"), 2, true, true},
    {tr_noop("логин для подключения   GPRS"), 3, true, true},
    {tr_noop("пароль для подключения   GPRS"), 4, true, true},
    {tr_noop("адрес сервера"), 5, true, true},
    {tr_noop("сообщение от сервера"), 6, true, true},
    {tr_noop("строка OKVED"), 7, true, true},
    {tr_noop("пин-код  сим карты 2"), 8, true, true},
    {tr_noop("APN строка для включения GPRS 2"), 9, true, true},
    {tr_noop("логин для подключения GPRS 2"), 10, true, true},
    {tr_noop("пароль для подключения GPRS 2"), 11, true, true},
    {tr_noop("SSID сети"), 12, true, true},
    {tr_noop("пароль сети"), 13, true, true},
    {tr_noop("текущие правила передачи отчетов"), 200, true, true},
    {tr_noop("интервал пинга"), 201, true, true},
    {tr_noop("токен"), 202, true, true},
    {tr_noop("регистрационный номер"), 203, true, true},
    {tr_noop("тип кассы"), 204, true, true},
    {tr_noop("идентификатор ККМ"), 205, true, true},
    {tr_noop("результат выполнения ЭХО запроса"), 206, true, true},
    {tr_noop("время инициализации модема"), 207, true, false},
    {tr_noop("время передачи сообщения на сервер и получения ответа"), 208, true, false},
    {tr_noop("ошибка при передаче данных"), 209, true, false},
    {tr_noop("состояние очереди 1-пусто, 0-есть"), 210, true, false},
    {tr_noop("работа в онлайне"), 211, true, false},
    {tr_noop("канал передачи данных"), 212, true, true},
    {tr_noop("версия КЛ"), 213, true, true},
    {tr_noop("перейти на следующий документ в очереди"), 214, false, true},
    {tr_noop("сообщение от сервера"), 220, true, true},
    {tr_noop("имитация логической блокировки сервера"), 221, false, true},
    {tr_noop("состояние КЛ"), 230, true, false},
    {tr_noop("количество смен и чеков в очереди на отправку"), 231, true, false},
    {tr_noop("последний отправленный чек и смена"), 232, true, false},
    {tr_noop("код ответ сервера"), 235, true, false},
    {tr_noop("состояние ручного управления модемом (0-модем выключен, 1-модем включен)"), 240, true, true},
    {tr_noop("запрос ответа от сервера"), 241, true, true},
    {tr_noop("температура модуля"), 248, true, false},
    {tr_noop("уровень сигнала модема при последней передаче данных"), 249, true, false},
    {tr_noop("запрос напряжения Vext"), 250, true, false},
    {tr_noop("запрос напряжения  Vin"), 251, true, false},
    {tr_noop("запрос напряжения  Vp"), 252, true, false},
    {tr_noop("запрос напряжения  Vaux"), 253, true, false},
}};

// R comes before W, so a parameter that is both gives "[RW]"; one with neither flag would give
// "[]", but every table entry has at least one.
QString ModemFlagText(const TModemParam& param)
{
    return u'[' + QString(param.R ? QStringLiteral("R") : QString()) + (param.W ? QStringLiteral("W") : QString()) + u']';
}

QString ModemItemText(const TModemParam& param)
{
    // The name is translated only here, through `GetResQ`, since the table holds the catalogue
    // texts. For example, 214 gives "214 [W] перейти на следующий документ в очереди". The number
    // also tells apart the two "сообщение от сервера" entries, 6 and 220.
    return QString::number(param.Number) + u' ' + ModemFlagText(param) + u' ' + common::GetResQ(param.Name);
}

} // namespace quorbin
