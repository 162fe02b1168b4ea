/*
 * Runs the "Изображение" page. A bitmap is read from a file into FImage, and either conversion can
 * turn it into a one-bit picture in place. It is then handed to a TGraphicsLoader built fresh for
 * each click with this page's Yes/No question and progress bar. Finally it is printed by one of
 * the four print functions over the line range in the spin boxes. Opening a file also reads model
 * parameter 27 to place that range. Loads and conversions return early while no picture is held;
 * the print buttons never look at FImage and print only the device's lines.
 */
#include "fmuPrintImage.h"

#include "Application.h"
#include "Dialogs.h"
#include "EError.h"
#include "FormRegistry.h"
#include "GraphicsData.h"
#include "PrintFlagBoxes.h"
#include "QtText.h"
#include "ui_fmuPrintImage.h"
#include "untDriver.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPixmap>

namespace quorbin {

using common::GetResQ;

namespace {

// Hides the progress bar when the work ends, however it ends.
class ProgressShown {
public:
    // The bar keeps its value between runs, so it is set to zero before it is shown.
    explicit ProgressShown(QProgressBar* bar) : FBar(bar)
    {
        FBar->setValue(0);
        FBar->show();
    }
    // Hiding in the destructor covers work that throws as well as work that returns.
    ~ProgressShown() { FBar->hide(); }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    QProgressBar* FBar;
};

} // namespace

TfmPrintImage::TfmPrintImage(QWidget* parent)
    : TPage(parent), FUi(std::make_unique<Ui::TfmPrintImage>()), FFolder(QCoreApplication::applicationDirPath())
{
    FUi->setupUi(this);
    // Hidden until WithProgress shows it for a load or a conversion.
    FUi->ProgressBar->hide();
    ConnectOperation(FUi->btnOpen, &TfmPrintImage::OpenFile);
    ConnectOperation(FUi->btnMonochrome1, &TfmPrintImage::Monochrome1);
    ConnectOperation(FUi->btnMonochrome2, &TfmPrintImage::Monochrome2);
    ConnectOperation(FUi->btnLoadImage, &TfmPrintImage::LoadImage);
    ConnectOperation(FUi->btnLoadImageEx, &TfmPrintImage::LoadImageEx);
    ConnectOperation(FUi->btnWideLoad, &TfmPrintImage::WideLoad);
    ConnectOperation(FUi->btnLoad512, &TfmPrintImage::Load512);
    ConnectOperation(FUi->btnDraw, &TfmPrintImage::Draw);
    ConnectOperation(FUi->btnDrawEx, &TfmPrintImage::DrawEx);
    ConnectOperation(FUi->btnDrawScale, &TfmPrintImage::DrawScale);
    ConnectOperation(FUi->btnPrint512, &TfmPrintImage::Print512);
}

TfmPrintImage::~TfmPrintImage() = default;

void TfmPrintImage::SetPicture(const QImage& image)
{
    FImage = image;
    FUi->lblImageSize->setText(QStringLiteral("%1x%2").arg(FImage.width()).arg(FImage.height()));
    ShowPicture();
}

void TfmPrintImage::ShowPicture()
{
    FUi->imgPicture->setPixmap(QPixmap::fromImage(FImage));
}

void TfmPrintImage::OpenFile()
{
    const QString file =
        common::GetDialogs().openFileName(this, GetResQ("Открыть файл"), FFolder, QStringLiteral("Bitmaps (*.bmp)"));
    // An empty name is a cancelled dialog; the picture and the line numbers stay as they were.
    if (file.isEmpty()) return;
    QImageReader reader(file);
    const QImage image = reader.read();
    // Thrown before SetPicture, so an unreadable file leaves the earlier picture in place; the
    // message carries the file name and the reader's reason.
    if (image.isNull()) throw common::EError((file + QStringLiteral(": ") + reader.errorString()).toStdString());
    SetPicture(image);
    TDriver& drv = Driver();
    drv.setModelParamNumber(27);
    if (drv.ReadModelParamValue() == 0) {
        const int first = vontel::ToInteger(drv.ModelParamValue());
        FUi->seFirstLineNumber->setValue(first);
        FUi->seLastLineNumber->setValue(first + FImage.height() - 1);
    }
}

void TfmPrintImage::WithProgress(const std::function<void()>& work)
{
    ProgressShown shown(FUi->ProgressBar);
    work();
}

void TfmPrintImage::Monochrome1()
{
    // Without a picture nothing is converted and the bar is not shown.
    if (FImage.isNull()) return;
    // Converts FImage in place, so the loaders then send the one-bit result; the picture is
    // redrawn once the bar is hidden again.
    WithProgress([this] { MonochromeImage(FImage, ProgressTo()); });
    ShowPicture();
}

void TfmPrintImage::Monochrome2()
{
    if (FImage.isNull()) return;
    WithProgress([this] { MonochromeImage2(FImage, ProgressTo()); });
    ShowPicture();
}

std::function<void(int, int)> TfmPrintImage::ProgressTo()
{
    return [this](int position, int maximum) {
        // Maximum first: QProgressBar ignores a value outside its range, so a position past the
        // old maximum would otherwise be dropped.
        FUi->ProgressBar->setMaximum(maximum);
        FUi->ProgressBar->setValue(position);
    };
}

bool TfmPrintImage::ContinueExecution(vontel::Integer code, const vontel::Text& description)
{
    // True only on Yes; No ends the loader with the lines it already sent.
    const QString text = QStringLiteral("Error %1: %2\n\rContinue?").arg(code).arg(QString::fromStdU16String(description));
    return common::GetDialogs().question(this, common::ApplicationTitle(), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

TGraphicsLoader TfmPrintImage::Loader()
{
    // A new loader each time; both callbacks capture this page.
    return TGraphicsLoader(
        Driver(), [this](vontel::Integer code, const vontel::Text& text) { return ContinueExecution(code, text); },
        ProgressTo());
}

void TfmPrintImage::LoadImage()
{
    if (FImage.isNull()) return;
    // The combo box index is the buffer type: 1 gives 64-byte lines, 0 gives 40-byte ones.
    WithProgress([this] { Loader().LoadLines(FImage, FUi->cbGraphBufferType->currentIndex()); });
}

void TfmPrintImage::LoadImageEx()
{
    if (FImage.isNull()) return;
    WithProgress([this] { Loader().LoadLinesEx(FImage); });
}

void TfmPrintImage::WideLoad()
{
    if (FImage.isNull()) return;
    // A single command, so no progress bar; the returned result code is not used here.
    Loader().LoadOneCommand(FImage, FUi->seFirstLineNumber->value());
}

void TfmPrintImage::Load512()
{
    if (FImage.isNull()) return;
    // The buffer type decides the width of the trimmed lines, and they go to the device from the
    // first line spin box on.
    WithProgress([this] {
        Loader().LoadGraphics512(FImage, FUi->cbGraphBufferType->currentIndex(), FUi->seFirstLineNumber->value());
    });
}

void TfmPrintImage::Draw()
{
    // Draw takes only the range, no ribbon flags.
    PrintDraw(Driver(), FUi->seFirstLineNumber->value(), FUi->seLastLineNumber->value());
}

void TfmPrintImage::DrawEx()
{
    // The flags are read from the check boxes at the moment of the click.
    PrintDrawEx(Driver(), PrintFlagsOf(*FUi), FUi->seFirstLineNumber->value(), FUi->seLastLineNumber->value());
}

void TfmPrintImage::DrawScale()
{
    PrintDrawScale(Driver(), PrintFlagsOf(*FUi), FUi->seFirstLineNumber->value(), FUi->seLastLineNumber->value(),
                   FUi->edtVertScale->value(), FUi->edtHorizScale->value());
}

void TfmPrintImage::Print512()
{
    PrintGraphics512(Driver(), PrintFlagsOf(*FUi), FUi->seFirstLineNumber->value(), FUi->seLastLineNumber->value(),
                     FUi->edtVertScale->value(), FUi->edtHorizScale->value());
}

QUORBIN_REGISTER_PAGE(TfmPrintImage)

} // namespace quorbin

#include "moc_fmuPrintImage.cpp"
