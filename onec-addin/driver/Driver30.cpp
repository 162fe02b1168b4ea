/*
 * Wraps a vontel::IVontel1C30 created on first use by the injected factory, forwarding each host
 * call to it with the same arguments and returning its result. Most calls first write a debug line
 * with the method name and device ID, and SetParameter logs a masked value. When no driver object
 * can be made, GetDescription still answers with a fallback XML description built here, while the
 * forwarding calls throw a runtime_error carrying kNoDriver.
 */
#include "Driver30.h"

#include "LogFile.h"
#include "LogMask.h"
#include "Utf8.h"

#include <pugixml.hpp>

#include <sstream>
#include <stdexcept>

namespace pindrel {

namespace {

// Message of the runtime_error that Driver throws when creation fails.
constexpr const char* kNoDriver = "Объект драйвера не установлен";

// Converts the host's UTF-16 text to UTF-8 for logging and masking.
std::string U8(const Text& text) { return common::Utf16ToUtf8(text); }

} // namespace

// Builds a DriverDescription element with an XML declaration and attributes taken from
// TFallbackDescription, marking the main driver as not installed and logging as off. The document
// is saved with two-space indentation in UTF-8.
std::string FallbackDriverDescription()
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("DriverDescription");
    const std::pair<const char*, const char*> attributes[] = {
        {"Name", TFallbackDescription::Name},
        {"Description", TFallbackDescription::Name},
        {"EquipmentType", "KKT"},
        {"IntegrationComponent", "true"},
        {"MainDriverInstalled", "false"},
        {"DriverVersion", TFallbackDescription::DriverVersion},
        {"IntegrationComponentVersion", TFallbackDescription::IntegrationComponentVersion},
        {"DownloadURL", TFallbackDescription::DownloadURL},
        {"LogIsEnabled", "false"},
        {"LogPath", ""},
    };
    // Attributes are appended in array order, so the XML keeps this order.
    for (const auto& [name, value] : attributes)
        root.append_attribute(name) = value;
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

TDriver30::TDriver30(const TVariantSettings& settings, vontel::Vontel1C30Factory factory)
    : FSettings(settings)
    , FFactory(std::move(factory))
{
}

vontel::IVontel1C30& TDriver30::Driver()
{
    // Creation is tried on every call until it succeeds; a failure is not remembered, so a later
    // call runs the factory again.
    if (!FDriver) {
        std::unique_ptr<vontel::IVontel1C30> created;
        try {
            // An empty factory leaves created null and ends in the same error as a failed one.
            if (FFactory)
                created = FFactory();
        } catch (const std::exception& e) {
            // A std::exception from the factory is logged and replaced by the kNoDriver error;
            // exceptions of other types pass through unlogged.
            FLogger.Error("Create", &e);
        }
        if (!created)
            throw std::runtime_error(kNoDriver);
        // Stored only after a non-null result, so FDriver is either null or the created object.
        FDriver = std::move(created);
    }
    return *FDriver;
}

bool TDriver30::TryDriver() noexcept
{
    // Swallows every exception from Driver, including non-standard ones, so GetDescription can
    // pick the fallback without throwing.
    try {
        Driver();
        return true;
    } catch (...) {
        return false;
    }
}

int32_t TDriver30::lo_FormatVersion() { return Driver().lo_FormatVersion(); }

void TDriver30::set_lo_FormatVersion(int32_t value) { Driver().set_lo_FormatVersion(value); }

void TDriver30::LogDevice(std::string_view method, const Text& DeviceID) const
{
    // Writes "method DeviceID" at debug level; it does not log the other arguments.
    FLogger.Debug(method, " ", DeviceID);
}

int32_t TDriver30::GetInterfaceRevision() { return Driver().GetInterfaceRevision(); }

bool TDriver30::GetDescription(Text& DriverDescription)
{
    if (TryDriver()) {
        // The format version from settings is set on the driver each time a description is
        // requested, just before asking for it.
        set_lo_FormatVersion(FSettings.DriverDescriptionFormatVersion);
        return Driver().GetDescription(DriverDescription);
    }
    // Without a driver the host still gets a description and a true result.
    DriverDescription = common::Utf8ToUtf16(FallbackDriverDescription());
    return true;
}

// Like the other forwarders, this throws the kNoDriver error instead of returning a code when no
// driver can be created.
int32_t TDriver30::GetLastError(Text& ErrorDescription) { return Driver().GetLastError(ErrorDescription); }

bool TDriver30::GetParameters(Text& TableParameters) { return Driver().GetParameters(TableParameters); }

bool TDriver30::SetParameter(const Text& Name, const Text& Value)
{
    const std::string name = U8(Name);
    // Masked here, where the value's extent is known: the host's text may hold quotes, commas and
    // anything else that the log's own rule would take for the value's end.
    const std::string value = common::MaskedValue(name, U8(Value));
    FLogger.Debug("SetParameter: " + name + " = " + value);
    // The masked pair goes to both the instance logger and the shared log file.
    common::GetLogFile().Debug(name + " " + value);
    // The driver receives the original Name and Value; only the logged copies are masked.
    return Driver().SetParameter(Name, Value);
}

bool TDriver30::Open(Text& DeviceID)
{
    FLogger.Debug("Open");
    return Driver().Open(DeviceID);
}

bool TDriver30::Close(const Text& DeviceID)
{
    FLogger.Debug("Close: ", DeviceID);
    return Driver().Close(DeviceID);
}

bool TDriver30::DeviceTest(Text& Description, Text& DemoModeIsActivated)
{
    return Driver().DeviceTest(Description, DemoModeIsActivated);
}

bool TDriver30::GetAdditionalActions(Text& TableActions) { return Driver().GetAdditionalActions(TableActions); }

bool TDriver30::DoAdditionalAction(const Text& ActionName)
{
    FLogger.Debug("DoAdditionalAction ", ActionName);
    return Driver().DoAdditionalAction(ActionName);
}

bool TDriver30::GetDataKKT(const Text& DeviceID, Text& TableParametersKKT)
{
    LogDevice("GetDataKKT", DeviceID);
    return Driver().GetDataKKT(DeviceID, TableParametersKKT);
}

bool TDriver30::OperationFN(const Text& DeviceID, int32_t OperationType, const Text& ParametersFiscal)
{
    LogDevice("OperationFN", DeviceID);
    return Driver().OperationFN(DeviceID, OperationType, ParametersFiscal);
}

bool TDriver30::OpenShift(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters)
{
    LogDevice("OpenShift", DeviceID);
    return Driver().OpenShift(DeviceID, InputParameters, OutputParameters);
}

bool TDriver30::CloseShift(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters)
{
    LogDevice("CloseShift", DeviceID);
    return Driver().CloseShift(DeviceID, InputParameters, OutputParameters);
}

bool TDriver30::ProcessCheck(const Text& DeviceID, bool Electronically, const Text& CheckPackage,
                             Text& DocumentOutputParameters)
{
    LogDevice("ProcessCheck", DeviceID);
    return Driver().ProcessCheck(DeviceID, Electronically, CheckPackage, DocumentOutputParameters);
}

bool TDriver30::ProcessCorrectionCheck(const Text& DeviceID, const Text& CheckPackage, Text& DocumentOutputParameters)
{
    LogDevice("ProcessCorrectionCheck", DeviceID);
    return Driver().ProcessCorrectionCheck(DeviceID, CheckPackage, DocumentOutputParameters);
}

bool TDriver30::PrintTextDocument(const Text& DeviceID, const Text& DocumentPackage)
{
    LogDevice("PrintTextDocument", DeviceID);
    return Driver().PrintTextDocument(DeviceID, DocumentPackage);
}

bool TDriver30::CashInOutcome(const Text& DeviceID, const Text& InputParameters, double Amount)
{
    LogDevice("CashInOutcome", DeviceID);
    return Driver().CashInOutcome(DeviceID, InputParameters, Amount);
}

bool TDriver30::PrintXReport(const Text& DeviceID, const Text& InputParameters)
{
    LogDevice("PrintXReport", DeviceID);
    return Driver().PrintXReport(DeviceID, InputParameters);
}

bool TDriver30::PrintCheckCopy(const Text& DeviceID, const Text& CheckNumber)
{
    // Logs the check number as well, which LogDevice would not.
    FLogger.Debug("PrintCheckCopy ", DeviceID, ", ", CheckNumber);
    return Driver().PrintCheckCopy(DeviceID, CheckNumber);
}

bool TDriver30::GetCurrentStatus(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters)
{
    LogDevice("GetCurrentStatus", DeviceID);
    return Driver().GetCurrentStatus(DeviceID, InputParameters, OutputParameters);
}

bool TDriver30::ReportCurrentStatusOfSettlements(const Text& DeviceID, const Text& InputParameters,
                                                 Text& OutputParameters)
{
    LogDevice("ReportCurrentStatusOfSettlements", DeviceID);
    return Driver().ReportCurrentStatusOfSettlements(DeviceID, InputParameters, OutputParameters);
}

bool TDriver30::OpenCashDrawer(const Text& DeviceID)
{
    LogDevice("OpenCashDrawer", DeviceID);
    return Driver().OpenCashDrawer(DeviceID);
}

bool TDriver30::GetLineLength(const Text& DeviceID, int32_t& LineLength)
{
    LogDevice("GetLineLength", DeviceID);
    return Driver().GetLineLength(DeviceID, LineLength);
}

// These KM calls are forwarded without any log line.
bool TDriver30::OpenSessionRegistrationKM(const Text& DeviceID) { return Driver().OpenSessionRegistrationKM(DeviceID); }

bool TDriver30::CloseSessionRegistrationKM(const Text& DeviceID)
{
    return Driver().CloseSessionRegistrationKM(DeviceID);
}

bool TDriver30::RequestKM(const Text& DeviceID, const Text& RequestKM, Text& RequestKMResult)
{
    return Driver().RequestKM(DeviceID, RequestKM, RequestKMResult);
}

bool TDriver30::GetProcessingKMResult(const Text& DeviceID, Text& ProcessingKMResult, int32_t& RequestStatus)
{
    return Driver().GetProcessingKMResult(DeviceID, ProcessingKMResult, RequestStatus);
}

bool TDriver30::ConfirmKM(const Text& DeviceID, const Text& RequestGUID, int32_t ConfirmationType)
{
    return Driver().ConfirmKM(DeviceID, RequestGUID, ConfirmationType);
}

} // namespace pindrel
