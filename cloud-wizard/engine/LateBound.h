#pragma once
// The driver object as the wizard reaches it: created by class name and used by member name only,
// as an automation client does. Values cross as variants.
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace nimbar {

class LateBoundObject {
public:
    virtual ~LateBoundObject() = default;
    // An unknown name or a value the member cannot take raises an exception.
    virtual void Set(std::string_view name, const QVariant& value) = 0;
    virtual QVariant Get(std::string_view name) = 0;
    // A method's result: its code as int (GetPortNames: text).
    virtual QVariant Call(std::string_view name) = 0;
};

// Creates the object registered under the class name; raises an exception when it cannot.
using LateBoundFactory = std::function<std::unique_ptr<LateBoundObject>(std::string_view progId)>;

// A call on the driver object that could not be created.
class EDriverMissing : public std::runtime_error {
public:
    EDriverMissing();
};

} // namespace nimbar
