#include "Register.h"

namespace vontel {

Value RequestView::value(PropertyId id) const
{
    const Value* v = FindField(request_.fields, id);
    return v ? Convert(*v, Info(id).kind) : DefaultValue(Info(id).kind);
}

void AnswerWriter::setTypedValue(PropertyId id, Value value)
{
    for (Field& f : answer_.fields)
        if (f.id == id) {
            f.value = std::move(value);
            return;
        }
    answer_.fields.push_back(Field{id, std::move(value)});
}

} // namespace vontel
