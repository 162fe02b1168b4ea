// Device announcements: what the engine remembers, and the listener on a loopback UDP socket.
#include "AnnouncementListener.h"
#include "Announcements.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace nimbar;

namespace {

// The const char* constructor stops at the first zero byte, so a datagram with zero bytes inside
// is built with an explicit length instead, as in the padding case below.
QByteArray Datagram(const char* text)
{
    return QByteArray(text);
}

} // namespace

TEST(NimbarAnnouncements, OnlyWellFormedOnesOfTheirSenderAreRemembered)
{
    struct Case {
        const char* name;
        QByteArray datagram;
        const char* sender;
        bool added;
    };
    // The IP field must name the sender: the v4-mapped IPv6 form of the same address is accepted,
    // while another address is refused. The 600 added spaces push a valid text past the accepted
    // length.
    const Case cases[] = {
        {"valid", Datagram("KKT SN:0001234; IP:192.168.0.5; port:7778"), "192.168.0.5", true},
        {"sender as a mapped IPv6 address", Datagram("KKT SN:0001234; IP:192.168.0.5; port:7778"), "::ffff:192.168.0.5", true},
        {"spoofed address", Datagram("KKT SN:0001234; IP:10.0.0.1; port:7778"), "192.168.0.5", false},
        {"no KKT", Datagram("XKT SN:0001234; IP:192.168.0.5; port:7778"), "192.168.0.5", false},
        {"port not a number", Datagram("KKT SN:0001234; IP:192.168.0.5; port:77x8"), "192.168.0.5", false},
        {"further field after the port", Datagram("KKT SN:0001234; IP:192.168.0.5; port:7778;x"), "192.168.0.5", false},
        {"empty", QByteArray(), "192.168.0.5", false},
        {"too long", QByteArray("KKT SN:1; IP:192.168.0.5; port:7778") + QByteArray(600, ' '), "192.168.0.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Announcements list;
        // A fresh list per case keeps the remembered count at exactly 0 or 1, so it must agree
        // with what Add returned.
        EXPECT_EQ(list.Add(c.datagram, QString::fromLatin1(c.sender)), c.added);
        EXPECT_EQ(list.Texts().size(), c.added ? 1 : 0);
    }
}

TEST(NimbarAnnouncements, TrailingLineBreaksAreTakenOffAndRepeatsCountOnce)
{
    Announcements list;
    // The CR LF is taken off before the text is stored, so Texts shows it without the line break.
    EXPECT_TRUE(list.Add(Datagram("KKT SN:0001234; IP:192.168.0.5; port:7778\r\n"), u"192.168.0.5"_qs));
    EXPECT_EQ(list.Texts(), QStringList{u"KKT SN:0001234; IP:192.168.0.5; port:7778"_qs});
    // A repeat is refused whether it differs only in letter case or only in trailing zero bytes,
    // so only the first text is kept.
    EXPECT_FALSE(list.Add(Datagram("KKT SN:0001234; IP:192.168.0.5; port:7778"), u"192.168.0.5"_qs));
    EXPECT_FALSE(list.Add(Datagram("kkt sn:0001234; ip:192.168.0.5; port:7778"), u"192.168.0.5"_qs))
        << "another letter case of the same text";
    // sizeof counts the literal's own terminator as well, so subtracting one keeps exactly the two
    // explicit zero bytes.
    static const char kZeroPadded[] = "KKT SN:0001234; IP:192.168.0.5; port:7778\0\0";
    EXPECT_FALSE(list.Add(QByteArray(kZeroPadded, sizeof kZeroPadded - 1), u"192.168.0.5"_qs));
    EXPECT_EQ(list.Texts().size(), 1);

    // ParseAnnouncementText reads the address and port back out of a stored text; a text without a
    // port field yields an empty result.
    const auto parsed = ParseAnnouncementText(list.Texts().front());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->address, "192.168.0.5");
    EXPECT_EQ(parsed->port, 7778);
    EXPECT_FALSE(ParseAnnouncementText(u"KKT SN:1; IP:192.168.0.5"_qs));
}

TEST(NimbarAnnouncements, AFloodIsBounded)
{
    Announcements list;
    // Every datagram has a distinct serial number and port from the loopback sender, so only the
    // cap on the list stops it from growing to 1000.
    for (int i = 1; i <= 1000; ++i)
        list.Add(QStringLiteral("KKT SN:%1; IP:127.0.0.1; port:%2").arg(i).arg(i).toLatin1(), u"127.0.0.1"_qs);
    EXPECT_EQ(list.Texts().size(), Announcements::kMaxDevices);
    list.Clear();
    EXPECT_TRUE(list.Texts().isEmpty());
}

// Waits, letting events run, until the condition holds or 5 seconds have passed.
template <class Condition>
bool WaitFor(Condition condition)
{
    QDeadlineTimer deadline(5000);
    // Each pass lets queued socket reads be delivered for up to 20 ms; the condition is checked
    // once more after the deadline so a late success still counts.
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

TEST(NimbarAnnouncementListener, HandsLoopbackDatagramsToTheEngineSide)
{
    Announcements list;
    int received = 0;
    AnnouncementListener listener([&](const QByteArray& datagram, const QString& sender) {
        ++received;
        list.Add(datagram, sender);
    });
    // Port 0 lets the system choose a free port, which LocalPort then reports for the sender.
    ASSERT_TRUE(listener.Start(0, QHostAddress::LocalHost)) << listener.ErrorString().toStdString();
    const quint16 port = listener.LocalPort();
    ASSERT_NE(port, 0);

    QUdpSocket sender;
    auto send = [&](const QByteArray& bytes) { sender.writeDatagram(bytes, QHostAddress::LocalHost, port); };
    send("KKT SN:0001; IP:127.0.0.1; port:7778\r\n");        // valid, with CR LF
    send("KKT SN:0002; IP:192.168.0.5; port:7778");          // names another host
    send("KKT SN:0003; IP:127.0.0.1; port:");                // malformed
    send(QByteArray(2000, 'K'));                              // oversized
    for (int i = 0; i < 100; ++i)                             // a flood of distinct valid ones
        send(QStringLiteral("KKT SN:F%1; IP:127.0.0.1; port:%2").arg(i).arg(1000 + i).toLatin1());
    send("KKT SN:0001; IP:127.0.0.1; port:7778");            // a repeat

    // 105 datagrams are sent; the test goes on once at least 104 callbacks have come in.
    ASSERT_TRUE(WaitFor([&] { return received >= 104; })) << "received " << received;
    ASSERT_EQ(list.Texts().size(), Announcements::kMaxDevices);
    // The first valid datagram comes first, without its CR LF, so the later repeat of it added
    // nothing and entries keep their order of arrival.
    EXPECT_EQ(list.Texts().front(), u"KKT SN:0001; IP:127.0.0.1; port:7778"_qs);
    EXPECT_FALSE(list.Texts().join(u'\n').contains(u"0002"_qs));
    EXPECT_FALSE(list.Texts().join(u'\n').contains(u"0003"_qs));

    listener.Stop();
    EXPECT_FALSE(listener.IsActive());
    const int before = received;
    // After Stop, a datagram sent and given 50 ms of event processing must not reach the callback.
    send("KKT SN:0009; IP:127.0.0.1; port:7778");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(received, before) << "a stopped listener hands nothing on";
}
