#include "Vontel.h"

#include "BinUtils.h"
#include "CallerFiles.h"
#include "ConnectionStore.h"
#include "EError.h"
#include "PortMap.h"
#include "ResultCodes.h"
#include "ServerLink.h"
#include "WaitCancel.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#ifndef LORVIK_VERSION_MAJOR
#define LORVIK_VERSION_MAJOR 1
#define LORVIK_VERSION_MINOR 0
#define LORVIK_VERSION_RELEASE 0
#define LORVIK_VERSION_BUILD 0
#endif

namespace vontel {

namespace {

std::mutex gHookMutex;
CreateHook gCreateHook;
Vontel::ShowPropertiesHandler gShowProperties;
Vontel::ShowPropertiesHandler gShowTablesDlg;

// The register's texts the driver hands on: Russian as the register answers, in the programs'
// language as the driver shows them.
constexpr PropertyId kRegisterTexts[] = {PropertyId::ResultCodeDescription, PropertyId::ECRModeDescription,
                                         PropertyId::ECRAdvancedModeDescription, PropertyId::ErrorDescription};

// The bytes as common::StrToHex shows them ("F7 1E 00"), written straight into the property's
// storage: this runs twice per call.
void PutHex(Value& target, std::string_view bytes)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    if (!std::holds_alternative<Text>(target))
        target = Text{};
    Text& text = std::get<Text>(target);
    text.resize(bytes.empty() ? 0 : bytes.size() * 3 - 1, u' ');
    char16_t* out = text.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        out[i * 3] = kDigits[b >> 4];
        out[i * 3 + 1] = kDigits[b & 15];
    }
}

} // namespace

// The version of the driver this object stands in for (major, minor, release, build): the programs
// check it against the lowest version they work with. A test may set the four version properties
// of an object to play an older or newer driver.
constexpr Integer kDriverVersion[4] = {4, 16, 0, 1};

Vontel::Vontel()
    : provider_(DefaultLinkProvider()), cancel_(std::make_shared<common::WaitCancel>()),
      services_(std::make_unique<DriverServices>(props_, mutex_))
{
    for (std::size_t i = 0; i < kPropertyCount; ++i)
        props_[i] = DefaultValue(Info(static_cast<PropertyId>(i)).kind);
    // The driver's own defaults, as a new object starts.
    auto put = [this](PropertyId id, Value v) { props_[static_cast<std::size_t>(id)] = std::move(v); };
    put(PropertyId::Password, Integer{30});
    put(PropertyId::ComNumber, Integer{1});
    put(PropertyId::BaudRate, Integer{6});
    put(PropertyId::Timeout, Integer{100});
    put(PropertyId::PointPosition, true);
    put(PropertyId::ResultCodeDescription, vontel::ResultCodeDescription(rc::Ok));
    put(PropertyId::SysAdminPassword, Integer{30});
    put(PropertyId::DriverMajorVersion, Integer{kDriverVersion[0]});
    put(PropertyId::DriverMinorVersion, Integer{kDriverVersion[1]});
    put(PropertyId::DriverRelease, Integer{kDriverVersion[2]});
    put(PropertyId::DriverBuild, Integer{kDriverVersion[3]});
    std::string version = std::to_string(kDriverVersion[0]) + "." + std::to_string(kDriverVersion[1]) + "." +
                          std::to_string(kDriverVersion[2]) + "." + std::to_string(kDriverVersion[3]);
    put(PropertyId::DriverVersion, Text(version.begin(), version.end()));
}

Vontel::~Vontel() = default;

void Vontel::set(std::string_view name, const Value& value)
{
    auto id = FindProperty(name);
    if (!id)
        throw NameError("Свойство драйвера \"" + std::string(name) + "\" не найдено");
    setValue(*id, value);
}

Value Vontel::get(std::string_view name) const
{
    auto id = FindProperty(name);
    if (!id)
        throw NameError("Свойство драйвера \"" + std::string(name) + "\" не найдено");
    return value(*id);
}

Value Vontel::call(std::string_view name)
{
    auto id = FindMethod(name);
    if (!id)
        throw NameError("Метод драйвера \"" + std::string(name) + "\" не найден");
    if (Info(*id).returnsText)
        return invokeText(*id);
    return invoke(*id);
}

void Vontel::setValue(PropertyId id, const Value& value)
{
    Value converted;
    try {
        converted = Convert(value, Info(id).kind);
    } catch (const ConversionError& e) {
        throw ConversionError("Свойство " + std::string(Name(id)) + ": " + e.what());
    }
    setTypedValue(id, std::move(converted));
}

Value Vontel::value(PropertyId id) const
{
    std::lock_guard lock(mutex_);
    return propLocked(id);
}

const Value& Vontel::propLocked(PropertyId id) const
{
    Value& prop = props_[static_cast<std::size_t>(id)];
    if (id == PropertyId::ECRInput && inputHexPending_) {
        PutHex(prop, ShownRequestBytes());
        inputHexPending_ = false;
    } else if (id == PropertyId::ECROutput && outputHexPending_) {
        PutHex(prop, answerBytes_);
        outputHexPending_ = false;
    }
    return prop;
}

std::string Vontel::ShownRequestBytes() const
{
    // An authorization key is a secret: the bytes shown as sent carry it as asterisks, with the
    // request's shape and length kept.
    const auto secret = std::find_if(request_.fields.begin(), request_.fields.end(),
                                     [](const Field& f) { return f.id == PropertyId::AuthKey; });
    if (requestBytes_.empty() || secret == request_.fields.end())
        return requestBytes_;
    Request shown = request_;
    if (Text* key = std::get_if<Text>(&shown.fields[static_cast<std::size_t>(secret - request_.fields.begin())].value))
        std::fill(key->begin(), key->end(), u'*');
    else
        shown.fields[static_cast<std::size_t>(secret - request_.fields.begin())].value = Text{};
    std::string bytes;
    EncodeRequest(shown, bytes);
    return bytes;
}

void Vontel::setTypedValue(PropertyId id, Value value)
{
    std::lock_guard lock(mutex_);
    if (journal_)
        journal_->OnSet(id, value);
    // Setting Connected connects or disconnects, as the driver does: the property then says
    // whether the link is up, never a link that failed.
    if (id == PropertyId::Connected) {
        runLocked(std::get<Boolean>(value) ? MethodId::Connect : MethodId::Disconnect, std::nullopt);
        return;
    }
    // The two value properties of a table field go together: a number set is also its text, so
    // WriteTable, which carries the text, writes the value set last.
    if (id == PropertyId::ValueOfFieldInteger)
        props_[static_cast<std::size_t>(PropertyId::ValueOfFieldString)] = ToText(value);
    // A dot line given in hex is the line itself, so PrintLine carries the bytes set last.
    if (id == PropertyId::LineDataHex)
        props_[static_cast<std::size_t>(PropertyId::LineData)] =
            BytesToText(common::HexToStr(TextToBytes(std::get<Text>(value))));
    // So is a marking code given in hex: the methods carry BarCode.
    if (id == PropertyId::BarcodeHex)
        props_[static_cast<std::size_t>(PropertyId::BarCode)] =
            BytesToText(common::HexToStr(TextToBytes(std::get<Text>(value))));
    storeLocked(id, std::move(value));
}

void Vontel::storingLocked(PropertyId id)
{
    if (id == PropertyId::ECRInput)
        inputHexPending_ = false;
    else if (id == PropertyId::ECROutput)
        outputHexPending_ = false;
}

void Vontel::storeLocked(PropertyId id, const Value& value)
{
    storingLocked(id);
    props_[static_cast<std::size_t>(id)] = value;
}

void Vontel::storeLocked(PropertyId id, Value&& value)
{
    storingLocked(id);
    props_[static_cast<std::size_t>(id)] = std::move(value);
}

Integer Vontel::invoke(MethodId id)
{
    // The settings dialog works on this object itself, so it runs before the lock is taken.
    std::optional<Integer> dialogResult;
    if (id == MethodId::ShowProperties) {
        ShowPropertiesHandler handler;
        {
            std::lock_guard lock(gHookMutex);
            handler = gShowProperties;
        }
        dialogResult = handler ? handler(*this) : rc::Ok;
    } else if (id == MethodId::ShowTablesDlg) {
        ShowPropertiesHandler handler;
        {
            std::lock_guard lock(gHookMutex);
            handler = gShowTablesDlg;
        }
        if (handler)
            dialogResult = handler(*this);
    }
    std::lock_guard lock(mutex_);
    return runLocked(id, dialogResult);
}

Text Vontel::invokeText(MethodId id)
{
    if (!Info(id).returnsText)
        return ToText(invoke(id));
    std::lock_guard lock(mutex_);
    runLocked(id, std::nullopt);
    return portNames_;
}

Integer Vontel::runLocked(MethodId id, std::optional<Integer> localResult)
{
    requestBytes_.clear();
    answerBytes_.clear();
    Integer code;
    if (localResult) {
        code = finishLocked(*localResult, nullptr);
    } else if (id == MethodId::Disconnect) {
        if (!linkPinned_)
            link_.reset();
        storeLocked(PropertyId::Connected, false);
        code = finishLocked(rc::Ok, nullptr);
    } else if (id == MethodId::GetPortNames) {
        code = finishLocked(portNamesLocked(), nullptr);
    } else if (id == MethodId::ServerConnect || id == MethodId::ServerDisconnect) {
        code = finishLocked(serverConnectionLocked(id), nullptr);
    } else if (!linkPinned_ && DriverServices::Handles(id)) {
        // A pinned link (a test's register) answers these too, so tests can script them.
        const Integer local = services_->Run(id, [this](MethodId inner) { return exchangeLocked(inner); });
        requestBytes_.clear();
        answerBytes_.clear();
        code = finishLocked(local, nullptr);
    } else {
        code = exchangeLocked(id);
        if (id == MethodId::Connect) {
            storeLocked(PropertyId::Connected, code == rc::Ok);
            // The port chosen is kept even when the register is not there yet.
            if (!connectionFile_.empty()) {
                try {
                    SaveConnection(connectionFile_, props_);
                } catch (const common::EError&) {
                }
            }
        }
    }
    if (journal_)
        journal_->OnCall(id, code);
    return code;
}

ConnectionParams Vontel::connectionLocked() const
{
    ConnectionParams p;
    p.comNumber = std::get<Integer>(props_[static_cast<std::size_t>(PropertyId::ComNumber)]);
    p.baudRate = std::get<Integer>(props_[static_cast<std::size_t>(PropertyId::BaudRate)]);
    p.timeout = std::get<Integer>(props_[static_cast<std::size_t>(PropertyId::Timeout)]);
    p.protocolType = std::get<Integer>(props_[static_cast<std::size_t>(PropertyId::ProtocolType)]);
    p.connectionType = std::get<Integer>(props_[static_cast<std::size_t>(PropertyId::ConnectionType)]);
    p.computerName = std::get<Text>(props_[static_cast<std::size_t>(PropertyId::ComputerName)]);
    p.useIPAddress = std::get<Boolean>(props_[static_cast<std::size_t>(PropertyId::UseIPAddress)]);
    p.ipAddress = std::get<Text>(props_[static_cast<std::size_t>(PropertyId::IPAddress)]);
    p.tcpPort = std::get<Integer>(props_[static_cast<std::size_t>(PropertyId::TCPPort)]);
    p.tcpConnectionTimeout = std::get<Integer>(props_[static_cast<std::size_t>(PropertyId::TCPConnectionTimeout)]);
    p.maxCommandSendCount = std::get<Integer>(props_[static_cast<std::size_t>(PropertyId::MaxCommandSendCount)]);
    p.maxAnswerReadCount = std::get<Integer>(props_[static_cast<std::size_t>(PropertyId::MaxAnswerReadCount)]);
    p.server = server_;
    return p;
}

Integer Vontel::serverConnectionLocked(MethodId id)
{
    // The next call picks its link anew: through the new server, or as before it.
    server_.reset();
    if (!linkPinned_)
        link_.reset();
    if (id == MethodId::ServerDisconnect)
        return rc::Ok;
    Integer error = rc::NoLink;
    server_ = ConnectServer(std::get<Text>(props_[static_cast<std::size_t>(PropertyId::ComputerName)]), error);
    return error;
}

void Vontel::CancelWait()
{
    std::lock_guard lock(cancelMutex_);
    if (cancelable_)
        cancel_->Set();
}

void Vontel::setCancelable(bool cancelable)
{
    std::lock_guard lock(cancelMutex_);
    cancelable_ = cancelable;
    cancel_->Clear();
}

Integer Vontel::exchangeLocked(MethodId id)
{
    // The link follows the connection properties: a changed port opens another one.
    if (!linkPinned_) {
        ConnectionParams params = connectionLocked();
        if (!link_ || !(params == linkParams_)) {
            link_.reset();
            Integer error = rc::NoLink;
            std::shared_ptr<Link> link = provider_ ? provider_(params, error) : nullptr;
            if (!link) {
                // A port-map entry that cannot be used says why.
                const common::PortTarget target = common::PortMap().Target(params.comNumber);
                if (error != rc::PortUnavailable || target.kind != common::PortTarget::Kind::Invalid)
                    return finishLocked(error, nullptr);
                const Text description = vontel::ResultCodeDescription(error) + u": " + FromUtf8(target.error);
                return finishLocked(error, &description);
            }
            link_ = std::move(link);
            link_->UseCancel(cancel_);
            linkParams_ = params;
        }
    }
    if (!link_)
        return finishLocked(rc::NoLink, nullptr);
    if (cancel_->IsSet())
        return finishLocked(rc::Cancelled, nullptr);

    // A call may make several exchanges (the receipt database prints line by line): each sends
    // only its own request.
    requestBytes_.clear();
    answerBytes_.clear();
    request_.method = id;
    request_.password = static_cast<std::uint32_t>(std::get<Integer>(props_[static_cast<std::size_t>(PropertyId::Password)]));
    // Copied into the fields of the last request, whose texts keep their storage.
    const std::span<const PropertyId> inputs = Info(id).inputs;
    request_.fields.resize(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        request_.fields[i].id = inputs[i];
        request_.fields[i].value = propLocked(inputs[i]);
    }
    const Text& fileName = std::get<Text>(propLocked(PropertyId::FileName));
    AddCallerFile(id, fileName, request_.fields);
    readings_.Name(id, request_.fields);
    try {
        EncodeRequest(request_, requestBytes_);
    } catch (const std::length_error&) {
        requestBytes_.clear();
        return finishLocked(rc::RequestTooLong, nullptr);
    }

    Integer code = link_->Exchange(requestBytes_, answerBytes_);
    if (code != rc::Ok) {
        // A port that cannot be opened names the device path tried.
        const std::string detail = code == rc::PortUnavailable ? link_->ErrorDetail() : std::string();
        if (detail.empty())
            return finishLocked(code, nullptr);
        const Text description = vontel::ResultCodeDescription(code) + u": " + FromUtf8(detail);
        return finishLocked(code, &description);
    }
    if (!DecodeAnswer(answerBytes_, answer_) || answer_.method != id)
        return finishLocked(rc::BadAnswer, nullptr);
    // A file given in pieces: the others come over the same link, with the same password.
    const auto more = [this](const Request& request, Answer& answer) {
        Request sent = request;
        sent.password = request_.password;
        std::string out;
        std::string in;
        EncodeRequest(sent, out);
        if (const Integer code = link_->Exchange(out, in))
            return code;
        return DecodeAnswer(in, answer) && answer.method == sent.method ? rc::Ok : rc::BadAnswer;
    };
    Text fileDescription;
    const Integer fileResult = TakeCallerFile(id, fileName, answer_, more, fileDescription);
    // Convert every field before storing any, so a bad answer leaves the properties as they were.
    for (Field& f : answer_.fields) {
        const Kind kind = Info(f.id).kind;
        if (kind == Kind::Variant || KindOf(f.value) == kind)
            continue;
        try {
            f.value = Convert(f.value, kind);
        } catch (const ConversionError&) {
            return finishLocked(rc::BadAnswer, nullptr);
        }
    }
    readings_.Take(id, answer_.fields);
    const Text* description = nullptr;
    for (Field& f : answer_.fields) {
        if (std::find(std::begin(kRegisterTexts), std::end(kRegisterTexts), f.id) != std::end(kRegisterTexts))
            f.value = InUserLanguage(std::get<Text>(f.value));
        if (f.id == PropertyId::ResultCodeDescription)
            description = &std::get<Text>(f.value);
        else
            storeLocked(f.id, f.value);
    }
    const Integer result = fileResult == answer_.resultCode
                               ? finishLocked(answer_.resultCode, description)
                               : finishLocked(fileResult, fileDescription.empty() ? nullptr : &fileDescription);
    services_->AfterExchange();
    return result;
}

Integer Vontel::finishLocked(Integer code, const Text* description)
{
    storeLocked(PropertyId::ResultCode, code);
    // Assigned as text into the property's own, which keeps its storage.
    props_[static_cast<std::size_t>(PropertyId::ResultCodeDescription)] =
        description ? *description : vontel::ResultCodeDescription(code);
    // The bytes stay in requestBytes_ and answerBytes_ until the next call clears them.
    inputHexPending_ = outputHexPending_ = true;
    return code;
}

Integer Vontel::portNamesLocked()
{
    portNames_.clear();
    for (int number : common::PortMap().PortNumbers()) {
        std::string line = "COM" + std::to_string(number) + "\r\n";
        portNames_.append(line.begin(), line.end());
    }
    return rc::Ok;
}

void Vontel::setLink(std::shared_ptr<Link> link)
{
    std::lock_guard lock(mutex_);
    link_ = std::move(link);
    linkPinned_ = link_ != nullptr;
    if (link_)
        link_->UseCancel(cancel_);
}

void Vontel::setLinkProvider(LinkProvider provider)
{
    std::lock_guard lock(mutex_);
    provider_ = std::move(provider);
    if (!linkPinned_)
        link_.reset();
}

void Vontel::keepConnection(std::string fileName)
{
    std::lock_guard lock(mutex_);
    connectionFile_ = std::move(fileName);
    LoadConnection(connectionFile_, props_);
    if (!linkPinned_)
        link_.reset();
}

void Vontel::setJournal(std::shared_ptr<Journal> journal)
{
    std::lock_guard lock(mutex_);
    journal_ = std::move(journal);
}

void Vontel::SetShowPropertiesHandler(ShowPropertiesHandler handler)
{
    std::lock_guard lock(gHookMutex);
    gShowProperties = std::move(handler);
}

void Vontel::SetShowTablesDlgHandler(ShowPropertiesHandler handler)
{
    std::lock_guard lock(gHookMutex);
    gShowTablesDlg = std::move(handler);
}

bool Vontel::HasShowPropertiesHandler()
{
    std::lock_guard lock(gHookMutex);
    return static_cast<bool>(gShowProperties);
}

CreateHook SetCreateHook(CreateHook hook)
{
    std::lock_guard lock(gHookMutex);
    std::swap(gCreateHook, hook);
    return hook;
}

void RunCreateHook(Vontel& object)
{
    CreateHook hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gCreateHook;
    }
    if (hook)
        hook(object);
}

std::unique_ptr<Vontel> CreateObject(std::string_view progId)
{
    std::string folded(progId);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (folded != "addin.vontel")
        throw CreateError("Класс \"" + std::string(progId) + "\" не зарегистрирован");
    return CreateVontel<Vontel>();
}

} // namespace vontel
