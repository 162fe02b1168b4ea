#pragma once
// The wait for the device's Quil token: the device asks the servers for it, which takes from seconds
// (a known device) to minutes (a new one that the servers check and register first). The loop asks
// again while the device says it is still being registered (54) or cannot reach the servers (210),
// restarts the device once on the way, and gives up after a bounded number of attempts. Its lines go
// to the engine's status event and its waits run on the engine's clock with progress.
namespace nimbar {

class TNimbar;

enum class TokenOutcome {
    Received,            // the token is in the loaded data
    RegistrationRefused, // still not registered after 18 attempts
    ServersUnreachable,  // three 210 answers in a row, after at least three attempts
    DriverError,         // any other code, or the restart failed: the driver's result tells why
    Cancelled,           // the cancel request ended the loop
};

// Device result codes the loop tells apart.
inline constexpr int kTokenRegistering = 54;
inline constexpr int kTokenNoServers = 210;

// scalerTimeout divides the waits (1 in the wizard).
TokenOutcome ObtainToken(TNimbar& engine, int scalerTimeout = 1);

} // namespace nimbar
