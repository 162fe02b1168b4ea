// The printer text tables: names by index, and the two document-type code sets.
#include "PrinterTypes.h"

#include <gtest/gtest.h>

using namespace quorbin;

// Each table is checked at both ends: index 0 and count-1 give the listed names, and every index
// in between has its own text. count and -1 both give the fallback text; for the close table, 110
// names fill indices 0 to 109.
TEST(PrinterTypes, ParameterNamesByIndexAndOutsideTheirTables)
{
    const struct {
        const char* table;
        QString (*name)(int);
        int count;
        const char* first;
        const char* last;
    } cases[] = {
        {"discount", GetSlipDiscountExParamName, 12, "Кол-во строк в операции", "Смещение суммы"},
        {"open", GetSlipOpenExParamName, 13, "Шрифт клише", "Смещение признака повтора документа"},
        {"registration", GetSlipRegExParamName, 21, "Формат целого кол-ва", "Смещение отдела"},
        {"close", GetCloseSlipExParamName, 110, "Количество строк в операции", "Смещение суммы скидки"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.name(0), QString::fromUtf8(c.first));
        EXPECT_EQ(c.name(c.count - 1), QString::fromUtf8(c.last));
        // Catches a gap inside a table, which would show up as the fallback text.
        for (int i = 0; i < c.count; ++i) EXPECT_NE(c.name(i), "Описание недоступно") << i;
        EXPECT_EQ(c.name(c.count), "Описание недоступно");
        EXPECT_EQ(c.name(-1), "Описание недоступно");
    }
}

// Checks the names on each side of the block boundaries in the close table (17/18, 50/51, 76/77).
// A name dropped or doubled before a boundary would shift these.
TEST(PrinterTypes, CloseSlipBlocksStartWhereTheyShould)
{
    EXPECT_EQ(GetCloseSlipExParamName(17), "Строка суммы скидки");
    EXPECT_EQ(GetCloseSlipExParamName(18), "Шрифт текста");
    EXPECT_EQ(GetCloseSlipExParamName(19), "Шрифт \"ИТОГ\"");
    EXPECT_EQ(GetCloseSlipExParamName(50), "Шрифт суммы скидки");
    EXPECT_EQ(GetCloseSlipExParamName(51), "Количество символов текста");
    EXPECT_EQ(GetCloseSlipExParamName(76), "Количество символов суммы скидки");
    EXPECT_EQ(GetCloseSlipExParamName(77), "Смещение текста");
}

// The search table and the status table map the same code differently: 4 is a strict-reporting
// form in one and a cash receipt in the other. Each row gives both expected texts, and -1 shows
// that both fall back to the unknown-type text.
TEST(PrinterTypes, DocumentTypesOfTheSearchAndOfTheStatus)
{
    const struct {
        int code;
        const char* find;
        const char* status;
    } cases[] = {
        {0, "Нет открытого документа", "Нет открытого документа"},
        {3, "Кассовый чек", "Неизвестный тип документа"},
        {4, "Бланк строгой отчетности", "Кассовый чек"},
        {7, "Подтверждение оператора", "Неизвестный тип документа"},
        {11, "Отчет об изменении параметров регистрации", "Неизвестный тип документа"},
        {18, "Неизвестный тип документа", "Отчет об изменении параметров регистрации в связи с заменой ФН"},
        {21, "Отчет о текущем состоянии расчетов", "Бланк строгой отчетности коррекции"},
        {23, "Неизвестный тип документа", "Отчет о текущем состоянии расчетов"},
        {31, "Кассовый чек коррекции", "Неизвестный тип документа"},
        {41, "Бланк строгой отчетности коррекции", "Неизвестный тип документа"},
        {-1, "Неизвестный тип документа", "Неизвестный тип документа"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FNFindDocumentTypeToStr(c.code), QString::fromUtf8(c.find));
        EXPECT_EQ(FNStatusDocumentTypeToStr(c.code), QString::fromUtf8(c.status));
    }
}
