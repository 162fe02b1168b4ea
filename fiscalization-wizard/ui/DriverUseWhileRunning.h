#pragma once
// Keeps the wizard's navigation and driver settings disabled while a background task uses the
// wizard's driver object: from each start of the task to the report of its end on the GUI thread.
#include <QObject>

namespace pellingo {

class TWorkThread;

class TDriverUseWhileRunning : public QObject {
    Q_OBJECT
public:
    // Watches task; the object belongs to task (freed with it).
    explicit TDriverUseWhileRunning(TWorkThread* task);
    // A task freed before its end was reported lets go of the lock as well.
    ~TDriverUseWhileRunning() override;
    bool Holding() const { return FHolding; }

private:
    void Take();
    void Release();
    bool FHolding = false;
};

} // namespace pellingo
