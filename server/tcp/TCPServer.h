#pragma once
// The TCP listener as the window drives it: Port and Enabled from the settings, Update after every
// apply. Used on the main thread only.
//
// Safe form: it listens on ListenAddress (loopback by default) and serves only clients whose
// address is on the allow-list (loopback by default); others are closed before a byte is read.
#include "AllowList.h"
#include "HalvexDispatch.h"
#include "ServerWindowRequest.h"
#include "SocketDispatcher.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace halvex {

class TTCPServer {
public:
    // Asks the user whether to disconnect the clients (the question text is given); true: yes.
    using TConfirm = std::function<bool(const std::string& question)>;
    // Lets the main thread's events run while Stop waits.
    using TProcessEvents = std::function<void()>;

    TTCPServer();
    // Stop.
    ~TTCPServer();
    TTCPServer(const TTCPServer&) = delete;
    TTCPServer& operator=(const TTCPServer&) = delete;

    int Port() const { return FPort; }
    void SetPort(int value) { FPort = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    const std::string& ListenAddress() const { return FListenAddress; }
    void SetListenAddress(const std::string& value) { FListenAddress = value; }
    // Applies to the running listener at once.
    void SetAllowList(const TAllowList& value);
    const TAllowList& AllowList() const { return FAllowList; }
    // The idle time-out (100 minutes) and how often it is tested (60 s); both for tests.
    void SetIdleTimeout(std::chrono::milliseconds timeout, std::chrono::milliseconds checkInterval);
    void SetMaxConnections(std::size_t value) { FOptions.MaxConnections = value; }
    // Both take effect at the next start.
    void SetFirstBlockTimeout(std::chrono::milliseconds value) { FOptions.FirstBlockTimeout = value; }
    void SetMaxConnectionsPerAddress(std::size_t value) { FOptions.MaxConnectionsPerAddress = value; }
    void SetConfirm(TConfirm confirm) { FConfirm = std::move(confirm); }
    void SetProcessEvents(TProcessEvents processEvents) { FProcessEvents = std::move(processEvents); }

    // Restarts the listener as the settings say. False when the user declined to disconnect the
    // clients: nothing changed then. Raises when the listener cannot start.
    bool Update();
    // True when nothing runs; stops without asking when no client is connected; otherwise asks.
    bool CanStop();
    // Stop, then listen anew; open connections are closed without asking.
    void Start();
    // Closes the connections and waits up to 1000 ms until no automation object is left in the
    // process; longer raises "Истек таймаут. Не удается закрыть COM вызов" and the listener stays.
    void Stop();

    bool Active() const { return FServer != nullptr; }
    // The port actually listened on (differs from Port when Port is 0).
    int ActivePort() const { return FServer ? FServer->Port() : 0; }
    std::size_t ActiveConnections() const { return FServer ? FServer->ActiveConnections() : 0; }
    std::size_t Refused() const { return FServer ? FServer->Refused() : 0; }

private:
    int FPort = 211;
    bool FEnabled = false;
    std::string FListenAddress = "127.0.0.1";
    TAllowList FAllowList = TAllowList::Loopback();
    TDispatcherOptions FOptions;
    TConfirm FConfirm;
    TProcessEvents FProcessEvents;
    THalvexFactory FFactory;
    std::unique_ptr<TSocketDispatcher> FServer;
    // What the running listener was started with.
    int FActivePort = 0;
    std::string FActiveAddress;
};

// The listener for clients on this computer (the stand-in of the platform's local server):
// always on while the server runs. Besides the server's class it serves the window request of a
// second start.
class TLocalServer {
public:
    // Listens on LocalServerSocketPath(). Raises common::EError (a folder that is not private, a
    // server that runs already).
    TLocalServer();
    explicit TLocalServer(std::chrono::milliseconds firstBlockTimeout);
    explicit TLocalServer(const std::string& path,
                          std::chrono::milliseconds firstBlockTimeout = TDispatcherOptions{}.FirstBlockTimeout);
    const std::string& Path() const { return FPath; }
    std::size_t ActiveConnections() const { return FServer->ActiveConnections(); }
    void CloseConnections() { FServer->CloseConnections(); }

private:
    std::string FPath;
    TLocalObjectFactory FFactory;
    std::unique_ptr<TSocketDispatcher> FServer;
};

} // namespace halvex
