#pragma once
// SIGTERM and SIGINT end the server as "&Закрыть" does (the session ending, a service manager, a
// terminal's Ctrl+C): the handler only writes to a pipe, and the main thread quits the event loop
// so the listeners stop and the clients' objects are released in order.
#include <QObject>

class QSocketNotifier;

namespace halvex {

class TStopSignals : public QObject {
    Q_OBJECT
public:
    explicit TStopSignals(QObject* parent = nullptr);
    ~TStopSignals() override;

signals:
    void StopRequested();

private:
    QSocketNotifier* FNotifier = nullptr;
};

} // namespace halvex
