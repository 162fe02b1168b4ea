#pragma once
// The seam between the driver object and a register: one request's bytes out, the answer's bytes
// back. DirectLink reaches an in-process register; the serial and server links sit behind the
// same interface.
#include "Register.h"
#include "Value.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vontel {

class Link {
public:
    virtual ~Link() = default;
    // One exchange. Returns 0 with the answer bytes, or a negative result code (rc::NoLink...)
    // when no answer came; answer then holds whatever bytes did arrive.
    virtual Integer Exchange(std::string_view request, std::string& answer) = 0;
};

// In-process: the request is decoded, handed to the register and the answer encoded, so the bytes
// shown in ECRInput/ECROutput are the ones a serial link would carry.
class DirectLink : public Link {
public:
    explicit DirectLink(std::shared_ptr<Register> target);
    Integer Exchange(std::string_view request, std::string& answer) override;
    const std::shared_ptr<Register>& target() const { return target_; }

private:
    std::shared_ptr<Register> target_;
    std::mutex mutex_; // one link may be shared by several driver objects in tests
    Request request_;
    Answer answer_;
};

} // namespace vontel
