/*
 * Probes one serial port for a register on a worker thread. Search starts Probe, which walks the
 * rates in SearchBaudrates order and calls ProbeRate for each one until a device answers.
 * ProbeRate sets the driver up for that rate, locks the port, then reads the device's metrics,
 * description and serial number, and publishes them. FState, FParams, FName and FSerial are shared
 * between the worker and the caller and are touched only under FLock. FCancel is an atomic flag
 * that is checked between rates. A failure at one rate is caught and the next rate is tried. The
 * state ends as finished and unsuccessful only after every rate has failed or a stop was seen.
 */
#include "VontelSearchDevice.h"

#include "Errors.h"
#include "VontelText.h"
#include "WizardUtils.h"

#include <EError.h>
#include <LangUtils.h>
#include <QtText.h>

#include <stdexcept>

namespace pellingo {

namespace {

// These are the driver's time-out and search time-out while one rate is probed; kParamsTimeout is
// the time-out the params start with until SetParams replaces them.
constexpr int kProbeTimeout = 1000;
constexpr int kSearchTimeout = 600;
constexpr int kParamsTimeout = 600;

// A failure at one rate; its text is not shown.
class EProbeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A nonzero result becomes an EProbeError with the code and the driver's description, e.g. 5 gives
// "5, <description>". Probe catches it and moves on to the next rate.
void Check(vontel::Vontel& drv, int code)
{
    if (code != 0)
        throw EProbeError(std::to_string(code) + ", " + vontel::ToUtf8(drv.ResultCodeDescription()));
}

// The creation error's text is appended, so the default constructor raises rather than building a
// probe without a driver.
std::unique_ptr<vontel::Vontel> MakeDriver()
{
    try {
        return vontel::CreateVontel();
    } catch (const vontel::CreateError& e) {
        throw common::EError(common::GetRes("Не удается создать объект драйвера") + ": " + e.what());
    }
}

} // namespace

const QList<int>& TVontelSearchDevice::SearchBaudrates()
{
    // The list is built once; each probe copies it into FBaudrates.
    static const QList<int> rates = {115200, 4800, 230400, 460800, 921600, 57600, 19200, 9600, 38400, 2400};
    return rates;
}

TVontelSearchDevice::TVontelSearchDevice() : TVontelSearchDevice(MakeDriver()) {}

TVontelSearchDevice::TVontelSearchDevice(std::unique_ptr<vontel::Vontel> device)
    : FBaudrates(SearchBaudrates()), FDevice(std::move(device))
{
    FDevice->setOFDExchangeSuspended(true);
    FParams.Timeout = kParamsTimeout;
}

TVontelSearchDevice::~TVontelSearchDevice()
{
    Wait();
    FDevice->Disconnect();
}

void TVontelSearchDevice::Wait()
{
    if (FThread.joinable()) FThread.join();
}

void TVontelSearchDevice::Search()
{
    // The previous probe's thread is joined first, because assigning to a joinable std::thread
    // calls std::terminate.
    Wait();
    // Cleared here rather than on the thread, so a Stop right after Search is not lost.
    FCancel = false;
    {
        std::lock_guard lock(FLock);
        FState = TSearchState{};
    }
    // Probe runs on this object, which therefore must outlive the thread; the destructor's Wait
    // ensures that.
    FThread = std::thread([this] { Probe(); });
}

// Only a flag: the rate under way finishes its probe, and Probe stops before the next rate.
void TVontelSearchDevice::Stop() { FCancel = true; }

void TVontelSearchDevice::Added()
{
    std::lock_guard lock(FLock);
    FState.Added = true;
}

QString TVontelSearchDevice::GetName() const
{
    std::lock_guard lock(FLock);
    return FName;
}

QString TVontelSearchDevice::GetSerial() const
{
    std::lock_guard lock(FLock);
    return FSerial;
}

TSearchState TVontelSearchDevice::GetState() const
{
    std::lock_guard lock(FLock);
    return FState;
}

TSearchParamsRec TVontelSearchDevice::GetParams() const
{
    std::lock_guard lock(FLock);
    return FParams;
}

void TVontelSearchDevice::SetParams(const TSearchParamsRec& value)
{
    {
        std::lock_guard lock(FLock);
        FParams = value;
    }
    // The driver is disconnected before the new port and time-out are set, so the next connection
    // uses them.
    FDevice->Disconnect();
    FDevice->setPortNumber(value.PortNumber);
    FDevice->setTimeout(value.Timeout);
    FDevice->setConnectionType(0);
    FDevice->setProtocolType(0);
}

void TVontelSearchDevice::SetText(const QString& text)
{
    std::lock_guard lock(FLock);
    FState.Text = text;
}

void TVontelSearchDevice::Probe()
{
    // Tells a stop apart from running out of rates, which picks the final text.
    bool cancelled = false;
    for (int rate : FBaudrates) {
        if (FCancel) {
            cancelled = true;
            break;
        }
        SetText(common::GetResQ("Поиск: ") + QString::number(rate));
        try {
            // A rate that answers has already published a finished, successful state, so Probe
            // returns without touching it.
            if (ProbeRate(rate)) return;
        } catch (const std::exception&) {
            // The device did not answer at this rate; the next one follows.
            FDevice->Disconnect();
        }
    }
    std::lock_guard lock(FLock);
    FState.Finished = true;
    FState.Succeded = false;
    FState.Text = cancelled ? common::GetResQ("Поиск отменен") : common::GetResQ("Не найдено");
}

bool TVontelSearchDevice::ProbeRate(int baudrate)
{
    vontel::Vontel& drv = *FDevice;
    // The port is read under the lock, since SetParams may change it from another thread.
    const int port = GetParams().PortNumber;
    drv.Disconnect();
    drv.setConnectionType(0);
    drv.setProtocolType(0);
    drv.setComNumber(port);
    drv.setTimeout(kProbeTimeout);
    drv.setSearchTimeout(kSearchTimeout);
    // With one send and one read per command, a rate with no device fails after a single time-out.
    // The rate is passed as the driver's code, not in baud.
    drv.setMaxCommandSendCount(1);
    drv.setMaxAnswerReadCount(1);
    drv.setBaudRate(TVontelBaudrate::BaudrateToCode(baudrate));
    // The device is listed only once the port is free again, so the wizard can take it at once.
    QString text;
    int model = 0;
    QString name, serial;
    {
        // LockPort must succeed. The guard below then unlocks and disconnects on every exit,
        // including a throw from Check.
        Check(drv, drv.LockPort());
        struct UnlockAtEnd {
            vontel::Vontel& drv;
            // Unlocking is a call: the link closes after it.
            ~UnlockAtEnd()
            {
                drv.UnlockPort();
                drv.Disconnect();
            }
        } unlock{drv};

        const int metrics = drv.GetDeviceMetrics();
        // A negative metrics result raises. A positive one is not fatal: it is appended to the
        // text with its description.
        if (metrics < 0) Check(drv, metrics);
        const QString description = FromVontel(drv.ResultCodeDescription());
        model = drv.UModel();
        name = FromVontel(drv.UDescription()).trimmed();
        const int serialCode = drv.ReadSerialNumber();
        const QString serialText =
            serialCode == 0 ? FromVontel(drv.SerialNumber()) : FromVontel(drv.ResultCodeDescription());
        serial = serialText.trimmed();
        // E.g. name X on port 3 at 115200 gives "X, COM3, 115200, ЗН: <serial>".
        text = QStringLiteral("%1, COM%2, %3, ").arg(name, QString::number(port), QString::number(baudrate)) +
               common::GetResQ("ЗН: ") + serialText;
        if (metrics > 0) text += QStringLiteral(": %1, %2").arg(QString::number(metrics), description);
    }
    {
        std::lock_guard lock(FLock);
        FState.DeviceID = model;
        FState.Finished = true;
        FState.Succeded = true;
        FState.Text = text;
        FName = name;
        FSerial = serial;
        // Keeps the rate that answered, in baud.
        FParams.Baudrate = baudrate;
    }
    return true;
}

} // namespace pellingo
