/*
 * Tests of the UDP listener that collects announcements from registers on the network. The fixture
 * starts the listener on a free loopback port and sends datagrams from a second loopback socket. A
 * QSignalSpy counts Found signals, while Items() and Dropped() show what each datagram became. The
 * tests cover duplicates, malformed or spoofed text, a flood past kMaxDevices, stopping, and a
 * port that is already taken.
 */
#include "QtPrinters.h"
#include "TCPDeviceSearch.h"
#include "Wait.h"

#include <EError.h>

#include <QSignalSpy>
#include <QUdpSocket>
#include <QWidget>
#include <gtest/gtest.h>

namespace pellingo {
namespace {

using testing::WaitUntil;

// The listener on a free loopback port, and a sender on loopback.
class UdpListener : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The listener is built with port 0, so the system picks a free port, which LocalPort()
        // then reports to Send.
        search.Start();
        ASSERT_TRUE(search.Active());
        ASSERT_TRUE(sender.bind(QHostAddress::LocalHost, 0));
    }
    void Send(const QByteArray& datagram)
    {
        // A short write fails the test at once, so sent counts only datagrams handed whole to the
        // socket.
        ASSERT_EQ(sender.writeDatagram(datagram, QHostAddress::LocalHost, search.LocalPort()), datagram.size());
        ++sent;
    }
    // Every datagram sent has been taken in, as a device or as dropped.
    bool AllHandled(int devices) { return WaitUntil([&] { return search.Items().Count() + search.Dropped() >= devices; }); }

    // No parent, port 0, and listening on loopback only.
    TTCPDeviceSearch search{nullptr, 0, QHostAddress::LocalHost};
    QSignalSpy found{&search, &TTCPDeviceSearch::Found};
    QUdpSocket sender;
    int sent = 0;
};

TEST_F(UdpListener, ValidAnnouncementOnce)
{
    // The same serial sent with and without a trailing CR LF is one device, so Found fires once
    // for the pair.
    Send("KKT SN:0001234; IP:127.0.0.1; port:7778\r\n");
    Send("KKT SN:0001234; IP:127.0.0.1; port:7778");
    ASSERT_TRUE(WaitUntil([&] { return found.count() == 1; }));
    Send("KKT SN:0001235; IP:127.0.0.1; port:7779");
    ASSERT_TRUE(WaitUntil([&] { return found.count() == 2; }));
    ASSERT_EQ(search.Items().Count(), 2) << "a repeated serial number is one device";
    const TTCPSearchItem* item = search.Items().FindBySerial("0001234");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->IP(), "127.0.0.1");
    EXPECT_EQ(item->Port(), 7778);
    // Lookup uses the exact serial, so a trailing blank finds nothing.
    EXPECT_EQ(search.Items().FindBySerial("0001234 "), nullptr);
}

TEST_F(UdpListener, MalformedAndSpoofedAreDropped)
{
    const QByteArray bad[] = {
        "KKT SN:1; IP:127.0.0.1; port:7778;",           // a further ';'
        "KKT SN:1; IP:127.0.0.1;",                      // no port
        "KKT SN:1; IP:127.0.0.1; port:x",               // port not a number
        "KKT SN:1; IP:127.0.0.1; port:70000",           // port out of range
        "XYZ SN:1; IP:127.0.0.1; port:1",               // not an announcement
        "KKT SN:2; IP:192.168.0.5; port:7778",          // names another host than the sender
        QByteArray("KKT SN:3; IP:127.0.0.1; port:1") + QByteArray(600, ' '), // over the size limit
    };
    for (const QByteArray& datagram : bad) Send(datagram);
    // Every bad datagram has to be counted as dropped, one for one.
    ASSERT_TRUE(WaitUntil([&] { return search.Dropped() == sent; }));
    EXPECT_EQ(search.Items().Count(), 0);
    EXPECT_EQ(found.count(), 0);
}

TEST_F(UdpListener, FloodIsBounded)
{
    // In bursts the socket's buffer can take; loopback may still drop some, so only the bound is exact.
    int serial = 0;
    // 8 bursts of 40 give 320 distinct serials. After each burst the test waits up to a second for
    // the listener to take them in.
    for (int burst = 0; burst < 8; ++burst) {
        for (int i = 0; i < 40; ++i) Send(QStringLiteral("KKT SN:F%1; IP:127.0.0.1; port:7778").arg(serial++).toLatin1());
        WaitUntil([&] { return search.Items().Count() + search.Dropped() >= serial; }, 1000);
    }
    ASSERT_TRUE(WaitUntil([&] { return search.Items().Count() == TTCPDeviceSearch::kMaxDevices; }))
        << search.Items().Count() << " devices, " << search.Dropped() << " dropped";
    EXPECT_EQ(found.count(), TTCPDeviceSearch::kMaxDevices);
    EXPECT_GT(search.Dropped(), 0) << "serial numbers past the bound are dropped";
    const int dropped = search.Dropped();
    // Of these two datagrams, exactly one adds to the drop count, and neither one raises Found.
    Send("KKT SN:F0; IP:127.0.0.1; port:7778");
    Send("KKT SN:NEW; IP:127.0.0.1; port:7778");
    ASSERT_TRUE(WaitUntil([&] { return search.Dropped() == dropped + 1; }));
    EXPECT_EQ(found.count(), TTCPDeviceSearch::kMaxDevices) << "neither a known device nor one past the bound is added";
}

TEST_F(UdpListener, StopForgetsAndHidingThePageStops)
{
    Send("KKT SN:0001234; IP:127.0.0.1; port:7778");
    ASSERT_TRUE(WaitUntil([&] { return found.count() == 1; }));
    // Stop also clears the devices collected so far.
    search.Stop();
    EXPECT_FALSE(search.Active());
    EXPECT_EQ(search.Items().Count(), 0);

    QWidget page;
    // The page is shown after it is tied to the listener and before Start, so only the later hide
    // can end the listening.
    search.StopWhenHidden(&page);
    page.show();
    search.Start();
    ASSERT_TRUE(search.Active());
    page.hide();
    EXPECT_FALSE(search.Active()) << "leaving the page ends the listening";
}

TEST(UdpListenerPort, BusyPortIsAnError)
{
    QUdpSocket holder;
    // DontShareAddress keeps the port exclusive, so the listener cannot bind it and Start throws
    // EError.
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
    TTCPDeviceSearch search(nullptr, holder.localPort(), QHostAddress::LocalHost);
    EXPECT_THROW(search.Start(), common::EError);
}

} // namespace
} // namespace pellingo
