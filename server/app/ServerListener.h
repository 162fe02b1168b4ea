#pragma once
// The TCP listener behind the window's listener interface: the question before clients are
// disconnected goes through the dialog seam, and the main thread's events run while a stop waits.
#include "TCPListener.h"
#include "TCPServer.h"

class QWidget;

namespace halvex {

class TServerListener : public ITCPListener {
public:
    TServerListener();

    std::int32_t Port() const override { return FServer.Port(); }
    void SetPort(std::int32_t value) override { FServer.SetPort(value); }
    bool Enabled() const override { return FServer.Enabled(); }
    void SetEnabled(bool value) override { FServer.SetEnabled(value); }
    bool Update() override { return FServer.Update(); }

    TTCPServer& Server() { return FServer; }
    // The window the question is shown over.
    void SetQuestionParent(QWidget* parent) { FParent = parent; }

private:
    TTCPServer FServer;
    QWidget* FParent = nullptr;
};

} // namespace halvex
