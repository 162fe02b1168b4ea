/*
 * Opens a pseudo-terminal, keeps its slave end for itself in raw mode at the device's rate, and
 * reads the host's bytes from the master. The constructor turns on packet mode on the master and
 * EXTPROC on the line, so the master gets a notice whenever the host changes the settings. On such
 * a notice Read clears settingsKnown_, and the next RateMatches reads the slave's settings again.
 * SetBaudIndex only records the expected speed and forces that re-read.
 */
#include "PtyEndpoint.h"

#include "BaudRate.h"
#include "ComPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>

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
    // baudIndex_ was just set by SetBaudIndex, so the line opens at the same speed that
    // RateMatches later expects.
    halvex::MakeRawTermios(t, common::IntToBaudRate(baudIndex_));
    t.c_lflag |= EXTPROC; // no processing of its own on a raw line; makes changes of it known
    if (::tcsetattr(slave, TCSANOW, &t) != 0)
        throw std::runtime_error(std::string("tcsetattr: ") + std::strerror(errno));
    int on = 1;
    // When the ioctl fails, packetMode_ stays false: Read then returns bytes as they come, and
    // RateMatches reads the settings on every call.
    packetMode_ = ::ioctl(master, TIOCPKT, &on) == 0;
}

ssize_t PtyEndpoint::Read(char* buffer, std::size_t size)
{
    const ssize_t n = ::read(master_.Get(), buffer, size);
    if (n <= 0 || !packetMode_)
        return n;
    // In packet mode every read starts with one control byte, and only TIOCPKT_DATA means that
    // data follows it.
    if (buffer[0] != TIOCPKT_DATA) {
        // A notice alone: the settings changed (TIOCPKT_IOCTL), or the line was flushed.
        settingsKnown_ = false;
        return 0;
    }
    // Strips the control byte: a read of 5 bytes gives 4 data bytes, moved to the front of buffer.
    std::memmove(buffer, buffer + 1, static_cast<std::size_t>(n - 1));
    return n - 1;
}

void PtyEndpoint::SetBaudIndex(int baudIndex)
{
    termios t {};
    halvex::MakeRawTermios(t, common::IntToBaudRate(baudIndex));
    baudIndex_ = baudIndex;
    // speed_ is taken from a termios built the same way as the line's own, so it compares with
    // cfgetospeed in the same speed_t terms.
    speed_ = ::cfgetospeed(&t);
    settingsKnown_ = false;
}

bool PtyEndpoint::RateMatches()
{
    if (settingsKnown_)
        return rateMatches_;
    termios t {};
    if (::tcgetattr(slave_.Get(), &t) != 0)
        return false;
    const speed_t in = ::cfgetispeed(&t);
    rateMatches_ = ::cfgetospeed(&t) == speed_ && (in == speed_ || in == B0); // B0: as the output rate
    // The result is cached only while packet mode works and the line still has EXTPROC; a host
    // that cleared EXTPROC leaves this false, so every call reads the settings again.
    settingsKnown_ = packetMode_ && (t.c_lflag & EXTPROC);
    return rateMatches_;
}

void PtyEndpoint::DropUnread() const
{
    ::tcflush(slave_.Get(), TCIFLUSH);
}

} // namespace emu
