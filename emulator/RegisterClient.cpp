#include "RegisterClient.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace emu {

namespace {

// Field 22 of /proc/<pid>/stat; 0 when the process is gone or the system does not tell.
std::uint64_t StartOf(std::int64_t process)
{
    std::ifstream in("/proc/" + std::to_string(process) + "/stat");
    std::string text;
    if (!std::getline(in, text))
        return 0;
    // The name in parentheses may hold blanks and parentheses itself: the fields follow the last one.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            std::uint64_t start = 0;
            std::from_chars(field.data(), field.data() + field.size(), start);
            return start;
        }
    }
    return 0;
}

// The program's file name, from the first word of its command line; empty when the process is gone.
std::string ProgramOf(std::int64_t process)
{
    std::ifstream in("/proc/" + std::to_string(process) + "/cmdline", std::ios::binary);
    std::string program;
    std::getline(in, program, '\0');
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

} // namespace

ClientId ClientOf(const void* link)
{
    if (!link)
        return {};
    // Looked up once a process (a child made by fork alone is a process of its own).
    thread_local std::int64_t process = 0;
    thread_local std::uint64_t started = 0;
    if (const std::int64_t now = ::getpid(); now != process) {
        process = now;
        started = StartOf(now);
    }
    return ClientId{process, started, reinterpret_cast<std::uintptr_t>(link)};
}

bool ClientAlive(const ClientId& client)
{
    if (!client)
        return false;
    if (::kill(static_cast<pid_t>(client.process), 0) != 0 && errno == ESRCH)
        return false;
    const std::uint64_t started = StartOf(client.process);
    return started == 0 || client.started == 0 || started == client.started;
}

std::string ClientName(const ClientId& client)
{
    char computer[256] = {};
    if (::gethostname(computer, sizeof computer - 1) != 0)
        computer[0] = '\0';
    return std::string(computer) + "." + std::to_string(client.process) + ".'" + ProgramOf(client.process) + "'";
}

} // namespace emu
