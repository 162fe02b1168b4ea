#pragma once
// The texts of a memory dump: the rows of the dump dialog's grid and the lines of one data block.
#include "Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace quorbin {

inline constexpr int kDumpRowBytes = 16;

// The grid's column headers: the offset column (empty), then "00" to "0F".
QStringList DumpGridHeader();
// One row per 16 bytes, at least one: the offset as six upper-case hex digits, then 16 cells with
// two hex digits each, empty after the last byte.
std::vector<QStringList> DumpGridRows(const QByteArray& dump);
// Lines of 16 bytes, each byte as two upper-case hex digits and a blank.
QStringList DataBlockLines(const QByteArray& block);
// A data block's bytes: its text in the code page the register speaks.
QByteArray DataBlockBytes(const vontel::Text& block);

} // namespace quorbin
