/*
 * Dialog with one check box per extended reason code. Each box carries its bit number in the "bit"
 * property, so a 32-bit code maps to checked boxes and back with no separate table. The first
 * dialog built is the one Instance returns until it is destroyed. Wheel events over the scroll
 * area are handled by the event filter, which moves the scroll bars directly.
 */
#include "fmuReasonCodes.h"

#include "RegReport.h"
#include "ui_fmuReasonCodes.h"

#include <QtText.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

namespace pellingo {

namespace {

// Only the first constructor sets it; a later dialog never replaces it. The destructor clears it
// only for the dialog it points to.
TfmReasonCodes* gInstance = nullptr;
const char* const kBit = "bit";

} // namespace

TfmReasonCodes::TfmReasonCodes(QWidget* parent) : QDialog(parent), FUi(std::make_unique<Ui::TfmReasonCodes>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmReasonCodes"));
    setWindowTitle(common::GetResQ("Коды причин изменения сведений о ККТ"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(736);
    auto* box = static_cast<QVBoxLayout*>(FUi->sbCodesContents->layout());
    int row = 0;
    for (const TReasonCodeEx& reason : ReasonCodesEx()) {
        // Labels count from 1 while bits count from 0, so bit 0 is shown as "1. ...".
        auto* check = new QCheckBox(QString::number(reason.Bit + 1) + QStringLiteral(". ") + reason.Text,
                                    FUi->sbCodesContents);
        check->setObjectName(QStringLiteral("chkCode%1").arg(reason.Bit));
        check->setProperty(kBit, reason.Bit);
        box->insertWidget(row++, check);
    }
    FUi->btnOK->setDefault(true);
    connect(FUi->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    FUi->sbCodes->viewport()->installEventFilter(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
    if (!gInstance) gInstance = this;
}

TfmReasonCodes::~TfmReasonCodes()
{
    if (gInstance == this) gInstance = nullptr;
}

TfmReasonCodes* TfmReasonCodes::Instance() { return gInstance; }

QList<QCheckBox*> TfmReasonCodes::Boxes() const { return FUi->sbCodesContents->findChildren<QCheckBox*>(); }

void TfmReasonCodes::SetCode(std::uint32_t value)
{
    // Example: value 5 (binary 101) checks the boxes of bits 0 and 2 and unchecks every other box.
    for (QCheckBox* box : Boxes()) box->setChecked(((value >> box->property(kBit).toInt()) & 1u) != 0);
}

std::uint32_t TfmReasonCodes::GetCode() const
{
    std::uint32_t code = 0;
    for (const QCheckBox* box : Boxes())
        if (box->isChecked()) code |= 1u << box->property(kBit).toInt();
    return code;
}

bool TfmReasonCodes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel) return QDialog::eventFilter(watched, event);
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // Holding Shift moves the horizontal scroll bar instead of the vertical one.
    const bool horizontal = wheel->modifiers() & Qt::ShiftModifier;
    QScrollBar* bar = horizontal ? FUi->sbCodes->horizontalScrollBar() : FUi->sbCodes->verticalScrollBar();
    const QPoint delta = wheel->angleDelta();
    // The vertical delta is used when it is non-zero, otherwise the horizontal one. It is
    // subtracted, so a delta of 120 (wheel turned away) lowers the bar's value by 120 and scrolls
    // up.
    bar->setValue(bar->value() - (delta.y() != 0 ? delta.y() : delta.x()));
    // Returning true keeps the viewport from also handling the wheel event.
    return true;
}

} // namespace pellingo

#include "moc_fmuReasonCodes.cpp"
