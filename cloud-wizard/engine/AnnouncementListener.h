#pragma once
// Listens for device announcements (UDP, port 16327) while the wizard searches, and hands each
// datagram with its sender's address to the receiver on the GUI thread.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>

class QUdpSocket;

namespace nimbar {

class AnnouncementListener : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(const QByteArray& datagram, const QString& senderAddress)>;

    AnnouncementListener(Receiver receiver, QObject* parent = nullptr);
    ~AnnouncementListener() override;

    // Binds the port (shared with other listeners on the machine). False, with the reason in
    // ErrorString, when it cannot.
    bool Start(quint16 port, const QHostAddress& address = QHostAddress::AnyIPv4);
    void Stop();
    bool IsActive() const;
    QString ErrorString() const { return fError; }
    // The bound port (the one asked for, or the system's choice for 0).
    quint16 LocalPort() const;

private:
    void ReadPending();

    Receiver fReceiver;
    QUdpSocket* fSocket = nullptr;
    QString fError;
};

} // namespace nimbar
