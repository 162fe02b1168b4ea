#pragma once
// The error raised for bad operator input and similar failures whose text the user sees.
#include <stdexcept>
#include <string>

namespace common {

// what() is the user's message, UTF-8, already translated.
class EError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Ends the current handler silently: the application's error handler does not report it.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace common
