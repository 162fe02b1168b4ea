/*
 * Defines the emulated model's fixed profile: its metrics, its numbered model parameters with
 * descriptions and default values, and the schemas of its settings tables. The tables are built
 * once into function-local static vectors in two variants, plain and slip printer, that differ
 * only in table 14. Each TableSchema views its table's fields through a span into those vectors,
 * which therefore must outlive every schema. Lookups work by position: FindModelParam
 * binary-searches the parameter array by number, FindTable indexes the table list by number minus
 * one, and FieldDefault produces a field's default for a row, through a per-row function where one
 * is set.
 */
#include "ModelProfile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace emu {

namespace {

using vontel::Integer;

// Must stay sorted by number, without duplicates, for the binary search in FindModelParam; numbers
// missing here, such as 33, 43 or 56, find nothing. Each value is a bool or an Integer, and
// ReadModelParam's index counts positions in this array. Parameters 72, 73 and 75 hold 18, 19 and
// 20, the numbers of the tables ФН, Параметры ОФД and Автоматический режим built in Data.
const ModelParam kParams[] = {
    {1, "Датчик контрольной ленты", false},
    {2, "Оптический датчик контрольной ленты", false},
    {3, "Датчик рычага контрольной ленты", false},
    {4, "Датчик чековой ленты", true},
    {5, "Оптический датчик чековой ленты", true},
    {6, "Датчик рычага чековой ленты", true},
    {7, "Верхний датчик подкладного документа", false},
    {8, "Нижний датчик подкладного документа", false},
    {9, "Датчик крышки корпуса", true},
    {10, "Датчик переполнения ЭКЛЗ", false},
    {11, "Расчет налогов", true},
    {12, "Поле расчета налогов", Integer{1}},
    {13, "Денежный ящик как презентер", false},
    {14, "Датчик денежного ящика", true},
    {15, "Датчик бумаги на входе в презентер", false},
    {16, "Датчик бумаги на выходе из презентера", false},
    {17, "Презентер", true},
    {18, "Команды презентера", true},
    {19, "Купюроприемник", false},
    {20, "Подкладной документ", false},
    {21, "Нефискальный документ", true},
    {22, "Контрольная лента", false},
    {23, "Налоговая клавиатура", false},
    {24, "Ширина шрифта 1, символов", Integer{48}},
    {25, "Ширина шрифта 2, символов", Integer{32}},
    {26, "Перестановка байтов строки графики", false},
    {27, "Первая линия графики", Integer{1}},
    {28, "Режим RedaRura", false},
    {29, "Количество цифр ИНН", Integer{12}},
    {30, "Количество цифр РНМ", Integer{10}},
    {31, "Тип операций сторно (3: коррекция)", Integer{0}},
    {32, "Идентификатор модели", Integer{16}},
    {34, "ЭКЛЗ", false},
    {35, "Отрезчик", true},
    {36, "Пароль налогового инспектора по умолчанию", Integer{0}},
    {37, "Пароль системного администратора по умолчанию", Integer{30}},
    {38, "Количество цифр длинного РНМ", Integer{16}},
    {39, "Количество цифр длинного заводского номера", Integer{16}},
    {40, "Блокировка по паролю налогового инспектора", false},
    {41, "Ведущие нули в ИНН", true},
    {42, "Ведущие нули в РНМ", true},
    {44, "Альтернативный протокол", true},
    {45, "Перенос нефискальных строк", true},
    {46, "Перенос нефискальных строк с учетом шрифта", true},
    {47, "Перенос фискальных строк", true},
    {48, "Перенос фискальных строк с учетом шрифта", true},
    {49, "Старший кассир", false},
    {50, "Результат последней печати", true},
    {51, "Загрузка графики блоками", true},
    {52, "Описания ошибок", true},
    {53, "Максимальная длина команды", Integer{255}},
    {54, "Флаги печати графики", true},
    {55, "Максимальная ширина линии графики, байт", Integer{72}},
    {57, "СКНО", false},
    {71, "Фискальный накопитель", true},
    {72, "Номер таблицы ФН", Integer{18}},
    {73, "Номер таблицы ОФД", Integer{19}},
    {75, "Номер таблицы автомата", Integer{20}},
};

// This is a positional initialiser whose values follow DeviceMetrics' member order, while
// GetDeviceMetrics reads the members by name, so reordering that struct changes what is reported.
const DeviceMetrics kMetrics = {
    0, 4, 1, 1, 16, 0, "Русский", "Виртуальная ККТ Лорвик", "A.4", 1012, 2024, 3, 1,
};

// Row n of the operators' table defaults to password n, so row 30 gets 30, the same value
// parameter 37 gives as the system administrator's default password.
vontel::Value OperatorPassword(int row)
{
    return Integer{row};
}

// Rows 29 and 30 get fixed administrator names; any other row gets the cashier word followed by
// its number, so row 3 gives "КАССИР 3".
vontel::Value OperatorName(int row)
{
    if (row == 29)
        return vontel::FromUtf8("АДМИНИСТРАТОР");
    if (row == 30)
        return vontel::FromUtf8("СИСТ. АДМИНИСТРАТОР");
    return vontel::FromUtf8("КАССИР " + std::to_string(row));
}

// These are the largest values of one-, two- and four-byte unsigned fields, used as upper bounds.
constexpr std::int64_t kByte = 0xFF, kWord = 0xFFFF, kDword = 0xFFFFFFFFLL;

// Builds a numeric field of size bytes with upper bound max and default def; the other members are
// fixed, with no text default and no per-row default function.
FieldSchema Num(std::string_view name, int size, std::int64_t max, std::int64_t def = 0)
{
    return FieldSchema{name, false, size, 0, max, def, {}, nullptr};
}

// Builds a text field of the given size whose default is def, empty when omitted; its numeric
// bound and default stay zero.
FieldSchema Str(std::string_view name, int size, std::string_view def = {})
{
    return FieldSchema{name, true, size, 0, 0, 0, def, nullptr};
}

// Tables whose fields are filled up to a given count with reserved numbers.
std::vector<FieldSchema> Padded(std::vector<FieldSchema> fields, std::size_t count)
{
    // Filler fields are one-byte numbers up to 0xFF with default 0, all under the same name.
    // Fields carry no number of their own, so a field's number is its position counted from 1.
    static const std::string_view kReserved = "Резерв";
    // Nothing is added when the list already has count fields or more. Example: Padded({}, 16)
    // yields 16 fillers, so the next field pushed becomes field 17.
    while (fields.size() < count)
        fields.push_back(Num(kReserved, 1, kByte));
    return fields;
}

// Owns the fields that MakeSchemas later views through spans, so a TableData's field vector must
// not grow or be replaced after schemas are made from it.
struct TableData {
    int number;
    std::string_view name;
    int rows;
    std::vector<FieldSchema> fields;
};

const std::vector<TableData>& Data()
{
    // Built on the first call and kept for the program's life. Tables are pushed in number order
    // from 1 to 23 with none skipped, which FindTable and SlipData's t[13] rely on.
    static const std::vector<TableData> data = [] {
        std::vector<TableData> t;
        // One row of seven one-byte settings, bounded by 1 except the register number (up to 99)
        // and the cut setting (up to 2).
        t.push_back({1, "Тип и режимы кассы", 1,
                     {Num("Номер кассы в магазине", 1, 99, 1), Num("Автоматическое обнуление наличности", 1, 1, 0),
                      Num("Печать рекламного текста", 1, 1, 1), Num("Звуковой сигнал", 1, 1, 1),
                      Num("Отрезка чека", 1, 2, 1), Num("Печать необнуляемой суммы", 1, 1, 0),
                      Num("Открывать ящик", 1, 1, 1)}});
        // Num and Str take no per-row function, so the operators' defaults are attached
        // afterwards.
        std::vector<FieldSchema> ops = {Num("Пароль", 4, 99999999), Str("Имя", 21)};
        ops[0].rowDefault = OperatorPassword;
        ops[1].rowDefault = OperatorName;
        // Thirty rows, each with its own default password and name from the functions above.
        t.push_back({2, "Пароли кассиров и администраторов", 30, ops});
        // One row with an hour up to 23 and a minute up to 59, both defaulting to 0.
        t.push_back({3, "Таблица перевода времени", 1, {Num("Час", 1, 23, 0), Num("Минута", 1, 59, 0)}});
        t.push_back({4, "Текст в чеке", 14, {Str("Строка", 48)}});
        t.push_back({5, "Наименования типов оплаты", 16, {Str("Наименование", 18)}});
        t.push_back({6, "Налоговые ставки", 6, {Num("Ставка", 2, 10000, 0), Str("Наименование", 18)}});
        t.push_back({7, "Наименования отделов", 16, {Str("Наименование", 18)}});
        t.push_back({8, "Настройка шрифтов", 1, {Num("Шрифт чека", 1, 7, 1), Num("Шрифт клише", 1, 7, 1)}});
        t.push_back({9, "Таблица формата чека", 1, {Num("Формат", 1, kByte, 0)}});
        // Padded to 28 fields here; the version field and further padding follow below.
        t.push_back({10, "Служебная", 1,
                     Padded({Num("Ширина подкладного документа", 2, kWord, 0),
                             Num("Длина подкладного документа", 2, kWord, 0), Num("Ориентация", 1, 3, 0),
                             Num("Версия ФФД модели 19", 1, kByte, 4)},
                            28)});
        // Table 10 ends up with fields 1–4 named, 5–28 fillers, 29 the format version, 30–31
        // fillers and 32 the registration flag. The order of these steps fixes those positions.
        t.back().fields.push_back(Num("Версия ФФД", 1, kByte, 4));
        t.back().fields = Padded(std::move(t.back().fields), 31);
        t.back().fields.push_back(Num("Признак регистрации с ФН", 1, 1, 0));
        // One interval per row, 199 rows, each defaulting to 24.
        t.push_back({11, "Межстрочные интервалы", 199, {Num("Интервал", 1, kByte, 24)}});
        // The slip layouts: row 1, field k + 1 is extended parameter k of the step.
        t.push_back({12, "Открытие ПД", 1,
                     {Num("Шрифт клише", 1, kByte, 1),
                      Num("Шрифт заголовка документа", 1, kByte, 1),
                      Num("Шрифт номера ЭКЛЗ", 1, kByte, 1),
                      Num("Шрифт КПК и номера КПК", 1, kByte, 1),
                      Num("Строка клише", 1, kByte, 1),
                      Num("Строка заголовка документа", 1, kByte, 3),
                      Num("Строка номера ЭКЛЗ", 1, kByte, 4),
                      Num("Строка признака повтора документа", 1, kByte, 5),
                      Num("Смещение клише", 1, kByte, 1),
                      Num("Смещение заголовка документа", 1, kByte, 1),
                      Num("Смещение номера ЭКЛЗ", 1, kByte, 1),
                      Num("Смещение КПК и номера КПК", 1, kByte, 1),
                      Num("Смещение признака повтора документа", 1, kByte, 1)}});
        t.push_back({13, "Регистрация на ПД", 1,
                     {Num("Формат целого кол-ва", 1, kByte, 1),
                      Num("Количество строк в операции", 1, kByte, 3),
                      Num("Строка текста", 1, kByte, 1),
                      Num("Строка произведения кол-ва на цену", 1, kByte, 2),
                      Num("Строка суммы", 1, kByte, 3),
                      Num("Строка отдела", 1, kByte, 2),
                      Num("Шрифт текста", 1, kByte, 1),
                      Num("Шрифт кол-ва", 1, kByte, 1),
                      Num("Шрифт знака умножения", 1, kByte, 1),
                      Num("Шрифт цены", 1, kByte, 1),
                      Num("Шрифт суммы", 1, kByte, 1),
                      Num("Шрифт отдела", 1, kByte, 1),
                      Num("Кол-во символов текста", 1, kByte, 40),
                      Num("Кол-во символов кол-ва", 1, kByte, 14),
                      Num("Кол-во символов цены", 1, kByte, 14),
                      Num("Кол-во символов суммы", 1, kByte, 14),
                      Num("Кол-во символов отдела", 1, kByte, 40),
                      Num("Смещение текста", 1, kByte, 1),
                      Num("Смещение произведения кол-ва на цену", 1, kByte, 20),
                      Num("Смещение суммы", 1, kByte, 1),
                      Num("Смещение отдела", 1, kByte, 1)}});
        // Field 1 is the SD card's state on a model without a slip printer (SlipData has the line
        // count there); the closing layout follows from field 2.
        t.push_back({14, "SD карта", 1, {Num("Состояние (0 - карта есть)", 1, kByte, 0)}});
        // The closing layout is appended after table 14's single field, so it starts at field 2 in
        // both variants; SlipData replaces only field 1.
        for (const FieldSchema& f : std::vector<FieldSchema>{Num("Строка итога", 1, kByte, 2),
                         Num("Строка текста", 1, kByte, 1),
                         Num("Строка наличных", 1, kByte, 3),
                         Num("Строка оплаты 2", 1, kByte, 4),
                         Num("Строка оплаты 3", 1, kByte, 5),
                         Num("Строка оплаты 4", 1, kByte, 6),
                         Num("Строка сдачи", 1, kByte, 7),
                         Num("Строка оборота по налогу А", 1, kByte, 8),
                         Num("Строка оборота по налогу Б", 1, kByte, 9),
                         Num("Строка оборота по налогу В", 1, kByte, 10),
                         Num("Строка оборота по налогу Г", 1, kByte, 11),
                         Num("Строка суммы по налогу А", 1, kByte, 12),
                         Num("Строка суммы по налогу Б", 1, kByte, 13),
                         Num("Строка суммы по налогу В", 1, kByte, 14),
                         Num("Строка суммы по налогу Г", 1, kByte, 15),
                         Num("Строка суммы до начисления скидки", 1, kByte, 16),
                         Num("Строка суммы скидки", 1, kByte, 17),
                         Num("Шрифт текста", 1, kByte, 1),
                         Num("Шрифт \"ИТОГ\"", 1, kByte, 2),
                         Num("Шрифт суммы итога", 1, kByte, 2),
                         Num("Шрифт \"НАЛИЧНЫМИ\"", 1, kByte, 1),
                         Num("Шрифт суммы наличных", 1, kByte, 1),
                         Num("Шрифт названия типа оплаты 2", 1, kByte, 1),
                         Num("Шрифт суммы типа оплаты 2", 1, kByte, 1),
                         Num("Шрифт названия типа оплаты 3", 1, kByte, 1),
                         Num("Шрифт суммы типа оплаты 3", 1, kByte, 1),
                         Num("Шрифт названия типа оплаты 4", 1, kByte, 1),
                         Num("Шрифт суммы типа оплаты 4", 1, kByte, 1),
                         Num("Шрифт \"СДАЧА\"", 1, kByte, 1),
                         Num("Шрифт суммы сдачи", 1, kByte, 1),
                         Num("Шрифт названия налога А", 1, kByte, 1),
                         Num("Шрифт оборота налога А", 1, kByte, 1),
                         Num("Шрифт ставки налога А", 1, kByte, 1),
                         Num("Шрифт суммы налога А", 1, kByte, 1),
                         Num("Шрифт названия налога Б", 1, kByte, 1),
                         Num("Шрифт оборота налога Б", 1, kByte, 1),
                         Num("Шрифт ставки налога Б", 1, kByte, 1),
                         Num("Шрифт суммы налога Б", 1, kByte, 1),
                         Num("Шрифт названия налога В", 1, kByte, 1),
                         Num("Шрифт оборота налога В", 1, kByte, 1),
                         Num("Шрифт ставки налога В", 1, kByte, 1),
                         Num("Шрифт суммы налога В", 1, kByte, 1),
                         Num("Шрифт названия налога Г", 1, kByte, 1),
                         Num("Шрифт оборота налога Г", 1, kByte, 1),
                         Num("Шрифт ставки налога Г", 1, kByte, 1),
                         Num("Шрифт суммы налога Г", 1, kByte, 1),
                         Num("Шрифт \"ВСЕГО\"", 1, kByte, 1),
                         Num("Шрифт суммы до начисления скидки", 1, kByte, 1),
                         Num("Шрифт скидки в %", 1, kByte, 1),
                         Num("Шрифт суммы скидки", 1, kByte, 1),
                         Num("Количество символов текста", 1, kByte, 40),
                         Num("Количество символов суммы итога", 1, kByte, 40),
                         Num("Количество символов суммы наличных", 1, kByte, 40),
                         Num("Количество символов суммы типа оплаты 2", 1, kByte, 40),
                         Num("Количество символов суммы типа оплаты 3", 1, kByte, 40),
                         Num("Количество символов суммы типа оплаты 4", 1, kByte, 40),
                         Num("Количество символов суммы сдачи", 1, kByte, 40),
                         Num("Количество символов названия налога А", 1, kByte, 40),
                         Num("Количество символов оборота налога А", 1, kByte, 40),
                         Num("Количество символов ставки налога А", 1, kByte, 40),
                         Num("Количество символов суммы налога А", 1, kByte, 40),
                         Num("Количество символов названия налога Б", 1, kByte, 40),
                         Num("Количество символов оборота налога Б", 1, kByte, 40),
                         Num("Количество символов ставки налога Б", 1, kByte, 40),
                         Num("Количество символов суммы налога Б", 1, kByte, 40),
                         Num("Количество символов названия налога В", 1, kByte, 40),
                         Num("Количество символов оборота налога В", 1, kByte, 40),
                         Num("Количество символов ставки налога В", 1, kByte, 40),
                         Num("Количество символов суммы налога В", 1, kByte, 40),
                         Num("Количество символов названия налога Г", 1, kByte, 40),
                         Num("Количество символов оборота налога Г", 1, kByte, 40),
                         Num("Количество символов ставки налога Г", 1, kByte, 40),
                         Num("Количество символов суммы налога Г", 1, kByte, 40),
                         Num("Количество символов суммы до начисления скидки", 1, kByte, 40),
                         Num("Количество символов скидки в %", 1, kByte, 40),
                         Num("Количество символов суммы скидки", 1, kByte, 40),
                         Num("Смещение текста", 1, kByte, 1),
                         Num("Смещение \"ИТОГ\"", 1, kByte, 1),
                         Num("Смещение суммы итога", 1, kByte, 10),
                         Num("Смещение \"НАЛИЧНЫМИ\"", 1, kByte, 2),
                         Num("Смещение суммы наличных", 1, kByte, 20),
                         Num("Смещение названия типа оплаты 2", 1, kByte, 2),
                         Num("Смещение суммы типа оплаты 2", 1, kByte, 20),
                         Num("Смещение названия типа оплаты 3", 1, kByte, 2),
                         Num("Смещение суммы типа оплаты 3", 1, kByte, 20),
                         Num("Смещение названия типа оплаты 4", 1, kByte, 2),
                         Num("Смещение суммы типа оплаты 4", 1, kByte, 20),
                         Num("Смещение \"СДАЧА\"", 1, kByte, 1),
                         Num("Смещение суммы сдачи", 1, kByte, 20),
                         Num("Смещение названия налога А", 1, kByte, 1),
                         Num("Смещение оборота налога А", 1, kByte, 1),
                         Num("Смещение ставки налога А", 1, kByte, 1),
                         Num("Смещение суммы налога А", 1, kByte, 1),
                         Num("Смещение названия налога Б", 1, kByte, 1),
                         Num("Смещение оборота налога Б", 1, kByte, 1),
                         Num("Смещение ставки налога Б", 1, kByte, 1),
                         Num("Смещение суммы налога Б", 1, kByte, 1),
                         Num("Смещение названия налога В", 1, kByte, 1),
                         Num("Смещение оборота налога В", 1, kByte, 1),
                         Num("Смещение ставки налога В", 1, kByte, 1),
                         Num("Смещение суммы налога В", 1, kByte, 1),
                         Num("Смещение названия налога Г", 1, kByte, 1),
                         Num("Смещение оборота налога Г", 1, kByte, 1),
                         Num("Смещение ставки налога Г", 1, kByte, 1),
                         Num("Смещение суммы налога Г", 1, kByte, 1),
                         Num("Смещение \"ВСЕГО\"", 1, kByte, 1),
                         Num("Смещение суммы до начисления скидки", 1, kByte, 20),
                         Num("Смещение скидки в %", 1, kByte, 1),
                         Num("Смещение суммы скидки", 1, kByte, 20)})
            t.back().fields.push_back(f);
        // Table 15, like 12 and 13, is the same in both variants; only table 14 differs.
        t.push_back({15, "Скидка/надбавка на ПД", 1,
                     {Num("Кол-во строк в операции", 1, kByte, 2),
                      Num("Строка текста", 1, kByte, 0),
                      Num("Строка названия операции", 1, kByte, 1),
                      Num("Строка суммы", 1, kByte, 2),
                      Num("Шрифт текста", 1, kByte, 1),
                      Num("Шрифт названия операции", 1, kByte, 1),
                      Num("Шрифт суммы", 1, kByte, 1),
                      Num("Кол-во символов текста", 1, kByte, 40),
                      Num("Кол-во символов суммы", 1, kByte, 40),
                      Num("Смещение текста", 1, kByte, 1),
                      Num("Смещение названия суммы", 1, kByte, 1),
                      Num("Смещение суммы", 1, kByte, 1)}});
        // Eighteen one-byte fields: the address mode and DHCP state, then four octet fields each
        // for the address, gateway, mask and DNS.
        t.push_back({16, "Сетевые параметры", 1,
                     {Num("Режим адреса (0 - DHCP, 1 - статический)", 1, 1, 0), Num("Состояние DHCP", 1, kByte, 10),
                      Num("IP адрес 1", 1, kByte, 127), Num("IP адрес 2", 1, kByte, 0), Num("IP адрес 3", 1, kByte, 0),
                      Num("IP адрес 4", 1, kByte, 1), Num("Шлюз 1", 1, kByte, 127), Num("Шлюз 2", 1, kByte, 0),
                      Num("Шлюз 3", 1, kByte, 0), Num("Шлюз 4", 1, kByte, 1), Num("Маска 1", 1, kByte, 255),
                      Num("Маска 2", 1, kByte, 0), Num("Маска 3", 1, kByte, 0), Num("Маска 4", 1, kByte, 0),
                      Num("DNS 1", 1, kByte, 127), Num("DNS 2", 1, kByte, 0), Num("DNS 3", 1, kByte, 0),
                      Num("DNS 4", 1, kByte, 1)}});
        // Sixteen fillers, so the document format field pushed next becomes field 17.
        t.push_back({17, "Региональные настройки", 1, Padded({}, 16)});
        t.back().fields.push_back(Num("Формат фискальных документов", 1, kByte, 4));
        // Sixteen named fields; the block below pads to 20 and appends fields 21 and 22.
        t.push_back({18, "ФН", 1,
                     {Str("Заводской номер ККТ", 20), Str("ИНН", 12), Str("РНМ", 20), Str("Заводской номер ФН", 16),
                      Num("Система налогообложения", 1, kByte, 1), Num("Режим работы", 1, kByte, 0),
                      Str("Пользователь", 64), Str("Кассир", 64), Str("Адрес расчетов", 64),
                      Str("Наименование ОФД", 64), Str("Адрес сайта ОФД", 64), Str("ИНН ОФД", 12),
                      Str("Адрес сайта ФНС", 64, "www.nalog.gov.ru"), Str("Место расчетов", 64),
                      Str("Адрес электронной почты отправителя чека", 64), Num("Признак агента", 1, kByte, 0)}});
        {
            auto& f = t.back().fields;
            // Fields 17–20 become fillers, which places the extended mode at 21 and the four-byte
            // extended reason codes at 22.
            f = Padded(std::move(f), 20);
            f.push_back(Num("Расширенный режим работы", 1, kByte, 0));
            f.push_back(Num("Расширенные коды причин", 4, kDword, 0));
        }
        // Parameter 73 points at this table; the port and read timeout are two-byte fields.
        t.push_back({19, "Параметры ОФД", 1,
                     {Str("Сервер", 64, "ofd.example"), Num("Порт", 2, kWord, 21101), Num("Таймаут чтения", 2, kWord, 1000)}});
        // Parameter 75 points at this table.
        t.push_back({20, "Автоматический режим", 1, {Str("Номер автомата", 20)}});
        // Several fields share the name Резерв; as everywhere here, fields are told apart by
        // position, not by name.
        t.push_back({21, "Сетевой интерфейс", 1,
                     {Num("Резерв", 1, kByte, 0), Num("Резерв", 1, kByte, 0), Num("Сетевые настройки заданы", 1, 1, 0),
                      Num("TCP порт", 2, kWord, 7778), Num("Резерв", 1, kByte, 0), Num("WiFi включен", 1, 1, 0),
                      Str("Точка доступа WiFi", 32), Str("Пароль WiFi", 64), Num("RNDIS включен", 1, 1, 0)}});
        t.push_back({22, "Параметры WiFi", 1,
                     {Num("Режим адреса (0 - DHCP, 1 - статический)", 1, 1, 0), Str("IP адрес", 15), Str("Маска", 15),
                      Str("Шлюз", 15), Str("DNS", 15)}});
        // Five named fields padded to 10, then the UIN at 11 and the goods flag at 12.
        t.push_back({23, "Мониторинг", 1,
                     Padded({Num("ЗАРН: связь", 1, 1, 0), Num("КВИЛ: связь", 1, 1, 0), Num("ЗАРН: период, с", 2, kWord, 120),
                             Num("КВИЛ: период, с", 2, kWord, 300), Num("ЗАРН: обновление прошивки", 1, 1, 0)},
                            10)});
        t.back().fields.push_back(Str("UIN", 32, "5A1F0C3E9B7D4A2E"));
        t.back().fields.push_back(Num("КВИЛ: скрывать товары", 1, 1, 0));
        return t;
    }();
    return data;
}

// The tables of a model with a slip printer: table 14 is the whole closing layout.
const std::vector<TableData>& SlipData()
{
    // Copies the plain tables, which builds Data's static first if needed, then alters only the
    // copy.
    static const std::vector<TableData> data = [] {
        std::vector<TableData> t = Data();
        // Index 13 is table 14 because the tables are numbered from 1 with no gaps.
        TableData& closing = t[13];
        closing.name = "Закрытие ПД";
        // Field 1 turns from the SD card state into the line count, default 17. That matches the
        // 17 line fields of the closing layout, whose defaults run up to 17 for the discount sum.
        closing.fields[0] = Num("Количество строк в операции", 1, kByte, 17);
        return t;
    }();
    return data;
}

// Each schema copies the table's number, name and row count and views its fields through a span.
// The span stays valid only while data lives, and both callers pass static vectors.
std::vector<TableSchema> MakeSchemas(const std::vector<TableData>& data)
{
    std::vector<TableSchema> s;
    for (const TableData& d : data)
        s.push_back(TableSchema{d.number, d.name, d.rows, std::span<const FieldSchema>(d.fields)});
    return s;
}

const std::vector<TableSchema>& Schemas(bool slipPrinter)
{
    // Both variants are made on the first call, whichever one is asked for.
    static const std::vector<TableSchema> plain = MakeSchemas(Data());
    static const std::vector<TableSchema> slip = MakeSchemas(SlipData());
    return slipPrinter ? slip : plain;
}

} // namespace

// Returns a span over the static array, valid for the program's life.
std::span<const ModelParam> ModelParams()
{
    return kParams;
}

const ModelParam* FindModelParam(int number)
{
    // Example: number 33 lands on the entry for 34, so the equality test fails and nullptr is
    // returned; a number past 75 reaches the end.
    auto it = std::lower_bound(std::begin(kParams), std::end(kParams), number,
                               [](const ModelParam& p, int n) { return p.number < n; });
    return it != std::end(kParams) && it->number == number ? &*it : nullptr;
}

const DeviceMetrics& Metrics()
{
    return kMetrics;
}

// Exposes the same static schemas FindTable indexes, as a span.
std::span<const TableSchema> Tables(bool slipPrinter)
{
    return Schemas(slipPrinter);
}

const TableSchema* FindTable(int number, bool slipPrinter)
{
    const auto& s = Schemas(slipPrinter);
    // Numbers outside 1 to the table count give nullptr; inside, number n is entry n - 1, so 14 is
    // the closing or SD card table depending on the variant.
    if (number < 1 || number > static_cast<int>(s.size()))
        return nullptr;
    return &s[static_cast<std::size_t>(number - 1)];
}

vontel::Value FieldDefault(const FieldSchema& field, int row)
{
    // A per-row function, when set, takes precedence over the stored defaults; only the operators'
    // table sets one.
    if (field.rowDefault)
        return field.rowDefault(row);
    // Text fields return their default text, empty unless given.
    if (field.isText)
        return vontel::FromUtf8(field.defaultText);
    // Numbers are cut to their low 32 bits and read unsigned, so every default up to kDword comes
    // back as written, while a value such as -1 would come back as 4294967295.
    return static_cast<Integer>(static_cast<std::uint32_t>(field.defaultNumber));
}

} // namespace emu
