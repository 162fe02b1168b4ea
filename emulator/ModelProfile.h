#pragma once
// The constant description of the virtual register's model: its model parameters, device
// metrics and settings tables. State (emu::DeviceState) keeps only what differs from here.
#include "Value.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace emu {

struct ModelParam {
    int number;
    std::string_view description; // UTF-8
    vontel::Value value;          // Boolean or Integer
};
// In ascending number order.
std::span<const ModelParam> ModelParams();
const ModelParam* FindModelParam(int number);

namespace param {
inline constexpr int ModelId = 32;
inline constexpr int CapFN = 71;
inline constexpr int FSTableNumber = 72;
inline constexpr int OFDTableNumber = 73;
inline constexpr int AutomatTableNumber = 75;
inline constexpr int SlipPrinter = 20;
} // namespace param

struct DeviceMetrics {
    int majorType, minorType, majorProtocolVersion, minorProtocolVersion, model, codePage;
    std::string_view codePageText, description, softVersion;
    int softBuild;
    int softDateYear, softDateMonth, softDateDay;
};
const DeviceMetrics& Metrics();

struct FieldSchema {
    std::string_view name;
    bool isText;
    int size;               // bytes: text length, or the width of a number
    std::int64_t min, max;  // numbers only, unsigned range
    std::int64_t defaultNumber;
    std::string_view defaultText;
    // A default that depends on the row (the operators' passwords and names); may be null.
    vontel::Value (*rowDefault)(int row);
};

struct TableSchema {
    int number;
    std::string_view name;
    int rows;
    std::span<const FieldSchema> fields; // field i + 1
};
// Tables 1..LastTable(), every number present, as a model with or without a slip printer has them:
// they differ in table 14, whose field 1 is the slip closing layout's line count (17) on a model
// with a slip printer and the SD card's state (0: a card is there) on one without. Both have the
// same fields, so a table file reads the same on either.
std::span<const TableSchema> Tables(bool slipPrinter = false);
const TableSchema* FindTable(int number, bool slipPrinter = false);
vontel::Value FieldDefault(const FieldSchema& field, int row);

// Operators: table 2 holds a password per row, the row is the operator number.
inline constexpr int kOperatorTable = 2;
inline constexpr int kOperatorPasswordField = 1;

} // namespace emu
