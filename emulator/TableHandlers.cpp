// Settings tables: structure, read, write, initialisation.
#include "DeviceModel.h"
#include "FileUtils.h"
#include "Handlers.h"
#include "TableFile.h"

#include <charconv>
#include <filesystem>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

// Checks the coordinates the method uses: 93 for a table past the last one, 51 for a row or field
// outside the table.
Integer Locate(Call& c, bool withRow, bool withField, const TableSchema*& table, const FieldSchema*& field)
{
    table = ModelTable(c.state, c.in.TableNumber());
    if (!table)
        return rc::TableNotDefined;
    if (withRow && (c.in.RowNumber() < 1 || c.in.RowNumber() > table->rows))
        return rc::BadParameters;
    if (withField) {
        Integer f = c.in.FieldNumber();
        if (f < 1 || f > static_cast<Integer>(table->fields.size()))
            return rc::BadParameters;
        field = &table->fields[static_cast<std::size_t>(f - 1)];
    }
    return rc::Ok;
}

void PutFieldStruct(Call& c, const FieldSchema& f)
{
    c.out.setFieldName(vontel::FromUtf8(f.name));
    c.out.setFieldType(f.isText);
    c.out.setFieldSize(f.size);
    c.out.setMINValueOfField(static_cast<Integer>(static_cast<std::uint32_t>(f.min)));
    c.out.setMAXValueOfField(static_cast<Integer>(static_cast<std::uint32_t>(f.max)));
}

void PutValue(Call& c, const FieldSchema& f, const vontel::Value& v)
{
    if (f.isText) {
        c.out.setValueOfFieldString(std::get<vontel::Text>(v));
        c.out.setValueOfFieldInteger(0);
    } else {
        Integer i = std::get<Integer>(v);
        c.out.setValueOfFieldInteger(i);
        std::string text = std::to_string(static_cast<std::uint32_t>(i));
        c.out.setValueOfFieldString(vontel::Text(text.begin(), text.end()));
    }
}

Integer GetTableStruct(Call& c)
{
    const TableSchema* t;
    const FieldSchema* f = nullptr;
    if (Integer code = Locate(c, false, false, t, f))
        return code;
    c.out.setTableName(vontel::FromUtf8(t->name));
    c.out.setRowNumber(t->rows);
    c.out.setFieldNumber(static_cast<Integer>(t->fields.size()));
    return rc::Ok;
}

Integer GetFieldStruct(Call& c)
{
    const TableSchema* t;
    const FieldSchema* f = nullptr;
    if (Integer code = Locate(c, false, true, t, f))
        return code;
    PutFieldStruct(c, *f);
    return rc::Ok;
}

Integer ReadTable(Call& c)
{
    const TableSchema* t;
    const FieldSchema* f = nullptr;
    if (Integer code = Locate(c, true, true, t, f))
        return code;
    PutFieldStruct(c, *f);
    PutValue(c, *f, CellValue(c.state, t->number, c.in.RowNumber(), c.in.FieldNumber()));
    return rc::Ok;
}

// The value comes as text; a number field takes it as an unsigned decimal within its range.
Integer WriteTable(Call& c)
{
    const TableSchema* t;
    const FieldSchema* f = nullptr;
    if (Integer code = Locate(c, true, true, t, f))
        return code;
    vontel::Text text = c.in.ValueOfFieldString();
    vontel::Value stored;
    if (f->isText) {
        if (static_cast<int>(text.size()) > f->size)
            return rc::BadParameters;
        // The device keeps 8-bit text: what the code page lacks is lost as it would be there.
        stored = vontel::BytesToText(vontel::TextToBytes(text));
    } else {
        std::string s = vontel::ToUtf8(text);
        std::int64_t n = 0;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (s.empty() || ec != std::errc() || ptr != s.data() + s.size())
            return rc::BadParameters;
        if (n < 0 && n >= -0x80000000LL)
            n += 0x100000000LL; // a negative 32-bit number is its unsigned value
        if (n < f->min || n > f->max)
            return rc::BadParameters;
        stored = static_cast<Integer>(static_cast<std::uint32_t>(n));
    }
    c.state.tableCells[{t->number, c.in.RowNumber(), c.in.FieldNumber()}] = stored;
    c.changed();
    PutFieldStruct(c, *f);
    PutValue(c, *f, stored);
    return rc::Ok;
}

Integer InitTable(Call& c)
{
    c.state.tableCells.clear();
    c.changed();
    return rc::Ok;
}

// The tables as a file (docs/table-file.md): the bytes go back in FileData, and the caller's
// driver writes them.
Integer ExportTables(Call& c)
{
    if (c.in.FileName().empty())
        return rc::BadParameters;
    GiveFile(c, ExportTableFile(c.state));
    return rc::Ok;
}

// All or nothing: the whole file (FileData, read by the caller's driver) is checked before a cell
// changes.
Integer ImportTables(Call& c)
{
    if (c.in.FileName().empty() || !c.in.has(vontel::PropertyId::FileData))
        return rc::BadParameters;
    const std::string text = vontel::TextToBytes(c.in.FileData());
    if (text.size() > kMaxTableFileSize)
        return rc::BadParameters;
    std::string error;
    auto cells = ParseTableFile(text, error);
    if (!cells)
        return rc::BadParameters;
    for (auto& [cell, value] : *cells)
        c.state.tableCells[cell] = std::move(value);
    c.changed();
    return rc::Ok;
}

} // namespace

void RegisterTableHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::GetTableStruct, GetTableStruct);
    table.add(vontel::MethodId::GetFieldStruct, GetFieldStruct);
    table.add(vontel::MethodId::ReadTable, ReadTable);
    table.add(vontel::MethodId::WriteTable, WriteTable);
    table.add(vontel::MethodId::InitTable, InitTable);
    table.add(vontel::MethodId::ExportTables, ExportTables);
    table.add(vontel::MethodId::ImportTables, ImportTables);
}

} // namespace emu
