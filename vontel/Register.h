#pragma once
// A cash register as the driver's links reach it: one decoded request in, one answer out.
// Implemented by the virtual register (emu::VirtualRegister) and by ScriptedRegister for tests.
#include "Accessors.h"
#include "Wire.h"

#include <array>
#include <cstdint>

namespace vontel {

class Register {
public:
    virtual ~Register() = default;
    // Fills answer (its method, result code and output fields) for the request. Called by one
    // link at a time per register object unless the register says otherwise.
    virtual void Execute(const Request& request, Answer& answer) = 0;
    // The same for one of several clients sharing the register in-process (the link of one driver
    // object). A register that tells its clients apart, for the port lock, overrides it.
    virtual void ExecuteFor(const Request& request, Answer& answer, const void* client)
    {
        (void)client;
        Execute(request, answer);
    }
    // The client's link went: what it held (the port lock) is released.
    virtual void ClientGone(const void* client) { (void)client; }
};

// Typed read access to a request's fields: a property the request lacks reads as its default;
// one of another kind is converted (ConversionError when it cannot be).
class RequestView : public TypedGetters<RequestView> {
public:
    explicit RequestView(const Request& request) : request_(request) {}
    const Request& request() const { return request_; }
    bool has(PropertyId id) const { return FindField(request_.fields, id) != nullptr; }
    Value value(PropertyId id) const;

    template <class T>
    T typedValue(PropertyId id) const
    {
        const Value* v = FindField(request_.fields, id);
        if (!v)
            return ValueAs<T>(DefaultValue(KindFor<T>()));
        if constexpr (KindFor<T>() == Kind::Variant)
            return *v;
        else
            return ValueAs<T>(Convert(*v, KindFor<T>()));
    }

private:
    const Request& request_;
};

// Typed write access to an answer's fields; setting a property twice keeps the last value.
class AnswerWriter : public TypedSetters<AnswerWriter> {
public:
    explicit AnswerWriter(Answer& answer);
    Answer& answer() { return answer_; }
    void setTypedValue(PropertyId id, Value value);

private:
    Answer& answer_;
    std::array<std::uint16_t, kPropertyCount> position_{}; // field index + 1 of each property set
};

} // namespace vontel
