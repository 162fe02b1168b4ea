/*
 * Carries the equipment-driver calls of the 1C class to the register's Vontel driver. Every public
 * method runs its work inside Run, which turns a thrown OperationError, PackageError or other
 * exception into the code and text GetLastError later returns. SetParameter keeps settings as text
 * in FParameters, and Connect applies them to each new driver; Open keeps a connected driver in
 * FDevices under a numeric id, which the device methods look up through DeviceFor. The document
 * methods parse and check their XML package first, then hold the port through PortHold, send the
 * cashier's tags and the register commands, and answer with XML built from the register's status.
 * Marking-code calls keep state per device: OpenSessionRegistrationKM has to come first, RequestKM
 * records a check under its GUID, and GetProcessingKMResult or ConfirmKM read that check.
 */
#include "Vontel1C30.h"

#include "Packages1C.h"
#include "PortHold.h"
#include "ResultCodes.h"
#include "StringUtils.h"
#include "Utf8.h"

#include <pugixml.hpp>

#include <charconv>
#include <sstream>
#include <stdexcept>

namespace vontel {

namespace {

using onec::PackageError;

// The driver's own codes for what the 1C class itself refuses.
constexpr Integer kPackageRejected = kInputRefused;
// DeviceFor throws this when an id is not among the open devices, for example after Close or
// before Open.
constexpr Integer kUnknownDevice = -21;
// Thrown when the state refuses the call: OperationFN outside register mode 4, a marking call
// without an open session, or a GUID with no recorded check.
constexpr Integer kNotAllowedNow = -22;

// A failed step: the code and text GetLastError reports.
class OperationError : public std::runtime_error {
public:
    // Run catches this type first, so its own code reaches GetLastError unchanged. PackageError
    // maps to kPackageRejected, and any other std::exception maps to rc::NoLink.
    OperationError(Integer code, const std::string& text) : std::runtime_error(text), code(code) {}
    Integer code;
};

// Converts the driver's own texts. Unlike In, it does not check them for surrogates or replacement
// characters.
std::string U8(const Text& text) { return ToUtf8(text); }

// CheckItemLocalResult is a bit field (-1: not checked): bit 0 the code was checked with the key,
// bit 1 that check was positive. Only both make a good local check.
bool LocalCheckPositive(Integer localResult)
{
    // Example: 3 (checked and positive) gives true; 1 (checked, negative) and 2 give false. -1 has
    // every bit set, so only the sign test keeps "not checked" from passing.
    constexpr Integer kCheckedAndPositive = 0b11;
    return localResult >= 0 && (localResult & kCheckedAndPositive) == kCheckedAndPositive;
}

// A text from 1C. One that is not valid UTF-16 (a lone surrogate) or already holds the replacement
// character is refused: converted, it would put replacement characters on a fiscal document.
std::string In(const Text& text, std::string_view name)
{
    // A lone surrogate is looked for first, so it is the fault reported when a text has both
    // problems. The position in the message is 1-based, so a surrogate at index 0 reads "в позиции
    // 1".
    std::optional<std::size_t> at = common::FindLoneSurrogate(text);
    const char* what = "недопустимый символ UTF-16 (одиночный суррогат)";
    if (!at) {
        if (const std::size_t pos = text.find(char16_t(common::kReplacementChar)); pos != Text::npos) {
            at = pos;
            what = "символ замены U+FFFD";
        }
    }
    if (at)
        throw PackageError("Параметр " + std::string(name) + ": текст содержит " + what + " в позиции " +
                           std::to_string(*at + 1));
    return ToUtf8(text);
}

// An input value as an error text quotes it: at most a hundred characters.
std::string Quote(const Text& text) { return common::QuotedInput(ToUtf8(text)); }

// Decimal text for counters and codes in the answer documents.
std::string Dec(std::int64_t v) { return std::to_string(v); }

// Fiscal signs are unsigned 32-bit numbers.
std::string Unsigned(Integer v) { return std::to_string(static_cast<std::uint32_t>(v)); }

// A receipt or another document is open: the register's mode tells nothing of the shift then, its
// fiscal flags do.
constexpr Integer kOpenDocumentMode = 8;

// The shift as the register's status tells it.
struct Shift {
    // For mode 8, ShiftOf sets this from the fiscal flags; otherwise it is set for modes 2 and 3.
    bool open = false;
    // Only ever true when open is true.
    bool expired = false; // open for more than 24 hours
};

// Reads the mode and flags the driver holds. ShiftAnswer and DocumentAnswer call GetECRStatus just
// before this, so the values are current. Modes other than 2, 3 and 8 count as closed. Mode 3 is
// the only mode outside mode 8 that counts as expired.
Shift ShiftOf(Vontel& driver)
{
    const Integer mode = driver.ECRMode();
    if (mode == kOpenDocumentMode)
        return {driver.IsFMSessionOpen(), driver.IsFMSessionOpen() && driver.IsFM24HoursOver()};
    return {mode == 2 || mode == 3, mode == 3};
}

// The shift a document belongs to: the register counts closed shifts, an open one is the next.
Integer CurrentShift(Vontel& driver) { return driver.SessionNumber() + (ShiftOf(driver).open ? 1 : 0); }

// The whole text has to be a number that fits in an Integer. "12", "-7" and "0" parse. "", " 5",
// "+5", "12a" and an overflowing value give nullopt.
std::optional<Integer> ParseInteger(std::string_view text)
{
    Integer value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Settings of the 1C class: name, caption, type and default, as GetParameters offers them.
struct Setting {
    // The key SetParameter accepts and FParameters stores. Connect looks each key up again through
    // FindSetting.
    const char* name;
    const char* caption;
    // Used by Connect when SetParameter never stored the name, and offered by GetParameters as
    // DefaultValue.
    Integer defaultValue;
};
// GetParameters lists these in this order. Every name Connect asks for must be here, because
// Connect uses FindSetting's result without a null test.
constexpr Setting kSettings[] = {
    {"ComNumber", "Номер порта", 1},
    {"BaudRate", "Скорость обмена (индекс)", 6},
    {"Timeout", "Таймаут, мс", 100},
    {"Password", "Пароль оператора", 30},
};

// A linear search by exact name. nullptr for an unknown name, which SetParameter turns into a
// refusal.
const Setting* FindSetting(std::string_view name)
{
    for (const Setting& s : kSettings) {
        if (name == s.name)
            return &s;
    }
    return nullptr;
}

// The registration table of the fiscal storage; its fields are found by name, so the layout of a
// model's table does not matter.
constexpr Integer kRegistrationTable = 18;

// Finds a field by its name in the table, rather than by a fixed number. The table number is set
// again before every field request. A field whose structure cannot be read is skipped, not treated
// as an error. Each call scans the table afresh, so GetDataKKT's three lookups scan it three
// times.
Integer FieldNumber(Vontel& d, Integer table, std::string_view name)
{
    d.setTableNumber(table);
    if (const Integer code = d.GetTableStruct(); code != rc::Ok)
        throw OperationError(code, ToUtf8(d.ResultCodeDescription()));
    const Integer count = d.FieldNumber();
    // Fields are numbered from 1 up to the count that GetTableStruct reported.
    for (Integer field = 1; field <= count; ++field) {
        d.setTableNumber(table);
        d.setFieldNumber(field);
        if (d.GetFieldStruct() == rc::Ok && ToUtf8(d.FieldName()) == name)
            return field;
    }
    // A missing field is reported as BadParameters, with the table and the field named.
    throw OperationError(rc::BadParameters,
                         "В таблице " + std::to_string(table) + " нет поля " + std::string(name));
}

struct Action {
    const char* name;
    const char* caption;
};
// DoAdditionalAction compares only with the first entry. A new action needs both an entry here and
// a branch there.
constexpr Action kActions[] = {
    {"PrintTestLine", "Печать тестовой строки"},
};
constexpr const char* kTestLine = "Тестовая строка";

} // namespace

// If the factory is empty, Connect creates drivers with CreateVontel instead.
TVontel1C30::TVontel1C30(DeviceFactory factory) : FFactory(std::move(factory)) {}

// Disconnects every device that was never closed. Exceptions are swallowed because a destructor
// must not throw.
TVontel1C30::~TVontel1C30()
{
    for (auto& [id, device] : FDevices) {
        try {
            device.driver->Disconnect();
        } catch (...) {
        }
    }
}

// A success also resets the last error to 0, with its description. Otherwise a call that succeeds
// would leave the text of an earlier failure for GetLastError.
bool TVontel1C30::Run(const std::function<void()>& operation)
{
    try {
        operation();
        FLastError = 0;
        FLastErrorText = ResultCodeDescription(0);
        return true;
    } catch (const OperationError& e) {
        FLastError = e.code;
        FLastErrorText = FromUtf8(e.what());
    } catch (const PackageError& e) {
        FLastError = kPackageRejected;
        FLastErrorText = FromUtf8(e.what());
    } catch (const std::exception& e) {
        FLastError = rc::NoLink;
        FLastErrorText = FromUtf8(e.what());
    }
    return false;
}

// Turns any result other than rc::Ok into an OperationError with the driver's description of that
// code.
void TVontel1C30::Check(Vontel& driver, Integer code)
{
    if (code != rc::Ok)
        throw OperationError(code, U8(driver.ResultCodeDescription()));
}

TVontel1C30::Device& TVontel1C30::DeviceFor(const Text& id)
{
    auto it = FDevices.find(id);
    if (it == FDevices.end())
        throw OperationError(kUnknownDevice, "Устройство не подключено: " + Quote(id));
    return it->second;
}

// Each call makes a new driver, with the settings as they stand now. Devices that are already open
// keep the settings they were connected with.
std::unique_ptr<Vontel> TVontel1C30::Connect()
{
    std::unique_ptr<Vontel> driver = FFactory ? FFactory() : CreateVontel();
    if (!driver)
        throw OperationError(rc::NoLink, "Объект драйвера не создан");
    auto value = [this](const char* name) {
        auto it = FParameters.find(name);
        // The stored text is dereferenced without a test. This holds because SetParameter stores
        // only texts that ParseInteger accepts. With nothing set, the driver gets port 1, baud
        // index 6, timeout 100 and password 30.
        return it == FParameters.end() ? FindSetting(name)->defaultValue : *ParseInteger(it->second);
    };
    driver->setComNumber(value("ComNumber"));
    driver->setBaudRate(value("BaudRate"));
    driver->setTimeout(value("Timeout"));
    driver->setPassword(value("Password"));
    // If connecting fails, Check throws and the unique_ptr destroys the unconnected driver.
    Check(*driver, driver->Connect());
    return driver;
}

void TVontel1C30::SendCashier(Vontel& driver, const std::string& name, const std::string& vatin)
{
    // The name goes to the register as tag 1021 and the VATIN as tag 1203. An empty value sends no
    // tag at all.
    const std::pair<Integer, const std::string*> tags[] = {{1021, &name}, {1203, &vatin}};
    for (const auto& [tag, value] : tags) {
        if (value->empty())
            continue;
        driver.setTagNumber(tag);
        driver.setTagType(7);
        driver.setTagValueStr(FromUtf8(*value));
        Check(driver, driver.FNSendTag());
    }
}

// Runs while this call holds the port lock. A receipt that is open now therefore belongs to a
// program that left it, not to a client that is still working. It is cancelled so the new document
// can start.
void TVontel1C30::CancelLeftReceipt(Vontel& driver, std::string_view method)
{
    Check(driver, driver.GetECRStatus());
    if (driver.ECRMode() != kOpenDocumentMode)
        return;
    Check(driver, driver.CancelCheck());
    FLogger.Info(method, ": аннулирован чек, который оставила открытым другая программа (она завершилась или не "
                         "блокирует порт)");
}

// Shift state is 1 when closed, 2 when open, and 3 when open and expired. Example: SessionNumber 5
// with the shift open gives ShiftNumber 6; with the shift closed it gives 5. The backlog and
// fiscal-storage fault fields are always sent as 0 and false.
std::string TVontel1C30::ShiftAnswer(Vontel& driver)
{
    Check(driver, driver.GetECRStatus());
    const Shift shift = ShiftOf(driver);
    // 1 closed, 2 open, 3 open over 24 hours.
    const int state = !shift.open ? 1 : shift.expired ? 3 : 2;
    return onec::ParametersDocument("OutputParameters",
                                    {{"ShiftNumber", Dec(CurrentShift(driver))},
                                     {"ShiftState", Dec(state)},
                                     {"CheckNumber", Dec(driver.OpenDocumentNumber())},
                                     {"BacklogDocumentsCounter", "0"},
                                     {"FNError", "false"},
                                     {"FNOverflow", "false"},
                                     {"FNFail", "false"}});
}

// The document number and fiscal sign are read first, from the command just run. Only then is the
// status requested, for the shift number.
std::string TVontel1C30::DocumentAnswer(Vontel& driver, std::string_view root)
{
    const Integer document = driver.DocumentNumber();
    const Integer sign = driver.FiscalSign();
    Check(driver, driver.GetECRStatus());
    return onec::ParametersDocument(root, {{"ShiftNumber", Dec(CurrentShift(driver))},
                                           {"CheckNumber", Dec(document)},
                                           {"FiscalSign", Unsigned(sign)},
                                           {"AddressSiteInspections", "www.nalog.gov.ru"}});
}

// Example: FFormatVersion 32 gives 3002. Any value of 30 or below gives 3000.
Integer TVontel1C30::GetInterfaceRevision()
{
    // Revision 3000 answers in format 30; each later format adds one.
    return 3000 + (FFormatVersion > 30 ? FFormatVersion - 30 : 0);
}

// Only reads the driver version from a local driver object, without connecting. An empty version
// is reported as "1.0".
bool TVontel1C30::GetDescription(Text& DriverDescription)
{
    return Run([&] {
        Vontel probe;
        const std::string version = U8(probe.DriverVersion());
        DriverDescription = FromUtf8(onec::AttributesDocument(
            "DriverDescription", {{"Name", "Лорвик: Драйвер ККТ Vontel"},
                                  {"Description", "Драйвер ККТ с передачей данных в ОФД"},
                                  {"EquipmentType", "KKT"},
                                  {"IntegrationComponent", "false"},
                                  {"MainDriverInstalled", "true"},
                                  {"DriverVersion", version.empty() ? "1.0" : version},
                                  {"IntegrationComponentVersion", "1.0"},
                                  {"DownloadURL", ""},
                                  {"LogIsEnabled", "false"},
                                  {"LogPath", ""}}));
    });
}

Integer TVontel1C30::GetLastError(Text& ErrorDescription)
{
    ErrorDescription = FLastErrorText;
    return FLastError;
}

// Builds Settings/Page/Group, with one numeric Parameter per kSettings entry in table order. The
// document is saved indented as UTF-8 and converted for 1C.
bool TVontel1C30::GetParameters(Text& TableParameters)
{
    return Run([&] {
        pugi::xml_document doc;
        pugi::xml_node decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        pugi::xml_node group = doc.append_child("Settings").append_child("Page");
        group.append_attribute("Caption") = "Параметры";
        group = group.append_child("Group");
        group.append_attribute("Caption") = "Подключение";
        for (const Setting& s : kSettings) {
            pugi::xml_node p = group.append_child("Parameter");
            p.append_attribute("Name") = s.name;
            p.append_attribute("Caption") = s.caption;
            p.append_attribute("TypeValue") = "Number";
            p.append_attribute("DefaultValue") = s.defaultValue;
        }
        std::ostringstream out;
        doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
        TableParameters = FromUtf8(out.str());
    });
}

// An unknown name is refused before its value is read. The value is kept as text and takes effect
// only at the next Connect, which Open, DeviceTest and DoAdditionalAction make.
bool TVontel1C30::SetParameter(const Text& Name, const Text& Value)
{
    return Run([&] {
        const std::string name = In(Name, "Name");
        if (!FindSetting(name))
            throw PackageError("Неизвестный параметр: " + common::QuotedInput(name));
        const std::string value = In(Value, "Value");
        if (!ParseInteger(value))
            throw PackageError("Неверное значение параметра " + name + ": " + common::QuotedInput(value));
        FParameters[name] = value;
    });
}

// If Connect throws, the counter does not move and nothing is stored. Ids come from a counter that
// only grows, so a closed device's id is not handed out again by this object.
bool TVontel1C30::Open(Text& DeviceID)
{
    return Run([&] {
        std::unique_ptr<Vontel> driver = Connect();
        const Text id = FromUtf8(Dec(FNextDevice++));
        FDevices[id].driver = std::move(driver);
        DeviceID = id;
    });
}

// Disconnect comes before the erase. If it throws, the entry stays in FDevices.
bool TVontel1C30::Close(const Text& DeviceID)
{
    return Run([&] {
        Device& device = DeviceFor(DeviceID);
        device.driver->Disconnect();
        FDevices.erase(DeviceID);
    });
}

// Uses a separate, temporary connection with the current settings. It does not touch any device
// that Open connected.
bool TVontel1C30::DeviceTest(Text& Description, Text& DemoModeIsActivated)
{
    return Run([&] {
        std::unique_ptr<Vontel> driver = Connect();
        Check(*driver, driver->GetECRStatus());
        Description = u"Связь с ККТ установлена. " + driver->ECRModeDescription();
        DemoModeIsActivated = u"false";
        driver->Disconnect();
    });
}

bool TVontel1C30::GetAdditionalActions(Text& TableActions)
{
    return Run([&] {
        pugi::xml_document doc;
        pugi::xml_node decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        pugi::xml_node actions = doc.append_child("Actions");
        for (const Action& a : kActions) {
            pugi::xml_node node = actions.append_child("Action");
            node.append_attribute("Name") = a.name;
            node.append_attribute("Caption") = a.caption;
        }
        std::ostringstream out;
        doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
        TableActions = FromUtf8(out.str());
    });
}

// The action name is checked before any connection is made. The test line goes through a
// connection of its own.
bool TVontel1C30::DoAdditionalAction(const Text& ActionName)
{
    return Run([&] {
        if (In(ActionName, "ActionName") != kActions[0].name)
            throw PackageError("Неизвестное действие: " + Quote(ActionName));
        std::unique_ptr<Vontel> driver = Connect();
        driver->setStringForPrinting(FromUtf8(kTestLine));
        Check(*driver, driver->PrintString());
        driver->Disconnect();
    });
}

// Reads RNM, the storage serial number and the VATIN from row 1 of the registration table. The
// register counts as fiscal exactly when the RNM is not empty.
bool TVontel1C30::GetDataKKT(const Text& DeviceID, Text& TableParametersKKT)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        // The lookup sets the table and field numbers itself. They are set again here, together
        // with row 1, before ReadTable.
        auto field = [&d](std::string_view name) {
            const Integer number = FieldNumber(d, kRegistrationTable, name);
            d.setTableNumber(kRegistrationTable);
            d.setRowNumber(1);
            d.setFieldNumber(number);
            Check(d, d.ReadTable());
            return U8(d.ValueOfFieldString());
        };
        const std::string rnm = field("РНМ");
        const std::string fnSerial = field("Заводской номер ФН");
        const std::string vatin = field("ИНН");
        Check(d, d.GetECRStatus());
        TableParametersKKT = FromUtf8(onec::AttributesDocument(
            "TableParametersKKT", {{"KKTNumber", rnm},
                                   {"KKTSerialNumber", U8(d.SerialNumber())},
                                   {"FirmwareVersion", U8(d.ECRSoftVersion())},
                                   {"Fiscal", rnm.empty() ? "false" : "true"},
                                   {"FFDVersionFN", "1.2"},
                                   {"FFDVersionKKT", "1.2"},
                                   {"FNSerialNumber", fnSerial},
                                   {"DocumentNumber", Dec(d.OpenDocumentNumber())},
                                   {"OrganizationVATIN", vatin}}));
    });
}

// Only types 1 to 3 are accepted. Type 3 clears the storage serial number; types 1 and 2 both
// write the registration fields. The package is parsed before the register is asked anything, and
// a missing attribute reads as an empty text.
bool TVontel1C30::OperationFN(const Text& DeviceID, Integer OperationType, const Text& ParametersFiscal)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        if (OperationType < 1 || OperationType > 3)
            throw PackageError("Неверный тип операции с ФН: " + Dec(OperationType));
        const auto values = onec::ParseFiscalParameters(In(ParametersFiscal, "ParametersFiscal"));
        Check(d, d.GetECRStatus());
        // Mode 4 is the only mode in which the message allows the operation: a closed shift.
        if (d.ECRMode() != 4)
            throw OperationError(kNotAllowedNow, "Операция с ФН возможна только при закрытой смене");
        auto value = [&values](const char* name) {
            auto it = values.find(name);
            return it == values.end() ? std::string() : it->second;
        };
        auto write = [&d](std::string_view name, const std::string& text) {
            const Integer field = FieldNumber(d, kRegistrationTable, name);
            d.setTableNumber(kRegistrationTable);
            d.setRowNumber(1);
            d.setFieldNumber(field);
            d.setValueOfFieldString(FromUtf8(text));
            Check(d, d.WriteTable());
        };
        SendCashier(d, value("CashierName"), value("CashierVATIN"));
        if (OperationType == 3) {
            // Closing the fiscal storage: the register no longer has one.
            write("Заводской номер ФН", "");
            return;
        }
        // Only these two values are required. The name, address and place of settlement are
        // written even when they are empty.
        if (value("OrganizationVATIN").empty() || value("KKTNumber").empty())
            throw PackageError("Не указаны ИНН организации или регистрационный номер ККТ");
        write("ИНН", value("OrganizationVATIN"));
        write("РНМ", value("KKTNumber"));
        write("Пользователь", value("OrganizationName"));
        write("Адрес расчетов", value("AddressSettle"));
        write("Место расчетов", value("PlaceSettle"));
    });
}

// The package is parsed before the port is taken, so a malformed package never holds the port. The
// hold ends with the lambda, after ShiftAnswer, or during unwinding if a command fails.
bool TVontel1C30::OpenShift(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        const onec::Cashier cashier = onec::ParseInputParameters(In(InputParameters, "InputParameters"));
        const PortHold hold(d, FPortWait, FLogger, "OpenShift");
        Check(d, hold.Code());
        SendCashier(d, cashier.name, cashier.vatin);
        Check(d, d.FNOpenSession());
        OutputParameters = FromUtf8(ShiftAnswer(d));
    });
}

bool TVontel1C30::CloseShift(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        const onec::Cashier cashier = onec::ParseInputParameters(In(InputParameters, "InputParameters"));
        const PortHold hold(d, FPortWait, FLogger, "CloseShift");
        Check(d, hold.Code());
        SendCashier(d, cashier.name, cashier.vatin);
        Check(d, d.FNCloseSession());
        OutputParameters = FromUtf8(ShiftAnswer(d));
    });
}

// Every check that needs no register runs before the port is taken. Overpayment is allowed;
// underpayment is not. Example: items of 1000000 and 500000 ten-thousandths need payments of at
// least 1500000.
bool TVontel1C30::ProcessCheck(const Text& DeviceID, bool Electronically, const Text& CheckPackage,
                               Text& DocumentOutputParameters)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        const onec::CheckPackage check = onec::ParseCheckPackage(In(CheckPackage, "CheckPackage"));
        Currency total = 0;
        for (const onec::Position& p : check.positions) {
            // Text positions add nothing to the total. An overflowing sum is refused rather than
            // allowed to wrap.
            if (p.item && __builtin_add_overflow(total, p.item->amount, &total))
                throw PackageError("Сумма чека вне допустимого диапазона");
        }
        // A receipt of text lines only, or one whose item amounts sum to zero or less, is refused.
        if (total <= 0)
            throw PackageError("В чеке нет товаров");
        if (check.payments.Total() < total)
            throw PackageError("Сумма оплаты меньше суммы чека");
        if (Electronically && check.customerContact.empty())
            throw PackageError("Для электронного чека не указан адрес покупателя");

        const PortHold hold(d, FPortWait, FLogger, "ProcessCheck");
        Check(d, hold.Code());
        CancelLeftReceipt(d, "ProcessCheck");
        SendCashier(d, check.cashier.name, check.cashier.vatin);
        if (Electronically) {
            d.setTagNumber(1008);
            d.setTagType(7);
            d.setTagValueStr(FromUtf8(check.customerContact));
            Check(d, d.FNSendTag());
        }
        try {
            for (const onec::Position& p : check.positions) {
                if (p.item) {
                    const onec::FiscalString& item = *p.item;
                    d.setCheckType(static_cast<Integer>(check.operation));
                    d.setQuantity(item.quantity);
                    d.setPrice(item.price);
                    d.setSumm1(item.amount);
                    d.setTax1(item.tax);
                    d.setDepartment(item.department);
                    d.setPaymentTypeSign(item.paymentMethod);
                    d.setPaymentItemSign(item.calculationSubject);
                    d.setStringForPrinting(FromUtf8(item.name));
                    Check(d, d.FNOperation());
                } else if (!Electronically) {
                    d.setStringForPrinting(FromUtf8(p.text));
                    Check(d, d.PrintString());
                }
            }
            d.setSumm1(check.payments.cash);
            d.setSumm2(check.payments.electronic);
            d.setSumm3(check.payments.prePayment);
            d.setSumm4(check.payments.postPayment);
            d.setSumm5(check.payments.barter);
            // The tax system is sent as a single bit. Variant 0 gives 1 and variant 2 gives 4.
            d.setTaxType(1 << check.taxVariant);
            d.setStringForPrinting(Text());
            Check(d, d.FNCloseCheckEx());
        } catch (...) {
            // A receipt left open would block the register; the first error is the one reported.
            d.CancelCheck();
            throw;
        }
        DocumentOutputParameters = FromUtf8(DocumentAnswer(d, "DocumentOutputParameters"));
    });
}

// Unlike ProcessCheck, this does no amount checks of its own before taking the port. Parsing the
// package is the only check.
bool TVontel1C30::ProcessCorrectionCheck(const Text& DeviceID, const Text& CheckPackage,
                                         Text& DocumentOutputParameters)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        const onec::CorrectionPackage c = onec::ParseCorrectionPackage(In(CheckPackage, "CheckPackage"));
        const PortHold hold(d, FPortWait, FLogger, "ProcessCorrectionCheck");
        Check(d, hold.Code());
        CancelLeftReceipt(d, "ProcessCorrectionCheck");
        SendCashier(d, c.cashier.name, c.cashier.vatin);
        d.setCorrectionType(c.correctionType);
        d.setCalculationSign(static_cast<Integer>(c.operation));
        d.setSumm1(c.payments.cash);
        d.setSumm2(c.payments.electronic);
        d.setSumm3(c.payments.prePayment);
        d.setSumm4(c.payments.postPayment);
        d.setSumm5(c.payments.barter);
        d.setTax1(c.tax);
        d.setTaxType(1 << c.taxVariant);
        Check(d, d.FNBuildCorrectionReceipt());
        DocumentOutputParameters = FromUtf8(DocumentAnswer(d, "DocumentOutputParameters"));
    });
}

// Unlike the receipt methods, it does not cancel a receipt another program left open. The lines
// are printed one by one, and the first failure stops the rest.
bool TVontel1C30::PrintTextDocument(const Text& DeviceID, const Text& DocumentPackage)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        const std::vector<std::string> lines = onec::ParseTextDocument(In(DocumentPackage, "DocumentPackage"));
        const PortHold hold(d, FPortWait, FLogger, "PrintTextDocument");
        Check(d, hold.Code());
        for (const std::string& line : lines) {
            d.setStringForPrinting(FromUtf8(line));
            Check(d, d.PrintString());
        }
    });
}

bool TVontel1C30::CashInOutcome(const Text& DeviceID, const Text& InputParameters, double Amount)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        const onec::Cashier cashier = onec::ParseInputParameters(In(InputParameters, "InputParameters"));
        // This refuses both zero and NaN, since neither compares greater or less than zero.
        if (!(Amount > 0 || Amount < 0))
            throw PackageError("Не указана сумма внесения или выемки");
        if (!CurrencyInRange(Amount))
            throw PackageError("Сумма внесения или выемки вне допустимого диапазона");
        const PortHold hold(d, FPortWait, FLogger, "CashInOutcome");
        Check(d, hold.Code());
        SendCashier(d, cashier.name, cashier.vatin);
        // The sign of Amount picks the command, and the register gets the absolute value. Example:
        // -150.5 runs CashOutcome with 150.5 converted by CurrencyFromDouble.
        d.setSumm1(CurrencyFromDouble(Amount > 0 ? Amount : -Amount));
        Check(d, Amount > 0 ? d.CashIncome() : d.CashOutcome());
    });
}

bool TVontel1C30::PrintXReport(const Text& DeviceID, const Text& InputParameters)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        const onec::Cashier cashier = onec::ParseInputParameters(In(InputParameters, "InputParameters"));
        const PortHold hold(d, FPortWait, FLogger, "PrintXReport");
        Check(d, hold.Code());
        SendCashier(d, cashier.name, cashier.vatin);
        Check(d, d.PrintReportWithoutCleaning());
    });
}

// The number has to parse whole and be positive: "0", "-3" and "12a" are refused before the
// register is asked.
bool TVontel1C30::PrintCheckCopy(const Text& DeviceID, const Text& CheckNumber)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        const std::optional<Integer> number = ParseInteger(In(CheckNumber, "CheckNumber"));
        if (!number || *number <= 0)
            throw PackageError("Неверный номер чека: " + Quote(CheckNumber));
        d.setDocumentNumber(*number);
        Check(d, d.RepeatDocument());
    });
}

// InputParameters is parsed only so that a malformed package is refused; the cashier is not used.
// No port hold is taken for this status read.
bool TVontel1C30::GetCurrentStatus(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        onec::ParseInputParameters(In(InputParameters, "InputParameters"));
        OutputParameters = FromUtf8(ShiftAnswer(d));
    });
}

// The cashier is sent and the report is built without a port hold. The answer carries the report's
// document number and fiscal sign.
bool TVontel1C30::ReportCurrentStatusOfSettlements(const Text& DeviceID, const Text& InputParameters,
                                                   Text& OutputParameters)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        const onec::Cashier cashier = onec::ParseInputParameters(In(InputParameters, "InputParameters"));
        SendCashier(d, cashier.name, cashier.vatin);
        Check(d, d.FNBuildCalculationStateReport());
        OutputParameters = FromUtf8(DocumentAnswer(d, "OutputParameters"));
    });
}

bool TVontel1C30::OpenCashDrawer(const Text& DeviceID)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        Check(d, d.OpenDrawer());
    });
}

bool TVontel1C30::GetLineLength(const Text& DeviceID, Integer& LineLength)
{
    return Run([&] {
        Vontel& d = *DeviceFor(DeviceID).driver;
        // Model parameter 24: characters of font 1, the receipt's font.
        d.setModelParamNumber(24);
        Check(d, d.ReadModelParamValue());
        LineLength = ToInteger(d.ModelParamValue());
    });
}

// Opening again while a session is open starts it over, dropping every recorded check.
bool TVontel1C30::OpenSessionRegistrationKM(const Text& DeviceID)
{
    return Run([&] {
        Device& device = DeviceFor(DeviceID);
        device.markingSession = true;
        device.markingChecks.clear();
        device.lastMarkingGuid.clear();
    });
}

bool TVontel1C30::CloseSessionRegistrationKM(const Text& DeviceID)
{
    return Run([&] {
        Device& device = DeviceFor(DeviceID);
        if (!device.markingSession)
            throw OperationError(kNotAllowedNow, "Сессия регистрации кодов маркировки не открыта");
        device.markingSession = false;
        device.markingChecks.clear();
        device.lastMarkingGuid.clear();
    });
}

// A check made again under the same GUID replaces the earlier one. The GUID becomes the last
// request, which GetProcessingKMResult reports.
bool TVontel1C30::RequestKM(const Text& DeviceID, const Text& RequestKM, Text& RequestKMResult)
{
    return Run([&] {
        Device& device = DeviceFor(DeviceID);
        if (!device.markingSession)
            throw OperationError(kNotAllowedNow, "Сессия регистрации кодов маркировки не открыта");
        const onec::MarkingRequest request = onec::ParseMarkingRequest(In(RequestKM, "RequestKM"));
        Vontel& d = *device.driver;
        d.setBarCode(FromUtf8(request.markingCode));
        d.setItemStatus(request.plannedStatus);
        Check(d, d.FNCheckItemBarcode());
        // The register's local result is kept, so GetProcessingKMResult can report it later
        // without asking the register again.
        MarkingCheck check{request.guid, true, d.CheckItemLocalResult()};
        device.markingChecks[request.guid] = check;
        device.lastMarkingGuid = request.guid;
        RequestKMResult = FromUtf8(onec::AttributesDocument(
            "RequestKMResult", {{"Checking", "true"}, {"CheckingResult", LocalCheckPositive(check.localResult) ? "true" : "false"}}));
    });
}

// Reports only the last request. After ConfirmKM erases that request, this call fails until
// RequestKM is called again. StatusInfo is 1 for a good local check and 2 otherwise.
bool TVontel1C30::GetProcessingKMResult(const Text& DeviceID, Text& ProcessingKMResult, Integer& RequestStatus)
{
    return Run([&] {
        Device& device = DeviceFor(DeviceID);
        auto it = device.markingChecks.find(device.lastMarkingGuid);
        if (it == device.markingChecks.end())
            throw OperationError(kNotAllowedNow, "Нет запросов кодов маркировки");
        const MarkingCheck& check = it->second;
        // 0: the result is there.
        RequestStatus = 0;
        ProcessingKMResult = FromUtf8(onec::AttributesDocument(
            "ProcessingKMResult", {{"GUID", check.guid},
                                   {"Result", LocalCheckPositive(check.localResult) ? "true" : "false"},
                                   {"ResultCode", Dec(check.localResult)},
                                   {"StatusInfo", LocalCheckPositive(check.localResult) ? "1" : "2"},
                                   {"HandleCode", "0"}}));
    });
}

// The GUID is looked up before the type is checked. 0 accepts the code and 1 declines it. The
// check is erased only after the register accepts the command, so a failed confirmation can be
// sent again.
bool TVontel1C30::ConfirmKM(const Text& DeviceID, const Text& RequestGUID, Integer ConfirmationType)
{
    return Run([&] {
        Device& device = DeviceFor(DeviceID);
        auto it = device.markingChecks.find(In(RequestGUID, "RequestGUID"));
        if (it == device.markingChecks.end())
            throw OperationError(kNotAllowedNow, "Неизвестный запрос кода маркировки: " + Quote(RequestGUID));
        if (ConfirmationType != 0 && ConfirmationType != 1)
            throw PackageError("Неверный тип подтверждения: " + Dec(ConfirmationType));
        Vontel& d = *device.driver;
        Check(d, ConfirmationType == 0 ? d.FNAcceptMarkingCode() : d.FNDeclineMarkingCode());
        device.markingChecks.erase(it);
    });
}

std::unique_ptr<IVontel1C30> CreateVontel1C30() { return std::make_unique<TVontel1C30>(); }

} // namespace vontel
