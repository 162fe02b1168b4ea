/*
 * Answers reads of DeviceState. A value comes from the state's own maps (modelParams, tableCells)
 * when set, else from the model profile's defaults. Table layouts depend on the slip-printer
 * parameter, so ModelTable goes through HasSlipPrinter. The clock is system time plus the stored
 * offset, and EcrMode derives modes 2, 3 and 4 from the session fields and that clock.
 */
#include "DeviceModel.h"

#include <chrono>

namespace emu {

// Expands to its text unchanged, so the descriptions below stay plain string literals.
#define tr_noop(text) text

std::optional<vontel::Value> ModelParamValue(const DeviceState& state, int number)
{
    if (auto it = state.modelParams.find(number); it != state.modelParams.end())
        return it->second;
    if (const ModelParam* p = FindModelParam(number))
        return p->value;
    return std::nullopt;
}

bool HasSlipPrinter(const DeviceState& state)
{
    // Read in place: every status call asks.
    const vontel::Value* v = nullptr;
    if (auto it = state.modelParams.find(param::SlipPrinter); it != state.modelParams.end())
        v = &it->second;
    else if (const ModelParam* p = FindModelParam(param::SlipPrinter))
        v = &p->value;
    // A missing or non-bool value counts as no slip printer.
    return v && std::holds_alternative<bool>(*v) && std::get<bool>(*v);
}

const TableSchema* ModelTable(const DeviceState& state, int number)
{
    return FindTable(number, HasSlipPrinter(state));
}

vontel::Value CellValue(const DeviceState& state, int table, int row, int field)
{
    if (auto it = state.tableCells.find({table, row, field}); it != state.tableCells.end())
        return it->second;
    const TableSchema* t = ModelTable(state, table);
    // No null or range check. A bad table or field here is undefined, so callers must have checked
    // the coordinates.
    return FieldDefault(t->fields[static_cast<std::size_t>(field - 1)], row);
}

int OperatorForPassword(const DeviceState& state, std::uint32_t password)
{
    // As CellValue reads each row's password, with the model's table looked up once: every call
    // of the register checks its password here.
    const TableSchema* t = FindTable(kOperatorTable);
    // The row count comes from FindTable without the model, the field schema from the model's
    // table.
    const FieldSchema& field = ModelTable(state, kOperatorTable)->fields[kOperatorPasswordField - 1];
    for (int row = 1; row <= t->rows; ++row) {
        const auto it = state.tableCells.find({kOperatorTable, row, kOperatorPasswordField});
        const vontel::Integer value = std::get<vontel::Integer>(
            it != state.tableCells.end() ? it->second : FieldDefault(field, row));
        // Compares the low 32 bits. The lowest matching row wins, so duplicate passwords resolve
        // to the smaller operator number.
        if (static_cast<std::uint32_t>(value) == password)
            return row;
    }
    return 0;
}

std::int64_t DeviceNow(const DeviceState& state)
{
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count() + state.clockOffset;
}

int EcrMode(const DeviceState& state)
{
    if (!state.sessionOpen)
        return 4;
    // With the session opened at T, now = T+86399 gives 2 and T+86400 gives 3.
    return DeviceNow(state) - state.sessionOpenedAt >= 24 * 3600 ? 3 : 2;
}

// Modes 0..15 have texts. Any other value gets the unknown-mode text.
std::string_view EcrModeDescription(int mode)
{
    switch (mode) {
    case 0: return tr_noop("Принтер в рабочем режиме");
    case 1: return tr_noop("Выдача данных");
    case 2: return tr_noop("Открытая смена, 24 часа не кончились");
    case 3: return tr_noop("Открытая смена, 24 часа кончились");
    case 4: return tr_noop("Закрытая смена");
    case 5: return tr_noop("Блокировка по неправильному паролю налогового инспектора");
    case 6: return tr_noop("Ожидание подтверждения ввода даты");
    case 7: return tr_noop("Разрешение изменения положения десятичной точки");
    case 8: return tr_noop("Открытый документ");
    case 9: return tr_noop("Режим разрешения технологического обнуления");
    case 10: return tr_noop("Тестовый прогон");
    case 11: return tr_noop("Печать полного фискального отчета");
    case 12: return tr_noop("Печать отчета ЭКЛЗ");
    case 13: return tr_noop("Работа с фискальным подкладным документом");
    case 14: return tr_noop("Печать подкладного документа");
    case 15: return tr_noop("Фискальный подкладной документ сформирован");
    default: return tr_noop("Неизвестный режим");
    }
}

std::string_view EcrAdvancedModeDescription(int mode)
{
    switch (mode) {
    case 0: return tr_noop("Бумага есть");
    case 1: return tr_noop("Пассивное отсутствие бумаги");
    case 2: return tr_noop("Активное отсутствие бумаги");
    case 3: return tr_noop("После активного отсутствия бумаги");
    case 4: return tr_noop("Фаза печати операции длинного отчета");
    case 5: return tr_noop("Фаза печати операции");
    default: return tr_noop("Неизвестный подрежим");
    }
}

} // namespace emu
