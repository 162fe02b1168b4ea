/*
 * Wraps the driver calls the wizard makes. Each result is checked to be zero and otherwise raised
 * as EDriverError. Device tables are addressed by logical number and remapped through model
 * parameters, and fiscal-storage tags are sent with the busy retry. The model checks query the
 * device metrics anew on every call, so each check talks to the device. Table access works in two
 * steps: SelectField sets table, row and field on the driver, then a read or write call acts on
 * them through the driver's value properties.
 */
#include "DriverAccess.h"

#include "BusyRetry.h"
#include "Errors.h"
#include "VontelText.h"

#include <BinUtils.h>
#include <LangUtils.h>

#include <algorithm>
#include <array>

namespace pellingo {

namespace {

// The result for a table the device does not have; only the Def reads accept it.
constexpr int kTableNotDefined = 93;

int ModelId(vontel::Vontel& drv)
{
    CheckResult(drv, drv.GetDeviceMetrics());
    return drv.UModel();
}

bool IsOneOf(int value, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), value) != set.end(); }

void SelectField(vontel::Vontel& drv, int table, int row, int field)
{
    // For tables 18, 19 and 24 this costs a model-parameter read from the device.
    const int mapped = MapTableNumber(drv, table);
    drv.setTableNumber(mapped);
    drv.setRowNumber(row);
    drv.setFieldNumber(field);
}

// ReadTable; true when the field was read, false for an absent table when that is allowed.
bool ReadField(vontel::Vontel& drv, int table, int row, int field, bool absentAllowed)
{
    SelectField(drv, table, row, field);
    const int code = drv.ReadTable();
    if (absentAllowed && code == kTableNotDefined) return false;
    CheckResult(drv, code);
    return true;
}

} // namespace

QDateTime FromOleDate(double value)
{
    int year, month, day, hour, minute, second;
    vontel::DateToParts(vontel::Date{value}, year, month, day, hour, minute, second);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

vontel::Date ToOleDate(const QDateTime& value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    return vontel::DateFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

// The two driver values are added into one OLE date before conversion.
QDateTime DeviceDateTime(vontel::Vontel& drv) { return FromOleDate(drv.Date().value + drv.Time().value); }

std::string ResultText(vontel::Vontel& drv, int code)
{
    return common::GetRes("Ошибка") + " " + std::to_string(code) + ", " + vontel::ToUtf8(drv.ResultCodeDescription());
}

void CheckResult(vontel::Vontel& drv, int code)
{
    if (code != 0) throw EDriverError(code, ResultText(drv, code));
}

bool IsModelFamilyA(vontel::Vontel& drv) { return IsOneOf(ModelId(drv), {16, 19, 20, 21, 40, 41, 45, 46}); }
bool IsModelFamilyB(vontel::Vontel& drv) { return IsOneOf(ModelId(drv), {16, 20, 21, 40, 41, 45, 46}); }
bool IsModel19(vontel::Vontel& drv) { return ModelId(drv) == 19; }

int ReadModelParamInt(vontel::Vontel& drv, int number)
{
    drv.setModelParamNumber(number);
    CheckResult(drv, drv.ReadModelParamValue());
    return vontel::ToInteger(drv.ModelParamValue());
}

int MapTableNumber(vontel::Vontel& drv, int table)
{
    switch (table) {
    // Each call reads the parameter again; nothing is cached. Any other number passes through
    // unchanged.
    case 18: return ReadModelParamInt(drv, 72);
    case 19: return ReadModelParamInt(drv, 73);
    case 24: return ReadModelParamInt(drv, 75);
    default: return table;
    }
}

void WriteTableStr(vontel::Vontel& drv, int table, int row, int field, const QString& value)
{
    SelectField(drv, table, row, field);
    drv.setValueOfFieldString(ToVontel(value));
    CheckResult(drv, drv.WriteTable());
}

void WriteTableValue(vontel::Vontel& drv, int table, int row, int field, int value)
{
    SelectField(drv, table, row, field);
    // The field's structure must be readable; a failing GetFieldStruct raises before anything is
    // written.
    CheckResult(drv, drv.GetFieldStruct());
    if (drv.FieldType())
        drv.setValueOfFieldString(ToVontel(QString::number(value)));
    else
        drv.setValueOfFieldInteger(value);
    CheckResult(drv, drv.WriteTable());
}

void WriteTableRow1Int(vontel::Vontel& drv, int table, int field, int value)
{
    // Unlike WriteTableValue, the field's type is not asked: the value always goes in as an
    // integer, in row 1.
    SelectField(drv, table, 1, field);
    drv.setValueOfFieldInteger(value);
    CheckResult(drv, drv.WriteTable());
}

QString ReadTableText(vontel::Vontel& drv, int table, int row, int field)
{
    // A failed read raises, so the string is taken only after a successful ReadTable.
    ReadField(drv, table, row, field, false);
    return FromVontel(drv.ValueOfFieldString());
}

int ReadTextFieldSize(vontel::Vontel& drv, int table, int field)
{
    SelectField(drv, table, 1, field);
    // A failing structure query and a numeric field both give 0, and a negative size is clamped,
    // so the result is never negative.
    if (drv.GetFieldStruct() != 0 || !drv.FieldType())
        return 0;
    return std::max(drv.FieldSize(), 0);
}

int ReadTableValue(vontel::Vontel& drv, int table, int row, int field)
{
    ReadField(drv, table, row, field, false);
    return drv.ValueOfFieldInteger();
}

QString ReadTableStrDef(vontel::Vontel& drv, int table, int row, int field)
{
    // Only code 93 reads as empty; any other failure still raises.
    return ReadField(drv, table, row, field, true) ? FromVontel(drv.ValueOfFieldString()) : QString();
}

int ReadTableIntDef(vontel::Vontel& drv, int table, int row, int field)
{
    return ReadField(drv, table, row, field, true) ? drv.ValueOfFieldInteger() : 0;
}

int ReadFFDVersion(vontel::Vontel& drv)
{
    // The family check is a metrics read of its own, so this costs at least two device exchanges.
    return IsModelFamilyA(drv) ? ReadTableValue(drv, 10, 1, 4) : ReadTableValue(drv, 17, 1, 17);
}

void WriteFFDVersion(vontel::Vontel& drv, int ffd)
{
    if (IsModelFamilyA(drv)) {
        // E.g. ffd 1 is stored as 0 and ffd 2 as 2. ReadFFDVersion returns the raw field, so a
        // written 1 reads back as 0.
        WriteTableValue(drv, 10, 1, 4, ffd == 1 ? 0 : ffd);
        return;
    }
    WriteTableValue(drv, 17, 1, 17, ffd);
    // Field 3 is written only after field 17. With ffd 0 it is left as it is.
    if (ffd > 0) WriteTableValue(drv, 17, 1, 3, 2);
}

void SendTagText(vontel::Vontel& drv, int tag, const QString& value)
{
    drv.setTagNumber(tag);
    drv.setTagValueStr(ToVontel(value));
    // Type 7 is used for text here, and 0 for the byte value below.
    drv.setTagType(7);
    CallWithBusyRetry(drv, vontel::MethodId::FNSendTag);
}

void SendTagByte(vontel::Vontel& drv, int tag, std::uint8_t value)
{
    drv.setTagNumber(tag);
    drv.setTagValueInt(value);
    drv.setTagType(0);
    CallWithBusyRetry(drv, vontel::MethodId::FNSendTag);
}

void SendWorkModeExTags(vontel::Vontel& drv, std::uint8_t bits)
{
    static constexpr std::array<int, 4> kTags = {1207, 1193, 1126, 1221};
    // Bit 0 maps to 1207 and so on up to bit 3, which maps to 1221. E.g. bits 0x05 send 1207 and
    // 1126. Clear bits and bits above 3 send nothing.
    for (std::size_t bit = 0; bit < kTags.size(); ++bit)
        if (common::TestBit(bits, static_cast<int>(bit))) SendTagByte(drv, kTags[bit], 1);
}

} // namespace pellingo
