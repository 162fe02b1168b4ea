/*
 * Sets the device clock from the date and time pickers or from the computer's clock. The pickers
 * start at the current moment and are left out of the saved state, and a one-second timer keeps a
 * label showing the computer's time. Each button first loads the driver's date or time property,
 * then calls the matching operation. SetCurrentDateTime performs the set-date, confirm-date and
 * set-time steps in sequence, passing each result to Check.
 */
#include "fmuDateTime.h"

#include "ControlParams.h"
#include "DateText.h"
#include "FormRegistry.h"
#include "ui_fmuDateTime.h"
#include "untDriver.h"

#include <QDateTime>
#include <QTimer>

namespace quorbin {

namespace {

constexpr int kClockIntervalMs = 1000;

::vontel::Date ToDriverDate(QDate date)
{
    return vontel::DateFromParts(date.year(), date.month(), date.day());
}

// The time of day alone, as a fraction of a day.
::vontel::Date ToDriverTime(QTime time)
{
    // A day has 86,400,000 ms, so 12:00 gives 43,200,000 / 86,400,000 = 0.5, with no date part.
    return ::vontel::Date{time.msecsSinceStartOfDay() / 86400000.0};
}

} // namespace

TfmDateTime::TfmDateTime(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmDateTime>())
{
    FUi->setupUi(this);
    const QDateTime now = QDateTime::currentDateTime();
    FUi->dtpDate->setDate(now.date());
    FUi->dtpTime->setTime(now.time());
    // They stand for the clock to set: a value kept from an earlier run would be stale.
    common::ExcludeFromPersistence(FUi->dtpDate);
    common::ExcludeFromPersistence(FUi->dtpTime);
    connect(FUi->btnCurrentDate, &QPushButton::clicked, this, [this] { FUi->dtpDate->setDate(QDate::currentDate()); });
    connect(FUi->btnCurrentTime, &QPushButton::clicked, this, [this] { FUi->dtpTime->setTime(QTime::currentTime()); });
    ConnectOperation(FUi->btnSetDate, &TfmDateTime::SetDate);
    ConnectOperation(FUi->btnConfirmDate, &TfmDateTime::ConfirmDate);
    ConnectOperation(FUi->btnSetTime, &TfmDateTime::SetTime);
    ConnectOperation(FUi->btnSetCurrentDateTime, &TfmDateTime::SetCurrentDateTime);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &TfmDateTime::ShowComputerTime);
    timer->start(kClockIntervalMs);
    // Called once here so the label shows the time at once instead of after the first second.
    ShowComputerTime();
}

TfmDateTime::~TfmDateTime() = default;

void TfmDateTime::SetDate()
{
    TDriver& drv = Driver();
    // The operation reads the date loaded into the driver, so the property must be set first.
    drv.setDate(ToDriverDate(FUi->dtpDate->date()));
    drv.SetDate();
}

void TfmDateTime::ConfirmDate()
{
    TDriver& drv = Driver();
    drv.setDate(ToDriverDate(FUi->dtpDate->date()));
    drv.ConfirmDate();
}

void TfmDateTime::SetTime()
{
    TDriver& drv = Driver();
    drv.setTime(ToDriverTime(FUi->dtpTime->time()));
    drv.SetTime();
}

// The clock is read once, so a run across midnight cannot pair yesterday's date with today's time.
void TfmDateTime::SetCurrentDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    TDriver& drv = Driver();
    drv.setDate(ToDriverDate(now.date()));
    Check(drv.SetDate());
    drv.setDate(ToDriverDate(now.date()));
    Check(drv.ConfirmDate());
    drv.setTime(ToDriverTime(now.time()));
    Check(drv.SetTime());
}

void TfmDateTime::ShowComputerTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    FUi->lblComputerTime->setText(DateToText(now.date()) + QStringLiteral("  ") + TimeToText(now.time()));
}

QUORBIN_REGISTER_PAGE(TfmDateTime)

} // namespace quorbin

#include "moc_fmuDateTime.cpp"
