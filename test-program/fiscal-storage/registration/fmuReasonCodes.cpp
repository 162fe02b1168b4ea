/*
 * A modal dialog that edits a 32-bit reason-code mask through check boxes. It builds one box per
 * entry of common::ReasonCodesExTable and keeps that entry's bit in the box's "Tag" property.
 * SetCode and GetCode go from the mask to the boxes and back through that property. The box states
 * are loaded from the settings key when the dialog is made, if the key exists, and saved again in
 * the destructor. Wheel events over the scroll area's viewport are caught and turned into direct
 * scroll-bar moves.
 */
#include "fmuReasonCodes.h"

#include "ControlParams.h"
#include "FormRegistry.h"
#include "QtText.h"
#include "ReasonCodesEx.h"
#include "RegistryKey.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quorbin {

namespace {

// The settings key under which the control states are kept between runs; the constructor and the
// destructor both use it.
constexpr char kParamsKey[] = "\\SOFTWARE\\Lorvik\\Tests\\Vontel\\A4\\Param";
// The name of the dynamic property that holds a box's bit number; SetCode and GetCode read it back
// from here.
constexpr char kTag[] = "Tag";

} // namespace

TfmReasonCodes::TfmReasonCodes(QWidget* parent)
    : TBaseForm(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("fmReasonCodes"));
    setWindowTitle(common::GetResQ("Коды причин изменения сведений о ККТ"));
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    FScrollBox = new QScrollArea(this);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FScrollBox->setWidgetResizable(true);
    auto* boxes = new QWidget(FScrollBox);
    boxes->setObjectName(QStringLiteral("pnlBoxes"));
    auto* boxLayout = new QVBoxLayout(boxes);
    for (const common::TReasonCodeExText& reason : common::ReasonCodesExTable()) {
        // The label numbers the bits from one, so bit 0 reads "1. …" and bit 31 reads "32. …".
        auto* box = new QCheckBox(QString::number(reason.bit + 1) + QStringLiteral(". ") + common::GetResQ(reason.text), boxes);
        box->setObjectName(QStringLiteral("chbReason%1").arg(reason.bit));
        box->setProperty(kTag, reason.bit);
        boxLayout->addWidget(box);
    }
    boxLayout->addStretch();
    FScrollBox->setWidget(boxes);
    // The filter sits on the viewport, so a wheel turned over the boxes reaches Scroll before the
    // scroll area's own wheel handling.
    FScrollBox->viewport()->installEventFilter(this);
    layout->addWidget(FScrollBox);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    SetDefaultButton(ok);
    // Only this button sets mrOk. A dialog closed any other way leaves the caller without an OK
    // result.
    connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(common::mrOk); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    const common::RegistryKey key(QString::fromLatin1(kParamsKey));
    // If the key is missing, the defaults built above stay. Values that cannot be applied are
    // skipped, not raised.
    if (key.keyExists()) common::LoadControlParams(objectName(), this, key, common::BadValue::Skip);
}

TfmReasonCodes::~TfmReasonCodes()
{
    try {
        common::RegistryKey key(QString::fromLatin1(kParamsKey));
        common::SaveControlParams(objectName(), this, key);
    } catch (...) {
        // Settings that cannot be written are lost; the program still ends.
    }
}

void TfmReasonCodes::SetCode(std::uint32_t Value)
{
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        bool ok = false;
        const int bit = box->property(kTag).toInt(&ok);
        // Tags outside 0..31 or not read as an int are skipped, which also keeps the shift below
        // 32 bits. Bits that have no box are simply left alone.
        if (ok && bit >= 0 && bit < 32) box->setChecked((Value >> bit) & 1u);
    }
}

std::uint32_t TfmReasonCodes::GetCode() const
{
    std::uint32_t code = 0;
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        bool ok = false;
        const int bit = box->property(kTag).toInt(&ok);
        // Bits with no box always come back as 0. For example, 0xFFFFFFFF set on the 23 boxes
        // (bits 0..21 and 31) reads back as 0x803FFFFF.
        if (ok && bit >= 0 && bit < 32 && box->isChecked()) code |= 1u << bit;
    }
    return code;
}

bool TfmReasonCodes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        Scroll(static_cast<QWheelEvent*>(event));
        // Returning true consumes the event, so the QScrollArea does not scroll a second time by
        // its own step.
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

void TfmReasonCodes::wheelEvent(QWheelEvent* event)
{
    // A wheel turned over the dialog outside the viewport moves the same scroll box.
    Scroll(event);
}

void TfmReasonCodes::Scroll(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // The vertical delta is used when there is one; otherwise the horizontal delta of a tilted
    // wheel is used.
    const int step = delta.y() != 0 ? delta.y() : delta.x();
    QScrollBar* bar = event->modifiers() & Qt::ShiftModifier ? FScrollBox->horizontalScrollBar()
                                                             : FScrollBox->verticalScrollBar();
    // The delta is subtracted: a wheel turned down gives y = -60, and the bar moves from 0 to 60.
    // QScrollBar clamps the new value to its range.
    bar->setValue(bar->value() - step);
    event->accept();
}

QUORBIN_REGISTER_DIALOG(TfmReasonCodes)

} // namespace quorbin

#include "moc_fmuReasonCodes.cpp"
