/*
 * Runs the network check as a task: DoExecute may read the device's address through the shared
 * driver, disconnects that driver, then opens a TCP connection with a fresh one. Progress is two
 * steps, one after the address and one after the connection. A std::exception ends the state with
 * its message. Cancel ends the state as cancelled and sets the stop flag that the DHCP wait polls.
 */
#include "CheckLANWorkTask.h"

#include "DriverAccess.h"
#include "VontelText.h"

#include <EError.h>
#include <QtText.h>

namespace pellingo {

namespace {

constexpr int kTcpConnection = 6;
constexpr int kTcpConnectionTimeout = 10000;

} // namespace

TCheckLANWorkTask::TCheckLANWorkTask(SharedDriver sharedDriver, DriverFactory makeDriver, Clock& clock, QObject* parent)
    : TWorkThread(QStringLiteral("CheckLAN"), clock, parent), FSharedDriver(std::move(sharedDriver)),
      FMakeDriver(std::move(makeDriver)), FClock(clock)
{
}

TCheckLANWorkTask::~TCheckLANWorkTask()
{
    // The thread must end here, while DoExecute still exists.
    Stop();
    JoinThread();
}

void TCheckLANWorkTask::SetTarget(const LanCheckTarget& target) { FTarget = target; }

void TCheckLANWorkTask::Cancel()
{
    // Only a running task is marked; a finished one keeps its outcome, and the base Cancel then
    // waits for the thread.
    if (Running()) {
        State().UserCancel();
        State().RequestStop();
    }
    TWorkThread::Cancel();
}

void TCheckLANWorkTask::ReadDeviceAddress(vontel::Vontel& drv, QString& address, int& port)
{
    // Only when this field reads 0 does the task wait for kDhcpObtained in the next field before
    // reading the address.
    if (ReadTableValue(drv, 16, 1, 1) == 0) {
        State().SetText(common::GetResQ("Ожидание получения IP адреса..."));
        const std::int64_t start = FClock.TickCount();
        int dhcp = 0;
        for (;;) {
            dhcp = ReadTableValue(drv, 16, 1, 2);
            State().CheckStopFlag();
            // Polling every kDhcpPollMs for up to kDhcpWaitMs gives at most about 1200 reads; the
            // stop flag is checked after each, so a cancel ends the wait within one poll.
            if (dhcp == kDhcpObtained || FClock.TickCount() - start > kDhcpWaitMs) break;
            FClock.Sleep(kDhcpPollMs);
        }
        // On timeout the message carries the last value read.
        if (dhcp != kDhcpObtained)
            throw common::EError(common::GetRes("Не удается получить IP по DHCP ") + std::to_string(dhcp));
    }
    State().StepProgress(1);
    address = QStringLiteral("%1.%2.%3.%4")
                  .arg(ReadTableValue(drv, 16, 1, 3))
                  .arg(ReadTableValue(drv, 16, 1, 4))
                  .arg(ReadTableValue(drv, 16, 1, 5))
                  .arg(ReadTableValue(drv, 16, 1, 6));
    port = ReadTableValue(drv, 21, 1, 4);
}

void TCheckLANWorkTask::DoExecute()
{
    State().Start(2);
    const LanCheckTarget target = FTarget;
    try {
        vontel::Vontel& drv = FSharedDriver();
        DisconnectAtEnd disconnectShared(drv);
        QString address = target.IP;
        int port = target.TCPPort;
        if (!target.IsRNDIS) ReadDeviceAddress(drv, address, port);
        State().SetText(common::GetResQ("Подключение по сети... ") + address + QStringLiteral(": ") +
                        QString::number(port));
        // The shared object disconnects before the second object connects.
        drv.Disconnect();

        std::unique_ptr<vontel::Vontel> link = FMakeDriver();
        DisconnectAtEnd disconnectLink(*link);
        link->setConnectionType(kTcpConnection);
        link->setComputerName(ToVontel(address));
        link->setTCPPort(port);
        link->setTCPConnectionTimeout(kTcpConnectionTimeout);
        if (link->GetECRStatus() != 0) {
            const QString text =
                common::GetResQ("Ошибка подключения к : %1:%2, %3 ")
                    .arg(address, QString::number(port), FromVontel(link->ResultCodeDescription())) +
                QStringLiteral("\r\n") + common::GetResQ("Проверьте настройки сети");
            throw common::EError(text.toStdString());
        }
        State().StepProgress(1);
        // Set before Success, which reads it as the outcome text.
        State().SetSuccessText(
            common::GetResQ("Связь успешно установлена: %1:%2").arg(address, QString::number(port)) +
            QStringLiteral("\r\n") + common::GetResQ("Нажмите \"Далее\""));
        State().Success();
    } catch (const std::exception& e) {
        State().Stop(QString::fromUtf8(e.what()), false);
    }
}

} // namespace pellingo

#include "moc_CheckLANWorkTask.cpp"
