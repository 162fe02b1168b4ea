/*
 * Drives the single-tag page. The type list decides which value edits are enabled. The send
 * buttons collect every edit into TTagEditorValues and hand them to the shared SetTagProperties
 * before calling the driver. The description button reads a tag's type, length and text back into
 * the page. Enabled state does double duty: UpdateValueControls sets it from the type, and
 * SetTagProperties reads it back as the flags saying which values count.
 */
#include "fmuFNTag.h"

#include "FNTagEditor.h"
#include "ComboWidths.h"
#include "FormRegistry.h"
#include "NumberKeys.h"
#include "QtText.h"
#include "ui_fmuFNTag.h"
#include "untDriver.h"

#include <QPalette>
#include <QStyle>

namespace quorbin {

using common::GetResQ;

TfmFNTag::TfmFNTag(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFNTag>())
{
    FUi->setupUi(this);
    // Items carry their tag type as data, which need not equal the index: the test expects index 4
    // to carry type 11 and no item to carry 4.
    for (const TTagTypeItem& item : TagTypeItems()) FUi->cbTagType->addItem(GetResQ(item.text), item.type);
    FUi->cbTagType->setCurrentIndex(0);
    connect(FUi->cbTagType, &QComboBox::currentIndexChanged, this, [this] { UpdateValueControls(TagType()); });
    // The first item is selected before the handler above is connected, so the controls are set
    // here once for it.
    UpdateValueControls(TagType());
    FitComboBoxes(this);
    ConnectOperation(FUi->btnFNSendTag, &TfmFNTag::SendTag);
    ConnectOperation(FUi->btnFNSendTagOperation, &TfmFNTag::SendTagOperation);
    ConnectOperation(FUi->btnFNGetTagDescription, &TfmFNTag::GetTagDescription);
    connect(FUi->btnCurrentDateTime, &QAbstractButton::clicked, this, &TfmFNTag::CurrentDateTime);
}

TfmFNTag::~TfmFNTag() = default;

int TfmFNTag::TagType() const
{
    const int index = FUi->cbTagType->currentIndex();
    // -1 when the list has no selection, e.g. after SetTagType with a type no item carries.
    return index < 0 ? -1 : FUi->cbTagType->itemData(index).toInt();
}

void TfmFNTag::SetTagType(int type)
{
    FUi->cbTagType->setCurrentIndex(TagTypeIndex(type));
    // Called directly as well. When the index does not change, no signal fires. When no item
    // carries the type, the handler would pass TagType(), which is -1 then.
    UpdateValueControls(type);
}

namespace {

// A disabled edit takes the button face, an enabled one the window colour.
void EnableControl(QWidget* control, bool enabled)
{
    control->setEnabled(enabled);
    QPalette palette = control->palette();
    const QPalette defaults = control->style()->standardPalette();
    palette.setColor(QPalette::Base, enabled ? defaults.color(QPalette::Base) : defaults.color(QPalette::Button));
    control->setPalette(palette);
}

} // namespace

void TfmFNTag::UpdateValueControls(int type)
{
    // An empty result leaves every control in its current state.
    const auto controls = TagValueControls(type);
    if (!controls) return;
    EnableControl(FUi->edtTagValueInt, controls->intValue);
    EnableControl(FUi->edtTagValueStr, controls->strValue);
    EnableControl(FUi->edtTagVAlueFVLN, controls->fvlnValue);
    EnableControl(FUi->edtTagValueBin, controls->binValue);
    EnableControl(FUi->edtTagValueLength, controls->length);
    // Date and time share one flag, so the two pickers are always switched together.
    EnableControl(FUi->dtPickerDate, controls->dateTime);
    EnableControl(FUi->dtPickerTime, controls->dateTime);
}

void TfmFNTag::SetTagProperties()
{
    TTagEditorValues v;
    // -1 when nothing is selected; the test shows the send is then refused before any property is
    // set.
    v.type = TagType();
    v.number = FUi->edtTagNumber->text();
    v.intValue = FUi->edtTagValueInt->text();
    v.strValue = FUi->edtTagValueStr->text();
    v.fvlnValue = FUi->edtTagVAlueFVLN->text();
    v.length = FUi->edtTagValueLength->text();
    v.binValue = FUi->edtTagValueBin->text();
    v.dateTime = QDateTime(FUi->dtPickerDate->date(), FUi->dtPickerTime->time());
    v.enabled.intValue = FUi->edtTagValueInt->isEnabled();
    v.enabled.strValue = FUi->edtTagValueStr->isEnabled();
    v.enabled.fvlnValue = FUi->edtTagVAlueFVLN->isEnabled();
    v.enabled.binValue = FUi->edtTagValueBin->isEnabled();
    v.enabled.length = FUi->edtTagValueLength->isEnabled();
    // Only the date picker is read, since it and the time picker are enabled together.
    v.enabled.dateTime = FUi->dtPickerDate->isEnabled();
    quorbin::SetTagProperties(Driver(), v);
}

// The result is left to the result panel.
void TfmFNTag::SendTag()
{
    SetTagProperties();
    Driver().FNSendTag();
}

void TfmFNTag::SendTagOperation()
{
    SetTagProperties();
    Driver().FNSendTagOperation();
}

void TfmFNTag::GetTagDescription()
{
    // The number is converted before any driver property is set.
    const std::int32_t number = IntOfText(FUi->edtTagNumber->text());
    TDriver& drv = Driver();
    drv.setTagNumber(number);
    // Unlike the sends, the lookup passes its result to Check before the page reads the answers
    // back.
    Check(drv.FNGetTagDescription());
    // The returned type selects its item and the value controls, e.g. type 11 selects index 4 and
    // enables the FVLN edit.
    SetTagType(drv.TagType());
    FUi->edtTagValueLength->setText(QString::number(drv.TagValueLength()));
    FUi->edtTagDescription->setText(QString::fromStdU16String(drv.TagDescription()));
}

void TfmFNTag::CurrentDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    FUi->dtPickerDate->setDate(now.date());
    // Both parts come from one reading, so date and time agree.
    FUi->dtPickerTime->setTime(now.time());
}

QUORBIN_REGISTER_PAGE(TfmFNTag)

} // namespace quorbin

#include "moc_fmuFNTag.cpp"
