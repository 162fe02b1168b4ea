/*
 * The wizard's first page: it creates the driver object and blocks the wizard when the installed
 * driver is missing or older than kMinVersion. If InitDriver throws, a red notice is shown and
 * both Next and Settings are disabled. If the version is too old, only Next is disabled. Otherwise
 * Next is enabled, and it leads to port-type selection.
 */
#include "fmuConnectDevice.h"

#include "PageLook.h"
#include "WizardDriver.h"
#include "WizardUtils.h"
#include "fmuSelectPortType.h"
#include "ui_fmuConnectDevice.h"
#include "untController.h"

#include <QtText.h>

namespace pellingo {

namespace {

QString MinVersionText()
{
    const auto& v = TfmConnectDevice::kMinVersion;
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

} // namespace

TfmConnectDevice::TfmConnectDevice(QWidget* parent) : TParamPage(parent), FUi(std::make_unique<Ui::TfmConnectDevice>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmConnectDevice"));
    setWindowTitle(common::GetResQ("Подключите устройство"));
    SetTextColor(FUi->lblInfo, Qt::red);
    FUi->lblInfo->hide();
}

TfmConnectDevice::~TfmConnectDevice() = default;

void TfmConnectDevice::FormShow()
{
    FUi->lblInfo->hide();
    // Any exception from InitDriver counts as a missing driver; the error itself is not shown.
    try {
        InitDriver();
    } catch (...) {
        FUi->lblInfo->setText(common::GetResQ("Внимание! Не установлен драйвер ФР") + QLatin1Char('\n') +
                              common::GetResQ("Для корректной работы установите драйвер версии не ниже %1 и "
                                              "перезапустите приложение")
                                  .arg(MinVersionText()));
        FUi->lblInfo->show();
        Controller().EnableNext(false);
        Controller().EnableSettings(false);
        return;
    }
    vontel::Vontel& drv = Driver();
    const auto& m = kMinVersion;
    // Compares the four parts of the installed version with kMinVersion; a negative result means
    // the installed driver is older.
    const int order = CompareVersion(static_cast<std::uint32_t>(drv.DriverMajorVersion()),
                                     static_cast<std::uint32_t>(drv.DriverMinorVersion()),
                                     static_cast<std::uint32_t>(drv.DriverRelease()),
                                     static_cast<std::uint32_t>(drv.DriverBuild()), m[0], m[1], m[2], m[3]);
    if (order < 0) {
        FUi->lblInfo->setText(common::GetResQ("Внимание! Установленная версия драйвера ФР меньше минимальной") +
                              QLatin1Char('\n') +
                              common::GetResQ("Для корректной работы необходима версия не ниже %1").arg(MinVersionText()));
        FUi->lblInfo->show();
        // Settings stay enabled here, unlike the missing-driver case.
        Controller().EnableNext(false);
        return;
    }
    // Re-enables Next, since an earlier show may have disabled it.
    Controller().EnableNext(true);
}

void TfmConnectDevice::Next() { Controller().NextPageClass = &TfmSelectPortType::staticMetaObject; }

} // namespace pellingo

#include "moc_fmuConnectDevice.cpp"
