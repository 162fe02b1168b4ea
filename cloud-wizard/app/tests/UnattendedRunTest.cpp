// The unattended run end to end: a settings file beside the program, the emulator program on a
// pseudo-terminal as the only register (its token comes at the second request), the driver's own
// serial link, and the cloud service as a local TLS server that asks for the client certificate.
// Only time is virtual: the waits for announcements and for the token pass at once.
#include "EngineTesting.h"

#include "Navigation.h"
#include "MemoLines.h"
#include "frmNimbar.h"
#include "pages/CurrentDevicePage.h"
#include "pages/DonePage.h"

#include "CloudSettings.h"
#include "LogSettings.h"
#include "LoginStore.h"
#include "TestCertificates.h"
#include "TlsTestServer.h"

#include "DeviceModel.h"
#include "EmulatorProcess.h"
#include "StateDirectory.h"
#include "VirtualRegister.h"

#include "PortMap.h"
#include "RegistryKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <filesystem>
#include <fstream>

using namespace nimbar;
using namespace nimbar::testing;

namespace {

class NimbarUnattendedRun : public EngineTest {};

void CopyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
}

TEST_F(NimbarUnattendedRun, FromTheSettingsFileToTheLastPage)
{
    const test::TestCertificates& certs = test::TestCertificates::Get();
    ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
    test::TlsTestServer server(certs.trusted(), certs.trusted());
    ASSERT_TRUE(server.Start());
    server.Script({test::Answer::Json(R"({"IsSucess":true,"SuccessUserToken":"USER-1"})"),
                   test::Answer::Json(R"({"IsSucess":true,"MerchantData":[{"Name":"Склад"},{"Name":"Магазин"}]})"),
                   test::Answer::Json(R"({"IsSucess":true})")});

    // The program's folder: the settings file and the client certificate; the service where the
    // settings put it.
    const QString programDir = QString::fromStdString(dir_ / "program");
    ASSERT_TRUE(QDir().mkpath(programDir));
    {
        QFile file(programDir + QStringLiteral("/shop.zvk"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\r\n1\r\n60\r\n1\r\n0\r\n180\r\nowner@example.ru\r\npa\"ss\r\nмагазин\r\n1\r\n");
    }
    CopyFile(certs.trusted().clientCrt, programDir + QStringLiteral("/Client.crt"));
    CopyFile(certs.trusted().clientKey, programDir + QStringLiteral("/Client.key"));
    {
        common::RegistryKey key(kNimbarKeyPath);
        key.writeString(QStringLiteral("ServiceHost"), QStringLiteral("127.0.0.1"));
        key.writeInteger(QStringLiteral("ServicePort"), server.serverPort());
        key.writeString(QStringLiteral("CAFile"), certs.trusted().caCrt);
        key.writeString(QStringLiteral("KeyPassPhrase"), QString::fromLatin1(test::TestCertificates::kClientKeyPass));
        key.flush();
    }

    // The emulator is the only register: COM1 leads nowhere, COM7 to the pseudo-terminal. Its
    // first token request answers that the device is still being registered.
    const std::string stateDir = dir_ / "state";
    common::PortMap().SetTarget(1, "/dev/nimbar-absent");
    std::filesystem::create_directories(stateDir);
    std::ofstream(stateDir + "/nimbar-e2e.faults") << "GenerateQuilToken 54 1\n";
    emu::EmulatorProcess emulator({"--com", "7", "--name", "nimbar-e2e", "--state-dir", stateDir});

    TfrmNimbar::Options options;
    options.programDir = programDir;
    options.engineDeps = [this] {
        TNimbar::Deps deps = DefaultEngineDeps();
        deps.clock = clock;
        return deps;
    };
    options.announcementPort = 0;
    clock->onProcessMessages = [] { QCoreApplication::processEvents(); };
    // The register pings the maker's check host for real: where it cannot, the proxy question
    // comes, and the user goes on.
    dialogs.answers = {QMessageBox::Ok};
    TfrmNimbar window(options);
    window.show();
    QCoreApplication::processEvents(); // the automatic start runs the whole wizard

    ASSERT_EQ(window.ActivePageIndex(), kDonePage)
        << window.PageAs<TCurrentDevicePage>(kCurrentDevicePage).StatusMemo()->Lines().join(u'\n').toStdString();
    EXPECT_EQ(window.PageAs<TDonePage>(kDonePage).SerialNumberField()->text(), u"0012345678901234"_qs);
    for (const auto& box : dialogs.messages)
        EXPECT_EQ(box.icon, QMessageBox::Warning) << "only the proxy question: " << box.text.toStdString();
    EXPECT_GE(clock->now, 12000 + 19000) << "the wait for announcements and one token wait";

    // What the service received: the login, the list, the device at the point of line 9.
    const std::vector<test::RecordedRequest>& requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/TessoraAPIService.svc/api/AuthorizeUser");
    EXPECT_EQ(requests[0].body, "{\r\n\t\"Email\":\"owner@example.ru\",\r\n\t\"Password\":\"pa\\\"ss\"\r\n}");
    EXPECT_EQ(requests[1].path, "/TessoraAPIService.svc/api/GetMerchantList");
    EXPECT_EQ(requests[1].body, "{\r\n\t\"AuthToken\":\"USER-1\"\r\n}");
    EXPECT_EQ(requests[2].path, "/TessoraAPIService.svc/api/CreateUpdateLogicalKassa");
    const QString body = QString::fromUtf8(requests[2].body);
    EXPECT_TRUE(body.contains(u"\"KKMNativeNumber\":\"0012345678901234\""_qs)) << body.toStdString();
    EXPECT_TRUE(body.contains(u"\"MerchantName\":\"Магазин\""_qs)) << "the list's spelling of the point";
    EXPECT_FALSE(requests[2].clientCertificate.isNull());
    EXPECT_EQ(ReadRegistryValue(kAccountLoginValue), u"owner@example.ru"_qs);

    // The register keeps the settings of the file.
    emulator.Stop();
    emu::VirtualRegister device(emu::DatabaseFileName("nimbar-e2e"));
    const emu::DeviceState state = device.Snapshot();
    auto field = [&state](int number) { return std::get<vontel::Integer>(emu::CellValue(state, 23, 1, number)); };
    EXPECT_EQ(field(2), 1) << "Quil on";
    EXPECT_EQ(field(4), 60);
    EXPECT_EQ(field(12), 1) << "goods hidden";
    EXPECT_EQ(field(1), 1) << "Zarn on";
    EXPECT_EQ(field(3), 180);
    EXPECT_EQ(field(5), 0) << "no firmware management";
    // The token the service got is the one the register issued.
    const QString token = window.Engine().CurrentDeviceLodedData().MonitoringSettings.QuilToken;
    EXPECT_FALSE(token.isEmpty());
    EXPECT_TRUE(body.contains(u"\"KKMToken\":\""_qs + token + u'"'));
}

} // namespace
