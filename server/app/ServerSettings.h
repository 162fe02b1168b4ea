#pragma once
// The server's settings routines: defaults, the registry key, the command line, and what the
// program starts with.
#include "ServerParams.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <string>
#include <vector>

namespace halvex {

// The key of the server's settings under the current user.
inline constexpr char kServerParamsKey[] = "\\SOFTWARE\\Lorvik\\Vontel\\A4\\Params";
// The lock time-out the window can show, in seconds.
inline constexpr int kMaxTimeoutSeconds = 32767;

// The defaults of the registry path (CloseTimeout 10 ms).
TServerParams InitServerParams();
// InitServerParams, then each stored value that can be read; errors leave the default.
TServerParams LoadServerParams();
// Writes all five values; errors are ignored.
void SaveServerParams(const TServerParams& params);

// The command line's settings and what was wrong with it.
struct TCommandLine {
    TServerParams Params;
    QStringList Warnings; // one text per parameter that was clamped or refused
};

// The command-line defaults (CloseTimeout 10000 ms), then each parameter of at least two
// characters by its second one, lower case only: "a" AutoPortClose, "r" AutoRecCancel,
// "p<seconds>" CloseTimeout (10 s when missing or no number; kept within 0..32767 s),
// "t<port>" TCPPort and TCPEnabled = port != 0 (211 when missing or no number; a port outside
// 0..65535 is refused). Anything else is ignored.
TCommandLine ParseCommandLine(const QStringList& params);

// The settings the program starts with.
struct TStartSettings {
    TServerParams Params;
    // The apply at start writes them to the registry; an activation start never does, so a
    // client that starts the server cannot replace the user's settings.
    bool SaveAtStart = true;
    QStringList Warnings;
};

// The stored settings for a start without parameters or by a client (activation); otherwise the
// command line.
TStartSettings StartSettings(const QStringList& params, bool activation);

// Where the TCP listener listens and whom it serves, values of the same key that the window does
// not edit: "ListenAddress" (text), "AllowList" (addresses and networks separated by blanks,
// commas or semicolons; at most kMaxAllowListLength characters), "FirstBlockTimeout" (seconds a
// new connection has for its first request, 1..600) and "ConnectionsPerAddress" (connections one
// client address may hold, 1..64). Missing or unreadable values keep the defaults; a value out of
// bounds keeps its default too and is named in a warning.
inline constexpr int kMaxAllowListLength = 65536;
struct TListenerSettings {
    std::string ListenAddress = "127.0.0.1";
    std::vector<std::string> AllowList; // empty: loopback
    std::chrono::milliseconds FirstBlockTimeout{10000};
    std::size_t MaxConnectionsPerAddress = 32;
    QStringList Warnings;
};
TListenerSettings LoadListenerSettings();

} // namespace halvex
