// "ZedaRovirod" over loopback: TCP clients and UDP datagrams reach the memo and the count, CP866
// decoding, clear and save, a bounded memo, and the port errors.
#include "PageFixture.h"
#include "fmuZedaRovirod.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace quorbin::testing {
namespace {

// Each test opens the listener page on a port the system chooses, then reads the page's count
// label and memo.
class ListenerTest : public PageTest {
protected:
    // Returns the page so tests can read ListeningPort. The checks prove a real port was bound and
    // that Open and Close swapped their enabled states.
    TfmZedaRovirod& OpenListener(bool udp)
    {
        auto& listener = Open<TfmZedaRovirod>();
        Find<QRadioButton>(udp ? "rbUDP" : "rbTCP")->setChecked(true);
        Find<QLineEdit>("edtPort")->setText(QStringLiteral("0")); // the system picks a free port
        Click("btnOpen");
        EXPECT_NE(listener.ListeningPort(), 0);
        EXPECT_FALSE(Find<QWidget>("btnOpen")->isEnabled());
        EXPECT_TRUE(Find<QWidget>("btnClose")->isEnabled());
        return listener;
    }
    // toInt turns label text that is not a number into 0.
    int Count() { return Find<QLabel>("lblCount")->text().toInt(); }
    QString Memo() { return Find<QPlainTextEdit>("Memo")->toPlainText(); }

    void Datagram(const QByteArray& data)
    {
        // A fresh unbound socket for each datagram; writeDatagram must report the whole size,
        // including 0 for the empty one. An ASSERT here only leaves this helper, not the test.
        QUdpSocket sender;
        ASSERT_EQ(sender.writeDatagram(data, QHostAddress::LocalHost, static_cast<TfmZedaRovirod&>(*page).ListeningPort()),
                  data.size());
    }
};

TEST_F(ListenerTest, UdpDatagramsAreCountedByLines)
{
    OpenListener(true);
    struct Step {
        const char* name;
        QByteArray data;
        int added;
    } steps[] = {
        {"two lines", "a\r\nb", 2},
        {"two lines with a final break", "a\r\nb\r\n", 2},
        {"empty datagram", "", 0},
        {"one line", "c", 1},
    };
    // The running total of lines the label should show after each step.
    int expected = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Datagram(s.data);
        expected += s.added;
        // The empty datagram shows nothing; the next one proves it was taken.
        if (s.added > 0) QTRY_COMPARE_WITH_TIMEOUT(Count(), expected, 5000);
    }
    // 2 + 2 + 0 + 1 lines.
    EXPECT_EQ(Count(), 5);
    // Each CR LF shows as one LF, and datagrams are appended as they come with nothing between
    // them, so "a\nb" and "a\nb\n" run together.
    EXPECT_EQ(Memo().toStdString(), "a\nba\nb\nc");
}

TEST_F(ListenerTest, TcpClientsAndCp866)
{
    // TCP this time: the first line arrives with CP866 on and is shown.
    auto& listener = OpenListener(false);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.ListeningPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2\r\n", 8)); // "Привет" in CP866
    QTRY_COMPARE_WITH_TIMEOUT(Count(), 1, 5000);
    EXPECT_EQ(Memo().toStdString(), "Привет\n");
    // From here the lines are decoded without CP866 and left out of the memo, but still counted: 1
    // + 2 gives 3.
    Find<QCheckBox>("chkCP866")->setChecked(false);
    Find<QCheckBox>("chkShowData")->setChecked(false);
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, listener.ListeningPort());
    ASSERT_TRUE(second.waitForConnected(5000));
    second.write("x\ny\n");
    QTRY_COMPARE_WITH_TIMEOUT(Count(), 3, 5000);
    EXPECT_EQ(Memo().toStdString(), "Привет\n"); // counted, not shown
    // The page never answers.
    EXPECT_FALSE(client.waitForReadyRead(50));
    // Closing gives up the port: ListeningPort reads 0 and the buttons swap back.
    Click("btnClose");
    EXPECT_EQ(listener.ListeningPort(), 0);
    EXPECT_TRUE(Find<QWidget>("btnOpen")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("btnClose")->isEnabled());
}

TEST_F(ListenerTest, ClearKeepsTheCountAndSaveWritesTheLines)
{
    OpenListener(true);
    Datagram("first\r\nsecond\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(Count(), 2, 5000);
    QTemporaryDir dir;
    // The dialog stub returns a name without extension; the file appears as out.txt, and the lines
    // are written back with CR LF.
    dialogs.fileNames.push_back(dir.filePath(QStringLiteral("out")));
    Click("btnSave");
    QFile saved(dir.filePath(QStringLiteral("out.txt")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), "first\r\nsecond\r\n");
    // Clear empties the memo but keeps the count at 2.
    Click("btnClear");
    EXPECT_TRUE(Memo().isEmpty());
    EXPECT_EQ(Count(), 2);
}

TEST_F(ListenerTest, TheMemoKeepsTheNewestText)
{
    auto& listener = OpenListener(false);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.ListeningPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    // Each line is 98 characters plus CR LF, which the memo shows as 99 characters.
    const QByteArray line = QByteArray(98, 'z') + "\r\n";
    // 100 lines more than the memo can hold, so the oldest text has to be dropped.
    const int lines = TfmZedaRovirod::kMaxMemoChars / 99 + 100;
    for (int i = 0; i < lines; ++i) client.write(line);
    // "END" has no break, so the memo ending with it proves every write was taken; it still counts
    // as a line, hence lines + 1.
    client.write("END");
    QTRY_VERIFY_WITH_TIMEOUT(Memo().endsWith(QStringLiteral("END")), 20000);
    EXPECT_EQ(Count(), lines + 1);
    // The memo shows a line break as one character, as the bound counts it.
    EXPECT_EQ(Memo().size(), TfmZedaRovirod::kMaxMemoChars);
}

TEST_F(ListenerTest, APortThatCannotBeOpenedLeavesTheButtons)
{
    // Text that is no number fails before any socket is opened.
    Open<TfmZedaRovirod>();
    Find<QLineEdit>("edtPort")->setText(QStringLiteral("port"));
    Click("btnOpen");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(), "Некорректное значение в поле \"Порт:\"");
    EXPECT_TRUE(Find<QWidget>("btnOpen")->isEnabled());
    // A port another socket holds.
    QTcpServer other;
    // Port 0 lets the system pick; the page is then given that taken port.
    ASSERT_TRUE(other.listen(QHostAddress::Any, 0));
    Find<QLineEdit>("edtPort")->setText(QString::number(other.serverPort()));
    Click("btnOpen");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[1].text.startsWith(QString::fromUtf8("Не удалось открыть порт")));
    EXPECT_TRUE(Find<QWidget>("btnOpen")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("btnClose")->isEnabled());
}

// It listens on every address: a sender over IPv6 reaches it as one over IPv4 does, and a
// connection that closes leaves the others and the listener as they were.
TEST_F(ListenerTest, SendersOverIpv6AndClosedConnections)
{
    // Skips on hosts where nothing can bind to the IPv6 loopback.
    if (QUdpSocket probe; !probe.bind(QHostAddress::LocalHostIPv6, 0)) GTEST_SKIP() << "no IPv6 loopback";
    auto& listener = OpenListener(false);
    QTcpSocket kept;
    kept.connectToHost(QHostAddress::LocalHost, listener.ListeningPort());
    ASSERT_TRUE(kept.waitForConnected(5000));
    {
        QTcpSocket gone;
        gone.connectToHost(QHostAddress::LocalHostIPv6, listener.ListeningPort());
        ASSERT_TRUE(gone.waitForConnected(5000));
        gone.write("one\n");
        ASSERT_TRUE(gone.waitForBytesWritten(5000));
        gone.disconnectFromHost();
    }
    // The line from the closed IPv6 connection still arrives.
    QTRY_COMPARE_WITH_TIMEOUT(Count(), 1, 5000);
    kept.write("two\n");
    // The kept connection still gets through after the other one closed.
    QTRY_COMPARE_WITH_TIMEOUT(Count(), 2, 5000);
    EXPECT_EQ(Memo().toStdString(), "one\ntwo\n");
    Click("btnClose");

    // Reopened as UDP, the count starts over: one datagram makes it 1, not 3.
    auto& udp = OpenListener(true);
    QUdpSocket sender;
    ASSERT_EQ(sender.writeDatagram("three", QHostAddress::LocalHostIPv6, udp.ListeningPort()), 5);
    QTRY_COMPARE_WITH_TIMEOUT(Count(), 1, 5000);
}

} // namespace
} // namespace quorbin::testing
