/*
 * Exposes a driver object through the late-bound interface: Set, Get and Call forward the name to
 * the owned object, turning arguments into driver values with FromVariant and results back with
 * ToVariant. ToVariant picks a case by the value's held alternative through std::visit, and
 * FromVariant switches on the variant's type id. Dates cross as year, month, day, hour, minute and
 * second only, so milliseconds are dropped both ways.
 */
#include "VontelObject.h"

#include <QDateTime>

namespace nimbar {

VontelObject::VontelObject(std::unique_ptr<vontel::Vontel> object) : fObject(std::move(object)) {}

void VontelObject::Set(std::string_view name, const QVariant& value)
{
    fObject->set(name, FromVariant(value));
}

QVariant VontelObject::Get(std::string_view name)
{
    return ToVariant(fObject->get(name));
}

QVariant VontelObject::Call(std::string_view name)
{
    return ToVariant(fObject->call(name));
}

QVariant ToVariant(const vontel::Value& value)
{
    struct Visitor {
        QVariant operator()(std::monostate) const { return {}; }
        // Integer and Currency stay distinct: Integer becomes an int variant and Currency a
        // qlonglong one, which FromVariant maps back to the same driver types.
        QVariant operator()(vontel::Integer v) const { return QVariant(static_cast<int>(v)); }
        QVariant operator()(vontel::Currency v) const { return QVariant(static_cast<qlonglong>(v)); }
        QVariant operator()(vontel::Boolean v) const { return QVariant(v); }
        QVariant operator()(vontel::Double v) const { return QVariant(v); }
        QVariant operator()(vontel::Date v) const
        {
            int year, month, day, hour, minute, second;
            vontel::DateToParts(v, year, month, day, hour, minute, second);
            return QVariant(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
        }
        QVariant operator()(const vontel::Text& v) const { return QVariant(QString::fromStdU16String(v)); }
    };
    return std::visit(Visitor{}, value);
}

vontel::Value FromVariant(const QVariant& value)
{
    switch (value.typeId()) {
    // A default-constructed QVariant has no type id, so an invalid variant and the driver's empty
    // value turn into each other.
    case QMetaType::UnknownType:
        return std::monostate{};
    case QMetaType::Int:
        return vontel::Integer{value.toInt()};
    case QMetaType::LongLong:
        return vontel::Currency{value.toLongLong()};
    case QMetaType::Bool:
        return vontel::Boolean{value.toBool()};
    case QMetaType::Double:
        return vontel::Double{value.toDouble()};
    case QMetaType::QDateTime: {
        const QDateTime t = value.toDateTime();
        return vontel::DateFromParts(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                     t.time().minute(), t.time().second());
    }
    case QMetaType::QString:
        return value.toString().toStdU16String();
    default:
        // Any other type id, such as a string list or a byte array, ends here with the variant's
        // type name in the message.
        throw vontel::ConversionError(std::string("no driver value for a variant of type ") + value.typeName());
    }
}

} // namespace nimbar
