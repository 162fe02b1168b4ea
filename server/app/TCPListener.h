#pragma once
// What the window needs of the TCP listener: its port, whether it is wanted on, and the update
// that applies both.
#include <cstdint>

namespace halvex {

class ITCPListener {
public:
    virtual ~ITCPListener() = default;

    virtual std::int32_t Port() const = 0;
    virtual void SetPort(std::int32_t value) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool value) = 0;
    // Restarts or stops the listener as Port and Enabled say. False when the user declined to
    // disconnect the clients (nothing changed); raises when the listener cannot start.
    virtual bool Update() = 0;
};

} // namespace halvex
