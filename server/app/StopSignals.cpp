/*
 * Turns SIGTERM and SIGINT into the StopRequested signal through a self-pipe. The handler writes
 * one byte; a QSocketNotifier on the read end wakes the main thread, which drains the pipe and
 * emits. The destructor restores the default actions.
 */
#include "StopSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace halvex {

namespace {

int gPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int)
{
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
}

} // namespace

TStopSignals::TStopSignals(QObject* parent) : QObject(parent)
{
    // The pipe is made once per process and reused by later objects. If it cannot be made, no
    // handler is installed and both signals keep their default action.
    if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Draining the non-blocking pipe until it is empty turns several signals into one
        // StopRequested.
        while (::read(gPipe[0], buffer, sizeof buffer) > 0) {
        }
        emit StopRequested();
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

TStopSignals::~TStopSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

} // namespace halvex

#include "moc_StopSignals.cpp"
