#include "fmuFNArchive.h"

#include "Application.h"
#include "Dialogs.h"
#include "FNArchiveExport.h"
#include "FormRegistry.h"
#include "NumberKeys.h"
#include "PageLoop.h"
#include "QtText.h"
#include "SaveFile.h"
#include "ui_fmuFNArchive.h"
#include "untDriver.h"
#include "untFNNotificationArchive.h"

#include <QFileInfo>

#include <algorithm>

namespace quorbin {

using common::GetResQ;

namespace {

// The page's bar and label, its loop's stop flag and event-loop turn.
class TPageSteps : public TExportSteps {
public:
    TPageSteps(Ui::TfmFNArchive& ui, TPageLoop& loop) : FUi(ui), FLoop(loop) {}
    void Start(int maximum) override
    {
        Reset(maximum);
        FUi.btnStop->setEnabled(true);
    }
    // "0%" and an empty bar, "Прервать" as it is.
    void Reset(int maximum = 0)
    {
        FMaximum = maximum;
        FUi.lblPercent->setText(QStringLiteral("0%"));
        // A bar of range 0..0 draws as busy: with nothing to count it stays empty.
        FUi.Progress->setRange(0, std::max(1, maximum));
        FUi.Progress->setValue(0);
    }
    void Advance() override
    {
        FUi.Progress->setValue(FUi.Progress->value() + 1);
        if (FMaximum > 0) FUi.lblPercent->setText(PercentText(FUi.Progress->value(), FMaximum));
    }
    bool Stopped() const override { return FLoop.Stopped(); }
    void Turn() override { FLoop.StepStopped(); }

private:
    Ui::TfmFNArchive& FUi;
    TPageLoop& FLoop;
    int FMaximum = 0;
};

void ShowSaved(QWidget* parent)
{
    common::GetDialogs().message(parent, common::ApplicationTitle(), GetResQ("Файл успешно сохранен"), QMessageBox::Information);
}

} // namespace

TfmFNArchive::TfmFNArchive(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFNArchive>())
{
    FUi->setupUi(this);
    FLoop = new TPageLoop(this, FUi->btnStop);
    AcceptNumberKeys(FUi->edtFirstNotification);
    AcceptNumberKeys(FUi->edtNotificationCount);
    ConnectOperation(FUi->btnReadLastDoc, &TfmFNArchive::ReadLastDoc);
    ConnectOperation(FUi->btnGetNotificationCount, &TfmFNArchive::GetNotificationCount);
    connect(FUi->btnReadFNArchive, &QAbstractButton::clicked, this, [this] { FLoop->Run([this] { ReadFNArchive(); }); });
    connect(FUi->btnSaveNotifications, &QAbstractButton::clicked, this, [this] { FLoop->Run([this] { SaveNotifications(); }); });
    connect(FUi->chkDownloadAll, &QAbstractButton::clicked, this, &TfmFNArchive::UpdateForm);
    UpdateForm();
}

TfmFNArchive::~TfmFNArchive() = default;

void TfmFNArchive::EnableButtons(bool Value)
{
    TPage::EnableButtons(Value);
    if (Value && !FLoop->Running()) FUi->btnStop->setEnabled(false);
}

void TfmFNArchive::UpdateForm()
{
    const bool some = !FUi->chkDownloadAll->isChecked();
    FUi->edtFirstNotification->setEnabled(some);
    FUi->edtNotificationCount->setEnabled(some);
}

void TfmFNArchive::ReadLastDoc()
{
    TDriver& drv = Driver();
    Check(drv.FNGetStatus());
    FUi->seLastDocumentNumber->setValue(drv.DocumentNumber());
}

void TfmFNArchive::GetNotificationCount()
{
    TDriver& drv = Driver();
    Check(drv.FNBeginReadNotifications());
    FUi->edtFirstNotification->setText(QString::number(drv.NotificationNumber()));
    FUi->edtNotificationCount->setText(QString::number(drv.NotificationCount()));
}

void TfmFNArchive::ReadFNArchive()
{
    // "Прервать" only while documents are read.
    FUi->btnStop->setEnabled(false);
    TDriver& drv = Driver();
    Check(drv.FNGetStatus());
    TArchiveRange range;
    range.first = FUi->seFirstDocumentNumber->value();
    range.last = FUi->seLastDocumentNumber->value();
    const QString proposed = GetDefaultFileName(QString::fromStdU16String(drv.SerialNumber()), range.first, range.last);
    const QString filter = GetResQ("Отчет о считывании ФД (*.crpt)") + QStringLiteral(";;") + GetResQ("Отчет о считывании ФД (*.txt)");
    int type = 0;
    const QString name =
        common::GetDialogs().saveFileName(this, GetResQ("Сохранить архив ФН в файл"), proposed, filter, QStringLiteral("crpt"), &type);
    if (name.isEmpty()) return;
    // The dialog has put the type's extension on it before asking about replacing a file.
    range.fileName = name;
    range.type = type;
    range.markingOnly = FUi->chkIncludeMarkingOnly->isChecked();
    TPageSteps steps(*FUi, *FLoop);
    ExportArchive(drv, steps, range);
    ShowSaved(this);
}

void TfmFNArchive::SaveNotifications()
{
    FUi->btnStop->setEnabled(false);
    // Read before anything else: a bad number ends the export before the first call.
    const std::int32_t first = IntOfText(FUi->edtFirstNotification->text());
    const std::int32_t count = IntOfText(FUi->edtNotificationCount->text());
    const bool all = FUi->chkDownloadAll->isChecked();
    TDriver& drv = Driver();
    TPageSteps steps(*FUi, *FLoop);
    steps.Reset();
    const QString fnSerial = QString::fromStdU16String(drv.ReadTableStr(18, 1, 4));
    const QString name = common::AskSaveFileName(this, {GetResQ("Выгрузить уведомления в файл"),
                                                        NotificationFileName(fnSerial.trimmed(), QDate::currentDate()),
                                                        GetResQ("Все файлы (*.*)"), QStringLiteral("report")});
    // The reading is begun once, after the file is chosen: a cancelled dialog leaves none begun.
    // With nothing to read the archive stays empty, and saving it says so before a file is made.
    if (name.isEmpty()) return;
    const std::uint8_t ffd = GetFFDVersion(drv);
    const std::string rnm = vontel::TextToBytes(drv.ReadTableStr(18, 1, 3));
    TFNNotificationArchive archive(NotificationProgName(), rnm, vontel::TextToBytes(fnSerial.toStdU16String()), ffd);
    ReadNotifications(drv, steps, archive, first, count, all);
    archive.SaveToFile(name);
    // Only what the file holds is confirmed.
    ConfirmNotifications(drv, steps, archive);
    ShowSaved(this);
}

QUORBIN_REGISTER_PAGE(TfmFNArchive)

} // namespace quorbin

#include "moc_fmuFNArchive.cpp"
