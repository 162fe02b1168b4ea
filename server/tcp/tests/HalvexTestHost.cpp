// A server without a window, for the tests of the start by a client: the registration switches,
// the local listener, and the end after the last object when started with -Embedding. SIGTERM
// ends it too.
#include "ComServer.h"
#include "FileUtils.h"
#include "Halvex.h"
#include "TCPServer.h"
#include "TimerLoop.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    using namespace halvex;
    // Halvex itself takes the user's locale with its QApplication.
    std::setlocale(LC_ALL, "");
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        const TComStart start = HandleComSwitches(args, common::GetModuleFileName());
        if (start == TComStart::Registered || start == TComStart::Unregistered)
            return 0;

        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        auto loop = std::make_shared<TTimerLoop>();
        Timers().SetHost(loop);
        if (start == TComStart::Embedding)
            ComObjects::SetOnLastRelease([loop] { loop->Quit(); });
        std::thread([loop, signals] {
            int signal = 0;
            sigwait(&signals, &signal);
            loop->Quit();
        }).detach();
        TLocalServer local;
        loop->Run();
        ComObjects::SetOnLastRelease({});
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
