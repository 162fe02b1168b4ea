/*
 * Maps parameter indexes and document-type codes to display names kept in constant tables. The
 * four slip tables are plain name lists indexed from 0 and read through ParamName, which turns an
 * out-of-range index into a fixed fallback text. The document types share one table with two code
 * columns, because the fiscal-storage search and its status report number the same document
 * differently. DocumentTypeName chooses a column through a pointer to member and scans the table
 * for the code. Each name goes through common::GetResQ only when it is asked for, so the tables
 * hold just the source texts.
 */
#include "PrinterTypes.h"

#include "QtText.h"

#include <iterator>
#include <span>

namespace quorbin {

namespace {

// Returns its argument unchanged and is constexpr, so the tables below stay compile-time arrays of
// string literals. It only marks which literals are display names; the lookup through
// common::GetResQ happens later, in ParamName and DocumentTypeName.
constexpr const char* tr_noop(const char* text)
{
    return text;
}

// Discount or surcharge slip.
constexpr const char* kSlipDiscountNames[] = {
    tr_noop("Кол-во строк в операции"),
    tr_noop("Строка текста"),
    tr_noop("Строка названия операции"),
    tr_noop("Строка суммы"),
    tr_noop("Шрифт текста"),
    tr_noop("Шрифт названия операции"),
    tr_noop("Шрифт суммы"),
    tr_noop("Кол-во символов текста"),
    tr_noop("Кол-во символов суммы"),
    tr_noop("Смещение текста"),
    tr_noop("Смещение названия суммы"),
    tr_noop("Смещение суммы"),
};

// Slip opening.
constexpr const char* kSlipOpenNames[] = {
    tr_noop("Шрифт клише"),
    tr_noop("Шрифт заголовка документа"),
    tr_noop("Шрифт номера ЭКЛЗ"),
    tr_noop("Шрифт КПК и номера КПК"),
    tr_noop("Строка клише"),
    tr_noop("Строка заголовка документа"),
    tr_noop("Строка номера ЭКЛЗ"),
    tr_noop("Строка признака повтора документа"),
    tr_noop("Смещение клише"),
    tr_noop("Смещение заголовка документа"),
    tr_noop("Смещение номера ЭКЛЗ"),
    tr_noop("Смещение КПК и номера КПК"),
    tr_noop("Смещение признака повтора документа"),
};

// Registration line.
constexpr const char* kSlipRegNames[] = {
    tr_noop("Формат целого кол-ва"),
    tr_noop("Количество строк в операции"),
    tr_noop("Строка текста"),
    tr_noop("Строка произведения кол-ва на цену"),
    tr_noop("Строка суммы"),
    tr_noop("Строка отдела"),
    tr_noop("Шрифт текста"),
    tr_noop("Шрифт кол-ва"),
    tr_noop("Шрифт знака умножения"),
    tr_noop("Шрифт цены"),
    tr_noop("Шрифт суммы"),
    tr_noop("Шрифт отдела"),
    tr_noop("Кол-во символов текста"),
    tr_noop("Кол-во символов кол-ва"),
    tr_noop("Кол-во символов цены"),
    tr_noop("Кол-во символов суммы"),
    tr_noop("Кол-во символов отдела"),
    tr_noop("Смещение текста"),
    tr_noop("Смещение произведения кол-ва на цену"),
    tr_noop("Смещение суммы"),
    tr_noop("Смещение отдела"),
};

// Slip closing: the count of lines, the line numbers of 17 elements, the fonts of 33, the widths of
// 26 and the offsets of the same 33 elements as the fonts.
constexpr const char* kCloseSlipNames[] = {
    tr_noop("Количество строк в операции"),
    tr_noop("Строка итога"),
    tr_noop("Строка текста"),
    tr_noop("Строка наличных"),
    tr_noop("Строка оплаты 2"),
    tr_noop("Строка оплаты 3"),
    tr_noop("Строка оплаты 4"),
    tr_noop("Строка сдачи"),
    tr_noop("Строка оборота по налогу А"),
    tr_noop("Строка оборота по налогу Б"),
    tr_noop("Строка оборота по налогу В"),
    tr_noop("Строка оборота по налогу Г"),
    tr_noop("Строка суммы по налогу А"),
    tr_noop("Строка суммы по налогу Б"),
    tr_noop("Строка суммы по налогу В"),
    tr_noop("Строка суммы по налогу Г"),
    tr_noop("Строка суммы до начисления скидки"),
    tr_noop("Строка суммы скидки"),
    tr_noop("Шрифт текста"),
    tr_noop("Шрифт \"ИТОГ\""),
    tr_noop("Шрифт суммы итога"),
    tr_noop("Шрифт \"НАЛИЧНЫМИ\""),
    tr_noop("Шрифт суммы наличных"),
    tr_noop("Шрифт названия типа оплаты 2"),
    tr_noop("Шрифт суммы типа оплаты 2"),
    tr_noop("Шрифт названия типа оплаты 3"),
    tr_noop("Шрифт суммы типа оплаты 3"),
    tr_noop("Шрифт названия типа оплаты 4"),
    tr_noop("Шрифт суммы типа оплаты 4"),
    tr_noop("Шрифт \"СДАЧА\""),
    tr_noop("Шрифт суммы сдачи"),
    tr_noop("Шрифт названия налога А"),
    tr_noop("Шрифт оборота налога А"),
    tr_noop("Шрифт ставки налога А"),
    tr_noop("Шрифт суммы налога А"),
    tr_noop("Шрифт названия налога Б"),
    tr_noop("Шрифт оборота налога Б"),
    tr_noop("Шрифт ставки налога Б"),
    tr_noop("Шрифт суммы налога Б"),
    tr_noop("Шрифт названия налога В"),
    tr_noop("Шрифт оборота налога В"),
    tr_noop("Шрифт ставки налога В"),
    tr_noop("Шрифт суммы налога В"),
    tr_noop("Шрифт названия налога Г"),
    tr_noop("Шрифт оборота налога Г"),
    tr_noop("Шрифт ставки налога Г"),
    tr_noop("Шрифт суммы налога Г"),
    tr_noop("Шрифт \"ВСЕГО\""),
    tr_noop("Шрифт суммы до начисления скидки"),
    tr_noop("Шрифт скидки в %"),
    tr_noop("Шрифт суммы скидки"),
    tr_noop("Количество символов текста"),
    tr_noop("Количество символов суммы итога"),
    tr_noop("Количество символов суммы наличных"),
    tr_noop("Количество символов суммы типа оплаты 2"),
    tr_noop("Количество символов суммы типа оплаты 3"),
    tr_noop("Количество символов суммы типа оплаты 4"),
    tr_noop("Количество символов суммы сдачи"),
    tr_noop("Количество символов названия налога А"),
    tr_noop("Количество символов оборота налога А"),
    tr_noop("Количество символов ставки налога А"),
    tr_noop("Количество символов суммы налога А"),
    tr_noop("Количество символов названия налога Б"),
    tr_noop("Количество символов оборота налога Б"),
    tr_noop("Количество символов ставки налога Б"),
    tr_noop("Количество символов суммы налога Б"),
    tr_noop("Количество символов названия налога В"),
    tr_noop("Количество символов оборота налога В"),
    tr_noop("Количество символов ставки налога В"),
    tr_noop("Количество символов суммы налога В"),
    tr_noop("Количество символов названия налога Г"),
    tr_noop("Количество символов оборота налога Г"),
    tr_noop("Количество символов ставки налога Г"),
    tr_noop("Количество символов суммы налога Г"),
    tr_noop("Количество символов суммы до начисления скидки"),
    tr_noop("Количество символов скидки в %"),
    tr_noop("Количество символов суммы скидки"),
    tr_noop("Смещение текста"),
    tr_noop("Смещение \"ИТОГ\""),
    tr_noop("Смещение суммы итога"),
    tr_noop("Смещение \"НАЛИЧНЫМИ\""),
    tr_noop("Смещение суммы наличных"),
    tr_noop("Смещение названия типа оплаты 2"),
    tr_noop("Смещение суммы типа оплаты 2"),
    tr_noop("Смещение названия типа оплаты 3"),
    tr_noop("Смещение суммы типа оплаты 3"),
    tr_noop("Смещение названия типа оплаты 4"),
    tr_noop("Смещение суммы типа оплаты 4"),
    tr_noop("Смещение \"СДАЧА\""),
    tr_noop("Смещение суммы сдачи"),
    tr_noop("Смещение названия налога А"),
    tr_noop("Смещение оборота налога А"),
    tr_noop("Смещение ставки налога А"),
    tr_noop("Смещение суммы налога А"),
    tr_noop("Смещение названия налога Б"),
    tr_noop("Смещение оборота налога Б"),
    tr_noop("Смещение ставки налога Б"),
    tr_noop("Смещение суммы налога Б"),
    tr_noop("Смещение названия налога В"),
    tr_noop("Смещение оборота налога В"),
    tr_noop("Смещение ставки налога В"),
    tr_noop("Смещение суммы налога В"),
    tr_noop("Смещение названия налога Г"),
    tr_noop("Смещение оборота налога Г"),
    tr_noop("Смещение ставки налога Г"),
    tr_noop("Смещение суммы налога Г"),
    tr_noop("Смещение \"ВСЕГО\""),
    tr_noop("Смещение суммы до начисления скидки"),
    tr_noop("Смещение скидки в %"),
    tr_noop("Смещение суммы скидки"),
};
// The closing table holds 1 line count, 17 line numbers, 33 fonts, 26 widths and 33 offsets: 1 +
// 17 + 33 + 26 + 33 = 110. Adding or dropping a name without keeping that sum stops the build
// here, instead of shifting every later index onto the wrong name.
static_assert(std::size(kCloseSlipNames) == 110);

// One document type under both numberings. A receipt is 3 when the search reports it and 4 when
// the status does, so the same integer can mean different documents depending on which column is
// read.
struct DocumentType {
    int findCode;   // -1: the search does not report this type
    int statusCode; // -1: the status does not report this type
    const char* text;
};

// Each non-negative code appears at most once per column, so the first match in DocumentTypeName
// is the only one and row order does not matter. A -1 marks a type the column lacks; it is never
// matched, because negative inputs are refused before the scan.
constexpr DocumentType kDocumentTypes[] = {
    {0, 0, tr_noop("Нет открытого документа")},
    {1, 1, tr_noop("Отчет о регистрации")},
    {2, 2, tr_noop("Отчет об открытии смены")},
    {3, 4, tr_noop("Кассовый чек")},
    {4, 17, tr_noop("Бланк строгой отчетности")},
    {5, 8, tr_noop("Отчет о закрытии смены")},
    {6, 16, tr_noop("Отчет о закрытии фискального накопителя")},
    {7, -1, tr_noop("Подтверждение оператора")},
    {11, 19, tr_noop("Отчет об изменении параметров регистрации")},
    {-1, 18, tr_noop("Отчет об изменении параметров регистрации в связи с заменой ФН")},
    {21, 23, tr_noop("Отчет о текущем состоянии расчетов")},
    {31, 20, tr_noop("Кассовый чек коррекции")},
    {41, 21, tr_noop("Бланк строгой отчетности коррекции")},
};

// The index is checked before the span is indexed, since it comes straight from the caller. With
// 13 opening names, GetSlipOpenExParamName(12) gives "Смещение признака повтора документа", while
// 13 or -1 gives the fallback text.
QString ParamName(std::span<const char* const> names, int index)
{
    if (index < 0 || index >= static_cast<int>(names.size())) return common::GetResQ("Описание недоступно");
    return common::GetResQ(names[static_cast<std::size_t>(index)]);
}

// code selects the column to compare. Example: type 4 read through statusCode matches the receipt
// row, but through findCode it matches the strict-reporting-form row. A negative type skips the
// scan, so -1 never returns a row whose column holds the -1 placeholder.
QString DocumentTypeName(int DocumentType::*code, int type)
{
    if (type >= 0) {
        for (const DocumentType& d : kDocumentTypes) {
            if (d.*code == type) return common::GetResQ(d.text);
        }
    }
    return common::GetResQ("Неизвестный тип документа");
}

} // namespace

// Each of the four wrappers passes its own table. The span takes its length from the array, so the
// fallback limit follows the table without a separate count.
QString GetSlipDiscountExParamName(int Index)
{
    return ParamName(kSlipDiscountNames, Index);
}

QString GetSlipOpenExParamName(int Index)
{
    return ParamName(kSlipOpenNames, Index);
}

QString GetSlipRegExParamName(int Index)
{
    return ParamName(kSlipRegNames, Index);
}

QString GetCloseSlipExParamName(int Index)
{
    return ParamName(kCloseSlipNames, Index);
}

// Reads the findCode column. Code 11 gives the registration-change report, while the registration
// change with replaced fiscal storage has no search code and so cannot be returned here.
QString FNFindDocumentTypeToStr(int Type)
{
    return DocumentTypeName(&DocumentType::findCode, Type);
}

// Reads the statusCode column. Code 7, the operator confirmation in the search numbering, gives
// the unknown-type text here, and 8 gives the shift-closing report.
QString FNStatusDocumentTypeToStr(int Type)
{
    return DocumentTypeName(&DocumentType::statusCode, Type);
}

} // namespace quorbin
