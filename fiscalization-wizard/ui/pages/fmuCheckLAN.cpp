/*
 * Shared link-check page. Start hands the controller's RNDIS flag, IP and TCP port to a
 * TCheckLANWorkTask and runs it. A 200 ms timer then copies the task's state text to the label
 * until Completed stops the timer and re-enables Start. The task receives a getter for the
 * wizard's driver and a factory for fresh driver objects.
 */
#include "fmuCheckLAN.h"

#include "CheckLANWorkTask.h"
#include "DriverUseWhileRunning.h"
#include "WizardDriver.h"
#include "fmuOFDExchangeState.h"
#include "ui_fmuCheckLAN.h"
#include "untController.h"

#include <Application.h>
#include <QtText.h>

#include <QTimer>

namespace pellingo {

TfmCheckLAN::TfmCheckLAN(const QString& name, const QString& caption, QWidget* parent)
    : TParamPage(parent), FUi(std::make_unique<Ui::TfmCheckLAN>()), Timer(new QTimer(this)),
      FTask(new TCheckLANWorkTask([]() -> vontel::Vontel& { return Driver(); },
                                  [] { return vontel::CreateVontel(); }, SystemClock(), this))
{
    FUi->setupUi(this);
    setObjectName(name);
    setWindowTitle(caption);
    // Created for its effect on the task and not kept here.
    new TDriverUseWhileRunning(FTask);
    Timer->setInterval(200);
    connect(Timer, &QTimer::timeout, this, &TfmCheckLAN::UpdateView);
    connect(FTask, &TWorkThread::Completed, this, &TfmCheckLAN::Completed);
    // The button's Start is guarded so errors appear in a box. The unguarded call in FormShow
    // leaves errors to the window's ShowPage.
    connect(FUi->btnStart, &QPushButton::clicked, this, [this] { common::Guarded([this] { Start(); }, this); });
    // Stop only asks the task to stop; the buttons and the timer are reset in Completed.
    connect(FUi->btnStop, &QPushButton::clicked, this, [this] { FTask->Stop(); });
}

TfmCheckLAN::~TfmCheckLAN() = default;

void TfmCheckLAN::FormShow()
{
    FUi->lblStatus->setText(common::GetResQ("Проверка соединения..."));
    Start();
}

void TfmCheckLAN::Start()
{
    FUi->lblStatus->setText(common::GetResQ("Подключение..."));
    FUi->btnStart->setEnabled(false);
    FUi->btnStop->setEnabled(true);
    Timer->start();
    LanCheckTarget target;
    target.IsRNDIS = Controller().IsRNDIS;
    target.IP = Controller().IP;
    target.TCPPort = Controller().TCPPort;
    FTask->SetTarget(target);
    FTask->Execute();
}

void TfmCheckLAN::UpdateView()
{
    // Start comes back as soon as the task reports it is no longer started, even before Completed
    // arrives.
    FUi->btnStart->setEnabled(!FTask->Started());
    FUi->lblStatus->setText(FTask->State().Text());
}

void TfmCheckLAN::Completed()
{
    FUi->btnStart->setEnabled(true);
    FUi->btnStop->setEnabled(false);
    Timer->stop();
    FUi->lblStatus->setText(FTask->State().Text());
}

// Leads to the OFD exchange page whatever the check found.
void TfmCheckLAN::Next() { Controller().NextPageClass = &TfmOFDExchangeState::staticMetaObject; }

} // namespace pellingo

#include "moc_fmuCheckLAN.cpp"
