/*
 * Reads and writes the server's settings under one registry key and turns the command line into
 * settings, with a warning for each value that was clamped or refused. Both loaders read value by
 * value through ReadValue, so a missing or unreadable value keeps its default while the rest still
 * load. StartSettings chooses between the stored settings and the command line. Saving writes five
 * values and swallows any error.
 */
#include "ServerSettings.h"

#include "QtText.h"
#include "RegistryKey.h"
#include "StringUtils.h"

#include <QRegularExpression>

#include <limits>
#include <optional>

namespace halvex {

namespace {

// A parameter as an error text quotes it.
QString Quoted(const QString& param)
{
    return QString::fromStdString(common::QuotedInput(param.toStdString()));
}

constexpr char kAutoRecCancel[] = "AutoRecCancel";
constexpr char kAutoPortClose[] = "AutoPortClose";
constexpr char kCloseTimeout[] = "CloseTimeout";
constexpr char kTCPEnabled[] = "TCPEnabled";
constexpr char kTCPPort[] = "TCPPort";
constexpr char kListenAddress[] = "ListenAddress";
constexpr char kAllowList[] = "AllowList";
constexpr char kFirstBlockTimeout[] = "FirstBlockTimeout";
constexpr char kConnectionsPerAddress[] = "ConnectionsPerAddress";

// Upper bounds of the two bounded listener values; the lower bound of both is 1.
constexpr int kMaxFirstBlockSeconds = 600;
constexpr int kMaxConnectionsPerAddress = 64;

constexpr std::int32_t kDefaultPort = 211;
constexpr std::int32_t kDefaultTimeoutSeconds = 10;
constexpr std::int32_t kMaxTCPPort = 65535;

// A decimal number with an optional sign and nothing else; a value beyond the 64-bit range
// saturates, so a long run of digits still reads as "too large".
std::optional<long long> ParseNumber(const QString& text)
{
    // Empty text, or a sign with no digits after it, is no number, so "/t" alone falls back to the
    // default port.
    if (text.isEmpty()) return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == text.size()) return std::nullopt;
    constexpr long long kMax = std::numeric_limits<long long>::max();
    long long value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        const int digit = c.unicode() - '0';
        // Saturates instead of overflowing: once value exceeds (kMax - digit) / 10, one more digit
        // would pass kMax, so value stays at kMax. Twenty nines therefore read as kMax and later
        // fail the range check.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    // Negating kMax stays in range, so a saturated negative number is -kMax and still falls below
    // 0.
    return negative ? -value : value;
}

template <class Read>
void ReadValue(const common::RegistryKey& key, const char* name, Read read)
{
    try {
        // A value is read only when it exists, so a missing name keeps the caller's default
        // without raising.
        if (key.valueExists(QLatin1String(name))) read(QLatin1String(name));
    } catch (const std::exception&) {
        // A value of another type keeps the default, as any other registry error does.
    }
}

} // namespace

TServerParams InitServerParams()
{
    return TServerParams{};
}

TServerParams LoadServerParams()
{
    TServerParams params = InitServerParams();
    try {
        const common::RegistryKey key{QString::fromLatin1(kServerParamsKey)};
        if (!key.keyExists()) return params;
        ReadValue(key, kAutoRecCancel, [&](const QString& n) { params.AutoRecCancel = key.readBool(n); });
        ReadValue(key, kAutoPortClose, [&](const QString& n) { params.AutoPortClose = key.readBool(n); });
        // CloseTimeout is stored and read in milliseconds.
        ReadValue(key, kCloseTimeout, [&](const QString& n) { params.CloseTimeout = key.readInteger(n); });
        ReadValue(key, kTCPEnabled, [&](const QString& n) { params.TCPEnabled = key.readBool(n); });
        ReadValue(key, kTCPPort, [&](const QString& n) { params.TCPPort = key.readInteger(n); });
    } catch (const std::exception&) {
        // Registry errors leave the defaults.
    }
    return params;
}

void SaveServerParams(const TServerParams& params)
{
    try {
        common::RegistryKey key{QString::fromLatin1(kServerParamsKey)};
        key.writeBool(QLatin1String(kAutoRecCancel), params.AutoRecCancel);
        key.writeBool(QLatin1String(kAutoPortClose), params.AutoPortClose);
        key.writeInteger(QLatin1String(kCloseTimeout), params.CloseTimeout);
        key.writeBool(QLatin1String(kTCPEnabled), params.TCPEnabled);
        key.writeInteger(QLatin1String(kTCPPort), params.TCPPort);
        key.flush();
    } catch (const std::exception&) {
        // The settings in force stay; only the next start misses them.
    }
}

TCommandLine ParseCommandLine(const QStringList& params)
{
    TCommandLine result;
    // This is the command line's own default of 10 s; the registry path keeps the default
    // InitServerParams gives.
    result.Params.CloseTimeout = kDefaultTimeoutSeconds * 1000;
    for (const QString& param : params) {
        // The first character is never looked at, so "/a" and "-a" both work. The switch is
        // case-sensitive, so "-Embedding" matches nothing and is ignored.
        if (param.size() < 2) continue;
        const QString tail = param.mid(2);
        switch (param[1].unicode()) {
        case 'a':
            result.Params.AutoPortClose = true;
            break;
        case 'r':
            result.Params.AutoRecCancel = true;
            break;
        case 'p': {
            // A missing or non-numeric tail gives 10 s. "/p99999" clamps to 32767 s and "/p-5" to
            // 0 s, each with a warning.
            long long seconds = ParseNumber(tail).value_or(kDefaultTimeoutSeconds);
            if (seconds < 0 || seconds > kMaxTimeoutSeconds) {
                seconds = seconds < 0 ? 0 : kMaxTimeoutSeconds;
                result.Warnings << common::GetResQ("Параметр \"%1\": таймаут блокировки должен быть от 0 до 32767 с, "
                                                   "установлено %2 с")
                                       .arg(Quoted(param))
                                       .arg(seconds);
            }
            // 32767 * 1000 = 32767000 fits in int32, so the product cannot overflow after the
            // clamp.
            result.Params.CloseTimeout = static_cast<std::int32_t>(seconds) * 1000;
            break;
        }
        case 't': {
            const long long port = ParseNumber(tail).value_or(kDefaultPort);
            // An out-of-range port is refused whole: the previous port and TCPEnabled stay as they
            // were.
            if (port < 0 || port > kMaxTCPPort) {
                result.Warnings << common::GetResQ("Параметр \"%1\": порт TCP должен быть от 0 до 65535, параметр "
                                                   "пропущен")
                                       .arg(Quoted(param));
                break;
            }
            result.Params.TCPPort = static_cast<std::int32_t>(port);
            // "/t0" sets port 0 and switches TCP off. A later "/t" in the list overrides an
            // earlier one.
            result.Params.TCPEnabled = port != 0;
            break;
        }
        default:
            break;
        }
    }
    return result;
}

TStartSettings StartSettings(const QStringList& params, bool activation)
{
    TStartSettings start;
    // An activation start ignores its parameters and takes the stored settings without storing
    // them back; a start without parameters stores them during the apply at start.
    if (params.isEmpty() || activation) {
        start.Params = LoadServerParams();
        start.SaveAtStart = !activation;
        return start;
    }
    TCommandLine commandLine = ParseCommandLine(params);
    start.Params = commandLine.Params;
    start.Warnings = std::move(commandLine.Warnings);
    return start;
}

TListenerSettings LoadListenerSettings()
{
    TListenerSettings settings;
    try {
        const common::RegistryKey key{QString::fromLatin1(kServerParamsKey)};
        ReadValue(key, kListenAddress, [&](const QString& n) {
            // A blank or whitespace-only address keeps the loopback default.
            const QString address = key.readString(n).trimmed();
            if (!address.isEmpty()) settings.ListenAddress = address.toStdString();
        });
        ReadValue(key, kAllowList, [&](const QString& n) {
            const QString value = key.readString(n);
            // An over-long list is refused whole, and the empty list means loopback.
            if (value.size() > kMaxAllowListLength) {
                settings.Warnings << common::GetResQ("Значение \"%1\" длиннее %2 символов и не принято; клиенты TCP "
                                                     "принимаются только с этого компьютера")
                                         .arg(QLatin1String(kAllowList))
                                         .arg(kMaxAllowListLength);
                return;
            }
            // Runs of blanks, commas and semicolons count as one separator and empty entries are
            // dropped, so "a, ;b" gives two entries.
            static const QRegularExpression kSeparators(QStringLiteral("[\\s,;]+"));
            for (const QString& entry : value.split(kSeparators, Qt::SkipEmptyParts))
                settings.AllowList.push_back(entry.toStdString());
        });
        // A number out of its bounds is named and the default stays.
        const auto readBounded = [&](const char* name, int low, int high, auto apply) {
            ReadValue(key, name, [&](const QString& n) {
                const int value = key.readInteger(n);
                if (value < low || value > high) {
                    settings.Warnings << common::GetResQ("Значение \"%1\" (%2) должно быть от %3 до %4; действует "
                                                         "значение по умолчанию")
                                             .arg(QLatin1String(name))
                                             .arg(value)
                                             .arg(low)
                                             .arg(high);
                    return;
                }
                apply(value);
            });
        };
        // FirstBlockTimeout is stored in seconds and held in milliseconds: a stored 30 becomes
        // 30000 ms.
        readBounded(kFirstBlockTimeout, 1, kMaxFirstBlockSeconds,
                    [&](int seconds) { settings.FirstBlockTimeout = std::chrono::seconds(seconds); });
        // The count is at least 1 here, so the cast to size_t cannot wrap.
        readBounded(kConnectionsPerAddress, 1, kMaxConnectionsPerAddress,
                    [&](int count) { settings.MaxConnectionsPerAddress = static_cast<std::size_t>(count); });
    } catch (const std::exception&) {
        // Loopback stays.
    }
    return settings;
}

} // namespace halvex
