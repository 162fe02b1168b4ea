#pragma once
// The driver's class for 1C:Enterprise: the 29 operations of the equipment-driver interface over the
// same core as the driver object. Packages and answers are XML texts; DeviceID names an open device.
#include "Value.h"

#include <functional>
#include <memory>

namespace vontel {

// The code GetLastError reports for an input the class refuses (a package, a text).
inline constexpr Integer kInputRefused = -20;

class IVontel1C30 {
public:
    virtual ~IVontel1C30() = default;

    // Version of the answer formats; packages are read and written in this version.
    virtual Integer lo_FormatVersion() const = 0;
    virtual void set_lo_FormatVersion(Integer value) = 0;

    virtual Integer GetInterfaceRevision() = 0;
    virtual bool GetDescription(Text& DriverDescription) = 0;
    virtual Integer GetLastError(Text& ErrorDescription) = 0;
    virtual bool GetParameters(Text& TableParameters) = 0;
    virtual bool SetParameter(const Text& Name, const Text& Value) = 0;
    virtual bool Open(Text& DeviceID) = 0;
    virtual bool Close(const Text& DeviceID) = 0;
    virtual bool DeviceTest(Text& Description, Text& DemoModeIsActivated) = 0;
    virtual bool GetAdditionalActions(Text& TableActions) = 0;
    virtual bool DoAdditionalAction(const Text& ActionName) = 0;
    virtual bool GetDataKKT(const Text& DeviceID, Text& TableParametersKKT) = 0;
    virtual bool OperationFN(const Text& DeviceID, Integer OperationType, const Text& ParametersFiscal) = 0;
    virtual bool OpenShift(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters) = 0;
    virtual bool CloseShift(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters) = 0;
    virtual bool ProcessCheck(const Text& DeviceID, bool Electronically, const Text& CheckPackage,
                              Text& DocumentOutputParameters)
        = 0;
    virtual bool ProcessCorrectionCheck(const Text& DeviceID, const Text& CheckPackage, Text& DocumentOutputParameters)
        = 0;
    virtual bool PrintTextDocument(const Text& DeviceID, const Text& DocumentPackage) = 0;
    virtual bool CashInOutcome(const Text& DeviceID, const Text& InputParameters, double Amount) = 0;
    virtual bool PrintXReport(const Text& DeviceID, const Text& InputParameters) = 0;
    virtual bool PrintCheckCopy(const Text& DeviceID, const Text& CheckNumber) = 0;
    virtual bool GetCurrentStatus(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters) = 0;
    virtual bool ReportCurrentStatusOfSettlements(const Text& DeviceID, const Text& InputParameters,
                                                  Text& OutputParameters)
        = 0;
    virtual bool OpenCashDrawer(const Text& DeviceID) = 0;
    virtual bool GetLineLength(const Text& DeviceID, Integer& LineLength) = 0;
    virtual bool OpenSessionRegistrationKM(const Text& DeviceID) = 0;
    virtual bool CloseSessionRegistrationKM(const Text& DeviceID) = 0;
    virtual bool RequestKM(const Text& DeviceID, const Text& RequestKM, Text& RequestKMResult) = 0;
    virtual bool GetProcessingKMResult(const Text& DeviceID, Text& ProcessingKMResult, Integer& RequestStatus) = 0;
    virtual bool ConfirmKM(const Text& DeviceID, const Text& RequestGUID, Integer ConfirmationType) = 0;
};

// Creates the class; raises when the driver cannot be created.
using Vontel1C30Factory = std::function<std::unique_ptr<IVontel1C30>()>;

} // namespace vontel
