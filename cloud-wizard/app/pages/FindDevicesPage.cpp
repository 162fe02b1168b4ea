/*
 * Searches for devices on the first entry and lists them so the user can check one. While the
 * engine's FindDevices runs, a UDP announcement listener hands each datagram to the engine. The
 * engine's device events reach OnDeviceFound, which fills the list, reveals it when the search
 * ends and stops the listener once the network phase begins. Later entries with a non-empty list
 * only show the result again; ClearDevices forces a new search. Forward is enabled only while a
 * device is checked.
 */
#include "FindDevicesPage.h"

#include "RadioCheckList.h"
#include "WizardHost.h"
#include "ui_FindDevicesPage.h"

#include "AnnouncementListener.h"
#include "Nimbar.h"

#include "QtText.h"

#include <QPushButton>

namespace nimbar {

TFindDevicesPage::TFindDevicesPage(TWizardHost& host, QWidget* parent)
    : TWizardPage(host, parent), ui(std::make_unique<Ui::TFindDevicesPage>())
{
    ui->setupUi(this);
    fMemo.Attach(ui->mmTecDevices);
    // Each datagram and its sender go straight to the engine.
    fListener = new AnnouncementListener(
        [this](const QByteArray& datagram, const QString& sender) { Host().Engine().OnUdpPacket(datagram, sender); }, this);
    connect(ui->rxchcklstbxDevices, &TRadioCheckList::CheckedChanged, this, [this] {
        // Check changes during a search leave Forward alone; UpdateForward sets it once the search
        // is over.
        if (!fSearching)
            UpdateForward();
    });
}

TFindDevicesPage::~TFindDevicesPage() = default;

TRadioCheckList& TFindDevicesPage::DeviceList() const
{
    return *ui->rxchcklstbxDevices;
}

int TFindDevicesPage::CheckedDevice() const
{
    return ui->rxchcklstbxDevices->CheckedRow();
}

bool TFindDevicesPage::ListenerActive() const
{
    return fListener->IsActive();
}

void TFindDevicesPage::ClearDevices()
{
    ui->rxchcklstbxDevices->clear();
    ui->pnlDevices->hide();
    ui->lblNoDevices->show();
}

void TFindDevicesPage::UpdateForward()
{
    Host().ForwardButton()->setEnabled(CheckedDevice() >= 0);
}

void TFindDevicesPage::EnterPage()
{
    using common::GetResQ;
    TRadioCheckList& list = *ui->rxchcklstbxDevices;
    if (list.count() > 0) {
        Host().SetHeader(GetResQ("\r\nВЫБЕРИТЕ KKT:"));
    } else {
        Host().ShowProgress();
        Host().SetHeader(GetResQ("\r\nВЫПОЛНЯЕTСЯ ПОИСК ККТ.\r\nПОДОЖДИТЕ, ПОЖАЛУЙСТА..."));
        // A listener that cannot bind leaves only the serial ports to search.
        fListener->Start(Host().AnnouncementPort());
        Host().EnableNavigation(false, false);
        ui->lblNoDevices->hide();
        ui->mmTecDevices->show();
        fMemo.Clear();
        fMemo.Add(GetResQ("Поиск ККТ..."));
        Host().ProcessMessages();
        fSearching = true;
        auto finish = [this] {
            fSearching = false;
            ui->mmTecDevices->hide();
            // The no-devices label comes back only when the search-ended event did not reveal the
            // list.
            ui->lblNoDevices->setVisible(ui->pnlDevices->isHidden());
            Host().HideProgress();
        };
        try {
            const int found = Host().Engine().FindDevices();
            Host().SetHeader(found == 0 ? GetResQ("\r\nОБОРУДОВАНИЕ НЕ НАЙДЕНО") : GetResQ("\r\nВЫБЕРИТЕ KKT:"));
            // A single device found is checked for the user.
            if (list.count() == 1)
                list.CheckRow(0);
        } catch (...) {
            finish();
            // On a throw the listener is stopped as well, before the exception is passed on.
            fListener->Stop();
            throw;
        }
        finish();
    }
    UpdateForward();
    Host().ProcessMessages();
    // Stopped on every non-throwing way out, including a revisit that did no search.
    fListener->Stop();
    Host().BackButton()->setEnabled(true);
}

void TFindDevicesPage::OnDeviceFound(const QString& text, std::uint8_t modify)
{
    switch (modify) {
    case kDeviceFound:
        ui->rxchcklstbxDevices->AddEntry(text);
        Host().Engine().ReportStatus(common::GetResQ("Найдено: ") + text, true);
        break;
    case kSearchEnded:
        // The list is revealed only if entries arrived; otherwise the label stays.
        if (ui->rxchcklstbxDevices->count() > 0) {
            ui->pnlDevices->show();
            ui->lblNoDevices->hide();
        }
        break;
    case kNetworkPhase:
        fListener->Stop();
        break;
    // Any other event code is ignored.
    default:
        break;
    }
}

} // namespace nimbar

#include "moc_FindDevicesPage.cpp"
