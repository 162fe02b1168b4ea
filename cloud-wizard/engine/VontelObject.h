#pragma once
// The driver stand-in as a late-bound object: its by-name access with the values as variants.
#include "LateBound.h"

#include "Vontel.h"

#include <memory>

namespace nimbar {

class VontelObject : public LateBoundObject {
public:
    explicit VontelObject(std::unique_ptr<vontel::Vontel> object);
    void Set(std::string_view name, const QVariant& value) override;
    QVariant Get(std::string_view name) override;
    QVariant Call(std::string_view name) override;

private:
    std::unique_ptr<vontel::Vontel> fObject;
};

// The driver's values as variants and back: integers, amounts, Booleans, doubles, dates (as
// QDateTime), texts; an empty value is an invalid variant.
QVariant ToVariant(const vontel::Value& value);
// Raises vontel::ConversionError for a variant of a type the driver has no value for.
vontel::Value FromVariant(const QVariant& value);

} // namespace nimbar
