#pragma once
// "Буфер отчета": report lines kept in the device's report buffer: one line, one report or the
// whole buffer ("Прервать" stops the reading); clearing the buffer.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmReportBuffer;
}

namespace quorbin {

class TPageLoop;

class TfmReportBuffer : public TPage {
    Q_OBJECT
public:
    explicit TfmReportBuffer(QWidget* parent = nullptr);
    ~TfmReportBuffer() override;

private:
    void ReadLine();
    void ReadReport();
    void ReadAll();
    void ClearReportBuffer();
    void Save();
    void AddLine(const QString& line);

    std::unique_ptr<Ui::TfmReportBuffer> FUi;
    TPageLoop* FLoop = nullptr;
};

} // namespace quorbin
