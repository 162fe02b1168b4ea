/*
 * Receives UDP datagrams on one bound socket and passes each one, with its sender's address, to
 * the receiver. Start replaces any earlier socket and Stop discards it, so IsActive and LocalPort
 * describe only the current socket.
 */
#include "AnnouncementListener.h"

#include "DeviceAnnouncement.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace nimbar {

AnnouncementListener::AnnouncementListener(Receiver receiver, QObject* parent)
    : QObject(parent), fReceiver(std::move(receiver))
{
}

AnnouncementListener::~AnnouncementListener() = default;

bool AnnouncementListener::Start(quint16 port, const QHostAddress& address)
{
    // A repeated Start drops the earlier socket first.
    Stop();
    auto* socket = new QUdpSocket(this);
    // ShareAddress and ReuseAddressHint let other programs bind the same port.
    if (!socket->bind(address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        fError = socket->errorString();
        delete socket;
        return false;
    }
    fError.clear();
    // Datagrams larger than any announcement are read whole and refused by the parser, so the
    // buffer stays bounded by the socket's own receive buffer.
    connect(socket, &QUdpSocket::readyRead, this, &AnnouncementListener::ReadPending);
    fSocket = socket;
    return true;
}

void AnnouncementListener::Stop()
{
    if (!fSocket)
        return;
    fSocket->close();
    // Deleted later because Stop may run from the receiver, inside this socket's readyRead.
    fSocket->deleteLater();
    fSocket = nullptr;
}

bool AnnouncementListener::IsActive() const
{
    return fSocket != nullptr;
}

quint16 AnnouncementListener::LocalPort() const
{
    return fSocket ? fSocket->localPort() : 0;
}

void AnnouncementListener::ReadPending()
{
    QUdpSocket* socket = fSocket;
    // Checked again on each pass, because the receiver may call Stop or Start; the loop then ends
    // instead of reading a discarded socket.
    while (socket && socket == fSocket && socket->hasPendingDatagrams()) {
        // Reading one byte past the largest announcement lets the parser see an oversize datagram
        // as too long.
        const QNetworkDatagram datagram = socket->receiveDatagram(common::kMaxAnnouncementSize + 1);
        if (!datagram.isValid())
            break;
        if (fReceiver)
            fReceiver(datagram.data(), datagram.senderAddress().toString());
    }
}

} // namespace nimbar

#include "moc_AnnouncementListener.cpp"
