#pragma once
// The wizard's device engine (unit uNimbar): owns the program's one driver object, finds devices on
// the serial ports and on the network, connects to the chosen one and runs the device operations
// that the wizard's pages ask for; it also holds the cloud service's call record.
//
// The engine runs on the GUI thread; only the driver's calls run on a thread of their own, waited for
// with window messages flowing (DriverThread.h). The long operations also let window messages run
// between device calls (through the clock's ProcessMessages and its waits) and stop on the cancel
// request, which also ends the wait for a device call in progress. Never delete the engine from
// inside one of them: call Release(), which asks the running loop to stop and frees the engine after
// it has returned.
#include "Announcements.h"
#include "DriverThread.h"
#include "EngineClock.h"
#include "LateBound.h"
#include "NimbarTypes.h"
#include "QorCloud.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace nimbar {

// The check host that the device pings, the support mailbox and the operator password the wizard
// uses; fixed texts of the program.
inline const QString kCheckHost = QStringLiteral("check.lorvik.ru");
inline const QString kSupportMailbox = QStringLiteral("support@tessora.ru");
inline constexpr int kDefaultOperatorPassword = 30;
// The driver's class name.
inline constexpr char kDriverProgId[] = "AddIn.Vontel";
// The longest a device call takes before the driver gives up on a register that does not answer:
// its command time-out (10 s) and the exchange time-out the engine sets (10 s on a network).
inline constexpr int kDriverCallBoundMs = 20000;

class TNimbar : public QObject {
    Q_OBJECT
public:
    struct Deps {
        LateBoundFactory createObject;  // the platform's creation by class name
        std::shared_ptr<EngineClock> clock;
        QString cloudBaseUrl;           // "https://<host>:<port><base path>"
        // How long the wait for a device call given up on lasts (WaitForCallGivenUp).
        int callGivenUpBoundMs = kDriverCallBoundMs;
    };

    // Creates the driver object by class name, its calls to run on their own thread. When that
    // fails an error box says so and the engine works on without a driver; every device operation
    // then raises EDriverMissing. Boxes and the mail link go through common::GetDialogs().
    explicit TNimbar(Deps deps, QObject* parent = nullptr);
    ~TNimbar() override;

    // A new, empty device record.
    static TDeviceParameters GetNewDevice() { return {}; }
    bool HasDriver() const { return fKkm != nullptr; }

    // ---- search and selection
    // The whole search: serial ports, then the devices that announced themselves. The number found.
    int FindDevices();
    // One received announcement datagram (from the window's UDP listener).
    void OnUdpPacket(const QByteArray& datagram, const QString& senderAddress);
    const TNimbarDevicesList& DevicesList() const { return fDevicesList; }
    const QStringList& TcpDevList() const { return fTcpDevList.Texts(); }
    int CurrentDeviceParametersIndex() const { return fCurrentDeviceParametersIndex; }
    // Selects a found device and connects to it (an index outside the list configures nothing).
    void setCurrentDeviceParametersIndex(int index);

    // ---- device data and monitoring
    bool LoadDataFromKKM();
    bool WriteTestParameters();
    bool SetMonitoringParameters(const TMonitoringSettings& AMonitoringSettings);
    // Table 23 as the wizard writes it, for the user to set by hand: "field=value" pairs in field
    // order ("1=1, 2=1"); the trial values, and the fields of a settings record (field 12 only when read).
    static QString TrialValuesText();
    static QString MonitoringValuesText(const TMonitoringSettings& settings);
    bool PingServer(const QString& Aurl, TMonitoringSettings& AMonitoringSettings);
    bool PingMonitoring(int HowMany);
    int GetQuilToken();
    bool PrintToken();
    bool RestartDevice();
    bool SetParamAndRestart();
    QString DataToReport() const;
    QString FromDriverErrorToText();
    QString GetErrorMessageToMailText() const;
    void OpenEmailToSupport(const QString& AppText);
    // The driver's last result; after a clean-up call that followed a failed one (the feed after a
    // token line, the disconnection after a restart), the failed call's.
    int ResultCode();
    QString ResultCodeDescription();

    // Waits the milliseconds on the engine's clock in steps of 100 ms, advancing the progress to
    // (elapsed × units / milliseconds) units, never backwards, and the rest at the end; a cancel
    // request ends the wait early. (The wizard's gauge waits.)
    void WaitWithProgress(int units, int milliseconds);
    EngineClock& Clock() { return *fClock; }

    const TCurrentDeviceLodedData& CurrentDeviceLodedData() const { return fCurrentDeviceLodedData; }
    void setCurrentDeviceLodedData(const TCurrentDeviceLodedData& value) { fCurrentDeviceLodedData = value; }
    bool IsSD_Card() const { return fCurrentDeviceLodedData.IsSD_Card == 0; }

    bool CancelOper() const { return flCancelOper; }
    // Setting it also ends the wait for a device call in progress, and every device call raises
    // ECallAbandoned until it is cleared (DriverThread::StopWaiting); clearing it starts an operation.
    void setCancelOper(bool value);
    // After a cancel: whether a device call that the cancel gave up on still runs; and the wait for
    // its end, window messages running, at most the bound of Deps (false when it still runs then).
    // The device can be called again only after it.
    bool CallGivenUpRuns() const { return fKkm && fKkm->AbandonedCallRuns(); }
    bool WaitForCallGivenUp();
    // True while one of the engine's operations runs (it may be processing window messages).
    bool IsBusy() const { return fBusyDepth > 0; }
    // Sets the cancel request and frees the engine as soon as no operation of it runs.
    void Release();
    // Marks an operation that spans several engine calls (the token loop), so that a Release()
    // meanwhile waits for its end.
    class BusyScope {
    public:
        explicit BusyScope(TNimbar& engine);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        TNimbar& fEngine;
    };

    // A status line through the status event.
    void ReportStatus(const QString& text, bool replaceLast) { Status(text, replaceLast); }
    // Adds the units to the progress (the window caps it at the maximum), lets window messages run
    // and waits the milliseconds.
    void CompleteProgress(int units, int milliseconds);

    // ---- events (all optional)
    void setOnFindDevicesEventStatus(TFindDevicesEventStatus handler) { fFindDevicesEventStatus = std::move(handler); }
    void setOnFindDevicesEventNewDev(TFindDevicesEventNewDev handler) { fFindDevicesEventNewDev = std::move(handler); }
    void setOnNimbarProgressStatus(TNimbarProgressStatus handler) { fNimbarProgressStatus = std::move(handler); }
    void setOnComPortsListEvent(TComPortsListEvent handler) { fComPortsListEvent = std::move(handler); }

    // ---- the cloud service's calls
    QorCloud& Cloud() { return fCloud; }
    bool Qor_RegisterNewProfile() { return fCloud.Qor_RegisterNewProfile(); }
    bool Qor_Autorize() { return fCloud.Qor_Autorize(); }
    bool Qor_GetMerchantList() { return fCloud.Qor_GetMerchantList(); }
    // Registers the loaded device (its serial number and Quil token) at the merchant point.
    bool Qor_CreateUpdateKKT();
    const QStringList& MerchantList() const { return fCloud.MerchantList(); }
    void ClearMerchantList() { fCloud.ClearMerchantList(); }
    QString Qor_Email() const { return fCloud.Qor_Email(); }
    void setQor_Email(const QString& value) { fCloud.setQor_Email(value); }
    QString Qor_Password() const { return fCloud.Qor_Password(); }
    void setQor_Password(const QString& value) { fCloud.setQor_Password(value); }
    QString Qor_MerchantName() const { return fCloud.Qor_MerchantName(); }
    void setQor_MerchantName(const QString& value) { fCloud.setQor_MerchantName(value); }
    QString Qor_ErrorMessage() const { return fCloud.Qor_ErrorMessage(); }
    void setQor_ErrorMessage(const QString& value) { fCloud.setQor_ErrorMessage(value); }
    void setSendTessoraFunc(TSendDataToHTTP func) { fCloud.setSendTessoraFunc(std::move(func)); }
    // What must not reach a log: the cloud record's login, password and tokens and the device's token.
    QStringList HeldSecrets() const
    {
        return fCloud.HeldSecrets() << fCurrentDeviceLodedData.MonitoringSettings.QuilToken;
    }

private:
    // discovery
    int ScanComPorts();
    int ScanNetworkDevices(int& budget);
    bool ConnectAnnouncedDevice(const QString& text);
    QString ReadDeviceModelName();
    bool ExchangeRawBytes(QByteArray& bytes);
    QString ReadSerialNumberText();
    // device data
    void ResetLoadedData();
    bool ReadTableField(int table, int row, int field);
    bool WriteTableField(int table, int row, int field);
    bool WriteTable23(int field, int value);
    bool PrintTextLine(const QString& text, bool wide);
    // waits that end early on a cancel request
    void Pause(int milliseconds);

    // the driver by name
    LateBoundObject& Kkm();
    void Put(std::string_view name, const QVariant& value);
    int GetInt(std::string_view name);
    QString GetText(std::string_view name);
    int Invoke(std::string_view name);
    // Runs cleanUp; when failed, ResultCode and ResultCodeDescription keep telling the result that
    // was the driver's before it, until the next call.
    void CleanUpAfter(bool failed, const std::function<void()>& cleanUp);

    // events
    void Status(const QString& text, bool replaceLast);
    void NewDev(const QString& text, const TDeviceParameters* device, std::uint8_t modify);
    void Progress(int value, int maximum = 0);

    std::unique_ptr<DriverThread> fKkm;
    TNimbarDevicesList fDevicesList;
    TFindDevicesEventStatus fFindDevicesEventStatus;
    TFindDevicesEventNewDev fFindDevicesEventNewDev;
    TNimbarProgressStatus fNimbarProgressStatus;
    TComPortsListEvent fComPortsListEvent;
    TCurrentDeviceLodedData fCurrentDeviceLodedData;
    int fCurrentDeviceParametersIndex = -1;
    bool flCancelOper = false;
    Announcements fTcpDevList;
    QorCloud fCloud;
    std::shared_ptr<EngineClock> fClock;
    int fCallGivenUpBoundMs;
    int fBusyDepth = 0;
    bool fReleaseRequested = false;
    // A failed call's result kept over the clean-up call after it.
    struct KeptResult {
        int code;
        QString description;
    };
    std::optional<KeptResult> fKeptResult;
};

// The platform's creation by class name for the engine: the driver stand-in's "AddIn.Vontel".
LateBoundFactory DefaultDriverFactory();
// The program's engine: that creation, the system clock, the cloud service
// where the settings put it. Raises common::ERegistryException for a setting of the wrong type.
TNimbar::Deps DefaultEngineDeps();

} // namespace nimbar
