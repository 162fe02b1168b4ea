#include "DeviceTask.h"

#include "DriverUseWhileRunning.h"
#include "WizardDriver.h"

namespace pellingo {

TDeviceTask::TDeviceTask(const QString& name, QObject* parent) : TWorkThread(name, SystemClock(), parent)
{
    // The wizard's driver object is the task's until its end has been reported.
    new TDriverUseWhileRunning(this);
}

TDeviceTask::~TDeviceTask()
{
    RequestStop();
    JoinThread();
}

void TDeviceTask::RequestStop()
{
    // The flag first: a cancel that comes before the operation's wait can be cancelled is lost, but
    // the operation then sees the flag before its next call.
    State().RequestStop();
    if (DriverExists()) Driver().CancelWait();
}

void TDeviceTask::Run(Operation operation)
{
    JoinThread();
    FOperation = std::move(operation);
    FError = nullptr;
    Execute();
}

std::exception_ptr TDeviceTask::TakeError()
{
    std::exception_ptr error;
    std::swap(error, FError);
    return error;
}

void TDeviceTask::DoExecute()
{
    // FError is read on the GUI thread only after the thread has ended (Completed).
    // A stop asked for before this point holds; one from an earlier run does not.
    State().Start(0);
    try {
        FOperation([this] { return State().StopFlag(); });
    } catch (...) {
        FError = std::current_exception();
    }
}

} // namespace pellingo

#include "moc_DeviceTask.cpp"
