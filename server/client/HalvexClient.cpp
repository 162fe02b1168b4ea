/*
 * Connects a client to the server, either through the local socket, starting the registered server
 * when nobody listens, or over TCP. The constructor creates the server's object and keeps its
 * handle, which every later request names, and the destructor releases it. Each member goes
 * through Invoke. Invoke sends an encoded request over the channel with a deadline, waits for the
 * answer, and turns a malformed answer or a failed status into an exception.
 */
#include "HalvexClient.h"

#include "ComRegistration.h"
#include "HalvexLib.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace halvex {

namespace {

// Starts the program detached (its own session, no parent waiting for it), so it outlives the
// client and leaves no zombie behind.
void StartDetached(const std::string& program)
{
    // argv is built before fork, so the child processes do not need to allocate.
    const char* argv[] = {program.c_str(), "-Embedding", nullptr};
    // The first child calls setsid, forks again and exits at once, so the waitpid below returns
    // quickly. The grandchild that runs the server has no parent waiting for it.
    const pid_t child = ::fork();
    if (child < 0)
        throw EConnectionError("fork failed", errno);
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::setsid();
        if (::fork() == 0) {
            // If /dev/null cannot be opened, the server keeps the inherited streams.
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, 0);
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            ::execv(program.c_str(), const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    // waitpid is retried on EINTR so that the first child is always reaped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

bool NobodyListens(const EConnectionError& e)
{
    // ENOENT means no socket file, and ECONNREFUSED means a socket file with no listener. Any
    // other error means the connection failed for a different reason, so no server is started.
    return e.Error() == ENOENT || e.Error() == ECONNREFUSED;
}

} // namespace

TServerAddress TServerAddress::Parse(const std::string& computerName)
{
    TServerAddress a;
    if (computerName.empty() || computerName == ".")
        return a;
    a.Local = false;
    a.Port = kDefaultTCPPort;
    std::string host = computerName;
    std::string port;
    // For example, "[::1]:2002" gives host "::1" and port "2002".
    if (host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string::npos)
            throw EConnectionError(computerName + ": bad address");
        if (close + 1 < host.size()) {
            if (host[close + 1] != ':')
                throw EConnectionError(computerName + ": bad address");
            port = host.substr(close + 2);
        }
        host = host.substr(1, close - 1);
    } else if (const auto colon = host.find(':'); colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) {
        port = host.substr(colon + 1);
        host.resize(colon);
    }
    // The trailing-colon test sends "host:" on with an empty port, which from_chars rejects.
    if (!port.empty() || computerName.back() == ':') {
        int value = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The end test rejects trailing text such as "2002x".
        if (ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
            throw EConnectionError(computerName + ": bad port");
        a.Port = value;
    }
    // ":2002" leaves the host empty.
    if (host.empty())
        throw EConnectionError(computerName + ": bad address");
    a.Host = host;
    return a;
}

TSocket ConnectLocalServer(const TClientOptions& options)
{
    const std::string path = LocalServerSocketPath();
    try {
        // If a server already listens, the registration is never read.
        return ConnectUnix(path);
    } catch (const EConnectionError& e) {
        if (!NobodyListens(e))
            throw;
    }
    const auto registration = ReadRegistration(HalvexClassID());
    // A relative server path is treated as unregistered, so the program started never depends on
    // the current folder.
    if (!registration || registration->ServerPath.empty() || registration->ServerPath.front() != '/')
        throw EConnectionError(std::string("class ") + kHalvexClassIDText + " not registered");
    struct stat st {};
    // stat follows links. The target must be a regular file that this user may execute.
    if (::stat(registration->ServerPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(registration->ServerPath.c_str(), X_OK) != 0)
        throw EConnectionError(registration->ServerPath + ": registered server not found");
    StartDetached(registration->ServerPath);
    const TDeadline deadline = std::chrono::steady_clock::now() + options.StartTimeout;
    // Pauses grow 5, 10, 20, 40, 80 and then stay at 100 ms. When the deadline passes, the last
    // attempt's error is rethrown.
    for (auto pause = std::chrono::milliseconds(5);; pause = std::min(pause * 2, std::chrono::milliseconds(100))) {
        try {
            return ConnectUnix(path);
        } catch (const EConnectionError& e) {
            if (!NobodyListens(e) || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        std::this_thread::sleep_for(pause);
    }
}

std::unique_ptr<THalvexClient> THalvexClient::Connect(const std::string& computerName, const TClientOptions& options)
{
    const TServerAddress address = TServerAddress::Parse(computerName);
    TSocket socket = address.Local ? ConnectLocalServer(options)
                                   : ConnectTcp(address.Host, address.Port, options.ConnectTimeout);
    return std::make_unique<THalvexClient>(std::move(socket), options);
}

THalvexClient::THalvexClient(TSocket socket, const TClientOptions& options)
    : FOptions(options), FChannel(std::move(socket), FInterpreter)
{
    // The empty extra time gives a deadline of CallTimeout alone.
    const auto block = FChannel.Send(EncodeRequest(TCreateRequest{HalvexClassID()}), true, Deadline({}));
    const TCreateResult r = DecodeCreateResult(*block);
    if (r.Status != hr::Ok)
        throw EHalvexCallError(r.Status, r.Error);
    FHandle = r.Handle;
}

THalvexClient::~THalvexClient()
{
    // Once the channel has been closed, for example after a malformed answer, no release is sent.
    if (!FChannel.Connected())
        return;
    try {
        // Any failure is swallowed, because a destructor must not throw.
        FChannel.Send(EncodeRequest(TReleaseRequest{FHandle}), true, Deadline({}));
    } catch (const std::exception&) {
        // The server releases the object with the connection anyway.
    }
}

TDeadline THalvexClient::Deadline(std::chrono::milliseconds extra) const
{
    return std::chrono::steady_clock::now() + FOptions.CallTimeout + extra;
}

TInvokeResult THalvexClient::Invoke(std::int32_t dispID, std::uint16_t flags, std::vector<TVariant> args,
                                    std::chrono::milliseconds extraTime)
{
    const auto block = FChannel.Send(EncodeRequest(TInvokeRequest{FHandle, dispID, flags, std::move(args)}), true,
                                      Deadline(extraTime));
    TInvokeResult r;
    try {
        r = DecodeInvokeResult(*block);
    } catch (const std::exception& e) {
        // Closing the channel here makes Connected false, so the destructor skips the release on a
        // stream it no longer trusts.
        FChannel.Close();
        throw EConnectionError(std::string("bad answer from the server: ") + e.what());
    }
    // A failed member leaves the connection open; only the status is raised.
    if (r.Status != hr::Ok)
        throw EHalvexCallError(r.Status, r.Error);
    return r;
}

std::int32_t THalvexClient::IntCall(std::int32_t dispID, std::vector<TVariant> args, std::uint16_t flags)
{
    const TInvokeResult r = Invoke(dispID, flags, std::move(args));
    if (!r.Result.IsInt())
        throw EConnectionError("bad answer from the server: not a number");
    return r.Result.Int();
}

std::string THalvexClient::TextCall(std::int32_t dispID, std::uint16_t flags)
{
    const TInvokeResult r = Invoke(dispID, flags, {});
    if (!r.Result.IsText())
        throw EConnectionError("bad answer from the server: not a text");
    return r.Result.Text();
}

std::int32_t THalvexClient::OpenPort(std::int32_t portNumber, std::int32_t baudRate, std::int32_t timeout)
{
    return IntCall(dispid::OpenPort, {portNumber, baudRate, timeout});
}

std::int32_t THalvexClient::ClosePort()
{
    return IntCall(dispid::ClosePort);
}

std::string THalvexClient::SendData(std::int32_t cmdTimeout, const std::string& txData, std::int32_t& resultCode)
{
    // The third argument is a by-reference integer that the server fills with its result code. A
    // negative cmdTimeout adds no time; with the default options, 5000 gives a 65-second deadline.
    const TInvokeResult r = Invoke(dispid::SendData, kDispatchMethod, {cmdTimeout, txData, ByRef(std::int32_t{0})},
                                   std::chrono::milliseconds(std::max(cmdTimeout, 0)));
    // Exactly one by-reference value, an integer, must come back.
    if (!r.Result.IsText() || r.Outs.size() != 1 || !r.Outs[0].IsInt())
        throw EConnectionError("bad answer from the server: SendData");
    resultCode = r.Outs[0].Int();
    return r.Result.Text();
}

std::string THalvexClient::FileVersion()
{
    return TextCall(dispid::FileVersion, kDispatchPropertyGet);
}

std::string THalvexClient::ResultDescription()
{
    return TextCall(dispid::ResultDescription, kDispatchPropertyGet);
}

std::int32_t THalvexClient::OpenCheck(std::int32_t portNumber, std::int32_t password)
{
    return IntCall(dispid::OpenCheck, {portNumber, password});
}

std::int32_t THalvexClient::CloseCheck(std::int32_t portNumber)
{
    return IntCall(dispid::CloseCheck, {portNumber});
}

std::int32_t THalvexClient::Connect(std::int32_t appPID, const std::string& appName, const std::string& compName)
{
    return IntCall(dispid::Connect, {appPID, appName, compName});
}

std::string THalvexClient::GetComputerName()
{
    return TextCall(dispid::GetComputerName);
}

std::int32_t THalvexClient::ResultCode()
{
    return IntCall(dispid::ResultCode, {}, kDispatchPropertyGet);
}

std::int32_t THalvexClient::LockPort(std::int32_t portNumber)
{
    return IntCall(dispid::LockPort, {portNumber});
}

std::int32_t THalvexClient::UnlockPort()
{
    return IntCall(dispid::UnlockPort);
}

std::int32_t THalvexClient::AdminUnlockPort(std::int32_t portNumber)
{
    return IntCall(dispid::AdminUnlockPort, {portNumber});
}

std::int32_t THalvexClient::AdminUnlockPorts()
{
    return IntCall(dispid::AdminUnlockPorts);
}

std::int32_t THalvexClient::ProtocolType()
{
    return IntCall(dispid::ProtocolType, {}, kDispatchPropertyGet);
}

void THalvexClient::SetProtocolType(std::int32_t value)
{
    // The setter uses the getter's dispatch number and differs only in its flag. Its result is
    // discarded, but a failed status still raises from Invoke.
    Invoke(dispid::ProtocolType, kDispatchPropertyPut, {value});
}

std::string THalvexClient::RawAnswer()
{
    return TextCall(dispid::RawAnswer, kDispatchPropertyGet);
}

std::string THalvexClient::RawTxData()
{
    return TextCall(dispid::RawTxData, kDispatchPropertyGet);
}

} // namespace halvex
