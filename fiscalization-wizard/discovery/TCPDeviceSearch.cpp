/*
 * Listens on a UDP port for device announcements and collects each device once. ReadDatagrams
 * drains the socket. Handle parses each datagram, checks it against its sender, adds new serials
 * to the list and emits Found. Stop closes the socket and empties the list, so the next Start
 * reports devices afresh. An event filter calls Stop when a watched object is hidden.
 */
#include "TCPDeviceSearch.h"

#include <DeviceAnnouncement.h>
#include <EError.h>
#include <LangUtils.h>

#include <QEvent>
#include <QUdpSocket>

namespace pellingo {

TTCPSearchItem& TTCPSearchItems::Add(const QString& serial, const QString& ip, int port)
{
    // Items are held by pointer, so the reference returned here and passed in Found stays put as
    // the vector grows, until Stop clears the list.
    FItems.push_back(std::make_unique<TTCPSearchItem>(serial, ip, port));
    return *FItems.back();
}

const TTCPSearchItem* TTCPSearchItems::FindBySerial(const QString& serial) const
{
    for (const auto& item : FItems)
        if (item->Serial() == serial) return item.get();
    return nullptr;
}

TTCPDeviceSearch::TTCPDeviceSearch(QObject* parent, quint16 port, const QHostAddress& address)
    : QObject(parent), FServer(new QUdpSocket(this)), FPort(port), FAddress(address)
{
    connect(FServer, &QUdpSocket::readyRead, this, &TTCPDeviceSearch::ReadDatagrams);
}

TTCPDeviceSearch::~TTCPDeviceSearch() { Stop(); }

void TTCPDeviceSearch::Start()
{
    // A second Start while bound does nothing.
    if (Active()) return;
    // ShareAddress with ReuseAddressHint lets other sockets bind the same port as well.
    if (!FServer->bind(FAddress, FPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        throw common::EError(common::GetRes("Не удается открыть UDP порт") + " " + std::to_string(FPort) + ": " +
                             FServer->errorString().toStdString());
    }
}

void TTCPDeviceSearch::Stop()
{
    FServer->close();
    FItems.Clear();
}

bool TTCPDeviceSearch::Active() const { return FServer->state() == QAbstractSocket::BoundState; }

quint16 TTCPDeviceSearch::LocalPort() const { return FServer->localPort(); }

void TTCPDeviceSearch::StopWhenHidden(QObject* watched) { watched->installEventFilter(this); }

bool TTCPDeviceSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide) Stop();
    // The event still goes on to the watched object.
    return QObject::eventFilter(watched, event);
}

void TTCPDeviceSearch::ReadDatagrams()
{
    // Everything pending is read here: the socket signals again only once it has been emptied, and
    // the kernel's receive buffer bounds how much a flood can pile up between two turns.
    while (Active() && FServer->hasPendingDatagrams()) {
        // One byte over the limit tells a datagram that is too long; the rest of it is discarded.
        QByteArray data(static_cast<qsizetype>(common::kMaxAnnouncementSize + 1), Qt::Uninitialized);
        QHostAddress sender;
        const qint64 size = FServer->readDatagram(data.data(), data.size(), &sender);
        // A read error ends the drain.
        if (size < 0) return;
        data.resize(size);
        Handle(data, sender);
    }
}

void TTCPDeviceSearch::Handle(const QByteArray& datagram, const QHostAddress& sender)
{
    const common::AnnouncementParse parsed =
        common::ParseDeviceAnnouncement(std::string_view(datagram.constData(), static_cast<std::size_t>(datagram.size())));
    bool ok = static_cast<bool>(parsed);
    if (ok) {
        bool isIPv4 = false;
        const quint32 ipv4 = sender.toIPv4Address(&isIPv4);
        // An announcement that parses is still dropped unless its sender is IPv4 and the library
        // accepts it for that address.
        ok = isIPv4 && common::IsAnnouncedBySender(parsed.announcement, ipv4);
    }
    if (!ok) {
        ++FDropped;
        return;
    }
    const QString serial = QString::fromStdString(parsed.announcement.serial);
    // A serial already listed is ignored without counting it as dropped.
    if (FItems.FindBySerial(serial)) return;
    if (FItems.Count() >= kMaxDevices) {
        ++FDropped;
        return;
    }
    const TTCPSearchItem& item =
        FItems.Add(serial, QString::fromStdString(parsed.announcement.address), parsed.announcement.port);
    emit Found(item);
}

} // namespace pellingo

#include "moc_TCPDeviceSearch.cpp"
