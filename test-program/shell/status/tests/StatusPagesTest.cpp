// "Запросы", "Принтер IBM" and "Презентер" offscreen against a scripted register: per button the
// properties set in order, the method, and what the memo then shows.
#include "PageFixture.h"
#include "fmuDeviceStatus.h"
#include "fmuIBMPrinter.h"
#include "fmuPresenter.h"

#include <QPlainTextEdit>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;

// Shared fixture for the three pages. Memo returns the memo's whole text, and every check reads it
// that way.
class StatusPageTest : public PageTest {
protected:
    QString Memo() { return Find<QPlainTextEdit>("Memo")->toPlainText(); }
    // The capability reads after a status call, each answered in turn: the long report reads the
    // fiscal storage, RedaRura and SKNO; the short one the fiscal storage and the last print.
    void ScriptCaps(std::initializer_list<bool> values)
    {
        // Queues one answer per capability, each with result 0. Callers list the values in the
        // order the page reads the capabilities.
        for (bool value : values) reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", value}});
    }
    static std::vector<std::string> CapReads(const char* status, std::initializer_list<int> params)
    {
        // The expected journal for a status button: the status call, then, for each capability, a
        // ModelParamNumber set and a ReadModelParamValue call, each logged with code 0.
        std::vector<std::string> journal{std::string("call ") + status + "=0"};
        for (int param : params) {
            journal.push_back("set ModelParamNumber=" + std::to_string(param));
            journal.push_back("call ReadModelParamValue=0");
        }
        return journal;
    }
};

TEST_F(StatusPageTest, DeviceStatusButtons)
{
    Open<TfmDeviceStatus>();
    reg->Answer("GetECRStatus", 0, {{"ECRMode", 4}, {"ECRModeDescription", FromUtf8("Закрытая смена")}});
    reg->Answer("GetShortECRStatus", 0, {{"BatteryVoltage", 3.05}});
    reg->Answer("GetDeviceMetrics", 0, {{"UModel", 16}, {"ModelParamCount", 3}});
    reg->Answer("ReadModelParam", 0, {{"ModelParamNumber", 1}, {"ModelParamDescription", FromUtf8("Датчик")}, {"ModelParamValue", true}});
    // The second ReadModelParam returns 0x33, logged as 51 in the journal, so only parameter 1
    // reaches the memo.
    reg->Answer("ReadModelParam", 0x33);
    // Codes 0 and 1 succeed and code 2 is refused, so the error list has exactly two ": "
    // separators.
    reg->Codes("ReadErrorDescription", {0, 0, 0x33});
    reg->Answer("ReadSerialNumber", 0, {{"SerialNumber", FromUtf8("0012345678901234")}});
    // For both status buttons.
    ScriptCaps({true, false, false});
    // Short report: fiscal storage yes and last print yes, so the last-print line appears with its
    // unset value 0.
    ScriptCaps({true, true});
    RunTable({
        {"btnEcrStatus", {}, CapReads("GetECRStatus", {71, 28, 57}),
         [&] {
             // The report opens with Header's empty line, then the 40-dash separator.
             EXPECT_TRUE(Memo().startsWith(QString::fromUtf8("\n ----------------------------------------\n Запрос состояния:")));
             EXPECT_TRUE(Memo().contains(QString::fromUtf8("  4, Закрытая смена")));
             EXPECT_FALSE(Memo().contains(QString::fromUtf8("Версия ПО ФП")));
             // After the report is shown, the memo's cursor is expected at the start.
             EXPECT_EQ(Find<QPlainTextEdit>("Memo")->textCursor().position(), 0);
         }},
        {"btnShortEcrStatus", {}, CapReads("GetShortECRStatus", {71, 50}),
         [&] {
             EXPECT_TRUE(Memo().contains(QString::fromUtf8(" Краткий запрос состояния:")));
             EXPECT_TRUE(Memo().contains(QString::fromUtf8(" Результат последней печати: 0")));
         }},
        {"btnDeviceMetrics", {}, {"call GetDeviceMetrics=0"},
         [&] { EXPECT_TRUE(Memo().endsWith(QString::fromUtf8(" Модель устройства   : 16"))); }},
        {"btnGetModelParams", {},
         {"call GetDeviceMetrics=0", "set ModelParamIndex=0", "call ReadModelParam=0", "set ModelParamIndex=1",
          "call ReadModelParam=51"},
         [&] {
             // The list ends silently at the failure and keeps what was written.
             EXPECT_TRUE(Memo().endsWith(QString::fromUtf8(" Параметры Модели:\n ----------------------------------------\n"
                                                           "    1. Датчик                                : [да]")));
         }},
        {"btnErrorList", {},
         {"call GetDeviceMetrics=0", "set ErrorCode=0", "call ReadErrorDescription=0", "set ErrorCode=1",
          "call ReadErrorDescription=0", "set ErrorCode=2", "call ReadErrorDescription=51"},
         [&] { EXPECT_EQ(Memo().count(QStringLiteral(": ")), 2); }},
        {"btnDriverVersion", {}, {}, [&] { EXPECT_TRUE(Memo().contains(QString::fromUtf8(" Версия драйвера:"))); }},
        {"btnSerial", {}, {"call ReadSerialNumber=0"},
         [&] { EXPECT_EQ(Memo().toStdString(), " Заводской номер           : 0012345678901234"); }},
        {"btnResetPrinter", {}, {"call ResetECR=0"}, {}},
    });
}

TEST_F(StatusPageTest, ModelParameterCountZeroGivesTheHeaderOnly)
{
    Open<TfmDeviceStatus>();
    reg->Answer("GetDeviceMetrics", 0, {{"ModelParamCount", 0}});
    Click("btnGetModelParams");
    // With a count of 0 the loop body never runs, so GetDeviceMetrics is the only call.
    EXPECT_EQ(reg->CallNames(), std::vector<std::string>{"GetDeviceMetrics"});
    EXPECT_EQ(Memo().toStdString(),
              "\n ----------------------------------------\n Параметры Модели:\n ----------------------------------------");
}

TEST_F(StatusPageTest, AFailedStatusLeavesTheMemoEmpty)
{
    Open<TfmDeviceStatus>();
    reg->Codes("GetECRStatus", {-1});
    reg->Codes("GetDeviceMetrics", {-1});
    // Driver version writes a report and the failed status clears it. The version writes again,
    // and the failed error list clears the memo once more.
    for (const char* button : {"btnDriverVersion", "btnEcrStatus", "btnDriverVersion", "btnErrorList"}) {
        SCOPED_TRACE(button);
        Click(button);
    }
    EXPECT_TRUE(Memo().isEmpty());
    // Only the two failing calls are logged, so no capability read and no ReadErrorDescription
    // follows a failure.
    EXPECT_EQ(reg->CallNames(), (std::vector<std::string>{"GetECRStatus", "GetDeviceMetrics"}));
    // A failed call here shows no message dialog.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(StatusPageTest, AModelThatCannotAnswerAnUnusedCapabilityGetsItsReport)
{
    Open<TfmDeviceStatus>();
    // Long: fiscal storage no, RedaRura no, SKNO yes; any further parameter is refused.
    ScriptCaps({false, false, true});
    // Any further ReadModelParamValue is refused with 0x33.
    reg->Answer("ReadModelParamValue", 0x33);
    Click("btnEcrStatus");
    // SKNO is on and its status property is unset, so the heading shows 0000h. Fiscal storage is
    // off, so the FM lines appear.
    EXPECT_TRUE(Memo().contains(QString::fromUtf8("\nСтатус СКНО: 0000h\n"))) << Memo().toStdString();
    EXPECT_TRUE(Memo().contains(QString::fromUtf8("Версия ПО ФП")));
    // Short: fiscal storage yes, last print yes; RedaRura and SKNO, which it does not use, refused.
    reg->Reset();
    ScriptCaps({true, true});
    reg->Answer("ReadModelParamValue", 0x33);
    Click("btnShortEcrStatus");
    EXPECT_TRUE(Memo().contains(QString::fromUtf8(" Результат последней печати: 0")));
    // Fiscal storage on removes the ЭКЛЗ line from the shared flag block.
    EXPECT_FALSE(Memo().contains(QString::fromUtf8("ЭКЛЗ есть")));
}

TEST_F(StatusPageTest, TheTableDialogGetsThePagesWindow)
{
    Open<TfmDeviceStatus>();
    Click("btnTables");
    const auto calls = reg->CallsOf("ShowTablesDlg");
    ASSERT_EQ(calls.size(), 1u);
    // The ParentWnd input of the single ShowTablesDlg call must equal the native id of the page's
    // window.
    EXPECT_EQ(std::get<vontel::Integer>(*calls[0].Input("ParentWnd")), static_cast<vontel::Integer>(page->window()->winId()));
}

TEST_F(StatusPageTest, StatusOfTheVirtualRegister)
{
    UseVirtualRegister();
    Open<TfmDeviceStatus>();
    Click("btnEcrStatus");
    EXPECT_EQ(Driver().ResultCode(), 0);
    // The virtual register's serial number appears in the long report as given.
    EXPECT_TRUE(Memo().contains(QString::fromUtf8(" Заводской номер           : 0012345678901234")));
    Click("btnErrorList");
    // Every code the register can return is listed, up to the last one.
    EXPECT_TRUE(Memo().contains(QString::fromUtf8(" 00: Ошибок нет")));
    EXPECT_TRUE(Memo().contains(QString::fromUtf8(" 0C: Зарезервировано")));
    EXPECT_TRUE(Memo().contains(QString::fromUtf8(" C0: Контроль даты и времени")));
    // FF is listed, so the loop reaches code 255 without a refusal.
    EXPECT_TRUE(Memo().contains(QString::fromUtf8(" FF: Зарезервировано")));
}

class IBMPrinterPageTest : public StatusPageTest {};

TEST_F(IBMPrinterPageTest, LongShortAndClear)
{
    Open<TfmIBMPrinter>();
    // Status byte 1 is 18, which the long report must show as 0x12h.
    reg->Answer("GetIBMStatus", 0, {{"OperatorNumber", 30}, {"IBMStatusByte1", 18}, {"Summ1", vontel::Currency{15000000}}});
    // Flags 1 sets bit 0, so the short report marks its one flag line with x.
    reg->Answer("GetShortIBMStatus", 0, {{"IBMFlags", 1}});
    RunTable({
        {"btnGetIBMStatus", {}, {"call GetIBMStatus=0"},
         [&] {
             EXPECT_TRUE(Memo().startsWith(QString::fromUtf8("30         Номер оператора")));
             EXPECT_TRUE(Memo().contains(QString::fromUtf8("Байт состояния 1: 18 = 0x12h")));
         }},
        {"btnGetShortIBMStatus", {}, {"call GetShortIBMStatus=0"},
         [&] { EXPECT_TRUE(Memo().contains(QString::fromUtf8("[x] Буфер печати пуст"))); }},
        {"btnClear", {}, {}, [&] { EXPECT_TRUE(Memo().isEmpty()); }},
    });
    reg->Reset();
    reg->Codes("GetIBMStatus", {-1});
    // The old text must be gone after the failed call, because the memo is cleared before it.
    Find<QPlainTextEdit>("Memo")->setPlainText(QStringLiteral("old"));
    Click("btnGetIBMStatus");
    EXPECT_TRUE(Memo().isEmpty());
}

class PresenterPageTest : public StatusPageTest {};

TEST_F(PresenterPageTest, Buttons)
{
    Open<TfmPresenter>();
    // Input sensor yes and output no, so the report must read [да] and then [нет].
    reg->Answer("GetECRStatus", 0, {{"PresenterIn", true}, {"PresenterOut", false}});
    RunTable({
        {"btnOutputReceipt0", {}, {"set ReceiptOutputType=0", "call OutputReceipt=0"}, {}},
        {"btnOutputReceipt1", {}, {"set ReceiptOutputType=1", "call OutputReceipt=0"}, {}},
        {"btnOutputReceipt2", {}, {"set ReceiptOutputType=2", "call OutputReceipt=0"}, {}},
        {"btnOpenScreen", {}, {"call OpenScreen=0"}, {}},
        {"btnCloseScreen", {}, {"call CloseScreen=0"}, {}},
        {"btnGetECRStatus", {}, {"call GetECRStatus=0"},
         [&] {
             EXPECT_EQ(Memo().toStdString(), "Бумага на входе в накопитель [да]\nБумага на выходе из накопителя [нет]");
         }},
    });
}

TEST_F(PresenterPageTest, TheVirtualRegistersSensorsFollowTheOutput)
{
    UseVirtualRegister();
    Open<TfmPresenter>();
    // With the virtual register, output type 1 leaves the paper at the input sensor and type 2 at
    // the output sensor.
    Click("btnOutputReceipt1");
    Click("btnGetECRStatus");
    EXPECT_EQ(Memo().toStdString(), "Бумага на входе в накопитель [да]\nБумага на выходе из накопителя [нет]");
    Click("btnOutputReceipt2");
    Click("btnGetECRStatus");
    EXPECT_EQ(Memo().toStdString(), "Бумага на входе в накопитель [нет]\nБумага на выходе из накопителя [да]");
}

} // namespace
} // namespace quorbin::testing
