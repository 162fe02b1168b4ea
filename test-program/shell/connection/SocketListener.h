#pragma once
// A TCP or UDP listener on every address of the computer (IPv6 and IPv4), on plain sockets that the
// event loop watches: what arrives is handed on as it comes, a datagram or what a connection had to
// read; nothing is ever sent back. Qt's network module would do the same, but the test program would
// then load it, and the libraries under it, at every start for this one page.
#include "UniqueFd.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>

class QSocketNotifier;

namespace quorbin {

class TSocketListener : public QObject {
    Q_OBJECT
public:
    explicit TSocketListener(QObject* parent = nullptr);
    ~TSocketListener() override;

    // Listens on port (0: one the system chooses), after closing what it listened on before; false
    // with the system's reason in error when it cannot.
    bool Listen(bool udp, quint16 port, QString& error);
    // Stops listening and drops the connections it accepted.
    void Close();
    // The port listened on; 0 when closed.
    quint16 Port() const { return FPort; }

signals:
    void DataArrived(const QByteArray& bytes);

private:
    void Accept();
    void ReadDatagrams();
    void ReadConnection(QSocketNotifier* notifier);
    void Drop(QSocketNotifier* notifier);

    common::UniqueFd FSocket;
    QSocketNotifier* FNotifier = nullptr;
    // The accepted connections by the notifier that watches each.
    std::map<QSocketNotifier*, common::UniqueFd> FConnections;
    quint16 FPort = 0;
};

} // namespace quorbin
