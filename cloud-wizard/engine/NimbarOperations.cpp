// The operations on the selected device: its data, the monitoring settings, ping, token, printing,
// restart and the support e-mail.
#include "DeviceReport.h"
#include "Format.h"
#include "Nimbar.h"

#include "Dialogs.h"
#include "QtText.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace nimbar {

namespace {

// Device tables, all in row 1.
constexpr int kSdCardTable = 14;
constexpr int kNetworkTable = 16;
// Fields 15 to 18 of the network table hold the four DNS bytes.
constexpr int kDnsFirstField = 15;
// The number of fields in this table differs between devices, which is why GetTableStruct is asked
// before QuilHide is touched.
constexpr int kMonitoringTable = 23;
namespace field {
constexpr int ZarnEnabled = 1;
constexpr int QuilEnabled = 2;
constexpr int ZarnTimeout = 3;
constexpr int QuilTimeout = 4;
constexpr int ZarnUpgrade = 5;
// UIN is read as a string; the other fields are read as integers.
constexpr int Uin = 11;
constexpr int QuilHide = 12; // only in tables of 12 fields or more
} // namespace field

// The trial values written while the wizard waits for the token, in this order.
constexpr std::pair<int, int> kTrialValues[] = {
    {field::QuilEnabled, 1},
    {field::QuilTimeout, 30},
    {field::ZarnEnabled, 1},
    {field::ZarnTimeout, 120},
};

// A settings record's fields of table 23, in the order written; field 12 only where the table has it.
std::vector<std::pair<int, int>> MonitoringValues(const TMonitoringSettings& s)
{
    // The write order keeps the trial values' order for the first four fields, then ZarnUpgrade,
    // then QuilHide.
    return {{field::QuilEnabled, s.QuilEnabled}, {field::QuilTimeout, s.QuilTimeout},
            {field::ZarnEnabled, s.ZarnEnabled}, {field::ZarnTimeout, s.ZarnTimeout},
            {field::ZarnUpgrade, s.ZarnUpgrade}, {field::QuilHide, s.QuilHide}};
}

// "1=1, 2=1, 3=120, 4=30": the fields in their order.
QString FieldValuesText(std::vector<std::pair<int, int>> values)
{
    // Sorting by field number turns the trial values, written as 2, 4, 1, 3, into "1=1, 2=1,
    // 3=120, 4=30".
    std::sort(values.begin(), values.end());
    QStringList pairs;
    for (const auto& [field, value] : values)
        pairs << QStringLiteral("%1=%2").arg(field).arg(value);
    return pairs.join(u", "_qs);
}

// The device's restart command, sent raw.
constexpr char kRestartCommand[] = {'\xFE', '\xF3', 0, 0, 0, 0};
constexpr int kRestartWaitMs = 3000;
constexpr int kPingRetryMs = 200;
// Units split evenly over the ping attempts; the rounding rest is added at the end.
constexpr int kPingProgressBudget = 70;
constexpr int kTokenFeedLines = 15;

} // namespace

void TNimbar::ResetLoadedData()
{
    // Every field returns to its not-read value, except EcrSoftDate, which starts at the current
    // time.
    fCurrentDeviceLodedData = TCurrentDeviceLodedData{};
    fCurrentDeviceLodedData.EcrSoftDate = fClock->Now();
}

// Only the address properties are set here. Callers set or read the driver's ValueOfField
// properties around this call.
bool TNimbar::ReadTableField(int table, int row, int field)
{
    Put("TableNumber", table);
    Put("RowNumber", row);
    Put("FieldNumber", field);
    return Invoke("ReadTable") == 0;
}

bool TNimbar::WriteTableField(int table, int row, int field)
{
    Put("TableNumber", table);
    Put("RowNumber", row);
    Put("FieldNumber", field);
    return Invoke("WriteTable") == 0;
}

bool TNimbar::WriteTable23(int field, int value)
{
    // The value has to be in place before the write is invoked; the row is always 1.
    Put("ValueOfFieldInteger", value);
    return WriteTableField(kMonitoringTable, 1, field);
}

// Connects, then reads versions, serial number, SD-card flag, DNS and the monitoring fields in
// that order. The first failed driver call returns false. Fields read so far stay filled and the
// rest keep their earlier values, since the data is not reset here.
bool TNimbar::LoadDataFromKKM()
{
    BusyScope busy(*this);
    TCurrentDeviceLodedData& d = fCurrentDeviceLodedData;
    TMonitoringSettings& m = d.MonitoringSettings;
    Invoke("Disconnect");
    Status(common::GetResQ("Подключение к устройству"), true);
    Put("Password", kDefaultOperatorPassword);
    if (Invoke("Connect") != 0)
        return false;
    d.EcrSoftVersion = GetText("ECRSoftVersion");
    d.EcrSoftBild = GetInt("ECRBuild");
    d.EcrSoftDate = Kkm().Get("ECRSoftDate").toDateTime();
    Put("Password", kDefaultOperatorPassword);
    if (Invoke("ReadSerialNumber") != 0)
        return false;
    d.SN = GetText("SerialNumber");
    Status(common::GetResQ("Подключение к устройству выполнено"), true);
    Status(common::GetResQ("Чтение таблиц..."), false);

    if (!ReadTableField(kSdCardTable, 1, 1))
        return false;
    d.IsSD_Card = GetInt("ValueOfFieldInteger");
    for (int i = 0; i < 4; ++i) {
        if (!ReadTableField(kNetworkTable, 1, kDnsFirstField + i))
            return false;
        // Each DNS octet keeps only the low 8 bits of the driver's integer.
        d.DNS[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(GetInt("ValueOfFieldInteger"));
    }

    Put("TableNumber", kMonitoringTable);
    if (Invoke("GetTableStruct") != 0)
        return false;
    // Read now because ReadTableField sets FieldNumber, so after the next call the property no
    // longer holds the table's field count.
    const int fieldCount = GetInt("FieldNumber");
    if (!ReadTableField(kMonitoringTable, 1, field::Uin))
        return false;
    d.UIN = GetText("ValueOfFieldString");
    auto readInt = [this](int field, int& target) {
        if (!ReadTableField(kMonitoringTable, 1, field))
            return false;
        target = GetInt("ValueOfFieldInteger");
        return true;
    };
    if (!readInt(field::QuilEnabled, m.QuilEnabled) || !readInt(field::QuilTimeout, m.QuilTimeout))
        return false;
    // Tables with fewer than 12 fields lack QuilHide. -1 then marks it absent for
    // SetMonitoringParameters and MonitoringValuesText.
    if (fieldCount >= field::QuilHide) {
        if (!readInt(field::QuilHide, m.QuilHide))
            return false;
    } else {
        m.QuilHide = -1;
    }
    if (!readInt(field::ZarnEnabled, m.ZarnEnabled) || !readInt(field::ZarnTimeout, m.ZarnTimeout) ||
        !readInt(field::ZarnUpgrade, m.ZarnUpgrade))
        return false;
    Status(common::GetResQ("Чтение таблиц выполнено"), true);
    return true;
}

// Writes the trial values while the wizard waits for the token, after GetTableStruct selects table
// 23. The first failed write returns false and leaves the earlier writes in place.
bool TNimbar::WriteTestParameters()
{
    BusyScope busy(*this);
    Status(common::GetResQ("Настройка параметров ККТ..."), false);
    Put("Password", kDefaultOperatorPassword);
    Put("TableNumber", kMonitoringTable);
    if (Invoke("GetTableStruct") != 0)
        return false;
    for (const auto& [field, value] : kTrialValues)
        if (!WriteTable23(field, value))
            return false;
    Status(common::GetResQ("Настройка параметров ККТ выполнена"), true);
    return true;
}

// Writes the six fields, but skips QuilHide when the table has fewer than 12 fields; for example,
// with 11 fields five writes run. Stops at the first failed write.
bool TNimbar::SetMonitoringParameters(const TMonitoringSettings& s)
{
    BusyScope busy(*this);
    Put("TableNumber", kMonitoringTable);
    if (Invoke("GetTableStruct") != 0)
        return false;
    // Taken before any write, since each write sets FieldNumber.
    const int fieldCount = GetInt("FieldNumber");
    for (const auto& [field, value] : MonitoringValues(s))
        if ((field != field::QuilHide || fieldCount >= field::QuilHide) && !WriteTable23(field, value))
            return false;
    return true;
}

QString TNimbar::TrialValuesText()
{
    return FieldValuesText({std::begin(kTrialValues), std::end(kTrialValues)});
}

QString TNimbar::MonitoringValuesText(const TMonitoringSettings& settings)
{
    std::vector<std::pair<int, int>> values = MonitoringValues(settings);
    // A QuilHide of -1 means not read or absent, so the text leaves that pair out instead of
    // showing 12=-1.
    if (settings.QuilHide < 0)
        std::erase_if(values, [](const auto& pair) { return pair.first == field::QuilHide; });
    return FieldValuesText(std::move(values));
}

// Returns true only when the driver call succeeds and PingResult is 0. After a driver error,
// PingRes and PingTime keep their earlier values and the status line shows the driver's code
// instead.
bool TNimbar::PingServer(const QString& Aurl, TMonitoringSettings& AMonitoringSettings)
{
    BusyScope busy(*this);
    TServerPingLastState& ping = AMonitoringSettings.ServerPingLastState;
    Status(Format(common::GetResQ("Пинг сервера %s... "), {Aurl}), false);
    Put("URL", Aurl);
    const int code = Invoke("Ping");
    ping.PingDrvErrorCode = GetInt("ResultCode");
    ping.PingDrvErrorDescr = GetText("ResultCodeDescription");
    if (code != 0) {
        Status(Format(common::GetResQ("Пинг сервера %s: Ошибка драйвера (%d) - %s "),
                      {Aurl, ping.PingDrvErrorCode, ping.PingDrvErrorDescr}),
               true);
        return false;
    }
    ping.PingRes = GetInt("PingResult");
    ping.PingTime = GetInt("PingTime");
    Status(Format(common::GetResQ("Пинг сервера %s: %dмс (%d) %s "),
                  {Aurl, ping.PingTime, ping.PingRes, PingFailedText(ping.PingRes)}),
           true);
    return ping.PingRes == 0;
}

// Pings the check host up to HowMany times, 200 ms apart. It stops at success, a driver error, a
// cancel or the last attempt. Example: HowMany 3 gives steps of 23. If all three run, 1 unit is
// left and added at the end, so the bar gains 70 units in total.
bool TNimbar::PingMonitoring(int HowMany)
{
    BusyScope busy(*this);
    setCancelOper(false);
    int budget = kPingProgressBudget;
    bool ok = false;
    TMonitoringSettings& m = fCurrentDeviceLodedData.MonitoringSettings;
    for (int attempt = 1; attempt <= HowMany; ++attempt) {
        ok = PingServer(kCheckHost, m);
        const int step = kPingProgressBudget / HowMany;
        Progress(step);
        budget -= step;
        if (ok || m.ServerPingLastState.PingDrvErrorCode != 0 || flCancelOper || attempt == HowMany)
            break;
        Pause(kPingRetryMs);
    }
    if (budget > 0)
        Progress(budget);
    return ok;
}

// Returns the driver's code. The token is cleared first, so a failed request leaves it empty.
int TNimbar::GetQuilToken()
{
    BusyScope busy(*this);
    QString& token = fCurrentDeviceLodedData.MonitoringSettings.QuilToken;
    token.clear();
    const int code = Invoke("GenerateQuilToken");
    if (code == 0)
        token = GetText("Token");
    return code;
}

bool TNimbar::PrintTextLine(const QString& text, bool wide)
{
    Put("StringForPrinting", text);
    return Invoke(wide ? "PrintWideString" : "PrintString") == 0;
}

// Connects only when the driver reports no connection. Printing stops at the first line that
// fails. The result is true only when all four lines printed and the 15-line feed succeeded.
bool TNimbar::PrintToken()
{
    BusyScope busy(*this);
    const TCurrentDeviceLodedData& d = fCurrentDeviceLodedData;
    Put("Password", kDefaultOperatorPassword);
    if (!Kkm().Get("Connected").toBool())
        Invoke("Connect");
    // A token longer than the device's wide line goes on in the next line instead of being cut.
    Put("CarryStrings", true);
    // Printed on the device, so in the device's language whatever the window shows.
    const bool printed = PrintTextLine(Format(QStringLiteral("SN ККТ: %s"), {d.SN}), false) &&
                         PrintTextLine(Format(QStringLiteral("UIN ККТ: %s"), {d.UIN}), false) &&
                         PrintTextLine(QStringLiteral("Токен:"), true) &&
                         PrintTextLine(d.MonitoringSettings.QuilToken, true);
    bool fed = false;
    CleanUpAfter(!printed, [&] {
        Put("StringQuantity", kTokenFeedLines);
        fed = Invoke("FeedDocument") == 0;
    });
    return printed && fed;
}

// True means only that the exchange got an answer; it does not show that the device restarted.
bool TNimbar::RestartDevice()
{
    BusyScope busy(*this);
    QByteArray bytes(kRestartCommand, sizeof kRestartCommand);
    return ExchangeRawBytes(bytes);
}

// A failed write of the trial values returns false before any restart. Otherwise the device is
// restarted and the 3 s wait runs whether or not the restart succeeded.
bool TNimbar::SetParamAndRestart()
{
    BusyScope busy(*this);
    if (!WriteTestParameters())
        return false;
    Status(common::GetResQ("Перезагрузка ККТ "), false);
    const bool restarted = RestartDevice();
    CleanUpAfter(!restarted, [this] { Invoke("Disconnect"); });
    Pause(kRestartWaitMs);
    return restarted;
}

QString TNimbar::DataToReport() const
{
    return nimbar::DataToReport(fCurrentDeviceLodedData);
}

QString TNimbar::FromDriverErrorToText()
{
    return DriverResultText(ResultCode(), ResultCodeDescription());
}

QString TNimbar::GetErrorMessageToMailText() const
{
    return MailLink(kSupportMailbox, fCurrentDeviceLodedData);
}

void TNimbar::OpenEmailToSupport(const QString& AppText)
{
    const QString text = SupportMailText(GetErrorMessageToMailText(), FromDriverErrorToText(), AppText);
    // TolerantMode lets QUrl correct common errors in the built mail link instead of rejecting it.
    common::GetDialogs().openUrl(QUrl(text, QUrl::TolerantMode));
}

// Sends the serial number and token from the loaded data, so LoadDataFromKKM and a successful
// GetQuilToken must come first or empty texts are sent.
bool TNimbar::Qor_CreateUpdateKKT()
{
    return fCloud.Qor_CreateUpdateKKT(fCurrentDeviceLodedData.SN, fCurrentDeviceLodedData.MonitoringSettings.QuilToken);
}

} // namespace nimbar
