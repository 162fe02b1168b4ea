#pragma once
// The wizard's shared records, the device engine's event types and the small text functions
// (unit uNimbarTypesAndFunc).
#include "QorCassa.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace nimbar {

// Outcome of the last ping of the check host.
struct TServerPingLastState {
    int PingRes = -1;          // the driver's PingResult after a successful Ping; -1 = not read
    int PingDrvErrorCode = 0;  // ResultCode of the Ping call
    QString PingDrvErrorDescr; // ResultCodeDescription of that call
    int PingTime = -1;         // milliseconds; -1 = not read
};

// The driver's connection types the wizard uses.
inline constexpr int kConnectionSerial = 0;
inline constexpr int kConnectionTcp = 6;

// One found device.
struct TDeviceParameters {
    int ConnectionType = kConnectionSerial;
    int ComPortNum = 0; // serial
    int Baudrate = 0;   // the driver's baud-rate index (serial)
    int PortNum = 0;    // TCP
    QString Url;        // IP address (TCP)
    QString Model;      // left empty: the model name goes into the list line
    QString sn;         // left empty
};

// The driver's baud-rate index as the wizard uses it: 0 = 2400 ... 6 = 115200 bit/s; -1 otherwise.
int BaudRateOfIndex(int index);

// The device's monitoring settings (table 23) and the last ping; -1 marks a value not read.
struct TMonitoringSettings {
    int QuilEnabled = -1;
    QString QuilToken;
    int QuilTimeout = -1;
    int QuilHide = -1; // also -1 when the device's table lacks the field
    int ZarnEnabled = -1;
    int ZarnUpgrade = -1;
    int ZarnTimeout = -1;
    TServerPingLastState ServerPingLastState;
};

inline constexpr int kSdCardNotRead = 2147483647;

// What was read from the selected device.
struct TCurrentDeviceLodedData {
    QString UIN;
    QString SN;
    QString EcrSoftVersion;
    int EcrSoftBild = -1;
    QDateTime EcrSoftDate;
    int IsSD_Card = kSdCardNotRead; // table 14 field 1: 0 = a card is present
    std::array<std::uint8_t, 4> DNS{};
    TMonitoringSettings MonitoringSettings;
};

// The device event's kinds (AModify).
enum : std::uint8_t {
    kDeviceFound = 0,
    kSearchEnded = 2,
    kNetworkPhase = 3,
};

// A status line; ChangeLastString replaces the last line shown instead of adding one.
using TFindDevicesEventStatus = std::function<void(const QString& AInfoStr, bool ChangeLastString)>;
// A found device (kDeviceFound, with its display text and record), the start of the network phase or
// the end of the search (text empty, device null).
using TFindDevicesEventNewDev =
    std::function<void(const QString& AInfoStr, const TDeviceParameters* ADev, std::uint8_t AModify)>;
// The serial port names, one per line.
using TComPortsListEvent = std::function<void(const QString& APortsList)>;
// ATecProgress >= 0 advances the progress by that many units; negative sets the maximum.
using TNimbarProgressStatus = std::function<void(int ATecProgress, int AMaxProgress)>;

// The settings file's values (read by the wizard window).
struct TSettingRecord {
    bool Enabled = false;
    bool UseQuil = false;
    bool HideGoods = false;
    int QuilTimeout = 0;
    bool UseZarn = false;
    bool ManageApp = false;
    int ZarnTimeout = 0;
    QString Account;
    QString Password;
    QString MerchantPoint;
    bool AutoContinue = false;
};

// The devices found by a search, in the order found; each with its list line.
class TNimbarDevicesList {
public:
    void Add(const QString& text, const TDeviceParameters& device) { fItems.push_back({text, device}); }
    int Count() const { return static_cast<int>(fItems.size()); }
    const QString& Strings(int index) const { return fItems.at(static_cast<std::size_t>(index)).text; }
    const TDeviceParameters& Objects(int index) const { return fItems.at(static_cast<std::size_t>(index)).device; }
    void Clear() { fItems.clear(); }

private:
    struct Item {
        QString text;
        TDeviceParameters device;
    };
    std::vector<Item> fItems;
};

// Texts of the driver's PingResult values.
QString PingResultText(int value);
QString YesNoText(bool value);
QString ConnectedText(bool value);
// "Пинг не выполнен." for a value other than 0, else empty text.
QString PingFailedText(int value);

// The lines of a text as a string list splits it: at CR LF, LF or CR; no empty line after a final
// line break.
QStringList SplitLines(const QString& text);

// The wizard's check of an e-mail address (the account's login): a non-empty local part before the
// first "@", a domain part of at least 5 characters whose first "." stands at least two characters
// before its end, and only letters A-Z and a-z, digits, "_", "-" and "." in both parts.
bool IsEmailValid(const QString& email);
// Only letters A-Z and a-z, digits, "_", "-" and "."; an empty part passes.
bool IsEmailPartValid(const QString& part);
// The full path of the first file of the folder, by sorted name, whose name matches the mask (such
// as "*.zvk"), hidden files too; empty text when there is none.
QString FindFileByMask(const QString& folder, const QString& mask);
// Succeeds only for "1" (true) and "0" (false).
bool ParseZeroOne(const QString& text, bool& value);

} // namespace nimbar
