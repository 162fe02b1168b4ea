#pragma once
// How the wizard talks to the driver: results that must be 0, device-model families, device tables
// by logical number, fiscal-storage tags.
#include <Vontel.h>

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string>

namespace pellingo {

// Disconnects the driver object when the scope ends, however it ends.
class DisconnectAtEnd {
public:
    explicit DisconnectAtEnd(vontel::Vontel& drv) : m_drv(drv) {}
    ~DisconnectAtEnd() { m_drv.Disconnect(); }
    DisconnectAtEnd(const DisconnectAtEnd&) = delete;
    DisconnectAtEnd& operator=(const DisconnectAtEnd&) = delete;

private:
    vontel::Vontel& m_drv;
};

// The general time-out of the wizard's connection to the register, on a serial line as on TCP.
inline constexpr int kConnectionTimeout = 1000;

// "Ошибка <code>, <ResultCodeDescription>".
std::string ResultText(vontel::Vontel& drv, int code);
// Nothing for 0; otherwise raises EDriverError with ResultText.
void CheckResult(vontel::Vontel& drv, int code);

// An OLE date of the driver as a date and time, and back.
QDateTime FromOleDate(double value);
vontel::Date ToOleDate(const QDateTime& value);
// The device's clock after GetECRStatus: Date plus Time.
QDateTime DeviceDateTime(vontel::Vontel& drv);

// Each reads the device metrics first (must succeed).
bool IsModelFamilyA(vontel::Vontel& drv); // models 16, 19, 20, 21, 40, 41, 45, 46
bool IsModelFamilyB(vontel::Vontel& drv); // family A without 19
bool IsModel19(vontel::Vontel& drv);

// A model parameter as an integer (must succeed).
int ReadModelParamInt(vontel::Vontel& drv, int number);
// The device's table for a logical one: 18 by model parameter 72, 19 by 73, 24 by 75.
int MapTableNumber(vontel::Vontel& drv, int table);

// Table access by logical table number; every call must succeed.
void WriteTableStr(vontel::Vontel& drv, int table, int row, int field, const QString& value);
// Asks the field's type first: a text field gets the number in decimal.
void WriteTableValue(vontel::Vontel& drv, int table, int row, int field, int value);
void WriteTableRow1Int(vontel::Vontel& drv, int table, int field, int value);
QString ReadTableText(vontel::Vontel& drv, int table, int row, int field);
// The size of a text field in bytes as the device reports it; 0 when it does not say.
int ReadTextFieldSize(vontel::Vontel& drv, int table, int field);
int ReadTableValue(vontel::Vontel& drv, int table, int row, int field);
// As the reads above, but a table the device does not have (93) reads as empty or 0.
QString ReadTableStrDef(vontel::Vontel& drv, int table, int row, int field);
int ReadTableIntDef(vontel::Vontel& drv, int table, int row, int field);

// The format version of fiscal documents: table 10 field 4 on family A (where code 1 is written
// as 0), else table 17 field 17 (and field 3 := 2 for any version above 0).
int ReadFFDVersion(vontel::Vontel& drv);
void WriteFFDVersion(vontel::Vontel& drv, int ffd);

// Fiscal-storage tags for the document being built, with the busy retry.
void SendTagText(vontel::Vontel& drv, int tag, const QString& value);
void SendTagByte(vontel::Vontel& drv, int tag, std::uint8_t value);
// Bits 0..3 of the extended work mode as tags 1207, 1193, 1126 and 1221 with the value 1.
void SendWorkModeExTags(vontel::Vontel& drv, std::uint8_t bits);

} // namespace pellingo
