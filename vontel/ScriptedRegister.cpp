/*
 * A scripted test register: steps are appended per method, and Execute answers each request from
 * the front step of its method's script, then records the call with its inputs and the result it
 * got. One mutex guards both the scripts and the call log, so a test can read the calls while
 * links execute.
 */
#include "ScriptedRegister.h"

#include "ResultCodes.h"
#include "Vontel.h"

namespace vontel {

namespace {

MethodId MethodByName(std::string_view name)
{
    auto id = FindMethod(name);
    if (!id)
        throw NameError("Метод драйвера \"" + std::string(name) + "\" не найден");
    return *id;
}

} // namespace

const Value* ScriptedRegister::RecordedCall::Input(std::string_view property) const
{
    auto id = FindProperty(property);
    if (!id)
        throw NameError("Свойство драйвера \"" + std::string(property) + "\" не найдено");
    return FindField(inputs, *id);
}

void ScriptedRegister::Answer(std::string_view method, Integer code, const Properties& properties)
{
    Step step{code, {}};
    for (const auto& [name, value] : properties) {
        auto id = FindProperty(name);
        if (!id)
            throw NameError("Свойство драйвера \"" + name + "\" не найдено");
        // Each value is converted to the property's own kind when the step is scripted, not when
        // it is answered.
        step.fields.push_back(Field{*id, Convert(value, Info(*id).kind)});
    }
    // Every name is checked before the lock is taken, so an unknown one throws without touching
    // the scripts.
    MethodId m = MethodByName(method);
    std::lock_guard lock(mutex_);
    scripts_[m].push_back(std::move(step));
}

void ScriptedRegister::Codes(std::string_view method, std::initializer_list<Integer> codes)
{
    for (Integer code : codes)
        Answer(method, code);
}

void ScriptedRegister::Reset()
{
    std::lock_guard lock(mutex_);
    scripts_.clear();
    calls_.clear();
}

std::vector<ScriptedRegister::RecordedCall> ScriptedRegister::Calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> ScriptedRegister::CallNames() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const RecordedCall& c : calls_)
        names.emplace_back(c.name());
    return names;
}

std::vector<ScriptedRegister::RecordedCall> ScriptedRegister::CallsOf(std::string_view method) const
{
    MethodId m = MethodByName(method);
    std::lock_guard lock(mutex_);
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : calls_)
        if (c.method == m)
            out.push_back(c);
    return out;
}

void ScriptedRegister::Execute(const Request& request, vontel::Answer& answer)
{
    // The lock covers the whole step, so two links never take the same step or interleave their
    // records.
    std::lock_guard lock(mutex_);
    answer.method = request.method;
    answer.fields.clear();
    answer.resultCode = rc::Ok;
    auto it = scripts_.find(request.method);
    if (it != scripts_.end() && !it->second.empty()) {
        std::vector<Step>& steps = it->second;
        answer.resultCode = steps.front().code;
        answer.fields = steps.front().fields;
        // The last step is never removed, so it repeats: with codes {80, 80, 0} the calls get 80,
        // 80, 0, 0 and so on.
        if (steps.size() > 1)
            steps.erase(steps.begin());
    }
    // Every call is recorded, scripted or not, with the result code it was given.
    calls_.push_back(RecordedCall{request.method, request.password, request.fields, answer.resultCode});
}

} // namespace vontel
