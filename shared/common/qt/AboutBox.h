#pragma once
// The about box of the suite's programs: title, maker, logo, version lines, address and links.
#include "BaseForm.h"

#include <QStringList>

#include <memory>

namespace Ui {
class TfmAbout;
}

namespace common {

class TfmAbout : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent = nullptr);
    ~TfmAbout() override;

    void SetTitle(const QString& title);
    void AddVersionLine(const QString& line);

private:
    void OpenLink(const QString& link);

    std::unique_ptr<Ui::TfmAbout> FUi;
};

// Shows the about box modally, owned by the window of parentWnd, with the title and the version
// lines, and frees it when it closes.
void ShowAboutBox(QWidget* parentWnd, const QString& Title, const QStringList& Lines);

} // namespace common
