/*
 * Builds the device engine around the driver object, which it wraps in a DriverThread. Every
 * access by name goes through Kkm(), and events go to optional handlers. The cancel flag is
 * mirrored into the thread's StopWaiting/Resume. BusyScope counts nested operations so that
 * Release() frees the engine only after the outermost one returns. Waits use the injected clock,
 * so tests can run them on a virtual one.
 */
#include "Nimbar.h"

#include "CloudSettings.h"
#include "QtText.h"
#include "VontelObject.h"

#include "Dialogs.h"

namespace nimbar {

EDriverMissing::EDriverMissing() : std::runtime_error(common::GetRes("Драйвер кассы не загружен")) {}

// Counts the operations running, so that Release() waits for the outermost one.
TNimbar::BusyScope::BusyScope(TNimbar& engine) : fEngine(engine)
{
    ++fEngine.fBusyDepth;
}

TNimbar::BusyScope::~BusyScope()
{
    // deleteLater defers the deletion to the event loop, after the running code has unwound.
    if (--fEngine.fBusyDepth == 0 && fEngine.fReleaseRequested)
        fEngine.deleteLater();
}

TNimbar::TNimbar(Deps deps, QObject* parent)
    : QObject(parent),
      fCloud(deps.cloudBaseUrl),
      fClock(deps.clock ? std::move(deps.clock) : std::make_shared<SystemClock>()),
      fCallGivenUpBoundMs(deps.callGivenUpBoundMs)
{
    // A null object or a std::exception from the factory leaves fKkm empty. Every driver access
    // then throws EDriverMissing.
    try {
        std::unique_ptr<LateBoundObject> object = deps.createObject ? deps.createObject(kDriverProgId) : nullptr;
        if (object)
            fKkm = std::make_unique<DriverThread>(std::move(object));
    } catch (const std::exception&) {
        fKkm.reset();
    }
    if (!fKkm)
        common::GetDialogs().message(nullptr, common::GetResQ("Ошибка!"), common::GetResQ("Ошибка загрузки драйвера кассы"),
                                     QMessageBox::Critical);
    ResetLoadedData();
}

TNimbar::~TNimbar() = default;

void TNimbar::setCancelOper(bool value)
{
    flCancelOper = value;
    if (!fKkm)
        return;
    // Setting the flag ends the pending driver wait. Clearing it lets calls through again.
    if (value)
        fKkm->StopWaiting();
    else
        fKkm->Resume();
}

bool TNimbar::WaitForCallGivenUp()
{
    // Without a driver no call can still run, so this counts as done.
    return !fKkm || fKkm->WaitForAbandoned(std::chrono::milliseconds(fCallGivenUpBoundMs));
}

void TNimbar::Release()
{
    // Cancelling first stops a running loop and ends its driver wait. If an operation runs, its
    // last BusyScope deletes the engine instead.
    setCancelOper(true);
    fReleaseRequested = true;
    if (fBusyDepth == 0)
        deleteLater();
}

// ---- the driver by name

LateBoundObject& TNimbar::Kkm()
{
    if (!fKkm)
        throw EDriverMissing();
    return *fKkm;
}

void TNimbar::Put(std::string_view name, const QVariant& value)
{
    Kkm().Set(name, value);
}

int TNimbar::GetInt(std::string_view name)
{
    return Kkm().Get(name).toInt();
}

QString TNimbar::GetText(std::string_view name)
{
    return Kkm().Get(name).toString();
}

int TNimbar::Invoke(std::string_view name)
{
    // Any new call drops the kept result, so ResultCode reads the driver again.
    fKeptResult.reset();
    return Kkm().Call(name).toInt();
}

void TNimbar::CleanUpAfter(bool failed, const std::function<void()>& cleanUp)
{
    std::optional<KeptResult> kept;
    // Read before cleanUp, whose own call overwrites the driver's result. It is stored after
    // cleanUp because that call's Invoke clears fKeptResult.
    if (failed)
        kept = KeptResult{GetInt("ResultCode"), GetText("ResultCodeDescription")};
    cleanUp();
    fKeptResult = kept;
}

int TNimbar::ResultCode()
{
    return fKeptResult ? fKeptResult->code : GetInt("ResultCode");
}

QString TNimbar::ResultCodeDescription()
{
    return fKeptResult ? fKeptResult->description : GetText("ResultCodeDescription");
}

// ---- events

void TNimbar::Status(const QString& text, bool replaceLast)
{
    if (fFindDevicesEventStatus)
        fFindDevicesEventStatus(text, replaceLast);
}

void TNimbar::NewDev(const QString& text, const TDeviceParameters* device, std::uint8_t modify)
{
    if (fFindDevicesEventNewDev)
        fFindDevicesEventNewDev(text, device, modify);
}

void TNimbar::Progress(int value, int maximum)
{
    if (fNimbarProgressStatus)
        fNimbarProgressStatus(value, maximum);
}

// ---- waits

void TNimbar::Pause(int milliseconds)
{
    constexpr int kStep = 100;
    const qint64 end = fClock->TickCount() + milliseconds;
    // The time left is recomputed from the clock, so oversleeping does not add up. Cancel is
    // checked before each step: 250 ms sleeps 100, 100, then 50.
    for (qint64 left = milliseconds; left > 0 && !flCancelOper; left = end - fClock->TickCount())
        fClock->Sleep(static_cast<int>(std::min<qint64>(left, kStep)));
}

void TNimbar::WaitWithProgress(int units, int milliseconds)
{
    BusyScope busy(*this);
    constexpr int kStep = 100;
    const qint64 start = fClock->TickCount();
    int shown = 0;
    // With 10 units over 1000 ms, after about 300 ms due = 300×10/1000 = 3. Capping elapsed keeps
    // due at most units. With 0 ms the loop is skipped, so there is no division by zero.
    while (fClock->TickCount() - start < milliseconds) {
        fClock->Sleep(kStep);
        if (flCancelOper)
            break;
        const qint64 elapsed = std::min<qint64>(fClock->TickCount() - start, milliseconds);
        const int due = static_cast<int>(elapsed * units / milliseconds);
        if (due > shown) {
            Progress(due - shown);
            shown = due;
        }
        fClock->ProcessMessages();
    }
    // After a cancel or a short last step, the remaining units are still added.
    if (units > shown)
        Progress(units - shown);
}

void TNimbar::CompleteProgress(int units, int milliseconds)
{
    BusyScope busy(*this);
    if (units > 0)
        Progress(units);
    fClock->ProcessMessages();
    if (milliseconds > 0)
        fClock->Sleep(milliseconds);
}

LateBoundFactory DefaultDriverFactory()
{
    return [](std::string_view progId) -> std::unique_ptr<LateBoundObject> {
        // An exception derived from std::exception raised here is caught by the engine's
        // constructor.
        return std::make_unique<VontelObject>(vontel::CreateObject(progId));
    };
}

TNimbar::Deps DefaultEngineDeps()
{
    TNimbar::Deps deps;
    deps.createObject = DefaultDriverFactory();
    deps.clock = std::make_shared<SystemClock>();
    deps.cloudBaseUrl = ApiBaseUrl(LoadCloudSettings());
    return deps;
}

} // namespace nimbar

#include "moc_Nimbar.cpp"
