/*
 * Turns announcement datagrams into remembered texts and back, and keeps the bounded list of
 * distinct announcements heard.
 */
#include "Announcements.h"

#include "QtText.h"

namespace nimbar {

QString AnnouncementText(const QByteArray& datagram)
{
    qsizetype end = datagram.size();
    // Trims from the end; for example, text followed by CR LF and two zero bytes loses those four
    // bytes. An all-blank datagram gives an empty text.
    while (end > 0) {
        const char c = datagram[end - 1];
        if (c != ' ' && c != '\r' && c != '\n' && c != '\0')
            break;
        --end;
    }
    return common::Cp1251ToQString(QByteArrayView(datagram.constData(), end));
}

std::optional<common::DeviceAnnouncement> ParseAnnouncementText(const QString& text)
{
    // The text is encoded back into the code page it was decoded from before parsing.
    const QByteArray bytes = common::QStringToCp1251(text);
    common::AnnouncementParse parsed =
        common::ParseDeviceAnnouncement(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!parsed)
        return std::nullopt;
    return parsed.announcement;
}

bool Announcements::Add(const QByteArray& datagram, const QString& senderAddress)
{
    // Checked first, so a full list costs no parse.
    if (fTexts.size() >= kMaxDevices)
        return false;
    const common::AnnouncementParse parsed =
        common::ParseDeviceAnnouncement(std::string_view(datagram.constData(), static_cast<std::size_t>(datagram.size())));
    if (!parsed || !common::IsAnnouncedBySender(parsed.announcement, senderAddress.toStdString()))
        return false;
    const QString text = AnnouncementText(datagram);
    // Comparison uses the trimmed text, so one announcement sent with and without a trailing line
    // break counts once.
    if (fTexts.contains(text, Qt::CaseInsensitive))
        return false;
    fTexts.append(text);
    return true;
}

} // namespace nimbar
