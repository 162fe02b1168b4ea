/*
 * Turns a memory dump into upper-case hex text: header and rows for a 16-column grid, and lines
 * for one data block. DataBlockBytes goes the other way, turning a block's text into bytes through
 * the CP1251 conversion.
 */
#include "DumpFormat.h"

#include "Cp1251.h"

namespace quorbin {

namespace {

QString HexByte(char byte)
{
    // The unsigned cast keeps bytes from 0x80 up from turning negative, so char -1 prints as "FF".
    return QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QChar(u'0')).toUpper();
}

} // namespace

QStringList DumpGridHeader()
{
    QStringList header{QString()};
    for (int i = 0; i < kDumpRowBytes; ++i) header << HexByte(static_cast<char>(i));
    return header;
}

std::vector<QStringList> DumpGridRows(const QByteArray& dump)
{
    // Ceiling division with a floor of one: 33 bytes give 3 rows, and an empty dump gives one row
    // of empty cells.
    const qsizetype count = std::max<qsizetype>(1, (dump.size() + kDumpRowBytes - 1) / kDumpRowBytes);
    std::vector<QStringList> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (qsizetype r = 0; r < count; ++r) {
        const qsizetype offset = r * kDumpRowBytes;
        // The first cell is the row's byte offset, so row 2 shows "000020".
        QStringList row{QStringLiteral("%1").arg(offset, 6, 16, QChar(u'0')).toUpper()};
        // Past the last byte the cells are empty strings, so every row keeps 17 entries and
        // matches the header.
        for (qsizetype i = offset; i < offset + kDumpRowBytes; ++i) row << (i < dump.size() ? HexByte(dump[i]) : QString());
        rows.push_back(std::move(row));
    }
    return rows;
}

QStringList DataBlockLines(const QByteArray& block)
{
    QStringList lines;
    for (qsizetype offset = 0; offset < block.size(); offset += kDumpRowBytes) {
        QString line;
        // The last line may hold fewer than 16 bytes. Every byte is followed by a blank, so lines
        // end in a space, and an empty block gives no lines.
        for (qsizetype i = offset; i < std::min(block.size(), offset + kDumpRowBytes); ++i) line += HexByte(block[i]) + u' ';
        lines << line;
    }
    return lines;
}

QByteArray DataBlockBytes(const vontel::Text& block)
{
    const std::string bytes = common::Utf16ToCp1251(block);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace quorbin
