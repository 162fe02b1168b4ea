// "Полное состояние" and "Команда" offscreen: the buttons' sets and calls, the stop button, the
// abort texts, the save; the virtual register behind them, in-process and through the emulator
// program on a pseudo-terminal.
#include "Cp1251.h"
#include "EmulatorProcess.h"
#include "PageFixture.h"
#include "PortMap.h"
#include "fmuCommand.h"
#include "fmuFullStatus.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;

// Forwards to the fixture's journal and runs a hook after each call.
class CallWatch : public vontel::Journal {
public:
    CallWatch(std::shared_ptr<vontel::Journal> inner, std::function<void(vontel::MethodId)> onCall)
        : FInner(std::move(inner)), FOnCall(std::move(onCall))
    {
    }
    void OnSet(vontel::PropertyId id, const vontel::Value& value) override { FInner->OnSet(id, value); }
    void OnCall(vontel::MethodId id, vontel::Integer result) override
    {
        FInner->OnCall(id, result);
        FOnCall(id);
    }

private:
    std::shared_ptr<vontel::Journal> FInner;
    std::function<void(vontel::MethodId)> FOnCall;
};

class DiagnosticsPageTest : public PageTest {
protected:
    QStringList MemoLines() { return Find<QPlainTextEdit>("Memo")->toPlainText().split(u'\n'); }
    QString Text(const char* edit) { return Find<QLineEdit>(edit)->text(); }
    // The scripted register, with onCall run after each call.
    void WatchCalls(std::function<void(vontel::MethodId)> onCall)
    {
        hook.reset();
        auto watch = std::make_shared<CallWatch>(journal, std::move(onCall));
        hook = std::make_unique<vontel::ScopedCreateHook>([this, watch](vontel::Vontel& v) {
            v.setLink(std::make_shared<vontel::DirectLink>(reg));
            v.setJournal(watch);
        });
    }
};

TEST_F(DiagnosticsPageTest, StopDuringTheCashRegistersEndsTheDumpThere)
{
    reg->Codes("GetTableStruct", {93});
    int cashCalls = 0;
    WatchCalls([&](vontel::MethodId id) {
        if (id == vontel::MethodId::GetCashReg && ++cashCalls == 3)
            QTimer::singleShot(0, page.get(), [this] { Click("btnStop"); });
    });
    Open<TfmFullStatus>();
    EXPECT_TRUE(Find<QAbstractButton>("btnStop")->isEnabled());
    Click("btnGet");
    EXPECT_EQ(MemoLines().back(), QString::fromUtf8("<Прервано пользователем>"));
    EXPECT_EQ(cashCalls, 3);
    EXPECT_TRUE(reg->CallsOf("GetOperationReg").empty());
    // Every button is back, "Прервать" included.
    for (const char* name : {"btnGet", "btnSave", "btnStop"}) EXPECT_TRUE(Find<QAbstractButton>(name)->isEnabled()) << name;
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DiagnosticsPageTest, AFailedCheckInTheTablesLeavesTheAbortTextLast)
{
    reg->Codes("GetTableStruct", {0});
    reg->Answer("GetTableStruct", 0, {{"RowNumber", 1}, {"FieldNumber", 1}});
    reg->Codes("ReadTable", {0x50});
    Open<TfmFullStatus>();
    Click("btnGet");
    EXPECT_EQ(MemoLines().back(), QString::fromUtf8("Операция прервана"));
    EXPECT_EQ(Driver().ResultCode(), 0x50);
    EXPECT_TRUE(reg->CallsOf("GetCashReg").empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DiagnosticsPageTest, SaveWritesWindows1251WithCrLf)
{
    Open<TfmFullStatus>();
    Find<QPlainTextEdit>("Memo")->setPlainText(QString::fromUtf8(" Полное состояние\n ИНН: 1"));
    QTemporaryDir dir;
    dialogs.fileNames = {dir.filePath(QStringLiteral("status"))};
    Click("btnSave");
    QFile file(dir.filePath(QStringLiteral("status.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), common::Utf8ToCp1251(" Полное состояние\r\n ИНН: 1\r\n"));
}

TEST_F(DiagnosticsPageTest, CommandButtons)
{
    Open<TfmCommand>();
    reg->Answer("ExchangeBytes", 0x37, {{"TransferBytes", FromUtf8("13 37")}});
    reg->Answer("Ping", 0, {{"PingResult", 0}, {"PingTime", 12}});
    Find<QLineEdit>("edtURL")->setText(QStringLiteral("127.0.0.1"));
    RunTable({
        {"btnSend", {}, {"set BinaryConversion=1", "set TransferBytes=13 01 00 00 00", "call ExchangeBytes=55"},
         [&] { EXPECT_EQ(Text("edtAnswer"), QStringLiteral("13 37")); }},
        {"btnPing", {}, {"set URL=127.0.0.1", "call Ping=0"},
         [&] {
             EXPECT_EQ(Text("edtPingResult"), QStringLiteral("0"));
             EXPECT_EQ(Text("edtPingTime"), QStringLiteral("12"));
         }},
    });
    // A refused ping leaves the fields as they were.
    reg->Codes("Ping", {0x33});
    Click("btnPing");
    EXPECT_EQ(Text("edtPingTime"), QStringLiteral("12"));
}

TEST_F(DiagnosticsPageTest, CommandsOfTheVirtualRegister)
{
    UseVirtualRegister();
    Open<TfmCommand>();
    // The page's own default: a beep with the first operator's password.
    Click("btnSend");
    EXPECT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    EXPECT_EQ(Text("edtAnswer"), QStringLiteral("13 00 01"));
    Find<QLineEdit>("edtCommand")->setText(QStringLiteral("13 07 07 07 07"));
    Click("btnSend");
    EXPECT_EQ(Text("edtAnswer"), QStringLiteral("13 4F"));
    Find<QLineEdit>("edtCommand")->setText(QStringLiteral("FC"));
    Click("btnSend");
    EXPECT_TRUE(Text("edtAnswer").startsWith(QStringLiteral("FC 00")));
    Click("btnUnsupported");
    const QStringList lines = MemoLines();
    // Every one-byte code but the device-type request is refused; 22 is not tried.
    EXPECT_EQ(lines.size(), 1 + 254);
    EXPECT_FALSE(lines.contains(QStringLiteral("FC")));
    EXPECT_FALSE(lines.contains(QStringLiteral("16")));
    EXPECT_TRUE(lines.contains(QStringLiteral("FE")));
}

TEST_F(DiagnosticsPageTest, PingOfTheVirtualRegister)
{
    UseVirtualRegister();
    Open<TfmCommand>();
    struct Case {
        const char* url;
        int code;
        const char* result;
    } cases[] = {
        {"127.0.0.1", 0, "0"},
        {"localhost", 0, "0"},
        {"no-such-host.invalid", 0, "9"},
        {"127.0.0.1; touch pwned", 0x33, ""},
        {"$(reboot)", 0x33, ""},
        {"a`b`", 0x33, ""},
    };
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Find<QLineEdit>("edtPingResult")->clear();
        Find<QLineEdit>("edtURL")->setText(QString::fromUtf8(c.url));
        Click("btnPing");
        EXPECT_EQ(Driver().ResultCode(), c.code);
        EXPECT_EQ(Text("edtPingResult").toStdString(), c.result);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

// The same dump through the driver's serial link to the emulator program as through the in-process
// register; only the clock lines may differ.
TEST_F(DiagnosticsPageTest, DumpThroughTheSerialLinkEqualsTheDirectOne)
{
    constexpr int kCom = 7;
    UseVirtualRegister();
    QTemporaryDir dir;
    emu::EmulatorProcess emulator({"--state-dir", dir.filePath(QStringLiteral("emulator")).toStdString()});
    common::PortMap().SetTarget(kCom, emulator.SlavePath());
    Open<TfmFullStatus>();
    auto dump = [&] {
        Click("btnGet");
        EXPECT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
        QStringList lines = MemoLines();
        lines.removeIf([](const QString& l) { return l.startsWith(QString::fromUtf8(" Время ")) || l.startsWith(QString::fromUtf8(" Дата  ")); });
        return lines;
    };
    const QStringList direct = dump();
    Driver().setComNumber(kCom);
    // A loaded test run keeps the emulator program waiting for its disk: it may answer later
    // than the 100 ms a byte a device is given.
    Driver().setTimeout(2000);
    const QStringList serial = dump();
    EXPECT_GT(direct.size(), 600);
    EXPECT_EQ(serial, direct);
    FreeDriver();
}

} // namespace
} // namespace quorbin::testing
