#pragma once
// The device announcements heard during a search. Datagrams come from anyone on the network, so one
// counts only when it has the announcement's layout and names the host that sent it, and the list
// is bounded.
#include "DeviceAnnouncement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace nimbar {

class Announcements {
public:
    // Far more than the registers of one network segment.
    static constexpr int kMaxDevices = 64;

    // Remembers the datagram's text unless it is malformed, not announced by its sender, already
    // held (letter case aside) or the list is full. True when it was added.
    bool Add(const QByteArray& datagram, const QString& senderAddress);
    const QStringList& Texts() const { return fTexts; }
    void Clear() { fTexts.clear(); }

private:
    QStringList fTexts;
};

// The datagram's text as remembered: decoded in the ANSI code page, the trailing blanks, line
// breaks and zero bytes that the layout allows taken off.
QString AnnouncementText(const QByteArray& datagram);
// The announced device in a remembered text; nothing when the text is not an announcement.
std::optional<common::DeviceAnnouncement> ParseAnnouncementText(const QString& text);

} // namespace nimbar
