#include "ChangeMailbox.h"

#include <mutex>

namespace halvex {

struct TChangeMailbox::Shared {
    std::mutex CS; // guards Receiver and Posted; leaf
    QObject* Receiver = nullptr;
    std::function<void()> DrainCall;
    bool Posted = false; // a drain is on its way
    TChangeQueue Queue{[this] { Wake(); }};

    void Wake()
    {
        std::lock_guard lock(CS);
        if (!Receiver || Posted) return;
        Posted = true;
        // Posting under CS: Detach, which the receiver's destructor calls, waits for it, so the
        // receiver exists here; a call still queued when it goes is dropped by Qt.
        QMetaObject::invokeMethod(Receiver, DrainCall, Qt::QueuedConnection);
    }
};

TChangeMailbox::TChangeMailbox(QObject* receiver, std::function<void()> drain)
    : F(std::make_shared<Shared>())
{
    F->Receiver = receiver;
    F->DrainCall = std::move(drain);
}

TChangeMailbox::~TChangeMailbox()
{
    Detach();
}

TListEvent TChangeMailbox::PortHandler() const
{
    return [shared = F](std::int32_t id, TChangeType type) { shared->Queue.Push({TChangeSource::Port, id, type}); };
}

TListEvent TChangeMailbox::ClientHandler() const
{
    return [shared = F](std::int32_t id, TChangeType type) { shared->Queue.Push({TChangeSource::Client, id, type}); };
}

std::vector<TChangeMessage> TChangeMailbox::Drain()
{
    {
        std::lock_guard lock(F->CS);
        F->Posted = false;
    }
    return F->Queue.Drain();
}

void TChangeMailbox::Detach()
{
    std::lock_guard lock(F->CS);
    F->Receiver = nullptr;
}

} // namespace halvex
