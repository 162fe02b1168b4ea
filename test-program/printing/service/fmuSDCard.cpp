#include "fmuSDCard.h"

#include "Dialogs.h"
#include "FileUtils.h"
#include "FormRegistry.h"
#include "PageLoop.h"
#include "QtText.h"
#include "SDCardWrite.h"
#include "ui_fmuSDCard.h"
#include "untDriver.h"

#include <QFile>
#include <QFileInfo>

namespace quorbin {

TfmSDCard::TfmSDCard(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmSDCard>())
{
    FUi->setupUi(this);
    FUi->ProgressBar->setRange(0, 100);
    FUi->lblSuccess->setVisible(false);
    // The write runs as a loop: both upload buttons stay disabled until it ends, and a second
    // write cannot start inside the first one's event-loop turns.
    FLoop = new TPageLoop(this, FUi->btnStop);
    connect(FUi->btnLoadLoader, &QPushButton::clicked, this, [this] { Upload(0); });
    connect(FUi->btnLoadFirmware, &QPushButton::clicked, this, [this] { Upload(1); });
}

TfmSDCard::~TfmSDCard() = default;

void TfmSDCard::Upload(int fileType)
{
    if (FLoop->Running()) return;
    QString name = common::GetDialogs().openFileName(this, QString(), QString(), QStringLiteral("*.bin;;*.*"));
    if (name.isEmpty()) return;
    if (QFileInfo(name).suffix().isEmpty() && !QFileInfo::exists(name)) name += QStringLiteral(".bin");
    FLoop->Run([this, fileType, name] { WriteFile(fileType, name); });
}

void TfmSDCard::WriteFile(int fileType, const QString& fileName)
{
    FUi->lblProgress->setText(common::GetResQ("Загрузка: ") + QStringLiteral("0%"));
    FUi->ProgressBar->setValue(0);
    FUi->lblSuccess->setVisible(false);
    TDriver& drv = Driver();
    drv.setFileType(fileType);
    // One byte past the bound is enough to refuse a file too large.
    const std::string data = common::ReadFileData(QFile::encodeName(fileName).toStdString(), kSDMaxFileSize);
    WriteSDCardFile(
        drv, data, [this] { FUi->ProgressBar->setValue(1); },
        [this](int percent) {
            FUi->ProgressBar->setValue(percent);
            FUi->lblProgress->setText(common::GetResQ("Загрузка: ") + QString::number(percent) + u'%');
        },
        [this] { return FLoop->StepStopped(); });
    FUi->lblSuccess->setVisible(true);
}

QUORBIN_REGISTER_PAGE(TfmSDCard)

} // namespace quorbin

#include "moc_fmuSDCard.cpp"
