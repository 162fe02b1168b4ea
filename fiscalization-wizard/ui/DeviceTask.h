#pragma once
// A device operation on the wizard's driver object that may last (a report printed line by line on
// a register that may have gone silent) run on a thread of its own, so that the window stays
// responsive and the user can stop it. The operation's error is kept and raised again on the GUI thread by the end handler, so it
// reaches the user as any page error does.
#include "WorkThread.h"

#include <QObject>

#include <exception>
#include <functional>

namespace pellingo {

class TDeviceTask : public TWorkThread {
    Q_OBJECT
public:
    // The operation gets a test of the stop request, to ask between device calls.
    using Operation = std::function<void(const std::function<bool()>& stopRequested)>;

    explicit TDeviceTask(const QString& name, QObject* parent = nullptr);
    ~TDeviceTask() override;

    // Starts operation (after the previous run has ended).
    void Run(Operation operation);
    // Asks the operation to stop at its next check, and ends the wait of the wizard's driver object
    // for the register (inside the operation's vontel::CancelableWait); does not wait.
    void RequestStop();
    // The error of the last run, once; null after a success. For the Completed handler.
    std::exception_ptr TakeError();

protected:
    void DoExecute() override;

private:
    Operation FOperation;
    std::exception_ptr FError;
};

} // namespace pellingo
