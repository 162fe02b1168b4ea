// "Дата и время" through the driver's serial link to the emulator program on a pseudo-terminal:
// the clock set from the page is the one the next status of "Запросы" reads.
#include "DateText.h"
#include "EmulatorPageFixture.h"
#include "fmuDateTime.h"
#include "fmuDeviceStatus.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <gmock/gmock.h>

namespace quorbin::testing {
namespace {

class ClockEndToEndTest : public EmulatorPageTest {
protected:
    void SetUp() override
    {
        EmulatorPageTest::SetUp();
        StartEmulator("clock");
    }
    // The status line of the name ("Дата    : ...").
    QString StatusLine(const QString& name)
    {
        for (const QString& line : Find<QPlainTextEdit>("Memo")->toPlainText().split(u'\n'))
            if (line.section(u':', 0, 0).trimmed() == name) return line.trimmed();
        return {};
    }
};

TEST_F(ClockEndToEndTest, AClockSetFromThePageShowsInTheNextStatus)
{
    const QDate date(2031, 5, 6);
    const QTime time(13, 14);
    Open<TfmDateTime>();
    Find<QDateEdit>("dtpDate")->setDate(date);
    Find<QTimeEdit>("dtpTime")->setTime(time);
    for (const char* button : {"btnSetDate", "btnConfirmDate", "btnSetTime"}) {
        Click(button);
        ASSERT_EQ(Driver().ResultCode(), 0) << button << ": " << vontel::ToUtf8(Driver().ResultCodeDescription());
    }

    Open<TfmDeviceStatus>();
    Click("btnEcrStatus");
    ASSERT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    EXPECT_THAT(StatusLine(QStringLiteral("Дата")).toStdString(),
                ::testing::EndsWith(DateToText(date).toStdString()));
    // The register's clock runs on from the time set, so the line shows it some seconds later, in the
    // user's time format with its seconds.
    const QString shown = StatusLine(QStringLiteral("Время"));
    bool found = false;
    for (int s = 0; s <= 30 && !found; ++s)
        found = shown.endsWith(TimeToText(time.addSecs(s)));
    EXPECT_TRUE(found) << shown.toStdString();
}

} // namespace
} // namespace quorbin::testing
