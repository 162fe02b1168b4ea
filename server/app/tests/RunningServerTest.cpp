// A second start of the program finds the running server on the local socket and asks it to show
// its window: the request reaches the server's handler, and a server that cannot take it says so.
#include "HalvexLib.h"
#include "RunningServer.h"
#include "ServerWindowRequest.h"
#include "TCPServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace halvex {
namespace {

class RunningServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir().mkpath(folder.filePath("run")));
        QFile::setPermissions(folder.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", folder.filePath("run").toLocal8Bit());
    }
    void TearDown() override
    {
        ServerWindow::SetOnShowRequest({});
        qunsetenv("XDG_RUNTIME_DIR");
    }

    QTemporaryDir folder;
};

TEST_F(RunningServerTest, TheRunningServerReceivesTheRequestToShowItsWindow)
{
    EXPECT_EQ(FindRunningServer(true), TRunningServer::None) << "nobody listens yet";

    TLocalServer local;
    std::atomic<int> requests{0};
    ServerWindow::SetOnShowRequest([&] { ++requests; });
    EXPECT_EQ(FindRunningServer(true), TRunningServer::Running);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(FindRunningServer(false), TRunningServer::Running) << "a start by a client only looks";
    EXPECT_EQ(requests, 1);

    ServerWindow::SetOnShowRequest({});
    EXPECT_EQ(FindRunningServer(true), TRunningServer::Refused) << "a server without a window to show";
}

TEST(ServerWindowObjectTest, OnlyShowWindowWithoutArguments)
{
    TServerWindowObject object;
    std::vector<TVariant> none;
    std::vector<TVariant> one{TVariant{1}};
    EXPECT_EQ(object.Invoke(2, kDispatchMethod, none).Status, hr::MemberNotFound);
    EXPECT_EQ(object.Invoke(kShowWindowDispID, kDispatchPropertyPut, none).Status, hr::MemberNotFound);
    EXPECT_EQ(object.Invoke(kShowWindowDispID, kDispatchMethod, one).Status, hr::BadParamCount);
    // Over TCP the class is not served at all.
    EXPECT_EQ(THalvexFactory().CreateObject(ServerWindowClassID()), nullptr);
    EXPECT_NE(TLocalObjectFactory().CreateObject(ServerWindowClassID()), nullptr);
    EXPECT_NE(TLocalObjectFactory().CreateObject(HalvexClassID()), nullptr);
}

} // namespace
} // namespace halvex
