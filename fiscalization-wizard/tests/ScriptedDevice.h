/*
 * Test scaffolding that routes a vontel driver straight into a scripted register and turns what
 * that register received into readable lines. ModelRegister passes each request to its
 * ScriptedRegister first. Only for a successful ReadModelParamValue does it then overwrite the
 * answer's value from its own params map. CallLog walks the recorded calls in order and formats
 * each by its method name. ScriptedDevice is a gtest fixture that scripts GetDeviceMetrics to
 * report a model number and links its driver to the device, so tests script answers through reg()
 * and check the outcome through Log().
 */
#pragma once
// A driver object wired to a scripted register that also answers model parameters by number, and
// the call log of what reached the register, one readable line per call:
//   "param 72", "read 14.1.7", "write 14.1.7=text", "tag 1057=3", "FNBuildRegistrationReport"...
#include "QtPrinters.h"

#include <Link.h>
#include <Register.h>
#include <ScriptedRegister.h>
#include <Vontel.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pellingo::testing {

class ModelRegister : public vontel::Register {
public:
    std::shared_ptr<vontel::ScriptedRegister> scripted = std::make_shared<vontel::ScriptedRegister>();
    // By default, parameters 72, 73 and 75 answer 18, 19 and 24. A number missing from the map
    // leaves whatever the script answered untouched.
    std::map<int, vontel::Value> params{{72, vontel::Integer{18}}, {73, vontel::Integer{19}}, {75, vontel::Integer{24}}};

    void Execute(const vontel::Request& request, vontel::Answer& answer) override
    {
        scripted->Execute(request, answer);
        // The scripted answer runs first, so its result code decides. A failing scripted
        // ReadModelParamValue keeps its error, and no parameter value is written over it.
        if (request.method == vontel::MethodId::ReadModelParamValue && answer.resultCode == 0) {
            auto it = params.find(vontel::RequestView(request).ModelParamNumber());
            if (it != params.end()) vontel::AnswerWriter(answer).setModelParamValue(it->second);
        }
    }
};

// Reads one recorded input as UTF-8 text. An input the call did not carry shows as "?", so a
// missing property appears in the log instead of failing the test.
inline std::string Text(const vontel::ScriptedRegister::RecordedCall& call, const char* property)
{
    const vontel::Value* v = call.Input(property);
    return v ? vontel::ToUtf8(vontel::ToText(*v)) : std::string("?");
}

inline std::string Cell(const vontel::ScriptedRegister::RecordedCall& call)
{
    // Joins table, row and field with dots, so table 14, row 1, field 7 gives "14.1.7".
    return Text(call, "TableNumber") + "." + Text(call, "RowNumber") + "." + Text(call, "FieldNumber");
}

inline std::vector<std::string> CallLog(const vontel::ScriptedRegister& reg)
{
    std::vector<std::string> log;
    // Calls are logged in the order the register recorded them, one line each, so tests can
    // compare whole sequences.
    for (const auto& call : reg.Calls()) {
        const std::string name(call.name());
        // The branches are checked top to bottom. For FNSendTag, tag type 7 logs the string value
        // and any other type logs the integer value, so integer tag 1057 with value 3 logs "tag
        // 1057=3". Methods not named in the chain fall to the last branch, which logs the bare
        // name plus " -> code" when the result is nonzero.
        if (name == "ReadModelParamValue")
            log.push_back("param " + Text(call, "ModelParamNumber"));
        else if (name == "ReadTable")
            log.push_back("read " + Cell(call));
        else if (name == "WriteTable")
            log.push_back("write " + Cell(call) + "=" + Text(call, "ValueOfFieldString"));
        else if (name == "GetFieldStruct")
            log.push_back("struct " + Text(call, "TableNumber") + ".." + Text(call, "FieldNumber"));
        else if (name == "FNSendTag")
            log.push_back("tag " + Text(call, "TagNumber") + "=" +
                          (Text(call, "TagType") == "7" ? Text(call, "TagValueStr") : Text(call, "TagValueInt")));
        else if (name == "FNBeginRegistrationReport")
            log.push_back(name + " type " + Text(call, "ReportTypeInt"));
        else if (name == "FNBuildRegistrationReport" || name == "FNBuildReregistrationReport")
            log.push_back(name + " " + Text(call, "INN") + " " + Text(call, "KKTRegistrationNumber") + " tax " +
                          Text(call, "TaxType") + " mode " + Text(call, "WorkMode") +
                          (name == "FNBuildReregistrationReport" ? " reason " + Text(call, "RegistrationReasonCode")
                                                                 : std::string()));
        else if (name == "PrintString")
            log.push_back("print " + Text(call, "StringForPrinting") + (call.result ? " -> " + std::to_string(call.result) : ""));
        else
            log.push_back(name + (call.result ? " -> " + std::to_string(call.result) : ""));
    }
    return log;
}

// A driver object over a ModelRegister of the given model number.
class ScriptedDevice : public ::testing::Test {
protected:
    // The default model is 16. The constructor scripts the metrics answer, then links drv directly
    // to the ModelRegister, so every driver call passes through ModelRegister::Execute.
    explicit ScriptedDevice(int model = 16)
    {
        SetModel(model);
        drv.setLink(std::make_shared<vontel::DirectLink>(device));
    }
    // Forgets every script: call it before scripting anything else.
    void UseModel(int model)
    {
        // Reset drops every earlier script, including the metrics answer, so SetModel has to run
        // again after it.
        reg().Reset();
        SetModel(model);
    }
    // GetDeviceMetrics answers with result 0 and UModel set to the model number.
    void SetModel(int model) { reg().Answer("GetDeviceMetrics", 0, {{"UModel", vontel::Integer{model}}}); }
    vontel::ScriptedRegister& reg() { return *device->scripted; }
    std::vector<std::string> Log() const { return CallLog(*device->scripted); }

    // Held by shared_ptr because the DirectLink also takes it, while the fixture keeps using it
    // for reg() and Log().
    std::shared_ptr<ModelRegister> device = std::make_shared<ModelRegister>();
    vontel::Vontel drv;
};

} // namespace pellingo::testing
