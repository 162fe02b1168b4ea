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

} // namespace common
