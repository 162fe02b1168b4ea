#pragma once
// The driver's 1C class behind the add-in: created on first use, its format version set as the
// build asks, every call logged.
#include "IVontel1C30.h"
#include "Logger.h"
#include "VariantSettings.h"

#include <memory>
#include <string>

namespace pindrel {

using vontel::Text;

// The title, version and download page that the description gives when there is no driver.
struct TFallbackDescription {
    static constexpr const char* Name = "Лорвик: Драйвер ККТ Vontel с передачей данных в ОФД";
    static constexpr const char* DriverVersion = "1.0";
    static constexpr const char* IntegrationComponentVersion = "1.0";
    static constexpr const char* DownloadURL = "https://lorvik.example/vontel/download";
};

// The XML description given when the driver cannot be created.
std::string FallbackDriverDescription();

class TDriver30 {
public:
    TDriver30(const TVariantSettings& settings, vontel::Vontel1C30Factory factory);

    // The driver's class, created on first use; raises "Объект драйвера не установлен" when it cannot be.
    vontel::IVontel1C30& Driver();
    // True when the class exists or could be created now.
    bool TryDriver() noexcept;

    int32_t lo_FormatVersion();
    void set_lo_FormatVersion(int32_t value);

    int32_t GetInterfaceRevision();
    bool GetDescription(Text& DriverDescription);
    int32_t GetLastError(Text& ErrorDescription);
    bool GetParameters(Text& TableParameters);
    bool SetParameter(const Text& Name, const Text& Value);
    bool Open(Text& DeviceID);
    bool Close(const Text& DeviceID);
    bool DeviceTest(Text& Description, Text& DemoModeIsActivated);
    bool GetAdditionalActions(Text& TableActions);
    bool DoAdditionalAction(const Text& ActionName);
    bool GetDataKKT(const Text& DeviceID, Text& TableParametersKKT);
    bool OperationFN(const Text& DeviceID, int32_t OperationType, const Text& ParametersFiscal);
    bool OpenShift(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters);
    bool CloseShift(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters);
    bool ProcessCheck(const Text& DeviceID, bool Electronically, const Text& CheckPackage,
                      Text& DocumentOutputParameters);
    bool ProcessCorrectionCheck(const Text& DeviceID, const Text& CheckPackage, Text& DocumentOutputParameters);
    bool PrintTextDocument(const Text& DeviceID, const Text& DocumentPackage);
    bool CashInOutcome(const Text& DeviceID, const Text& InputParameters, double Amount);
    bool PrintXReport(const Text& DeviceID, const Text& InputParameters);
    bool PrintCheckCopy(const Text& DeviceID, const Text& CheckNumber);
    bool GetCurrentStatus(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters);
    bool ReportCurrentStatusOfSettlements(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters);
    bool OpenCashDrawer(const Text& DeviceID);
    bool GetLineLength(const Text& DeviceID, int32_t& LineLength);
    bool OpenSessionRegistrationKM(const Text& DeviceID);
    bool CloseSessionRegistrationKM(const Text& DeviceID);
    bool RequestKM(const Text& DeviceID, const Text& RequestKM, Text& RequestKMResult);
    bool GetProcessingKMResult(const Text& DeviceID, Text& ProcessingKMResult, int32_t& RequestStatus);
    bool ConfirmKM(const Text& DeviceID, const Text& RequestGUID, int32_t ConfirmationType);

private:
    // The debug line "<method> <DeviceID>" that most device operations write first.
    void LogDevice(std::string_view method, const Text& DeviceID) const;

    const TVariantSettings& FSettings;
    vontel::Vontel1C30Factory FFactory;
    std::unique_ptr<vontel::IVontel1C30> FDriver;
    common::TLogger FLogger{"TDriver30"};
};

} // namespace pindrel
