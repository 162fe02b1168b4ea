/*
 * Typed access to a request's fields and to an answer's fields. The writer keeps a position per
 * property, so a property set again overwrites its field in place.
 */
#include "Register.h"

namespace vontel {

Value RequestView::value(PropertyId id) const
{
    const Value* v = FindField(request_.fields, id);
    return v ? Convert(*v, Info(id).kind) : DefaultValue(Info(id).kind);
}

AnswerWriter::AnswerWriter(Answer& answer) : answer_(answer)
{
    // Fields already in the answer are indexed too, so setting one replaces it; 0 marks a property
    // not yet present.
    for (std::size_t i = 0; i < answer_.fields.size(); ++i)
        position_[static_cast<std::size_t>(answer_.fields[i].id)] = static_cast<std::uint16_t>(i + 1);
}

void AnswerWriter::setTypedValue(PropertyId id, Value value)
{
    std::uint16_t& pos = position_[static_cast<std::size_t>(id)];
    if (pos != 0) {
        answer_.fields[pos - 1u].value = std::move(value);
        return;
    }
    answer_.fields.push_back(Field{id, std::move(value)});
    pos = static_cast<std::uint16_t>(answer_.fields.size());
}

} // namespace vontel
