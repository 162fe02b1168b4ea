#include "MainForm.h"

#include "AboutBox.h"
#include "Application.h"
#include "Dialogs.h"
#include "EError.h"
#include "ListRows.h"
#include "QtText.h"
#include "ServerIcon.h"
#include "untVInfo.h"
#include "ui_MainForm.h"

#include <QCloseEvent>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

#include <algorithm>

namespace halvex {

namespace {

constexpr int kIdRole = Qt::UserRole;
constexpr std::int32_t kMaxTCPPort = 65535;
constexpr int kPIDWidth = 64;

QString BitsText()
{
    return QStringLiteral(" (%1-bit)").arg(QT_POINTER_SIZE * 8);
}

// The port typed in the edit; raises before anything changes.
std::int32_t TCPPortFromText(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // Not a number and out of range alike: the field is named in the suite's one wording.
    if (!ok || port < 0 || port > kMaxTCPPort)
        throw common::EError(common::GetRes("Некорректное значение в поле") + " \"" + common::GetRes("Порт TCP") + "\"");
    return port;
}

std::int32_t RowID(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kIdRole).toInt() : 0;
}

void SetRowTexts(QTreeWidgetItem* item, const QStringList& texts, int firstColumn = 0)
{
    for (int column = firstColumn; column < texts.size(); ++column)
        item->setText(column, texts[column]);
}

// Brings the first row into view and selects it.
void SelectFirstRow(QTreeWidget* list)
{
    if (QTreeWidgetItem* first = list->topLevelItem(0)) {
        list->scrollToItem(first);
        list->setCurrentItem(first);
    }
}

// Wide enough for "COM 9999" with the item's margins and the frame of the current row.
int PortColumnWidth(const QTreeWidget* list)
{
    return list->fontMetrics().horizontalAdvance(QStringLiteral("COM 9999")) +
           2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 16;
}

std::optional<TPortInfo> PortInfoByID(const TPrinterPorts& ports, std::int32_t id)
{
    for (const TPortInfo& port : ports.Snapshot())
        if (port.ID == id) return port;
    return std::nullopt;
}

} // namespace

QString MainCaption()
{
    return common::GetResQ("Сервер ККТ") + QString::fromStdString(common::GetFileVersionInfoStr()) + BitsText();
}

QString AboutVersionLine()
{
    return common::GetResQ("Версия: ") + QString::fromStdString(common::GetFileVersionInfoStr()) + BitsText();
}

TfmMain::TfmMain(std::unique_ptr<ITCPListener> server, const TStartSettings& start, QWidget* parent)
    : TBaseForm(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , FUi(std::make_unique<Ui::TfmMain>())
    , FServer(std::move(server))
    , FChanges(this, [this] { DrainChanges(); })
{
    FUi->setupUi(this);
    setWindowTitle(MainCaption());
    setWindowIcon(ServerIcon());
    // A single border: the window keeps the size of its form.
    setFixedSize(size());
    // The process id column is wider than the classic 40 pixels: today's fonts elide six digits there;
    // the port column takes a COM number of four digits whole.
    FUi->lvPorts->setColumnWidth(0, std::max(60, PortColumnWidth(FUi->lvPorts)));
    FUi->lvPorts->setColumnWidth(1, 70);
    FUi->lvPorts->setColumnWidth(2, 90);
    FUi->lvPorts->setColumnWidth(3, kPIDWidth);
    FUi->lvClients->setColumnWidth(0, 70);
    FUi->lvClients->setColumnWidth(1, 90);
    FUi->lvClients->setColumnWidth(2, kPIDWidth);
    for (QTreeWidget* list : {FUi->lvPorts, FUi->lvClients}) {
        list->header()->setSectionsClickable(false);
        list->header()->setStretchLastSection(true);
    }
    // No default button: Enter in the timeout only takes the number typed.

    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    FPopupMenu->addAction(FUi->miClose);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(FUi->miProperties);
    FPopupMenu->addAction(FUi->miAbout);
    FPopupMenu->setDefaultAction(FUi->miProperties);

    connect(FUi->btnOK, &QPushButton::clicked, this, [this] {
        common::Guarded([this] {
            ApplySettings();
            HideWindow();
        }, this);
    });
    connect(FUi->btnCancel, &QPushButton::clicked, this, &TfmMain::HideWindow);
    connect(FUi->btnApply, &QPushButton::clicked, this, [this] { common::Guarded([this] { ApplySettings(); }, this); });
    connect(FUi->btnUnlockPort, &QPushButton::clicked, this,
            [this] { common::Guarded([this] { UnlockSelectedPort(); }, this); });
    connect(FUi->miClose, &QAction::triggered, this, &QWidget::close);
    connect(FUi->miProperties, &QAction::triggered, this, &TfmMain::ShowWindow);
    connect(FUi->miAbout, &QAction::triggered, this, &TfmMain::ShowAbout);
    connect(FUi->udTimeout, &QSpinBox::textChanged, this, &TfmMain::EnableApply);
    connect(FUi->chbAutoUnlock, &QCheckBox::toggled, this, [this] {
        EnableApply();
        UpdateAutoCancel();
    });
    connect(FUi->chbAutoCancel, &QCheckBox::toggled, this, &TfmMain::EnableApply);
    connect(FUi->chbTCPEnabled, &QCheckBox::toggled, this, [this] {
        EnableApply();
        UpdateTCPControls();
    });
    connect(FUi->lvPorts, &QTreeWidget::currentItemChanged, this, &TfmMain::SetUnlockButton);

    // Settings: what the program was started with, shown and then applied.
    SetServerParams(start.Params);
    ShowSettings();
    FPortsLink.Ports().UpdateTimers();

    FTrayIcon = new QSystemTrayIcon(ServerIcon(), this);
    FTrayIcon->setToolTip(common::GetResQ("Сервер ККТ"));
    FTrayIcon->setContextMenu(FPopupMenu);
    connect(FTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) ShowWindow();
    });
    SetTrayAvailable(QSystemTrayIcon::isSystemTrayAvailable());

    FPortsLink.Ports().SetOnChange(FChanges.PortHandler());
    FClientsLink.Clients().SetOnChange(FChanges.ClientHandler());

    // A listener that cannot start (the port taken, or a port below 1024 without the right to
    // bind it) leaves TCP off and the server running for its local clients.
    std::exception_ptr failure;
    try {
        ApplySettings(start.SaveAtStart);
    } catch (...) {
        failure = std::current_exception();
        FListenerFailure = common::ExceptionText(failure);
        qWarning("%s", qUtf8Printable(FListenerFailure));
    }
    // The boxes wait for the message loop, so that a client who started the server is served
    // while they are open.
    QMetaObject::invokeMethod(this, [this, warnings = start.Warnings, failure] {
        for (const QString& warning : warnings)
            common::GetDialogs().message(this, common::ApplicationTitle(), warning, QMessageBox::Warning);
        common::ShowException(failure, this);
    }, Qt::QueuedConnection);
}

TfmMain::~TfmMain()
{
    FChanges.Detach();
    FPortsLink.Ports().SetOnChange({});
    FClientsLink.Clients().SetOnChange({});
    // Stops the listener, which ends the TCP connections and releases their objects.
    FServer.reset();
}

void TfmMain::ShowSettings()
{
    FillPorts();
    FillClients();
    const TServerParams params = GetServerParams();
    FShowingSettings = true;
    FUi->chbTCPEnabled->setChecked(params.TCPEnabled);
    FUi->edtTCPPort->setText(QString::number(params.TCPPort));
    UpdateTCPControls();
    FUi->udTimeout->setValue(params.CloseTimeout / 1000);
    FUi->chbAutoUnlock->setChecked(params.AutoPortClose);
    FUi->chbAutoCancel->setChecked(params.AutoRecCancel);
    UpdateAutoCancel();
    FShowingSettings = false;
}

void TfmMain::ApplySettings()
{
    ApplySettings(true);
}

// The controls become the settings in force and the listener follows them. When the user keeps
// the clients connected, the previous settings and listener come back and the controls keep what
// was typed. A listener that fails switches TCP off before the error goes on.
void TfmMain::ApplySettings(bool save)
{
    const TServerParams previous = GetServerParams();
    TServerParams params = previous;
    params.TCPPort = TCPPortFromText(FUi->edtTCPPort->text());
    params.TCPEnabled = FUi->chbTCPEnabled->isChecked();
    params.CloseTimeout = FUi->udTimeout->value() * 1000;
    params.AutoPortClose = FUi->chbAutoUnlock->isChecked();
    params.AutoRecCancel = FUi->chbAutoCancel->isChecked();
    SetServerParams(params);
    try {
        FServer->SetPort(params.TCPPort);
        FServer->SetEnabled(params.TCPEnabled);
        if (FServer->Update()) {
            FUi->btnApply->setEnabled(false);
            if (save) SaveServerParams(params);
        } else {
            SetServerParams(previous);
            FServer->SetPort(previous.TCPPort);
            FServer->SetEnabled(previous.TCPEnabled);
        }
        FPortsLink.Ports().UpdateTimers();
    } catch (...) {
        TServerParams off = GetServerParams();
        off.TCPEnabled = false;
        SetServerParams(off);
        FServer->SetEnabled(false);
        FUi->chbTCPEnabled->setChecked(false);
        // The lock-timer settings are in force even though the listener failed.
        FPortsLink.Ports().UpdateTimers();
        throw;
    }
}

void TfmMain::ShowWindow()
{
    ShowSettings();
    show();
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void TfmMain::HideWindow()
{
    if (FTrayAvailable)
        hide();
    else if (!isMinimized())
        showMinimized();
}

void TfmMain::SetTrayAvailable(bool available)
{
    FTrayAvailable = available;
    FTrayIcon->setVisible(available);
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit Closed();
}

void TfmMain::changeEvent(QEvent* event)
{
    TBaseForm::changeEvent(event);
    // Minimising puts the server back into the tray; without one the window stays minimised.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && FTrayAvailable) hide();
}

void TfmMain::FillPorts()
{
    FUi->lvPorts->clear();
    for (const TPortInfo& port : FPortsLink.Ports().Snapshot()) {
        auto* item = new QTreeWidgetItem(FUi->lvPorts, PortRowTexts(port));
        item->setData(0, kIdRole, port.ID);
    }
    SelectFirstRow(FUi->lvPorts);
    SetUnlockButton();
}

void TfmMain::FillClients()
{
    FUi->lvClients->clear();
    const std::vector<TClientInfo> clients = FClientsLink.Clients().Snapshot();
    for (std::size_t i = 0; i < clients.size(); ++i) {
        auto* item = new QTreeWidgetItem(FUi->lvClients, ClientRowTexts(static_cast<int>(i), clients[i]));
        item->setData(0, kIdRole, clients[i].ID);
    }
    SelectFirstRow(FUi->lvClients);
    FUi->edtClientCount->setText(QString::number(clients.size()));
}

void TfmMain::DrainChanges()
{
    common::Guarded([this] {
        for (const TChangeMessage& message : FChanges.Drain()) {
            if (message.Source == TChangeSource::Port)
                PortChanged(message.ID, message.ChangeType);
            else
                ClientChanged(message.ID, message.ChangeType);
        }
    }, this);
}

void TfmMain::PortChanged(std::int32_t id, TChangeType type)
{
    QTreeWidgetItem* row = PortRow(id);
    switch (type) {
    case TChangeType::ctInsert:
        // A fill after the change was queued may have listed the port already.
        if (const auto port = PortInfoByID(FPortsLink.Ports(), id)) {
            if (!row) {
                row = new QTreeWidgetItem(FUi->lvPorts);
                row->setData(0, kIdRole, id);
            }
            SetRowTexts(row, PortRowTexts(*port));
            // The first port of an empty list becomes the current row, as a fill makes it.
            if (!FUi->lvPorts->currentItem()) FUi->lvPorts->setCurrentItem(row);
            SetUnlockButton();
        }
        break;
    case TChangeType::ctRemove:
        delete row;
        SetUnlockButton();
        break;
    case TChangeType::ctChange:
        if (const auto port = PortInfoByID(FPortsLink.Ports(), id); port && row) {
            SetRowTexts(row, PortRowTexts(*port), 1);
            SetUnlockButton();
        }
        break;
    }
}

void TfmMain::ClientChanged(std::int32_t id, TChangeType type)
{
    QTreeWidgetItem* row = ClientRow(id);
    if (type == TChangeType::ctInsert) {
        const std::vector<TClientInfo> clients = FClientsLink.Clients().Snapshot();
        const auto it = std::find_if(clients.begin(), clients.end(), [id](const TClientInfo& c) { return c.ID == id; });
        if (it != clients.end()) {
            if (!row) {
                row = new QTreeWidgetItem(FUi->lvClients);
                row->setData(0, kIdRole, id);
            }
            SetRowTexts(row, ClientRowTexts(static_cast<int>(it - clients.begin()), *it));
        }
    } else if (type == TChangeType::ctRemove) {
        delete row;
    }
    FUi->edtClientCount->setText(QString::number(FClientsLink.Clients().Count()));
}

QTreeWidgetItem* TfmMain::PortRow(std::int32_t id) const
{
    for (int i = 0; i < FUi->lvPorts->topLevelItemCount(); ++i)
        if (RowID(FUi->lvPorts->topLevelItem(i)) == id) return FUi->lvPorts->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* TfmMain::ClientRow(std::int32_t id) const
{
    for (int i = 0; i < FUi->lvClients->topLevelItemCount(); ++i)
        if (RowID(FUi->lvClients->topLevelItem(i)) == id) return FUi->lvClients->topLevelItem(i);
    return nullptr;
}

// The current row is the one the user sees marked, whether it came by a click, the keyboard or a
// fill; the button follows its port.
QTreeWidgetItem* TfmMain::CurrentPortRow() const
{
    if (QTreeWidgetItem* current = FUi->lvPorts->currentItem()) return current;
    const QList<QTreeWidgetItem*> selected = FUi->lvPorts->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TfmMain::SetUnlockButton()
{
    bool locked = false;
    if (const QTreeWidgetItem* row = CurrentPortRow())
        if (const auto port = FPortsLink.Ports().ItemByID(RowID(row))) locked = port->State().Locked;
    FUi->btnUnlockPort->setEnabled(locked);
}

void TfmMain::UnlockSelectedPort()
{
    if (const QTreeWidgetItem* row = CurrentPortRow())
        if (const auto port = FPortsLink.Ports().ItemByID(RowID(row))) port->UnlockPort(0);
}

void TfmMain::UpdateTCPControls()
{
    const bool enabled = FUi->chbTCPEnabled->isChecked();
    FUi->edtTCPPort->setEnabled(enabled);
    FUi->lblTCPPort->setEnabled(enabled);
    QPalette palette = FUi->edtTCPPort->palette();
    palette.setColor(QPalette::Base, this->palette().color(enabled ? QPalette::Base : QPalette::Button));
    FUi->edtTCPPort->setPalette(palette);
}

void TfmMain::UpdateAutoCancel()
{
    FUi->chbAutoCancel->setEnabled(FUi->chbAutoUnlock->isChecked());
}

void TfmMain::EnableApply()
{
    if (!FShowingSettings) FUi->btnApply->setEnabled(true);
}

void TfmMain::ShowAbout()
{
    common::ShowAboutBox(this, common::ApplicationTitle(), {AboutVersionLine()});
}

} // namespace halvex

#include "moc_MainForm.cpp"
