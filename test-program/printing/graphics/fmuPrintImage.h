#pragma once
// "Изображение": a bitmap opened, made black and white, loaded into the device's graphics memory
// by one of four loaders and printed by one of four commands.
#include "GraphicsLoader.h"
#include "Page.h"

#include <QImage>

#include <memory>

namespace Ui {
class TfmPrintImage;
}

namespace quorbin {

class TfmPrintImage : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintImage(QWidget* parent = nullptr);
    ~TfmPrintImage() override;

    // The picture as the loaders see it.
    const QImage& Picture() const { return FImage; }
    // Shows a picture as if opened from a file (also what "Открыть файл" does after reading it).
    void SetPicture(const QImage& image);

private:
    void OpenFile();
    void Monochrome1();
    void Monochrome2();
    void LoadImage();
    void LoadImageEx();
    void WideLoad();
    void Load512();
    void Draw();
    void DrawEx();
    void DrawScale();
    void Print512();

    // Asks the operator whether to go on after a failed load.
    bool ContinueExecution(vontel::Integer code, const vontel::Text& description);
    // A loader over the driver with this page's question and progress bar.
    TGraphicsLoader Loader();
    // Runs work with the progress bar shown, and hides it whatever happens.
    void WithProgress(const std::function<void()>& work);
    // Sets the progress bar's position and maximum.
    std::function<void(int, int)> ProgressTo();
    void ShowPicture();

    std::unique_ptr<Ui::TfmPrintImage> FUi;
    QImage FImage;
    QString FFolder;
};

} // namespace quorbin
