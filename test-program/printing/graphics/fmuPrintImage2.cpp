/*
 * Runs the "Изображение из файла" page. The operator picks a bitmap, which is only previewed here.
 * The driver then reads that file itself through LoadImage. The line range it reports fills the
 * spin boxes that Draw and DrawEx print from. None of the picture passes through this program's
 * own conversions or loaders.
 */
#include "fmuPrintImage2.h"

#include "Dialogs.h"
#include "FormRegistry.h"
#include "GraphicsLoader.h"
#include "PrintFlagBoxes.h"
#include "QtText.h"
#include "ui_fmuPrintImage2.h"
#include "untDriver.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPixmap>

namespace quorbin {

TfmPrintImage2::TfmPrintImage2(QWidget* parent) : TPage(parent), FUi(std::make_unique<Ui::TfmPrintImage2>())
{
    FUi->setupUi(this);
    connect(FUi->btnOpen, &QPushButton::clicked, this, &TfmPrintImage2::OpenFile);
    ConnectOperation(FUi->btnLoadFromFile, &TfmPrintImage2::LoadFromFile);
    ConnectOperation(FUi->btnDraw, &TfmPrintImage2::Draw);
    ConnectOperation(FUi->btnDrawEx, &TfmPrintImage2::DrawEx);
}

TfmPrintImage2::~TfmPrintImage2() = default;

// The dialog opens on the edit's path, else in the program's folder.
void TfmPrintImage2::OpenFile()
{
    const QString current = FUi->edtFileName->text();
    const QString start = current.isEmpty() ? QCoreApplication::applicationDirPath() : current;
    const QString file = common::GetDialogs().openFileName(this, common::GetResQ("Открыть файл"), start,
                                                           QStringLiteral("Bitmaps (*.bmp)"));
    if (file.isEmpty()) return;
    // The preview is read from the file by Qt, apart from the driver; the edit gets the absolute
    // path that LoadFromFile later hands the driver.
    FUi->imgPreview->setPixmap(QPixmap(file));
    FUi->edtFileName->setText(QFileInfo(file).absoluteFilePath());
}

void TfmPrintImage2::LoadFromFile()
{
    TDriver& drv = Driver();
    drv.setLineNumber(1);
    drv.setShowProgress(FUi->chbProgress->isChecked());
    drv.setCenterImage(FUi->chbCenter->isChecked());
    drv.setFileName(FUi->edtFileName->text().toStdU16String());
    drv.LoadImage();
    // The range the driver reports, whatever the result.
    FUi->seFirstLineNumber->setValue(drv.FirstLineNumber());
    FUi->seLastLineNumber->setValue(drv.LastLineNumber());
}

void TfmPrintImage2::Draw()
{
    // Prints whatever range the last load reported, or the operator's own edits of it.
    PrintDraw(Driver(), FUi->seFirstLineNumber->value(), FUi->seLastLineNumber->value());
}

void TfmPrintImage2::DrawEx()
{
    PrintDrawEx(Driver(), PrintFlagsOf(*FUi), FUi->seFirstLineNumber->value(), FUi->seLastLineNumber->value());
}

QUORBIN_REGISTER_PAGE(TfmPrintImage2)

} // namespace quorbin

#include "moc_fmuPrintImage2.cpp"
