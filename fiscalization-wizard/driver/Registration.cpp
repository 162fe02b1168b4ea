#include "Registration.h"

#include "BusyRetry.h"
#include "DriverAccess.h"
#include "VontelText.h"

#include <BinUtils.h>

#include <QDate>
#include <QTime>

#include <string>

namespace pellingo {

namespace {

using vontel::MethodId;

// Report types of the registration document.
constexpr int kReportRegistration = 0;
constexpr int kReportNewStorage = 1;
constexpr int kReportChange = 2;

constexpr int kTagAgent = 1057;
constexpr int kTagCashierINN = 1203;

// The storage may take its time over the registration document.
constexpr int kRegistrationTimeout = 10000;

// The time-out raised for the registration and put back after it, so that later calls (the
// report's printing) wait the connection's own time-out on a silent register.
class RaisedTimeout {
public:
    RaisedTimeout(vontel::Vontel& drv, int ms) : m_drv(drv), m_saved(drv.Timeout()) { drv.setTimeout(ms); }
    ~RaisedTimeout() { m_drv.setTimeout(m_saved); }
    RaisedTimeout(const RaisedTimeout&) = delete;
    RaisedTimeout& operator=(const RaisedTimeout&) = delete;

private:
    vontel::Vontel& m_drv;
    vontel::Integer m_saved;
};

// FNReadFiscalDocumentTLV after the document's last record.
constexpr int kNoMoreRecords = 8;
// A registration document has a few dozen records; a register that never ends is not followed.
constexpr int kMaxRecords = 1024;

// A run cut short (the program ended while the storage answered "busy") leaves its document begun,
// with the tags sent for it, and the storage would give them to the next document. It goes first.
void CancelDocumentLeftBegun(vontel::Vontel& drv)
{
    CallWithBusyRetry(drv, MethodId::FNGetStatus);
    if (drv.FNCurrentDocument() != 0 || drv.FNDocumentData() != 0) CallWithBusyRetry(drv, MethodId::FNCancelDocument);
}

// Steps inside the registration document.
void BuildReport(vontel::Vontel& drv, const TRegParams& p, bool familyA)
{
    CallWithBusyRetry(drv, MethodId::FNBeginRegistrationReport);
    if (familyA) {
        if (p.Agent != 0) SendTagByte(drv, kTagAgent, p.Agent);
        if (p.WorkModeEx != 0) SendWorkModeExTags(drv, p.WorkModeEx);
    }
    if (!p.CashierINN.isEmpty()) SendTagText(drv, kTagCashierINN, p.CashierINN);
    if (!p.FirstTime && p.FFD >= 3) WriteTableRow1Int(drv, 18, 22, static_cast<int>(p.ReasonCodesEx));
    drv.setINN(ToVontel(p.INN));
    drv.setKKTRegistrationNumber(ToVontel(p.RNM));
    drv.setTaxType(p.TaxSystem);
    drv.setWorkMode(p.WorkMode);
    drv.setRegistrationReasonCode(p.NewFN ? 1 : p.ReasonCode);
    drv.WaitForPrinting();
    // A replaced storage is registered anew, except on family A, which re-registers with reason 1.
    const bool reregistration = !p.FirstTime && (!p.NewFN || familyA);
    CallWithBusyRetry(drv, reregistration ? MethodId::FNBuildReregistrationReport : MethodId::FNBuildRegistrationReport);
}

} // namespace

void WriteRegParams(vontel::Vontel& drv, const TRegParams& p)
{
    RaisedTimeout timeout(drv, kRegistrationTimeout);
    const bool familyA = IsModelFamilyA(drv);
    if (IsModelFamilyB(drv)) WriteTableValue(drv, 10, 1, 32, 1);
    WriteTableStr(drv, 18, 1, 7, p.User);
    WriteTableStr(drv, 18, 1, 8, p.Cashier);
    WriteTableStr(drv, 18, 1, 9, p.Address);
    WriteTableStr(drv, 18, 1, 10, p.OFDName);
    WriteTableStr(drv, 18, 1, 11, p.OFDUrl);
    WriteTableStr(drv, 18, 1, 12, p.OFDINN);
    WriteTableStr(drv, 18, 1, 13, p.TaxOfficeURL);
    WriteTableStr(drv, 18, 1, 14, p.PayPlace);
    WriteTableStr(drv, 18, 1, 15, p.SenderEmail);
    if (!familyA) {
        WriteTableValue(drv, 18, 1, 16, p.Agent);
        WriteTableValue(drv, 18, 1, 21, p.WorkModeEx);
    }
    if (p.OFDEnabled) {
        WriteTableStr(drv, 19, 1, 1, p.OFDServer);
        WriteTableValue(drv, 19, 1, 2, p.OFDPort);
    }
    if (!IsModel19(drv) && common::TestBit(p.WorkMode, 2) && p.OFDEnabled)
        WriteTableStr(drv, 24, 1, 1, p.AutomatNumber);
    WriteFFDVersion(drv, p.FFD);
    drv.setReportTypeInt(p.FirstTime ? kReportRegistration : p.NewFN ? kReportNewStorage : kReportChange);
    CancelDocumentLeftBegun(drv);
    try {
        BuildReport(drv, p, familyA);
    } catch (...) {
        drv.FNCancelDocument();
        throw;
    }
}

std::optional<TFNRegistration> ReadFNRegistration(vontel::Vontel& drv)
{
    if (drv.FNGetFiscalizationResult() != 0) return std::nullopt;
    TFNRegistration r;
    r.TaxSystem = static_cast<std::uint8_t>(drv.TaxType());
    r.WorkMode = static_cast<std::uint8_t>(drv.WorkMode());
    r.WorkModeEx = static_cast<std::uint8_t>(drv.WorkModeEx());
    r.DocNumber = drv.DocumentNumber();
    return r;
}

std::optional<std::uint8_t> ReadAgentSign(vontel::Vontel& drv, int docNumber)
{
    drv.setDocumentNumber(docNumber);
    if (drv.FNRequestFiscalDocumentTLV() != 0) return std::nullopt;
    std::uint8_t agent = 0;
    for (int read = 0; read < kMaxRecords; ++read) {
        const int code = drv.FNReadFiscalDocumentTLV();
        if (code == kNoMoreRecords) return agent;
        if (code != 0) return std::nullopt;
        // Tag and length, two bytes each, little-endian, then the value.
        const std::string record = vontel::TextToBytes(drv.TLVData());
        if (record.size() < 5) continue;
        const int tag = static_cast<std::uint8_t>(record[0]) | static_cast<std::uint8_t>(record[1]) << 8;
        if (tag == kTagAgent) agent = static_cast<std::uint8_t>(record[4]);
    }
    return std::nullopt;
}

void ReadRegistrationResult(vontel::Vontel& drv, TRegParams& p)
{
    DisconnectAtEnd disconnect(drv);

    CheckResult(drv, drv.WaitForPrinting());
    CheckResult(drv, drv.FNGetSerial());
    p.FNSerial = FromVontel(drv.SerialNumber());
    CheckResult(drv, drv.FNGetFiscalizationResult());
    p.DateTime = DeviceDateTime(drv);
    p.INN = FromVontel(drv.INN()).trimmed();
    p.RNM = FromVontel(drv.KKTRegistrationNumber()).trimmed();
    p.TaxSystem = static_cast<std::uint8_t>(drv.TaxType());
    p.WorkMode = static_cast<std::uint8_t>(drv.WorkMode());
    p.ReasonCode = drv.RegistrationReasonCode();
    p.DocNumber = drv.DocumentNumber();
    p.FiscalSign = FromVontel(drv.FiscalSignAsString());
    p.KKTSerial = ReadTableText(drv, 18, 1, 1).trimmed();
    p.Cashier = ReadTableText(drv, 18, 1, 8).trimmed();
    p.User = ReadTableText(drv, 18, 1, 7).trimmed();
    p.Address = ReadTableText(drv, 18, 1, 9).trimmed();
    p.OFDName = ReadTableText(drv, 18, 1, 10).trimmed();
    p.OFDUrl = ReadTableText(drv, 18, 1, 11).trimmed();
    p.OFDINN = ReadTableText(drv, 18, 1, 12).trimmed();
    p.VersionKKT = QStringLiteral("001");
    p.DocType = p.FirstTime ? 1 : 2;
}

} // namespace pellingo
