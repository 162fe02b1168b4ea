#pragma once
// The silent abort of a page handler: Check throws it for a non-zero result code, and the page
// operation catches it without a message (the result panel already shows the code).
#include <exception>

namespace quorbin {

class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace quorbin
