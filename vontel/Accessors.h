#pragma once
// Typed accessors generated from the member table, as mixins over any class that stores values by
// PropertyId: the driver object, the register's view of a request and its answer writer.
//   Getters: T Name() const   -> Derived::typedValue<T>(PropertyId::Name)
//   Setters: void setName(T)  -> Derived::setTypedValue(PropertyId::Name, Value)
#include "Members.h"
#include "Value.h"

namespace vontel {

template <class T>
constexpr Kind KindFor()
{
    if constexpr (std::is_same_v<T, Integer>)
        return Kind::Integer;
    else if constexpr (std::is_same_v<T, Currency>)
        return Kind::Currency;
    else if constexpr (std::is_same_v<T, Boolean>)
        return Kind::Boolean;
    else if constexpr (std::is_same_v<T, Double>)
        return Kind::Double;
    else if constexpr (std::is_same_v<T, Date>)
        return Kind::Date;
    else if constexpr (std::is_same_v<T, Text>)
        return Kind::Text;
    else
        return Kind::Variant;
}

// The value of kind KindFor<T>() out of a Value already holding that kind (Variant: the value).
template <class T>
T ValueAs(const Value& v)
{
    if constexpr (std::is_same_v<T, Value>)
        return v;
    else
        return std::get<T>(v);
}

template <class Derived>
class TypedGetters {
public:
#define VONTEL_PROPERTY(Type, Name)                                                                                    \
    ::vontel::Type Name() const                                                                                        \
    {                                                                                                                  \
        return static_cast<const Derived&>(*this).template typedValue<::vontel::Type>(::vontel::PropertyId::Name);     \
    }
#define VONTEL_METHOD(Name, ...)
#include "members.def"
#undef VONTEL_PROPERTY
#undef VONTEL_METHOD
};

template <class Derived>
class TypedSetters {
public:
#define VONTEL_PROPERTY(Type, Name)                                                                                    \
    void set##Name(const ::vontel::Type& value)                                                                        \
    {                                                                                                                  \
        static_cast<Derived&>(*this).setTypedValue(::vontel::PropertyId::Name, ::vontel::Value(value));               \
    }
#define VONTEL_METHOD(Name, ...)
#include "members.def"
#undef VONTEL_PROPERTY
#undef VONTEL_METHOD
};

} // namespace vontel
