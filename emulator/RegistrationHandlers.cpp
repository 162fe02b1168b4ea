// Registration of the register with its fiscal storage, re-registration (also with a replaced
// storage), the registration result, and the printer calls that go with the registration report:
// paper feed, cut, waiting for the printer (fonts and the port lock: PrintHandlers.cpp).
//
// What the storage keeps lives in the state's named values ("fn.*", FNStorage.h) and in the
// fiscal-storage table (18): serial numbers, INN, registration number, tax systems and work mode.
// The reports take the extended work mode (field 21), the agent sign (field 16), the extended reason
// codes (field 22) and the OFD's INN (field 12) from that table, the extended work mode and the
// agent sign also from the tags a model of the family that sends them as tags gave the document,
// and the automat number from the automat table (model parameter 75). Each report is kept as a
// document, with the registrations numbered from 1.
#include "DeviceModel.h"
#include "FNStorage.h"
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
constexpr int kAutomatTableParam = 75;

// Report types of FNBeginRegistrationReport.
enum ReportType : int { kRegistration = 0, kNewStorage = 1, kChange = 2 };

bool Registered(const DeviceState& s) { return FNRegistered(s); }

std::string FNSerial(const DeviceState& s) { return FNSerialOf(s); }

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

std::uint32_t FiscalSignOf(const std::string& fnSerial, Integer document, std::int64_t time)
{
    return FNSignOf(fnSerial, document, time);
}

std::string CellText(const DeviceState& s, int table, int field)
{
    return vontel::ToUtf8(vontel::ToText(CellValue(s, table, 1, field)));
}

// The automat number of the automat table (model parameter 75), row 1, field 1.
std::string AutomatNumber(const DeviceState& s)
{
    const auto table = ModelParamValue(s, kAutomatTableParam);
    return table ? CellText(s, static_cast<int>(vontel::ToInteger(*table)), 1) : std::string();
}

void Print(Call& c, const std::string& line) { c.device.transient().printed.push_back(line); }

// Calls f(tag, value) for each tag sent for the document being built, value its first byte.
template <class F>
void ForEachSentTag(const Transient& t, F f)
{
    for (const std::string& record : t.documentTags) {
        if (record.size() < 5) continue; // tag, length, at least one byte of value
        f(static_cast<std::uint8_t>(record[0]) | static_cast<std::uint8_t>(record[1]) << 8,
          static_cast<std::uint8_t>(record[4]));
    }
}

// The extended work mode: field 21 of table 18, and the signs a model that takes them as tags of the
// registration document sent for it (excise goods, gambling, lottery, a printer in an automat).
Integer WorkModeExOf(const DeviceState& s, const Transient& t)
{
    static constexpr std::pair<int, int> kSignTags[] = {{1207, 0}, {1193, 1}, {1126, 2}, {1221, 3}};
    auto bits = static_cast<Integer>(vontel::ToInteger(CellValue(s, kFSTable, 1, 21)) & 0xFF);
    ForEachSentTag(t, [&bits](int tag, std::uint8_t value) {
        for (const auto& [signTag, bit] : kSignTags)
            if (tag == signTag && value != 0) bits |= Integer{1} << bit;
    });
    return bits;
}

// The agent sign: the tag 1057 a model that takes it as a tag of the registration document sent,
// else field 16 of table 18.
Integer AgentOf(const DeviceState& s, const Transient& t)
{
    constexpr int kAgentTag = 1057;
    auto agent = static_cast<Integer>(vontel::ToInteger(CellValue(s, kFSTable, 1, 16)) & 0xFF);
    ForEachSentTag(t, [&agent](int tag, std::uint8_t value) {
        if (tag == kAgentTag) agent = value;
    });
    return agent;
}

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
    // A registration of a registered storage is allowed only as the start of a replaced one, and
    // a storage whose fiscal mode was closed takes nothing but its replacement.
    const bool newStorage = reregistration ? reason == 1 : begun == kNewStorage;
    if (reregistration || newStorage) {
        if (!Registered(c.state))
            return rc::BadOperation;
    } else if (Registered(c.state)) {
        return rc::BadOperation;
    }
    if (FNClosed(c.state) && !newStorage)
        return rc::BadOperation;
    std::string fnSerial = FNSerial(c.state);
    if (newStorage)
        fnSerial = NextSerial(fnSerial);

    const std::int64_t now = DeviceNow(c.state);
    const Integer document = NextDocumentNumber(c.state);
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
    const Integer workModeEx = WorkModeExOf(c.state, t);
    const Integer agent = AgentOf(c.state, t);
    t.documentTags.clear();
    t.fnDocumentBegun = 0;

    FNDocument d;
    d.type = reregistration ? kFNReregistration : kFNRegistration;
    d.number = document;
    d.sign = sign;
    d.time = now;
    d.fields["INN"] = vontel::FromUtf8(inn);
    d.fields["INNOFD"] = vontel::FromUtf8(CellText(c.state, kFSTable, 12));
    d.fields["KKTRegistrationNumber"] = vontel::FromUtf8(rnm);
    d.fields["FNSerial"] = vontel::FromUtf8(fnSerial);
    d.fields["TaxType"] = static_cast<Integer>(c.in.TaxType() & 0xFF);
    d.fields["WorkMode"] = static_cast<Integer>(c.in.WorkMode() & 0xFF);
    d.fields["WorkModeEx"] = workModeEx;
    d.fields["AgentSign"] = agent;
    d.fields["RegistrationReasonCode"] = reason;
    d.fields["RegistrationReasonCodeEx"] = vontel::ToInteger(CellValue(c.state, kFSTable, 1, 22));
    if (c.in.WorkMode() & 4)
        d.fields["AutomatNumber"] = vontel::FromUtf8(AutomatNumber(c.state));
    StoreFNDocument(c.state, d);
    AddFNRegistration(c.state, document);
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
    if (const Integer open = RegistrationReportOpen(c))
        return open;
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
    t.fnDocumentBegun = 0;
    return rc::Ok;
}

Integer FNGetSerial(Call& c)
{
    c.out.setSerialNumber(vontel::FromUtf8(FNSerial(c.state)));
    return rc::Ok;
}

// The outputs of a registration's result, from its document.
Integer ShowRegistration(Call& c, const std::optional<FNDocument>& d)
{
    if (!d)
        return rc::NoData;
    const vontel::DateAndTime when = vontel::SplitDateTime(vontel::DateFromUnixTime(d->time));
    c.out.setDate(when.date);
    c.out.setTime(when.time);
    c.out.setINN(vontel::FromUtf8(d->Str("INN")));
    c.out.setINNOFD(vontel::FromUtf8(d->Str("INNOFD")));
    c.out.setKKTRegistrationNumber(vontel::FromUtf8(d->Str("KKTRegistrationNumber")));
    c.out.setTaxType(d->Int("TaxType"));
    c.out.setWorkMode(d->Int("WorkMode"));
    c.out.setWorkModeEx(d->Int("WorkModeEx"));
    c.out.setRegistrationReasonCode(d->Int("RegistrationReasonCode"));
    c.out.setRegistrationReasonCodeEx(d->Int("RegistrationReasonCodeEx"));
    c.out.setDocumentNumber(d->number);
    c.out.setFiscalSign(static_cast<Integer>(d->sign));
    c.out.setFiscalSignAsString(vontel::FromUtf8(std::to_string(d->sign)));
    return rc::Ok;
}

// The last registration; a register registered before documents were kept shows what table 18
// and the named values hold.
Integer FNGetFiscalizationResult(Call& c)
{
    if (!Registered(c.state))
        return rc::NoData;
    if (const int count = FNRegistrationCount(c.state))
        return ShowRegistration(c, FNRegistrationDocument(c.state, count));
    auto cell = [&c](int field) { return CellValue(c.state, kFSTable, 1, field); };
    FNDocument d;
    d.number = ValueInt(c.state, "fn.regDocument");
    d.sign = static_cast<std::uint32_t>(ValueInt(c.state, "fn.regSign"));
    d.time = vontel::DateToUnixTime(std::get<vontel::Date>(c.state.values.at("fn.regTime")));
    d.fields["INN"] = cell(2);
    d.fields["KKTRegistrationNumber"] = cell(3);
    d.fields["TaxType"] = cell(5);
    d.fields["WorkMode"] = cell(6);
    d.fields["RegistrationReasonCode"] = ValueInt(c.state, "fn.regReason");
    return ShowRegistration(c, d);
}

// RegistrationNumber 1 is the registration, then each re-registration in turn.
Integer FNGetFiscalizationResultByNumber(Call& c)
{
    return ShowRegistration(c, FNRegistrationDocument(c.state, c.in.RegistrationNumber()));
}

// The record of TagNumber in the registration document of RegistrationNumber; 0 gives them all.
Integer FNRequestRegistrationTLV(Call& c)
{
    const auto d = FNRegistrationDocument(c.state, c.in.RegistrationNumber());
    if (!d)
        return rc::NoData;
    const std::string tlv = RegistrationTLV(*d, c.state.serialNumber);
    const Integer tag = c.in.TagNumber();
    const std::string data = tag == 0 ? tlv : RegistrationTLVTag(tlv, static_cast<int>(tag));
    if (data.empty())
        return rc::NoData;
    c.out.setTLVData(vontel::BytesToText(data));
    return rc::Ok;
}

// The register prints as it goes, so there is never anything to wait for.
Integer WaitForPrinting(Call&) { return rc::Ok; }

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

} // namespace

Integer RegistrationReportOpen(Call& c)
{
    if (c.device.view().registrationReport < 0)
        return rc::Ok;
    c.out.setResultCodeDescription(
        vontel::FromUtf8("Неверное состояние ФН: начат отчет о регистрации ККТ; сформируйте или отмените его"));
    return kFNWrongState;
}

void RegisterRegistrationHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::FNBeginRegistrationReport, FNBeginRegistrationReport);
    table.add(vontel::MethodId::FNBuildRegistrationReport, FNBuildRegistrationReport);
    table.add(vontel::MethodId::FNBuildReregistrationReport, FNBuildReregistrationReport);
    table.add(vontel::MethodId::FNCancelDocument, FNCancelDocument);
    table.add(vontel::MethodId::FNGetSerial, FNGetSerial);
    table.add(vontel::MethodId::FNGetFiscalizationResult, FNGetFiscalizationResult);
    table.add(vontel::MethodId::FNGetFiscalizationResultByNumber, FNGetFiscalizationResultByNumber);
    table.add(vontel::MethodId::FNRequestRegistrationTLV, FNRequestRegistrationTLV);
    table.add(vontel::MethodId::WaitForPrinting, WaitForPrinting);
    table.add(vontel::MethodId::FeedDocument, FeedDocument);
    table.add(vontel::MethodId::CutCheck, CutCheck);
}

} // namespace emu
