/*
 * Lays out the groups of pages the main window offers, and a table of dialogs for its start. Each
 * group has a name, two flags and its entries; each entry has a class name and a caption.
 * PageGroups is the default argument of TfmMain's constructor, which makes one list item per group
 * in this order, numbered from 01, and a page or a tabbed container for it. The texts stay
 * untranslated here: the window looks them up when it shows them.
 */
#include "PageList.h"

namespace quorbin {

namespace {

// Returns its text unchanged, so every table stays constexpr; it only marks the literal for the
// translation catalogue. The window translates such texts when it shows them (common::GetResQ), so
// a language chosen at start applies to every caption.
constexpr const char* tr_noop(const char* text)
{
    return text;
}

// A class name is looked up among the registered page classes, and a name not registered shows an
// empty page. It also names the tab sheet ("TfmDeviceStatus" gives "tsDeviceStatus"), and the
// controls' stored values are kept under that name, so renaming a class drops its stored values.
constexpr TPageEntry kStatus[] = {
    {"TfmDeviceStatus", tr_noop("Запросы")},
    {"TfmFullStatus", tr_noop("Полное состояние")},
};

constexpr TPageEntry kFNService[] = {
    {"TfmFN", tr_noop("Состояние ФН")},
    {"TfmFNFiscalization", tr_noop("Фискализация ФН")},
    {"TfmFNData", tr_noop("Данные")},
    {"TfmFNOFD", tr_noop("ОФД")},
    {"TfmFNArchive", tr_noop("Архив ФН")},
    {"TfmRNM", tr_noop("РНМ")},
};

constexpr TPageEntry kFNReceipts[] = {
    {"TfmFNOperation", tr_noop("Операции ФН")},
    {"TfmFNCheckAttributes", tr_noop("Атрибуты чека")},
    {"TfmFNTag", tr_noop("Теги ОФД")},
    {"TfmFNOperation2", tr_noop("Чек коррекции")},
    {"TfmFNKTN", tr_noop("КТ")},
    {"TfmFNKTN2", tr_noop("КТ 2")},
    {"TfmFNAgent", tr_noop("Агент (ФФД 1.1)")},
};

// Captions may repeat across groups ("Беларусь" here and in kService, "Буфер" in several groups);
// only the class names keep the tab sheets' names apart.
constexpr TPageEntry kLegacyReceipts[] = {
    {"TfmReceipt", tr_noop("Регистрация (устаревш.)")},
    {"TfmCashDrawer", tr_noop("Денежный ящик")},
    {"TfmTestReceipt", tr_noop("Тестовый чек")},
    {"TfmTestMultiReceipt", tr_noop("Тестовые чеки")},
    {"TfmRBReg", tr_noop("Беларусь")},
};

constexpr TPageEntry kReports[] = {
    {"TfmReports", tr_noop("Отчеты")},
    {"TfmReportBuffer", tr_noop("Буфер отчета")},
};

constexpr TPageEntry kTextPrinting[] = {
    {"TfmPrintText", tr_noop("Текст")},
    {"TfmPrintHeader", tr_noop("Клише")},
    {"TfmPrintAttribute", tr_noop("Реквизиты")},
    {"TfmPrintBuffer", tr_noop("Буфер")},
    {"TfmPrintOperations", tr_noop("Операции")},
    {"TfmPrintTest", tr_noop("Тесты")},
    {"TfmTestEncoding", tr_noop("Кодировки")},
};

constexpr TPageEntry kGraphicsPrinting[] = {
    {"TfmPrintImage", tr_noop("Изображение")},
    {"TfmPrintImage2", tr_noop("Изображение из файла")},
    {"TfmPrintBarcode", tr_noop("Штрихкод")},
    {"TfmPrintBarcodePrinter", tr_noop("Штрихкод 2")},
    {"TfmPrintLine", tr_noop("Линия")},
    {"Tfm2DBarcode", tr_noop("2D штрихкод")},
    {"TfmPDF417", tr_noop("PDF417")},
};

constexpr TPageEntry kSlip[] = {
    {"TfmSlipConfigure", tr_noop("Конфигурация")},
    {"TfmSlipOpen", tr_noop("Открытие")},
    {"TfmSlipRegistration", tr_noop("Регистрация")},
    {"TfmSlipDiscountCharge", tr_noop("Скидка/Надбавка")},
    {"TfmSlipClose", tr_noop("Закрытие")},
    {"TfmSlipBuffer", tr_noop("Буфер")},
    {"TfmSlipPrintEject", tr_noop("Печать")},
};

constexpr TPageEntry kDeviceParams[] = {
    {"TfmTotalizers", tr_noop("Регистры")},
    {"TfmCashTotalizer", tr_noop("Денежные регистры")},
    {"TfmWorkTotalizer", tr_noop("Операционные регистры")},
    {"TfmTable", tr_noop("Таблицы")},
    {"TfmFont", tr_noop("Шрифты")},
    {"TfmWares", tr_noop("Товары")},
    {"TfmLoader", tr_noop("Загрузчик")},
    {"TfmNonClearableSumm", tr_noop("Необнуляемые суммы")},
};

constexpr TPageEntry kService[] = {
    {"TfmFirmwareUpdate", tr_noop("Прошивка")},
    {"TfmDateTime", tr_noop("Дата и время")},
    {"TfmWriteSerial", tr_noop("Программирование")},
    {"TfmResetSettings", tr_noop("Обнуление")},
    {"TfmReadDump", tr_noop("Дамп")},
    {"TfmSDCard", tr_noop("SD-карта")},
    {"TfmReboot", tr_noop("Перезагрузка")},
    {"TfmTaxOfficer", tr_noop("НИ")},
    {"TfmTaxOfficer2", tr_noop("НИ 2")},
    {"TfmBelarus", tr_noop("Беларусь")},
    {"TfmSKNO", tr_noop("Беларусь (СКНО)")},
    {"TfmTadjikistan", tr_noop("Таджикистан")},
    {"TfmFiscalMemory", tr_noop("ФП")},
    {"TfmAuthKey", tr_noop("Авторизация")},
};

constexpr TPageEntry kEJ[] = {
    {"TfmEJStatus", tr_noop("Состояние")},
    {"TfmEJOperations", tr_noop("Операции")},
    {"TfmEJReadReport", tr_noop("Чтение отчетов")},
    {"TfmEJPrintReport", tr_noop("Печать отчетов")},
    {"TfmEJReadJournal", tr_noop("Чтение смен")},
    {"TfmEJPrintJournal", tr_noop("Печать смен")},
    {"TfmEJDocument", tr_noop("Документы")},
};

// A single page takes its group's name as its caption.
constexpr TPageEntry kMFP[] = {{"TfmMFP", tr_noop("МФП")}};
// A group of one entry shown as a lone page, without a tab row.
constexpr TPageEntry kBillAcceptor[] = {{"TfmBillAcceptor", tr_noop("Купюроприемник")}};

constexpr TPageEntry kPaxmo[] = {
    {"TfmPaxmoReceipt", tr_noop("Чек")},
    {"TfmPaxmoBuffer", tr_noop("Буфер")},
    {"TfmPaxmoText", tr_noop("Подпись текста")},
};

constexpr TPageEntry kModem[] = {{"TfmModemParam", tr_noop("Модем")}};

constexpr TPageEntry kReceiptDB[] = {
    {"TfmDB", tr_noop("БД чеков")},
    {"TfmDBSession", tr_noop("Контрольная лента")},
};

// One entry, yet the group is not marked single, so it shows as a tabbed container with a single
// tab.
constexpr TPageEntry kOnlinePay[] = {
    {"TfmOnlinePay", tr_noop("Онлайн платежи")},
};

constexpr TPageEntry kOther[] = {
    {"TfmConnectionTest", tr_noop("Проверка связи")},
    {"TfmConnection", tr_noop("Связь")},
    {"TfmLogicDevice", tr_noop("ЛУ")},
    {"TfmFindDevice", tr_noop("Поиск устройства")},
    {"TfmPrintServer", tr_noop("Сервер печати")},
    {"TfmZedaRovirod", tr_noop("ZedaRovirod")},
    {"TfmPresenter", tr_noop("Презентер")},
    {"TfmIBMPrinter", tr_noop("Принтер IBM")},
    {"TfmCommand", tr_noop("Команда")},
    {"TfmRedaRura", tr_noop("RedaRura")},
    {"TfmTest", tr_noop("Тест")},
    {"TfmQuil", tr_noop("Квил")},
};

// The order here is the list's order: the stored PageIndex is a row of this list, and each tabbed
// container is named fmGroupNN after its position. Inserting or moving a group therefore makes the
// next start open another group, and its containers come under other names. "Paxmo-K" is the one
// name given as is, without tr_noop, and its flag tells the window not to translate it.
constexpr TPageGroup kGroups[] = {
    {tr_noop("Состояние"), true, false, kStatus},
    {tr_noop("ФН сервис"), true, false, kFNService},
    {tr_noop("ФН чеки"), true, false, kFNReceipts},
    {tr_noop("Регистрация (устаревш.)"), true, false, kLegacyReceipts},
    {tr_noop("Отчеты"), true, false, kReports},
    {tr_noop("Печать текста"), true, false, kTextPrinting},
    {tr_noop("Печать графики"), true, false, kGraphicsPrinting},
    {tr_noop("ПД"), true, false, kSlip},
    {tr_noop("Параметры устройства"), true, false, kDeviceParams},
    {tr_noop("Сервис"), true, false, kService},
    {tr_noop("ЭКЛЗ"), true, false, kEJ},
    {tr_noop("МФП"), true, true, kMFP},
    {tr_noop("Купюроприемник"), true, true, kBillAcceptor},
    {"Paxmo-K", false, false, kPaxmo},
    {tr_noop("Модем"), true, true, kModem},
    {tr_noop("БД чеков"), true, false, kReceiptDB},
    {tr_noop("Онлайн платежи"), true, false, kOnlinePay},
    {tr_noop("Прочее"), true, false, kOther},
};

// Two entries share a caption; their class names tell them apart.
constexpr TDialogEntry kStartupDialogs[] = {
    {"TfmReasonCodes", tr_noop("Коды причин изменения сведений о ККТ")},
    {"TfmExPayments2", tr_noop("Доп. типы оплаты")},
    {"TfmExPayments", tr_noop("Доп. типы оплаты")},
};

} // namespace

std::span<const TPageGroup> PageGroups()
{
    // The span points into a constexpr array of this file, so it stays valid for the whole run and
    // may be kept.
    return kGroups;
}

std::span<const TDialogEntry> StartupDialogEntries()
{
    // As with PageGroups, the span refers to static storage and never dangles.
    return kStartupDialogs;
}

} // namespace quorbin
