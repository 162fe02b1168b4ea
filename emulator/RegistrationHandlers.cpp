// Registration of the register with its fiscal storage, re-registration (also with a replaced
// storage), the registration result, and the printer calls that go with the registration report:
// font metrics, paper feed, cut, waiting for the printer. Also the port lock, which an in-process
// register has no use for.
//
// What the storage keeps lives in the state's named values ("fn.*") and in the fiscal-storage table
// (18): serial numbers, INN, registration number, tax systems and work mode.
#include "DeviceModel.h"
#include "Handlers.h"
#include "VirtualRegister.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

constexpr int kFSTable = 18;
constexpr const char* kDefaultFNSerial = "9999078900012345";

// Report types of FNBeginRegistrationReport.
enum ReportType : int { kRegistration = 0, kNewStorage = 1, kChange = 2 };

bool Registered(const DeviceState& s)
{
    auto it = s.values.find("fn.registered");
    return it != s.values.end() && std::holds_alternative<bool>(it->second) && std::get<bool>(it->second);
}

std::string FNSerial(const DeviceState& s)
{
    auto it = s.values.find("fn.serial");
    if (it != s.values.end() && std::holds_alternative<vontel::Text>(it->second))
        return vontel::ToUtf8(std::get<vontel::Text>(it->second));
    return kDefaultFNSerial;
}

// A replaced storage: the next serial number of the same series.
std::string NextSerial(std::string serial)
{
    for (auto i = serial.size(); i-- > 0;) {
        if (serial[i] < '0' || serial[i] > '9')
            break;
        if (serial[i] != '9') {
            ++serial[i];
            return serial;
        }
        serial[i] = '0';
    }
    return serial;
}

Integer ValueInt(const DeviceState& s, const char* name)
{
    auto it = s.values.find(name);
    return it != s.values.end() && std::holds_alternative<Integer>(it->second) ? std::get<Integer>(it->second) : 0;
}

void SetCell(Call& c, int field, vontel::Value value) { c.state.tableCells[{kFSTable, 1, field}] = std::move(value); }

bool AllDigits(const std::string& s) { return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; }); }

// The storage's sign of a document: a mix of serial number, document number and time.
std::uint32_t FiscalSignOf(const std::string& fnSerial, Integer document, std::int64_t time)
{
    std::uint32_t h = 2166136261u;
    auto mix = [&h](const std::string& text) {
        for (unsigned char ch : text) {
            h ^= ch;
            h *= 16777619u;
        }
    };
    mix(fnSerial);
    mix(std::to_string(document));
    mix(std::to_string(time));
    return h;
}

void Print(Call& c, const std::string& line) { c.device.transient().printed.push_back(line); }

// Builds the registration or re-registration document: checks, storage state, table 18, the
// result kept for FNGetFiscalizationResult, the printed report.
Integer BuildReport(Call& c, bool reregistration)
{
    Transient& t = c.device.transient();
    const int begun = t.registrationReport;
    t.registrationReport = -1;
    if (c.state.sessionOpen)
        return rc::NotInMode;
    const std::string inn = vontel::ToUtf8(c.in.INN());
    const std::string rnm = vontel::ToUtf8(c.in.KKTRegistrationNumber());
    if ((inn.size() != 10 && inn.size() != 12) || !AllDigits(inn) || rnm.empty() || rnm.size() > 20 || !AllDigits(rnm))
        return rc::BadParameters;
    const Integer reason = reregistration ? c.in.RegistrationReasonCode() : 0;
    if (reregistration && (reason < 1 || reason > 4))
        return rc::BadParameters;
    // A registration of a registered storage is allowed only as the start of a replaced one.
    const bool newStorage = reregistration ? reason == 1 : begun == kNewStorage;
    if (reregistration || newStorage) {
        if (!Registered(c.state))
            return rc::BadOperation;
    } else if (Registered(c.state)) {
        return rc::BadOperation;
    }
    std::string fnSerial = FNSerial(c.state);
    if (newStorage)
        fnSerial = NextSerial(fnSerial);

    const std::int64_t now = DeviceNow(c.state);
    const Integer document = ++c.state.documentNumber;
    const std::uint32_t sign = FiscalSignOf(fnSerial, document, now);
    auto& v = c.state.values;
    v["fn.registered"] = true;
    v["fn.serial"] = vontel::FromUtf8(fnSerial);
    v["fn.regTime"] = vontel::DateFromUnixTime(now);
    v["fn.regDocument"] = document;
    v["fn.regSign"] = static_cast<Integer>(sign);
    v["fn.regReason"] = reason;
    c.state.inn = inn;
    SetCell(c, 1, vontel::FromUtf8(c.state.serialNumber));
    SetCell(c, 2, vontel::FromUtf8(inn));
    SetCell(c, 3, vontel::FromUtf8(rnm));
    SetCell(c, 4, vontel::FromUtf8(fnSerial));
    SetCell(c, 5, static_cast<Integer>(c.in.TaxType() & 0xFF));
    SetCell(c, 6, static_cast<Integer>(c.in.WorkMode() & 0xFF));
    t.documentTags.clear();
    c.changed();

    Print(c, reregistration ? "ОТЧЕТ ОБ ИЗМ. ПАРАМЕТРОВ РЕГИСТРАЦИИ" : "ОТЧЕТ О РЕГИСТРАЦИИ");
    Print(c, "РН ККТ: " + rnm);
    Print(c, "ИНН: " + inn);
    Print(c, "ФН: " + fnSerial);
    Print(c, "ФД: " + std::to_string(document) + " ФП: " + std::to_string(sign));
    c.out.setDocumentNumber(document);
    c.out.setFiscalSign(static_cast<Integer>(sign));
    c.out.setFiscalSignAsString(vontel::FromUtf8(std::to_string(sign)));
    return rc::Ok;
}

Integer FNBeginRegistrationReport(Call& c)
{
    const Integer type = c.in.ReportTypeInt();
    if (type < kRegistration || type > kChange)
        return rc::BadParameters;
    if (c.state.sessionOpen)
        return rc::NotInMode;
    c.device.transient().registrationReport = type;
    return rc::Ok;
}

Integer FNBuildRegistrationReport(Call& c) { return BuildReport(c, false); }
Integer FNBuildReregistrationReport(Call& c) { return BuildReport(c, true); }

// Drops the document being built: registration report, tags sent for it.
Integer FNCancelDocument(Call& c)
{
    Transient& t = c.device.transient();
    t.registrationReport = -1;
    t.documentTags.clear();
    return rc::Ok;
}

Integer FNGetSerial(Call& c)
{
    c.out.setSerialNumber(vontel::FromUtf8(FNSerial(c.state)));
    return rc::Ok;
}

Integer FNGetFiscalizationResult(Call& c)
{
    if (!Registered(c.state))
        return rc::NoData;
    auto cell = [&c](int field) { return CellValue(c.state, kFSTable, 1, field); };
    const auto& v = c.state.values;
    const double when = std::get<vontel::Date>(v.at("fn.regTime")).value;
    const double day = static_cast<double>(static_cast<std::int64_t>(when));
    c.out.setDate(vontel::Date{day});
    c.out.setTime(vontel::Date{when - day});
    c.out.setINN(std::get<vontel::Text>(cell(2)));
    c.out.setKKTRegistrationNumber(std::get<vontel::Text>(cell(3)));
    c.out.setTaxType(std::get<Integer>(cell(5)));
    c.out.setWorkMode(std::get<Integer>(cell(6)));
    c.out.setRegistrationReasonCode(ValueInt(c.state, "fn.regReason"));
    const Integer sign = ValueInt(c.state, "fn.regSign");
    c.out.setDocumentNumber(ValueInt(c.state, "fn.regDocument"));
    c.out.setFiscalSign(sign);
    c.out.setFiscalSignAsString(vontel::FromUtf8(std::to_string(static_cast<std::uint32_t>(sign))));
    return rc::Ok;
}

// The register prints as it goes, so there is never anything to wait for.
Integer WaitForPrinting(Call&) { return rc::Ok; }

// Font 1 is the receipt font of model parameter 24 (48 characters), font 2 the narrow one of 25.
Integer GetFontMetrics(Call& c)
{
    constexpr Integer kPrintWidth = 576;
    const Integer font = c.in.FontType();
    if (font < 1 || font > 2)
        return rc::BadParameters;
    const auto chars = ModelParamValue(c.state, font == 1 ? 24 : 25);
    const Integer perLine = chars ? std::max<Integer>(vontel::ToInteger(*chars), 1) : 48;
    c.out.setPrintWidth(kPrintWidth);
    c.out.setCharWidth(kPrintWidth / perLine);
    c.out.setCharHeight(font == 1 ? 24 : 16);
    return rc::Ok;
}

Integer FeedDocument(Call& c)
{
    const Integer lines = c.in.StringQuantity();
    if (lines < 1 || lines > 255)
        return rc::BadParameters;
    for (Integer i = 0; i < lines; ++i)
        Print(c, "");
    return rc::Ok;
}

Integer CutCheck(Call& c)
{
    Print(c, c.in.CutType() ? "-- отрезка (частичная) --" : "-- отрезка --");
    return rc::Ok;
}

// The port lock serves registers shared through the server; this one is in-process.
Integer PortLock(Call&) { return rc::Ok; }

} // namespace

void RegisterRegistrationHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::FNBeginRegistrationReport, FNBeginRegistrationReport);
    table.add(vontel::MethodId::FNBuildRegistrationReport, FNBuildRegistrationReport);
    table.add(vontel::MethodId::FNBuildReregistrationReport, FNBuildReregistrationReport);
    table.add(vontel::MethodId::FNCancelDocument, FNCancelDocument);
    table.add(vontel::MethodId::FNGetSerial, FNGetSerial);
    table.add(vontel::MethodId::FNGetFiscalizationResult, FNGetFiscalizationResult);
    table.add(vontel::MethodId::WaitForPrinting, WaitForPrinting);
    table.add(vontel::MethodId::GetFontMetrics, GetFontMetrics);
    table.add(vontel::MethodId::FeedDocument, FeedDocument);
    table.add(vontel::MethodId::CutCheck, CutCheck);
    table.add(vontel::MethodId::LockPort, PortLock, Access::Anyone);
    table.add(vontel::MethodId::UnlockPort, PortLock, Access::Anyone);
}

} // namespace emu
