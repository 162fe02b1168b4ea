#pragma once
// The four slip step pages as data: their layout table in the device, the extended layout
// parameters (driver property and default, in the order of the table's fields), the names of those
// rows, the store list that keeps the page's editor, and the operation buttons.
#include <QStringList>

#include <span>

namespace quorbin {

class TTestParams;

// One extended row: a driver integer property and its default.
struct TSlipExParam {
    const char* property;
    int defaultValue;
};

// How an operation moves the first line of the next block.
enum class TSlipAdvance {
    HeaderPlus3,      // HeaderStringNumber + 3
    LineCount,        // StringQuantityInOperation
    TableField,       // a field of row 1 of a layout table, or its default when the read fails
    TableFieldPlus3,  // the same + 3
};

struct TSlipOperation {
    const char* button;  // object name
    const char* caption; // resource text
    const char* method;  // the driver method, also the button's hint
    TSlipAdvance advance;
    int table = 0, field = 0, fallback = 0;
};

// How a main row's text becomes its property's value.
enum class TSlipValue { Integer, Currency, Double, Text, Pick };

// A main row: key, default text, the property it feeds, and for a pick row its items and codes.
struct TSlipMainRow {
    const char* key; // resource text
    const char* defaultValue;
    const char* property;
    TSlipValue type;
    std::span<const char* const> items = {}; // resource texts
    std::span<const int> codes = {};
};

struct TSlipLayout {
    int table;
    std::span<const TSlipMainRow> mainRows; // in editor order
    // The properties UpdateObject sets before the extended ones, in order; OperationBlockFirstString
    // takes the spin edit, the others their main row.
    std::span<const char* const> updateOrder;                              // the layout table, row 1, field k + 1 for extended row k
    std::span<const TSlipExParam> exParams; // the extended rows
    QString (*exParamName)(int index);      // their keys
    QStringList& (TTestParams::*storeList)();
    std::span<const TSlipOperation> operations;
    int maxBlockLine;                       // the bound of "Первая строка блока операции:"
};

const TSlipLayout& SlipOpenLayout();
const TSlipLayout& SlipRegistrationLayout();
const TSlipLayout& SlipDiscountChargeLayout();
const TSlipLayout& SlipCloseLayout();

// Every property of the four layouts' extended rows, each once.
QStringList SlipLayoutPropertyNames();

} // namespace quorbin
