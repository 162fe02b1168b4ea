#include "PtyEndpoint.h"

#include "BaudRate.h"
#include "ComPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>

namespace emu {

PtyEndpoint::PtyEndpoint(int baudIndex)
{
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    master_.Reset(master);
    slave_.Reset(slave);
    slavePath_ = name;
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    baudIndex_ = -1;
    SetBaudIndex(baudIndex);
    termios t {};
    ::tcgetattr(slave, &t);
    halvex::MakeRawTermios(t, common::IntToBaudRate(baudIndex_));
    if (::tcsetattr(slave, TCSANOW, &t) != 0)
        throw std::runtime_error(std::string("tcsetattr: ") + std::strerror(errno));
}

void PtyEndpoint::SetBaudIndex(int baudIndex)
{
    termios t {};
    halvex::MakeRawTermios(t, common::IntToBaudRate(baudIndex));
    baudIndex_ = baudIndex;
    speed_ = ::cfgetospeed(&t);
}

bool PtyEndpoint::RateMatches() const
{
    termios t {};
    if (::tcgetattr(slave_.Get(), &t) != 0)
        return false;
    const speed_t in = ::cfgetispeed(&t);
    return ::cfgetospeed(&t) == speed_ && (in == speed_ || in == B0); // B0: as the output rate
}

void PtyEndpoint::DropUnread() const
{
    ::tcflush(slave_.Get(), TCIFLUSH);
}

} // namespace emu
