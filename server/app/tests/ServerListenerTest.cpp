// The question before clients are disconnected: shown over the window with the warning icon, and
// a "No" keeps the listener and its clients.
#include "Application.h"
#include "Dialogs.h"
#include "ServerListener.h"

#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace halvex {
namespace {

TEST(ServerListenerTest, StoppingWithClientsAsksWithTheWarningIcon)
{
    common::RecordingDialogs dialogs;
    common::ScopedDialogs scope{dialogs};
    TServerListener listener;
    // Port 0 lets the system choose a free port; ActivePort reads back the one actually bound.
    listener.SetPort(0);
    listener.SetEnabled(true);
    ASSERT_TRUE(listener.Update());

    // A raw loopback socket stands in for a client, so the listener has a connection to warn
    // about.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(listener.Server().ActivePort()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The connection is accepted through the event loop, not at connect time, so the test waits up
    // to 5000 ms for it to show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.Server().ActiveConnections() > 0; }, 5000));

    // The scripted "No" makes Update return false and leaves the listener running with its client.
    dialogs.answers = {QMessageBox::No};
    listener.SetEnabled(false);
    EXPECT_FALSE(listener.Update());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const auto& asked = dialogs.messages.front();
    EXPECT_EQ(asked.title, common::ApplicationTitle());
    EXPECT_EQ(asked.text, "К серверу подключены клиенты и они будут отключены.\r\nВы уверены ?");
    EXPECT_EQ(asked.icon, QMessageBox::Warning);
    EXPECT_EQ(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(asked.defaultButton, QMessageBox::No) << "Enter must not drop the clients";
    EXPECT_GT(listener.Server().ActiveConnections(), 0u);

    // The listener is still disabled from before, so this Update asks again, and the "Yes" stops
    // it.
    dialogs.answers = {QMessageBox::Yes};
    EXPECT_TRUE(listener.Update());
    // Stopping drops every client, so no connection remains.
    EXPECT_EQ(listener.Server().ActiveConnections(), 0u);
    ::close(fd);
}

} // namespace
} // namespace halvex
