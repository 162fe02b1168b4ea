/*
 * Passes one request's bytes to an in-process register and returns the answer's bytes. The request
 * is decoded, executed by the register on behalf of this link, and encoded again, all under the
 * link's mutex, so the reused request and answer members serve one exchange at a time.
 */
#include "Link.h"
#include "ResultCodes.h"

#include <stdexcept>

namespace vontel {

DirectLink::DirectLink(std::shared_ptr<Register> target) : target_(std::move(target))
{
    if (!target_)
        throw std::invalid_argument("DirectLink: no register");
}

DirectLink::~DirectLink()
{
    target_->ClientGone(this);
}

Integer DirectLink::Exchange(std::string_view request, std::string& answer)
{
    std::lock_guard lock(mutex_);
    // Fields left from the previous exchange would otherwise reach this answer.
    answer_.fields.clear();
    answer_.resultCode = 0;
    if (!DecodeRequest(request, request_)) {
        // A register answers a command it cannot parse with an error, not silence.
        answer_.method = request_.method;
        answer_.resultCode = rc::NotSupported;
    } else {
        answer_.method = request_.method;
        target_->ExecuteFor(request_, answer_, this);
    }
    answer.clear();
    try {
        EncodeAnswer(answer_, answer);
    } catch (const std::length_error&) {
        answer.clear();
        return rc::BadAnswer;
    }
    return rc::Ok;
}

} // namespace vontel
