#pragma once
// The slip layouts and the slip configuration to and from the device's tables. The values are the
// editor's texts; only as many table fields (or rows) are used as there are values.
#include "TDriver.h"

#include <QStringList>

namespace quorbin {

// Row 1 of the layout table, field k + 1 into values[k]. A failed read leaves that value as it was
// and the reading goes on; the result is GetTableStruct's failure, else the first failed read's,
// else 0.
int LoadLayoutTable(TDriver& drv, int table, QStringList& values);
// values[k] into field k + 1 of row 1. Every value is converted first (blanks around it allowed),
// so a bad one raises its conversion error before anything is written; the first failed write
// ends the writing and is returned.
int SaveLayoutTable(TDriver& drv, int table, const QStringList& values);

// The configuration: table 10, row 1, fields 1..3 (width, length, orientation code) and table 11,
// field 1 of rows 1..intervals.size().
struct TSlipConfiguration {
    QString width, length;
    int orientation = 0;
    QStringList intervals;
};
// Fills what reads well (a failed read skips its field or row); returns as LoadLayoutTable does.
// The orientation changes only to a code among validOrientations.
int LoadConfigurationTables(TDriver& drv, TSlipConfiguration& config, const QList<int>& validOrientations);
int SaveConfigurationTables(TDriver& drv, const TSlipConfiguration& config);

// SlipStringIntervals: character k - 1 is the byte of interval k, decoded through Windows-1251,
// so the device receives the values 0 to 255. Raises vontel::ConversionError for a text that is no
// integer.
vontel::Text SlipStringIntervals(const QStringList& intervals);

} // namespace quorbin
