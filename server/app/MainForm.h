#pragma once
// The server's main window: the settings, the shared ports with their lock holders and the
// connected clients, behind a tray icon. It owns the TCP listener and keeps its lists current
// from the lists' change events, which reach it as queued calls carrying numbers only.
#include "BaseForm.h"
#include "ChangeMailbox.h"
#include "Clients.h"
#include "PrinterPorts.h"
#include "ServerSettings.h"
#include "TCPListener.h"

#include <memory>

class QMenu;
class QSystemTrayIcon;
class QTreeWidgetItem;

namespace Ui {
class TfmMain;
}

namespace halvex {

class TfmMain : public common::TBaseForm {
    Q_OBJECT
public:
    // Takes the start settings, fills the window and applies them (the listener starts when TCP
    // is on). A listener that cannot start is reported and TCP is switched off; the window stays.
    TfmMain(std::unique_ptr<ITCPListener> server, const TStartSettings& start, QWidget* parent = nullptr);
    ~TfmMain() override;

    // Refills both lists and shows the settings in force.
    void ShowSettings();
    // Takes the controls into the settings and gives them to the listener; see the .cpp.
    void ApplySettings();
    // The tray's "Свойства": the settings shown (Apply keeps its state), the window in front.
    void ShowWindow();

    // OK, Cancel and minimising put the window away: into the tray, or without a tray onto the
    // task bar, since nothing else could bring it back.
    void HideWindow();
    bool TrayAvailable() const { return FTrayAvailable; }
    // Whether the desktop has a tray (read at start); shows or hides the icon.
    void SetTrayAvailable(bool available);
    // Why the TCP listener did not start at start, empty when it did or was off.
    const QString& ListenerFailure() const { return FListenerFailure; }

    QSystemTrayIcon* TrayIcon() const { return FTrayIcon; }
    QMenu* PopupMenu() const { return FPopupMenu; }
    ITCPListener& Server() const { return *FServer; }

signals:
    // The window was closed: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplySettings(bool save);
    void FillPorts();
    void FillClients();
    void DrainChanges();
    void PortChanged(std::int32_t id, TChangeType type);
    void ClientChanged(std::int32_t id, TChangeType type);
    QTreeWidgetItem* PortRow(std::int32_t id) const;
    QTreeWidgetItem* CurrentPortRow() const;
    QTreeWidgetItem* ClientRow(std::int32_t id) const;
    void SetUnlockButton();
    void UnlockSelectedPort();
    void UpdateTCPControls();
    void UpdateAutoCancel();
    void EnableApply();
    void ShowAbout();

    std::unique_ptr<Ui::TfmMain> FUi;
    std::unique_ptr<ITCPListener> FServer;
    TPrinterPortsLink FPortsLink;
    TClientsLink FClientsLink;
    TChangeMailbox FChanges;
    QMenu* FPopupMenu = nullptr;
    QSystemTrayIcon* FTrayIcon = nullptr;
    bool FShowingSettings = false; // the controls are being set, not edited
    bool FTrayAvailable = false;
    QString FListenerFailure;
};

// The caption: "Сервер ККТ" immediately followed by the file version and the build's word size.
QString MainCaption();
// The about box's line: "Версия: ", the file version and the word size.
QString AboutVersionLine();

} // namespace halvex
