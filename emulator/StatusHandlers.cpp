// Status requests, the serial number and the connection check.
#include "DeviceModel.h"
#include "Handlers.h"
#include "NamedValues.h"
#include "VirtualRegister.h"

#include <array>
#include <string_view>

namespace emu {

namespace {

#define tr_noop(text) text

using vontel::Integer;
using vontel::rc::Ok;

// The device flags and the flag word (bit order of the device's flag word).
void PutFlags(Call& c)
{
    struct Flag {
        int bit;
        void (vontel::AnswerWriter::*set)(const vontel::Boolean&);
        bool value;
    };
    const Flag flags[] = {
        {0, &vontel::AnswerWriter::setJournalRibbonIsPresent, false},
        {1, &vontel::AnswerWriter::setReceiptRibbonIsPresent, true},
        {2, &vontel::AnswerWriter::setSlipDocumentIsPresent, false},
        {3, &vontel::AnswerWriter::setSlipDocumentIsMoving, false},
        {4, &vontel::AnswerWriter::setPointPosition, BoolValue(c.state, kPointPosition, true)},
        {5, &vontel::AnswerWriter::setEKLZIsPresent, false},
        {6, &vontel::AnswerWriter::setJournalRibbonOpticalSensor, false},
        {7, &vontel::AnswerWriter::setReceiptRibbonOpticalSensor, true},
        {8, &vontel::AnswerWriter::setJournalRibbonLever, false},
        {9, &vontel::AnswerWriter::setReceiptRibbonLever, true},
        {10, &vontel::AnswerWriter::setLidPositionSensor, false},
        {11, &vontel::AnswerWriter::setIsDrawerOpen, false},
        {12, &vontel::AnswerWriter::setPresenterOut, BoolValue(c.state, kPresenterOut)},
        {13, &vontel::AnswerWriter::setPresenterIn, BoolValue(c.state, kPresenterIn)},
        {14, &vontel::AnswerWriter::setIsEKLZOverflow, false},
        {15, &vontel::AnswerWriter::setQuantityPointPosition, false},
    };
    Integer word = 0;
    for (const Flag& f : flags) {
        (c.out.*f.set)(f.value);
        if (f.value)
            word |= 1 << f.bit;
    }
    c.out.setECRFlags(word);
}

void PutFirmware(Call& c)
{
    const DeviceMetrics& m = Metrics();
    c.out.setECRSoftVersion(vontel::FromUtf8(m.softVersion));
    c.out.setECRBuild(m.softBuild);
    c.out.setECRSoftDate(vontel::DateFromParts(m.softDateYear, m.softDateMonth, m.softDateDay));
}

// The descriptions of modes 0..last as wide text, the one of an unknown mode after them; made once,
// since status is the register's most frequent call.
template <int last, std::string_view (*describe)(int)>
const vontel::Text& WideDescription(int mode)
{
    static const auto texts = [] {
        std::array<vontel::Text, last + 2> out;
        for (int i = 0; i < static_cast<int>(out.size()); ++i)
            out[static_cast<std::size_t>(i)] = vontel::FromUtf8(describe(i));
        return out;
    }();
    return texts[static_cast<std::size_t>(mode >= 0 && mode <= last ? mode : last + 1)];
}

void PutMode(Call& c)
{
    // A receipt in progress is an open document (mode 8), as a register reports it.
    const int mode = c.device.view().receiptOpen ? 8 : EcrMode(c.state);
    c.out.setECRMode(mode);
    c.out.setECRModeDescription(WideDescription<15, EcrModeDescription>(mode));
    c.out.setECRAdvancedMode(0);
    c.out.setECRAdvancedModeDescription(WideDescription<5, EcrAdvancedModeDescription>(0));
    c.out.setECRModeStatus(0);
}

// The fiscal memory of older models: this one keeps its documents in the fiscal storage, so there
// is no fiscal memory module, no registration in it, and no SKNO.
void PutFiscalMemory(Call& c)
{
    const DeviceMetrics& m = Metrics();
    c.out.setFMSoftVersion(vontel::FromUtf8(m.softVersion));
    c.out.setFMBuild(m.softBuild);
    c.out.setFMSoftDate(vontel::DateFromParts(m.softDateYear, m.softDateMonth, m.softDateDay));
    c.out.setRegistrationNumber(0);
    c.out.setFreeRegistration(0);
    c.out.setFreeRecordInFM(0);
    const bool open = c.state.sessionOpen;
    const bool over = EcrMode(c.state) == 3;
    c.out.setIsFMSessionOpen(open);
    c.out.setIsFM24HoursOver(over);
    c.out.setIsLastFMRecordCorrupted(false);
    c.out.setIsBatteryLow(false);
    c.out.setFMOverflow(false);
    c.out.setFM1IsPresent(false);
    c.out.setFM2IsPresent(false);
    // The bits of the flag byte in the device's order: FM1, FM2, licence, overflow, battery,
    // last record corrupted, session open, 24 hours over.
    c.out.setFMFlags((open ? 1 << 6 : 0) | (over ? 1 << 7 : 0));
    c.out.setIsASPDMode(false);
    c.out.setIsBlockedByWrongTaxPassword(false);
    c.out.setIsCorruptedFMRecords(false);
    c.out.setIsCorruptedFiscalizationInfo(false);
    c.out.setLastFMRecordType(0);
    c.out.setSKNOStatus(0);
}

Integer GetECRStatus(Call& c)
{
    PutMode(c);
    PutFirmware(c);
    c.out.setLogicalNumber(c.state.logicalNumber);
    c.out.setOpenDocumentNumber(c.state.documentNumber);
    c.out.setPortNumber(0);
    c.out.setSessionNumber(c.state.sessionNumber);
    const vontel::DateAndTime now = vontel::SplitDateTime(vontel::DateFromUnixTime(DeviceNow(c.state)));
    c.out.setDate(now.date);
    c.out.setTime(now.time);
    c.out.setSerialNumber(vontel::FromUtf8(c.state.serialNumber));
    c.out.setINN(vontel::FromUtf8(c.state.inn));
    PutFlags(c);
    PutFiscalMemory(c);
    return Ok;
}

Integer GetShortECRStatus(Call& c)
{
    PutMode(c);
    c.out.setQuantityOfOperations(0);
    c.out.setBatteryVoltage(3.05);
    c.out.setPowerSourceVoltage(24.0);
    c.out.setLastPrintResult(0);
    PutFlags(c);
    return Ok;
}

// The driver keeps the model's description from its connection; the register tells it here too.
Integer ReadSerialNumber(Call& c)
{
    c.out.setSerialNumber(vontel::FromUtf8(c.state.serialNumber));
    c.out.setUDescription(vontel::FromUtf8(Metrics().description));
    return Ok;
}

// The connection check also tells the firmware, which the driver keeps after connecting.
Integer Connect(Call& c)
{
    PutFirmware(c);
    c.out.setModelIndex(Metrics().model);
    return Ok;
}

// Every device code is described, so a list read code by code reaches each code the register can
// return; a code it never returns reads as reserved.
Integer ReadErrorDescription(Call& c)
{
    const Integer code = c.in.ErrorCode();
    if (code < 0 || code > 0xFF)
        return vontel::rc::BadParameters;
    c.out.setErrorDescription(vontel::FindResultCodeDescription(code).value_or(vontel::FromUtf8(tr_noop("Зарезервировано"))));
    return Ok;
}

} // namespace

void RegisterConnectionHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::Connect, Connect, Access::Anyone);
    table.add(vontel::MethodId::Connect2, Connect, Access::Anyone);
}

void RegisterStatusHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::GetECRStatus, GetECRStatus);
    table.add(vontel::MethodId::GetShortECRStatus, GetShortECRStatus);
    table.add(vontel::MethodId::ReadSerialNumber, ReadSerialNumber, Access::Anyone);
    table.add(vontel::MethodId::ReadErrorDescription, ReadErrorDescription, Access::Anyone);
}

} // namespace emu
