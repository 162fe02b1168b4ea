/*
 * Shows the registration as the device recorded it and offers to print, save as text, or (in Q7
 * mode) save in Q7 form. FormShow reads the result into RegParams, takes the printer's line width,
 * and renders FSlip at that width. Printing runs on FPrintTask; the same button stops it, and
 * PrintCompleted restores the caption and rethrows any error on the UI thread. Next goes to the
 * final page.
 */
#include "fmuFiscalizationInfo.h"

#include "DeviceTask.h"
#include "DriverAccess.h"
#include "PageLook.h"
#include "Q7File.h"
#include "RegReport.h"
#include "Registration.h"
#include "ReportPrinter.h"
#include "WizardDriver.h"
#include "fmuFinalMessage.h"
#include "untController.h"

#include <Application.h>
#include <QtText.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellingo {

namespace {

// One helper keeps the caption the button starts with and the one it is reset to the same.
QString PrintCaption() { return common::GetResQ("Распечатать чек для регистрации в ЛК ОФД"); }

} // namespace

// FSlip starts at 40 columns; FormShow rebuilds it at the printer's width.
TfmFiscalizationInfo::TfmFiscalizationInfo(QWidget* parent)
    : TParamPage(parent), FSlip(MakeReportSlip(40)), FPrintTask(new TDeviceTask(QStringLiteral("ReportPrint"), this))
{
    setObjectName(QStringLiteral("fmFiscalizationInfo"));
    setWindowTitle(common::GetResQ("Печать чека о фискализации"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(16, 12, 16, 12);
    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    box->addWidget(lbl1);
    auto* row = new QHBoxLayout;
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    Memo->setFont(mono);
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    row->addWidget(Memo, 1);
    auto* side = new QVBoxLayout;
    auto* lbl2 = new QLabel(common::GetResQ("Необходимо зарегистрировать ККТ в личном кабинете ОФД"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lbl2->setWordWrap(true);
    side->addWidget(lbl2);
    auto makeButton = [this, side](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        side->addWidget(b);
        return b;
    };
    btnPrintReceipt = makeButton("btnPrintReceipt", PrintCaption());
    btnSave = makeButton("btnSave", common::GetResQ("Сохранить..."));
    btnSaveQ7 = makeButton("btnSaveQ7", common::GetResQ("Сохранить в формате Q7..."));
    side->addStretch();
    row->addLayout(side);
    box->addLayout(row, 1);
    auto* lbl3 = new QLabel(common::GetResQ("Для продолжения нажмите \"Далее\""), this);
    lbl3->setObjectName(QStringLiteral("lbl3"));
    box->addWidget(lbl3);

    // The button toggles: while a print runs it asks the task to stop, otherwise it starts one.
    connect(btnPrintReceipt, &QPushButton::clicked, this, [this] {
        if (Printing())
            FPrintTask->RequestStop();
        else
            common::Guarded([this] { PrintReceipt(); }, this);
    });
    connect(FPrintTask, &TWorkThread::Completed, this, &TfmFiscalizationInfo::PrintCompleted);
    connect(btnSave, &QPushButton::clicked, this, [this] { common::Guarded([this] { Save(); }, this); });
    connect(btnSaveQ7, &QPushButton::clicked, this, [this] { common::Guarded([this] { SaveQ7(); }, this); });
}

void TfmFiscalizationInfo::FormShow()
{
    TRegParams& p = Controller().RegParams;
    // The Q7 button is hidden outside Q7 mode.
    btnSaveQ7->setVisible(Controller().Q7Mode);
    vontel::Vontel& drv = Driver();
    // The result is read before the scoped connection below opens.
    ReadRegistrationResult(drv, p);
    int width = 0;
    {
        DisconnectAtEnd disconnect(drv);
        // The inner scope closes the connection as soon as the width is read.
        width = ReportCharsPerLine(drv);
    }
    FSlip = MakeReportSlip(width);
    lbl1->setText(p.FirstTime ? common::GetResQ("Произведена фискализация ККТ со следующими параметрами:")
                              : common::GetResQ("Произведена перерегистрация ККТ со следующими параметрами:"));
    PrintRegReport(FSlip, p, true);
    Memo->setPlainText(FSlip.Text());
}

void TfmFiscalizationInfo::PrintReceipt()
{
    // A second start while printing is ignored.
    if (Printing()) return;
    btnPrintReceipt->setText(common::GetResQ("Остановить печать"));
    // The lambda captures a copy of the lines, so the worker thread never reads FSlip while the UI
    // may rebuild it.
    FPrintTask->Run([lines = FSlip.Lines()](const std::function<bool()>& stopRequested) {
        PrintReportLines(Driver(), lines, stopRequested);
    });
}

// Printing counts as busy while the task has started, until it completes.
bool TfmFiscalizationInfo::Printing() const { return FPrintTask->Started(); }

void TfmFiscalizationInfo::PrintCompleted()
{
    btnPrintReceipt->setText(PrintCaption());
    // TakeError hands over an error from the worker thread; rethrowing inside Guarded shows it on
    // the UI thread.
    if (std::exception_ptr error = FPrintTask->TakeError())
        common::Guarded([&error] { std::rethrow_exception(error); }, this);
}

void TfmFiscalizationInfo::Save()
{
    const QString fileName = SaveTextFileName(this, common::GetResQ("Сохранить..."), QStringLiteral("Fiscalization.txt"));
    if (fileName.isEmpty()) return;
    // The saved text is written in the CP1251 encoding.
    SaveCp1251Lines(FSlip.Lines(), fileName);
}

void TfmFiscalizationInfo::SaveQ7()
{
    const TRegParams& p = Controller().RegParams;
    // The default name is built from the registration's document type, serial, factory code and
    // date.
    const QString fileName = SaveTextFileName(this, common::GetResQ("Сохранить в формате Q7..."),
                                              Q7FileName(p.DocType, p.KKTSerial, p.Q7FactoryCode, p.DateTime));
    if (fileName.isEmpty()) return;
    SaveQ7RegReport(p, fileName);
}

void TfmFiscalizationInfo::Next() { Controller().NextPageClass = &TfmFinalMessage::staticMetaObject; }

} // namespace pellingo

#include "moc_fmuFiscalizationInfo.cpp"
