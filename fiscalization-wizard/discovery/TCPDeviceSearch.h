#pragma once
// Collects the announcements of network-connected registers on UDP port 16327. Datagrams come
// from anyone: each is parsed strictly, must name the host that sent it, and the list of devices
// is bounded. Runs on the thread that owns it (the GUI thread); never answers.
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

class QUdpSocket;

namespace pellingo {

class TTCPSearchItems;

class TTCPSearchItem {
public:
    TTCPSearchItem(const QString& serial, const QString& ip, int port) : FSerial(serial), FIP(ip), FPort(port) {}
    const QString& Serial() const { return FSerial; }
    const QString& IP() const { return FIP; }
    int Port() const { return FPort; }

private:
    QString FSerial;
    QString FIP;
    int FPort;
};

// The devices announced, keyed by serial number (exact, case-sensitive).
class TTCPSearchItems {
public:
    TTCPSearchItem& Add(const QString& serial, const QString& ip, int port);
    const TTCPSearchItem* FindBySerial(const QString& serial) const;
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    const TTCPSearchItem& Items(int index) const { return *FItems.at(static_cast<std::size_t>(index)); }

private:
    std::vector<std::unique_ptr<TTCPSearchItem>> FItems;
};

class TTCPDeviceSearch : public QObject {
    Q_OBJECT
public:
    // A real network holds a handful of registers; more serial numbers than this are a flood.
    static constexpr int kMaxDevices = 64;

    explicit TTCPDeviceSearch(QObject* parent = nullptr, quint16 port = 16327,
                              const QHostAddress& address = QHostAddress::AnyIPv4);
    ~TTCPDeviceSearch() override;

    // Starts listening; raises common::EError when the port cannot be bound.
    void Start();
    // Stops listening and forgets every announcement.
    void Stop();
    bool Active() const;
    // The port listened on (the one bound, when 0 was asked for).
    quint16 LocalPort() const;
    const TTCPSearchItems& Items() const { return FItems; }
    // Datagrams dropped so far (malformed, not from the host they name, over the bound).
    int Dropped() const { return FDropped; }

    // Stops the listener whenever watched is hidden, so leaving its page by any way (next, back,
    // home, closing) ends the listening.
    void StopWhenHidden(QObject* watched);

signals:
    // A device announced for the first time.
    void Found(const pellingo::TTCPSearchItem& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadDatagrams();
    void Handle(const QByteArray& datagram, const QHostAddress& sender);

    TTCPSearchItems FItems;
    QUdpSocket* FServer = nullptr;
    quint16 FPort;
    QHostAddress FAddress;
    int FDropped = 0;
};

} // namespace pellingo
