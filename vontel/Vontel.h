#pragma once
// The driver object: the properties and methods of the member table, typed and by name.
//
//   vontel::Vontel drv;                  // or vontel::CreateVontel() to honour the creation hook
//   drv.setTableNumber(18);  drv.setRowNumber(1);  drv.setFieldNumber(5);
//   if (drv.ReadTable() == 0) use(drv.ValueOfFieldInteger());
//   drv.set("TableNumber", 18);  drv.get("ValueOfFieldInteger");  drv.call("ReadTable");
//
// A method encodes its input properties (members.def) into a request, exchanges it over the link
// chosen by the connection properties, decodes the answer's fields into properties and leaves
// ResultCode, ResultCodeDescription, ECRInput and ECROutput behind (OperatorNumber when the
// register reports it). A non-zero result code is an answer, not an exception; exceptions are
// kept for misuse: an unknown name (NameError), a value of the wrong kind (ConversionError).
// All access is serialised by one mutex per object, so threads may share an object.
//
// Inside classes derived from Vontel, name the date type ::vontel::Date: the inherited property
// getter Date() hides it.
#include "Accessors.h"
#include "DriverServices.h"
#include "Journal.h"
#include "Link.h"
#include "Members.h"
#include "Readings.h"
#include "Value.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace common {
class WaitCancel;
}

namespace vontel {

class CancelableWait;

// An unknown property or method name in by-name access.
class NameError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};


class Vontel : public TypedGetters<Vontel>, public TypedSetters<Vontel> {
public:
    Vontel();
    virtual ~Vontel();
    Vontel(const Vontel&) = delete;
    Vontel& operator=(const Vontel&) = delete;

    // Methods: one per row of the member table, returning the result code (GetPortNames: text).
#define VONTEL_PROPERTY(Type, Name)
#define VONTEL_METHOD(Name, ...)                                                                                       \
    ::vontel::Integer Name() { return invoke(::vontel::MethodId::Name); }
#define VONTEL_TEXT_METHOD(Name)                                                                                       \
    ::vontel::Text Name() { return invokeText(::vontel::MethodId::Name); }
#include "members.def"
#undef VONTEL_PROPERTY
#undef VONTEL_METHOD
#undef VONTEL_TEXT_METHOD

    // By name (case-insensitive). set converts the value to the property's kind.
    void set(std::string_view name, const Value& value);
    Value get(std::string_view name) const;
    // Integer result code, or Text for GetPortNames.
    Value call(std::string_view name);

    // By id.
    void setValue(PropertyId id, const Value& value);
    Value value(PropertyId id) const;
    Integer invoke(MethodId id);
    Text invokeText(MethodId id);

    // Pins a link regardless of the connection properties (tests, a ScriptedRegister); null unpins.
    void setLink(std::shared_ptr<Link> link);
    void setLinkProvider(LinkProvider provider);
    void setJournal(std::shared_ptr<Journal> journal);
    // Keeps the connection properties in the driver's settings file (ConnectionStore.h): loads them
    // now and stores them at every Connect, so the connection set up is the one of the next run.
    void keepConnection(std::string fileName);

    // What ShowProperties runs (the driver's own settings dialog, installed by a GUI program). It is
    // called without the object's lock, so it may use the object. Without a handler ShowProperties
    // returns 0 and does nothing.
    using ShowPropertiesHandler = std::function<Integer(Vontel&)>;
    static void SetShowPropertiesHandler(ShowPropertiesHandler handler);
    // What ShowTablesDlg runs (the driver's table editor), in the same way. Without a handler
    // ShowTablesDlg goes to the register.
    static void SetShowTablesDlgHandler(ShowPropertiesHandler handler);
    // Whether a settings dialog is installed, so a program can say so instead of a call that does nothing.
    static bool HasShowPropertiesHandler();

    // Ends the object's wait for the register from another thread (a window's stop button), without
    // the object's lock: while a CancelableWait of the object lasts, the exchange under way and every
    // later one end with rc::Cancelled; outside one it does nothing. The request of an exchange so
    // ended may have reached the register, which may still carry it out.
    void CancelWait();

    // Typed access for the generated accessors.
    template <class T>
    T typedValue(PropertyId id) const
    {
        std::lock_guard lock(mutex_);
        return ValueAs<T>(propLocked(id));
    }
    void setTypedValue(PropertyId id, Value value);

private:
    friend class CancelableWait;
    void setCancelable(bool cancelable);

    // The property as read; ECRInput and ECROutput are turned into hex here, on the first read
    // after a call, not on every call.
    const Value& propLocked(PropertyId id) const;
    // The last request's bytes as ECRInput shows them.
    std::string ShownRequestBytes() const;
    // The const& form copies into the property's own storage, so a text read call after call keeps
    // its buffer.
    void storeLocked(PropertyId id, const Value& value);
    void storeLocked(PropertyId id, Value&& value);
    void storingLocked(PropertyId id);
    Integer runLocked(MethodId id, std::optional<Integer> localResult);
    Integer exchangeLocked(MethodId id);
    Integer finishLocked(Integer code, const Text* description);
    ConnectionParams connectionLocked() const;
    // ServerConnect and ServerDisconnect.
    Integer serverConnectionLocked(MethodId id);
    Integer portNamesLocked();

    mutable std::mutex mutex_;
    mutable std::array<Value, kPropertyCount> props_; // mutable: the hex texts are filled in on reading
    // ECRInput and ECROutput still to be built from requestBytes_ and answerBytes_.
    mutable bool inputHexPending_ = false;
    mutable bool outputHexPending_ = false;
    std::shared_ptr<Link> link_;
    bool linkPinned_ = false;
    ConnectionParams linkParams_;
    LinkProvider provider_;
    std::shared_ptr<ServerSession> server_;
    std::shared_ptr<Journal> journal_;
    std::string connectionFile_;
    Text portNames_;
    // The number of this object's reading of each kind, named in every call of it.
    ReadingNumbers readings_;
    // Reused per call, so a status read allocates little.
    Request request_;
    Answer answer_;
    std::string requestBytes_;
    std::string answerBytes_;
    // CancelWait's: the links' waits watch it. cancelMutex_ keeps it cleared outside a CancelableWait.
    std::shared_ptr<common::WaitCancel> cancel_;
    std::mutex cancelMutex_;
    bool cancelable_ = false;
    // Last, so its update thread ends before the lock and the properties go.
    std::unique_ptr<DriverServices> services_;
};

// Opens the object's calls to CancelWait for its lifetime, one at a time: a cancel given before it
// began or after it ended stops nothing. The caller asks its own stop flag before each call, so a
// stop given just before the scope began is not lost.
class CancelableWait {
public:
    explicit CancelableWait(Vontel& drv) : m_drv(drv) { m_drv.setCancelable(true); }
    ~CancelableWait() { m_drv.setCancelable(false); }
    CancelableWait(const CancelableWait&) = delete;
    CancelableWait& operator=(const CancelableWait&) = delete;

private:
    Vontel& m_drv;
};

// Creation as the platform does it: the object, then the creation hook (which may throw
// CreateError to simulate a control that cannot be created, or wire the object to a test link).
class CreateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using CreateHook = std::function<void(Vontel&)>;
// Installs the process-wide hook; an empty one restores plain creation. Returns the previous one.
CreateHook SetCreateHook(CreateHook hook);
void RunCreateHook(Vontel& object);

// The embedded control. T may derive from Vontel (Quorbin's TDriver).
template <class T = Vontel>
std::unique_ptr<T> CreateVontel()
{
    auto object = std::make_unique<T>();
    RunCreateHook(*object);
    return object;
}

// Late-bound creation by class name; "AddIn.Vontel" is the one name known. Raises CreateError.
std::unique_ptr<Vontel> CreateObject(std::string_view progId);

// Installs a creation hook for a scope (tests).
class ScopedCreateHook {
public:
    explicit ScopedCreateHook(CreateHook hook) : previous_(SetCreateHook(std::move(hook))) {}
    ~ScopedCreateHook() { SetCreateHook(std::move(previous_)); }
    ScopedCreateHook(const ScopedCreateHook&) = delete;
    ScopedCreateHook& operator=(const ScopedCreateHook&) = delete;

private:
    CreateHook previous_;
};

} // namespace vontel
