/*
 * Moves slip layout values and the slip configuration between the editor's texts and the device
 * tables through the driver's table calls. Each access first selects a table and asks
 * GetTableStruct for its size, then sets row and field numbers before every ReadTable or
 * WriteTable. Reads collect the first failure and keep going; writes stop at the first failure.
 * Text values are converted to integers before any write.
 */
#include "SlipTables.h"

#include "SlipValues.h"

#include <algorithm>
#include <vector>

namespace quorbin {

namespace {

// Row 1 of this table holds width, length and orientation in fields 1 to 3; table 11 holds one
// interval per row in field 1.
constexpr int kConfigurationTable = 10;
constexpr int kIntervalTable = 11;

// Takes the first failure, keeps going.
void Remember(int& first, int code)
{
    if (first == 0) first = code;
}

// Converts every text before any device call; a bad text throws here, so nothing gets written.
std::vector<vontel::Integer> Integers(const QStringList& values)
{
    std::vector<vontel::Integer> result;
    result.reserve(static_cast<std::size_t>(values.size()));
    for (const QString& value : values) result.push_back(TrimmedInt(value));
    return result;
}

// GetTableStruct, then row 1; the field (or row) count, at most limit, or -code on failure.
int Struct(TDriver& drv, int table, qsizetype limit, bool rows, int& count)
{
    drv.setTableNumber(table);
    // On failure count is left untouched and the code is returned.
    if (const int code = drv.GetTableStruct()) return code;
    // Example: the device reports 20 fields and 13 values are given, so count is 13; a report of 5
    // touches only 5 values; a negative report gives 0.
    const vontel::Integer reported = rows ? drv.RowNumber() : drv.FieldNumber();
    count = static_cast<int>(std::clamp<qsizetype>(reported, 0, limit));
    return 0;
}

} // namespace

int LoadLayoutTable(TDriver& drv, int table, QStringList& values)
{
    int count = 0;
    if (const int code = Struct(drv, table, values.size(), false, count)) return code;
    // Row 1 is set once; the loop only changes the field number.
    drv.setRowNumber(1);
    int first = 0;
    for (int f = 1; f <= count; ++f) {
        drv.setFieldNumber(f);
        if (const int code = drv.ReadTable())
            Remember(first, code);
        else
            values[f - 1] = QString::number(drv.ValueOfFieldInteger());
    }
    return first;
}

int SaveLayoutTable(TDriver& drv, int table, const QStringList& values)
{
    // Conversion comes before GetTableStruct, so a bad text fails before the device is touched.
    const std::vector<vontel::Integer> numbers = Integers(values);
    int count = 0;
    if (const int code = Struct(drv, table, values.size(), false, count)) return code;
    drv.setRowNumber(1);
    for (int f = 1; f <= count; ++f) {
        drv.setFieldNumber(f);
        // f - 1 stays below numbers.size() because count was clamped to values.size().
        drv.setValueOfFieldInteger(numbers[static_cast<std::size_t>(f - 1)]);
        if (const int code = drv.WriteTable()) return code;
    }
    return 0;
}

int LoadConfigurationTables(TDriver& drv, TSlipConfiguration& config, const QList<int>& validOrientations)
{
    drv.setTableNumber(kConfigurationTable);
    if (const int code = drv.GetTableStruct()) return code;
    drv.setRowNumber(1);
    int first = 0;
    // Fields 1 to 3 are read without clamping to the reported field count.
    for (int f = 1; f <= 3; ++f) {
        drv.setFieldNumber(f);
        if (const int code = drv.ReadTable()) {
            Remember(first, code);
            continue;
        }
        const vontel::Integer value = drv.ValueOfFieldInteger();
        if (f == 1) config.width = QString::number(value);
        if (f == 2) config.length = QString::number(value);
        // An unknown orientation code leaves config.orientation as it was.
        if (f == 3 && validOrientations.contains(value)) config.orientation = value;
    }
    int rows = 0;
    // A structure failure of table 11 is returned directly, in place of any earlier read failure
    // from table 10.
    if (const int code = Struct(drv, kIntervalTable, config.intervals.size(), true, rows)) return code;
    drv.setFieldNumber(1);
    for (int k = 1; k <= rows; ++k) {
        drv.setRowNumber(k);
        if (const int code = drv.ReadTable())
            Remember(first, code);
        else
            config.intervals[k - 1] = QString::number(drv.ValueOfFieldInteger());
    }
    return first;
}

int SaveConfigurationTables(TDriver& drv, const TSlipConfiguration& config)
{
    // All values are converted before table 10 is touched, so a bad interval text also keeps the
    // head from being written.
    const vontel::Integer head[3] = {TrimmedInt(config.width), TrimmedInt(config.length), config.orientation};
    const std::vector<vontel::Integer> intervals = Integers(config.intervals);
    drv.setTableNumber(kConfigurationTable);
    if (const int code = drv.GetTableStruct()) return code;
    drv.setRowNumber(1);
    for (int f = 1; f <= 3; ++f) {
        drv.setFieldNumber(f);
        drv.setValueOfFieldInteger(head[f - 1]);
        // A failed write here returns before table 11 is written.
        if (const int code = drv.WriteTable()) return code;
    }
    int rows = 0;
    if (const int code = Struct(drv, kIntervalTable, config.intervals.size(), true, rows)) return code;
    drv.setFieldNumber(1);
    for (int k = 1; k <= rows; ++k) {
        drv.setRowNumber(k);
        drv.setValueOfFieldInteger(intervals[static_cast<std::size_t>(k - 1)]);
        if (const int code = drv.WriteTable()) return code;
    }
    return 0;
}

vontel::Text SlipStringIntervals(const QStringList& intervals)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(intervals.size()));
    // Only the low eight bits survive: 24 gives byte 24, 300 gives 44, and -1 gives 255.
    for (const QString& interval : intervals) bytes.push_back(static_cast<char>(TrimmedInt(interval) & 0xFF));
    return vontel::BytesToText(bytes);
}

} // namespace quorbin
