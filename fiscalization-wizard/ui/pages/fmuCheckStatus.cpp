/*
 * Page that gates the way forward. UpdateState reads the device status and OFD queue, shows the
 * device clock beside the PC's, and enables "Далее >" only when the mode equals kModeSessionClosed
 * and no message waits. CloseSession and SyncDateTime change the device and then call UpdateState
 * so the gate is read again, and Skip lets the user past a waiting queue. Every button action runs
 * through Guarded. The connection is closed after any error and after a read that finds the queue
 * empty, and it is kept open while messages wait.
 */
#include "fmuCheckStatus.h"

#include "DriverAccess.h"
#include "PageLook.h"
#include "WizardDriver.h"
#include "WorkSteps.h"
#include "untController.h"

#include <Application.h>
#include <LocaleDateText.h>
#include <QtText.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellingo {

namespace {

constexpr int kModeSessionClosed = 4;
constexpr int kModeDocumentOpen = 8;

} // namespace

TfmCheckStatus::TfmCheckStatus(QWidget* parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmCheckStatus"));
    setWindowTitle(common::GetResQ("Проверка состояния"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(24, 24, 24, 24);
    lblOFDStatus = new QLabel(this);
    lblOFDStatus->setObjectName(QStringLiteral("lblOFDStatus"));
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(13);
    bold.setBold(true);
    lblOFDStatus->setFont(bold);
    lblOFDStatus->setWordWrap(true);
    lblOFDStatus->setMinimumHeight(48);
    box->addWidget(lblOFDStatus);

    auto makeButton = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // Skip stays hidden until UpdateState finds a closed session with messages still waiting.
    btnUpdataState = makeButton("btnUpdataState", common::GetResQ("Обновить состояние"));
    btnCloseSession = makeButton("btnCloseSession", common::GetResQ("Закрыть смену"));
    btnSkip = makeButton("btnSkip", common::GetResQ("Пропустить проверку..."));
    btnSkip->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnUpdataState);
    buttons->addWidget(btnCloseSession);
    buttons->addWidget(btnSkip);
    buttons->addStretch();
    box->addLayout(buttons);
    box->addSpacing(16);

    auto* times = new QGridLayout;
    auto makeValue = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    lblTimeKKT = makeValue("lblTimeKKT");
    lblTimePC = makeValue("lblTimePC");
    lblTimeDiff = makeValue("lblTimeDiff");
    times->addWidget(new QLabel(common::GetResQ("Дата и время в ККТ:"), this), 0, 0);
    times->addWidget(lblTimeKKT, 0, 1);
    times->addWidget(new QLabel(common::GetResQ("Дата и время в ПК:"), this), 1, 0);
    times->addWidget(lblTimePC, 1, 1);
    times->addWidget(new QLabel(common::GetResQ("Разница во времени:"), this), 2, 0);
    times->addWidget(lblTimeDiff, 2, 1);
    times->setColumnStretch(1, 1);
    box->addLayout(times);
    btnSyncDateTime = makeButton("btnSyncDateTime", common::GetResQ("Синхронизировать дату и время"));
    auto* sync = new QHBoxLayout;
    sync->addWidget(btnSyncDateTime);
    sync->addStretch();
    box->addLayout(sync);
    box->addStretch();

    connect(btnUpdataState, &QPushButton::clicked, this, [this] { common::Guarded([this] { UpdateState(); }, this); });
    connect(btnCloseSession, &QPushButton::clicked, this, [this] { common::Guarded([this] { CloseSession(); }, this); });
    connect(btnSyncDateTime, &QPushButton::clicked, this, [this] { common::Guarded([this] { SyncDateTime(); }, this); });
    connect(btnSkip, &QPushButton::clicked, this, [this] { common::Guarded([this] { Skip(); }, this); });
}

// NextAfterFailedShow is false, so a state read that throws here leaves "Далее >" off.
void TfmCheckStatus::FormShow() { UpdateState(); }

void TfmCheckStatus::UpdateState()
{
    // Closed until the state is known, so a failing call cannot leave the way open.
    Controller().EnableNext(false);
    btnSkip->hide();
    vontel::Vontel& drv = Driver();
    int count = 0;
    try {
        CheckResult(drv, drv.GetECRStatus());
        const QDateTime device = DeviceDateTime(drv);
        const QDateTime pc = QDateTime::currentDateTime();
        lblTimeKKT->setText(common::LocaleDateTimeText(device));
        lblTimePC->setText(common::LocaleDateTimeText(pc));
        // Absolute difference, so either clock may be ahead. Any nonzero gap is red: a device
        // clock at 10:00:05 against a PC at 10:00:00 shows 5 s in red.
        const qint64 seconds = qAbs(device.secsTo(pc));
        lblTimeDiff->setText(TimeDiffText(seconds));
        SetTextColor(lblTimeDiff, seconds == 0 ? Qt::darkGreen : Qt::red);
        const int mode = drv.ECRMode();
        // Closing is offered in every mode except the closed session.
        btnCloseSession->setEnabled(mode != kModeSessionClosed);

        // The suspended flag is cleared before the exchange status is read.
        drv.setOFDExchangeSuspended(false);
        CheckResult(drv, drv.FNGetInfoExchangeStatus());
        count = drv.MessageCount();
        // Refresh is only offered while messages wait; with an empty queue there is nothing left
        // to watch.
        btnUpdataState->setEnabled(count != 0);
        Controller().EnableNext(mode == kModeSessionClosed && count == 0);
        if (mode == kModeSessionClosed) {
            if (count == 0) {
                SetTextColor(lblOFDStatus, Qt::black);
                lblOFDStatus->setText(
                    common::GetResQ("Смена закрыта. Все сообщения отправлены в ОФД.\r\nНажмите \"Далее\" для продолжения"));
            } else {
                SetTextColor(lblOFDStatus, Qt::red);
                lblOFDStatus->setText(
                    common::GetResQ("Внимание! Есть неотправленные сообщения для ОФД (%d шт.)\r\nПродолжение невозможно")
                        .replace(QLatin1String("%d"), QString::number(count)));
                btnSkip->show();
            }
        } else {
            SetTextColor(lblOFDStatus, Qt::red);
            lblOFDStatus->setText(common::GetResQ("Внимание! Смена не закрыта.\r\nПродолжение невозможно"));
        }
    } catch (...) {
        drv.Disconnect();
        throw;
    }
    // While messages wait the connection stays, so a refresh shows the queue as it empties.
    if (count == 0) drv.Disconnect();
}

void TfmCheckStatus::CloseSession()
{
    vontel::Vontel& drv = Driver();
    {
        // Disconnects when the braces close, on success or throw, before UpdateState connects
        // again.
        DisconnectAtEnd disconnect(drv);
        CheckResult(drv, drv.GetECRStatus());
        // An open receipt is cancelled and its printing awaited before the report with cleaning is
        // printed.
        if (drv.ECRMode() == kModeDocumentOpen) {
            CheckResult(drv, drv.SysAdminCancelCheck());
            CheckResult(drv, drv.WaitForPrinting());
        }
        CheckResult(drv, drv.PrintReportWithCleaning());
        CheckResult(drv, drv.WaitForPrinting());
    }
    UpdateState();
}

void TfmCheckStatus::SyncDateTime()
{
    vontel::Vontel& drv = Driver();
    {
        DisconnectAtEnd disconnect(drv);
        // One timestamp feeds both date and time, so they cannot straddle a second or midnight.
        const vontel::Date now = ToOleDate(QDateTime::currentDateTime());
        drv.setDate(now);
        drv.setTime(now);
        CheckResult(drv, drv.SetDate());
        CheckResult(drv, drv.ConfirmDate());
        CheckResult(drv, drv.SetTime());
    }
    UpdateState();
}

void TfmCheckStatus::Skip()
{
    // The move runs the page's Next.
    Controller().EnableNext(true);
    Controller().Next();
}

} // namespace pellingo

#include "moc_fmuCheckStatus.cpp"
