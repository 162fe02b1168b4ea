#pragma once
// A register for tests: it records every call with the properties it received, and answers each
// method from a script of steps (result code plus output properties). Steps are used in order and
// the last one repeats; a method without a script answers 0 with no properties.
//
//   auto reg = std::make_shared<vontel::ScriptedRegister>();
//   reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 20}});
//   reg->Codes("PrintString", {80, 80, 0});
//   drv.setLink(std::make_shared<vontel::DirectLink>(reg));
//   ... reg->Calls()[0].Input("TableNumber") ...
#include "Register.h"

#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vontel {

class ScriptedRegister : public Register {
public:
    struct RecordedCall {
        MethodId method;
        std::uint32_t password;
        Fields inputs;
        Integer result;

        std::string_view name() const { return Name(method); }
        // The value received for the property, or null when the request did not carry it.
        const Value* Input(std::string_view property) const;
    };
    using Properties = std::vector<std::pair<std::string, Value>>;

    // Appends one step to the method's script. Unknown names raise NameError.
    void Answer(std::string_view method, Integer code, const Properties& properties = {});
    // Appends one step per code, without properties.
    void Codes(std::string_view method, std::initializer_list<Integer> codes);
    // Forgets the scripts and the recorded calls.
    void Reset();

    std::vector<RecordedCall> Calls() const;
    std::vector<std::string> CallNames() const;
    // The calls of one method, in order.
    std::vector<RecordedCall> CallsOf(std::string_view method) const;

    void Execute(const Request& request, vontel::Answer& answer) override;

private:
    struct Step {
        Integer code;
        Fields fields;
    };
    mutable std::mutex mutex_;
    std::map<MethodId, std::vector<Step>> scripts_;
    std::vector<RecordedCall> calls_;
};

} // namespace vontel
