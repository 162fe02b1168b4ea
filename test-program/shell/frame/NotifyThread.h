#pragma once
// A worker thread that runs one event with itself as the argument. It is made without starting;
// starting, waiting and freeing are the caller's. The event must not touch widgets: it reports to
// the GUI thread through queued signals.
#include <QThread>

#include <exception>
#include <functional>

namespace quorbin {

class TNotifyThread : public QThread {
    Q_OBJECT
public:
    using TThreadEvent = std::function<void(TNotifyThread* Thread)>;

    explicit TNotifyThread(TThreadEvent AOnExecute, QObject* parent = nullptr);

    // The error that ended the event, if one did; read it after the thread has finished.
    std::exception_ptr FatalException() const { return FFatalException; }

protected:
    // Calls the event when it is assigned.
    void run() override;

private:
    TThreadEvent FOnExecute;
    std::exception_ptr FFatalException;
};

} // namespace quorbin
