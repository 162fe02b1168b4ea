/*
 * Converts between dotted IPv4 text and four integer octets. After trimming the outer whitespace,
 * parsing accepts exactly four parts, each one to three ASCII digits with a value of at most 255.
 */
#include "IPv4Text.h"

#include <QStringList>

namespace pellingo {

std::optional<Octets> ParseIPv4(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4) return std::nullopt;
    Octets octets{};
    for (int i = 0; i < 4; ++i) {
        const QString& part = parts[i];
        // Leading zeros are accepted: "010" gives 10, while "0100" fails on its length.
        if (part.isEmpty() || part.size() > 3) return std::nullopt;
        for (QChar ch : part)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return std::nullopt;
        const int value = part.toInt();
        if (value > 255) return std::nullopt;
        octets[static_cast<std::size_t>(i)] = value;
    }
    return octets;
}

QString FormatIPv4(const Octets& o) { return QStringLiteral("%1.%2.%3.%4").arg(o[0]).arg(o[1]).arg(o[2]).arg(o[3]); }

} // namespace pellingo
