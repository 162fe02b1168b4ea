#pragma once
// "ZedaRovirod": a TCP or UDP listener that shows what arrives (optionally from CP866), counts its
// lines, and clears or saves the text. It never answers a sender. The memo keeps at most
// kMaxMemoChars characters, dropping the oldest, so that no peer can exhaust memory.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmZedaRovirod;
}

namespace quorbin {

class TSocketListener;

class TfmZedaRovirod : public TPage {
    Q_OBJECT
public:
    static constexpr int kMaxMemoChars = 1 << 18;

    explicit TfmZedaRovirod(QWidget* parent = nullptr);
    ~TfmZedaRovirod() override;

    // The port listened on (the one the system chose for "0"); 0 when closed.
    quint16 ListeningPort() const;

private:
    void OpenPort();
    void ClosePort();
    void Clear();
    void Save();
    void DataArrived(const QByteArray& bytes);
    void AppendText(const QString& text);

    std::unique_ptr<Ui::TfmZedaRovirod> FUi;
    int FLineCount = 0;
    TSocketListener* FListener;
};

} // namespace quorbin
