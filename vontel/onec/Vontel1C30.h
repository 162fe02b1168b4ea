#pragma once
// The driver's class for 1C:Enterprise over the driver object: each operation parses its package,
// runs the driver's methods on the device opened under DeviceID and answers in XML. A document
// (receipt, correction, cash in or out, text, shift, X report) holds the register's port lock from
// its first command to its last (PortHold.h), so its commands and another program's never mix.
#include "IVontel1C30.h"
#include "Logger.h"
#include "Vontel.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vontel {

class TVontel1C30 final : public IVontel1C30 {
public:
    // Makes the driver object of a device; tests pin a link on it.
    using DeviceFactory = std::function<std::unique_ptr<Vontel>()>;

    explicit TVontel1C30(DeviceFactory factory = nullptr);
    ~TVontel1C30() override;

    // How long a document waits for a port another program holds (the driver's wait; tests shorten it).
    void SetPortWait(std::chrono::milliseconds wait) { FPortWait = wait; }

    Integer lo_FormatVersion() const override { return FFormatVersion; }
    void set_lo_FormatVersion(Integer value) override { FFormatVersion = value; }

    Integer GetInterfaceRevision() override;
    bool GetDescription(Text& DriverDescription) override;
    Integer GetLastError(Text& ErrorDescription) override;
    bool GetParameters(Text& TableParameters) override;
    bool SetParameter(const Text& Name, const Text& Value) override;
    bool Open(Text& DeviceID) override;
    bool Close(const Text& DeviceID) override;
    bool DeviceTest(Text& Description, Text& DemoModeIsActivated) override;
    bool GetAdditionalActions(Text& TableActions) override;
    bool DoAdditionalAction(const Text& ActionName) override;
    bool GetDataKKT(const Text& DeviceID, Text& TableParametersKKT) override;
    bool OperationFN(const Text& DeviceID, Integer OperationType, const Text& ParametersFiscal) override;
    bool OpenShift(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters) override;
    bool CloseShift(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters) override;
    bool ProcessCheck(const Text& DeviceID, bool Electronically, const Text& CheckPackage,
                      Text& DocumentOutputParameters) override;
    bool ProcessCorrectionCheck(const Text& DeviceID, const Text& CheckPackage, Text& DocumentOutputParameters) override;
    bool PrintTextDocument(const Text& DeviceID, const Text& DocumentPackage) override;
    bool CashInOutcome(const Text& DeviceID, const Text& InputParameters, double Amount) override;
    bool PrintXReport(const Text& DeviceID, const Text& InputParameters) override;
    bool PrintCheckCopy(const Text& DeviceID, const Text& CheckNumber) override;
    bool GetCurrentStatus(const Text& DeviceID, const Text& InputParameters, Text& OutputParameters) override;
    bool ReportCurrentStatusOfSettlements(const Text& DeviceID, const Text& InputParameters,
                                          Text& OutputParameters) override;
    bool OpenCashDrawer(const Text& DeviceID) override;
    bool GetLineLength(const Text& DeviceID, Integer& LineLength) override;
    bool OpenSessionRegistrationKM(const Text& DeviceID) override;
    bool CloseSessionRegistrationKM(const Text& DeviceID) override;
    bool RequestKM(const Text& DeviceID, const Text& RequestKM, Text& RequestKMResult) override;
    bool GetProcessingKMResult(const Text& DeviceID, Text& ProcessingKMResult, Integer& RequestStatus) override;
    bool ConfirmKM(const Text& DeviceID, const Text& RequestGUID, Integer ConfirmationType) override;

private:
    struct MarkingCheck {
        std::string guid;
        bool checked = false; // the register answered
        Integer localResult = 0;
    };
    struct Device {
        std::unique_ptr<Vontel> driver;
        bool markingSession = false;
        std::map<std::string, MarkingCheck> markingChecks;
        std::string lastMarkingGuid;
    };

    // Runs an operation: its exceptions and error codes become False and the last error.
    bool Run(const std::function<void()>& operation);
    Device& DeviceFor(const Text& id);
    // A connected driver object with the settings of SetParameter.
    std::unique_ptr<Vontel> Connect();
    // Raises the driver's error when a method did not succeed.
    static void Check(Vontel& driver, Integer code);
    // A receipt someone left open when one of ours begins, with the port lock ours: its program
    // ended or does not lock the port. It is cancelled, never added to or closed, and logged.
    void CancelLeftReceipt(Vontel& driver, std::string_view method);
    // Sends the cashier's name (tag 1021) and INN (tag 1203) ahead of a document.
    static void SendCashier(Vontel& driver, const std::string& name, const std::string& vatin);
    // The document answer after a fiscal document.
    std::string DocumentAnswer(Vontel& driver, std::string_view root);
    std::string ShiftAnswer(Vontel& driver);

    DeviceFactory FFactory;
    std::chrono::milliseconds FPortWait{kAnswerWait};
    common::TLogger FLogger{"TVontel1C30"};
    std::map<std::string, std::string> FParameters;
    std::map<Text, Device> FDevices;
    int FNextDevice = 1;
    Integer FFormatVersion = 30;
    Integer FLastError = 0;
    Text FLastErrorText;
};

// The class as the add-in creates it; raises when the driver cannot be created.
std::unique_ptr<IVontel1C30> CreateVontel1C30();

} // namespace vontel
