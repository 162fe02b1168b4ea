/*
 * Serves an emulated register on a pseudo-terminal from one loop. Run polls the master end and a
 * stop pipe, hands each read to the protocol through Serve, and writes back what the protocol
 * appends. Between reads it picks up the control file, which supplies faults and a rate request.
 * Requested rates are applied on the serving thread through an atomic hand-off. Stop only writes
 * one byte to the stop pipe, and a frame left unfinished for kIdleResetMs is dropped by resetting
 * the protocol.
 */
#include "EmulatorServer.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace emu {

namespace {

using Clock = std::chrono::steady_clock;

// A frame's bytes come together; a pause this long means the host gave the frame up.
constexpr int kIdleResetMs = 50;
// How often a control file is looked for while the line is quiet.
constexpr int kControlPollMs = 100;
// How long an answer may wait for room on the line before what the host left unread is dropped.
constexpr int kWriteWaitMs = 1000;
// A control file larger than this is deleted without being read.
constexpr off_t kMaxControlFile = 64 * 1024;

} // namespace

// Lines are numbered from 1, counting blank and comment lines, for the messages. "baud" must stand
// as a whole word: "baudx" falls through to ParseFault and is reported as an unknown fault.
// baudIndex is written only by a valid baud line, so the last valid one wins.
std::vector<std::string> ApplyControlText(std::string_view text, FaultPlan& faults, int& baudIndex)
{
    std::vector<std::string> errors;
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = TrimBlanks(text.substr(0, end));
        // The last line needs no '\n': npos removes the rest of the text.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line == "clear") {
            faults.Clear();
            continue;
        }
        if (line.rfind("baud", 0) == 0 && (line.size() == 4 || line[4] == ' ' || line[4] == '\t')) {
            const std::string_view value = TrimBlanks(line.substr(4));
            int index = -1;
            const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
            if (ec != std::errc() || p != value.data() + value.size() || index < 0 || index > 9)
                errors.push_back("line " + std::to_string(number) + ": bad baud-rate index \"" + std::string(value) +
                                 "\" (0..9)");
            else
                baudIndex = index;
            continue;
        }
        std::string error;
        if (auto fault = ParseFault(line, error))
            faults.Add(*fault);
        else
            errors.push_back("line " + std::to_string(number) + ": " + error);
    }
    return errors;
}

EmulatorServer::EmulatorServer(std::shared_ptr<vontel::Register> target, const ServerOptions& options)
    : options_(options), pty_(options.baudIndex), commands_(std::move(target)),
      protocol_(MakeDeviceProtocol(options.protocolType, commands_, faults_))
{
    int fds[2];
    // The pipe is non-blocking, so Stop never blocks even if the pipe has filled.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    stopRead_.Reset(fds[0]);
    stopWrite_.Reset(fds[1]);
}

EmulatorServer::~EmulatorServer()
{
    if (thread_.joinable()) {
        Stop();
        thread_.join();
    }
}

void EmulatorServer::Start()
{
    // Assigning to a thread_ that is still joinable calls std::terminate, so Start may run only
    // once while the thread lives.
    thread_ = std::thread([this] { Run(); });
}

void EmulatorServer::Stop()
{
    // The stop byte is never read back, so the pipe stays readable and any later Run returns at
    // once as well.
    const char byte = 0;
    (void)!::write(stopWrite_.Get(), &byte, 1);
}

void EmulatorServer::Run()
{
    char buffer[4096];
    // A frame is begun: the wait for the next bytes has a time limit. Between frames the wait has
    // none, so no timer is set and cancelled for every message.
    bool frameOpen = false;
    auto lastByte = Clock::now();
    for (;;) {
        // -1 waits without limit. A control file caps the wait so the file is noticed even while
        // the line is quiet.
        int wait = -1;
        if (!options_.controlFile.empty())
            wait = kControlPollMs;
        if (frameOpen) {
            const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastByte).count();
            // E.g. with the last byte 30 ms ago, the wait becomes min(100, 20) = 20 ms. At 50 ms
            // or more, the unfinished frame is dropped.
            if (quiet >= kIdleResetMs) {
                protocol_->Reset();
                frameOpen = false;
            } else {
                const int left = static_cast<int>(kIdleResetMs - quiet);
                wait = wait < 0 ? left : std::min(wait, left);
            }
        }
        pollfd fds[2] = {{pty_.Master(), POLLIN, 0}, {stopRead_.Get(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        // A stop request wins over any input that is waiting.
        if (fds[1].revents)
            return;
        // Timeouts, EINTR, and events other than input, such as POLLHUP, all end up here.
        if (ready <= 0 || !(fds[0].revents & POLLIN)) {
            TakeControlFile();
            ApplyRequestedBaud();
            continue;
        }
        const ssize_t n = pty_.Read(buffer, sizeof buffer);
        if (n <= 0)
            continue;
        lastByte = Clock::now();
        Serve(std::string_view(buffer, static_cast<std::size_t>(n)));
        // Asked after each read. A read that completes the frame leaves frameOpen false, so the
        // next wait has no time limit again.
        frameOpen = protocol_->MidFrame();
    }
}

void EmulatorServer::Serve(std::string_view bytes)
{
    // Applied before the rate check, so a rate change from the control file already governs these
    // very bytes.
    TakeControlFile();
    ApplyRequestedBaud();
    // At another rate the device reads noise: it answers nothing.
    if (!pty_.RateMatches()) {
        protocol_->OtherRate(bytes);
        return;
    }
    out_.clear();
    protocol_->Feed(bytes, out_);
    if (!out_.empty())
        Send(out_);
}

void EmulatorServer::Send(const std::string& bytes)
{
    std::size_t done = 0;
    bool dropped = false;
    while (done < bytes.size()) {
        const ssize_t n = ::write(pty_.Master(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // Any error other than EAGAIN or EINTR abandons the rest of the answer.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        pollfd p {pty_.Master(), POLLOUT, 0};
        // After the first timeout, the host's unread bytes are discarded once; a second timeout
        // gives up on the answer.
        if (::poll(&p, 1, kWriteWaitMs) == 0) {
            // Nobody reads the line: what waits there is stale by now.
            if (dropped)
                return;
            pty_.DropUnread();
            dropped = true;
        }
    }
}

void EmulatorServer::TakeControlFile()
{
    if (options_.controlFile.empty())
        return;
    struct stat st {};
    if (::stat(options_.controlFile.c_str(), &st) != 0)
        return;
    // Removing the oversized file keeps it from being looked at again on every poll.
    if (st.st_size > kMaxControlFile) {
        ::unlink(options_.controlFile.c_str());
        std::fprintf(stderr, "kkt-emulator: %s: too long, ignored\n", options_.controlFile.c_str());
        return;
    }
    std::ifstream in(options_.controlFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ::unlink(options_.controlFile.c_str());
    int baud = -1;
    for (const std::string& error : ApplyControlText(text, faults_, baud))
        std::fprintf(stderr, "kkt-emulator: %s: %s\n", options_.controlFile.c_str(), error.c_str());
    if (baud >= 0)
        requestedBaud_ = baud;
}

void EmulatorServer::ApplyRequestedBaud()
{
    // exchange(-1) takes the request and clears it in one step. Two requests made before this runs
    // leave only the later one.
    const int baud = requestedBaud_.exchange(-1);
    if (baud >= 0)
        pty_.SetBaudIndex(baud);
}

} // namespace emu
