#pragma once
// The window's end of the lists' change events. Handlers run on whatever thread changed a list;
// they only queue the number and change type and post one queued call to the window, which then
// drains the queue on the main thread. The handlers keep the queue alive, so an event raised
// while the window goes away still finds it; after Detach nothing is posted any more.
#include "ChangeQueue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace halvex {

class TChangeMailbox {
public:
    // drain runs on receiver's thread, once per burst of changes.
    TChangeMailbox(QObject* receiver, std::function<void()> drain);
    ~TChangeMailbox();
    TChangeMailbox(const TChangeMailbox&) = delete;
    TChangeMailbox& operator=(const TChangeMailbox&) = delete;

    TListEvent PortHandler() const;
    TListEvent ClientHandler() const;
    // Every change queued so far, oldest first.
    std::vector<TChangeMessage> Drain();
    // No call is posted to the receiver from now on.
    void Detach();

private:
    struct Shared;
    std::shared_ptr<Shared> F;
};

} // namespace halvex
