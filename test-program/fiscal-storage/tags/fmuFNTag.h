#pragma once
// "Теги ОФД": any tag by number and type sent into the document or the current item, the value
// controls in use following the type, and a tag's description looked up in the storage.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFNTag;
}

namespace quorbin {

class TfmFNTag : public TPage {
    Q_OBJECT
public:
    explicit TfmFNTag(QWidget* parent = nullptr);
    ~TfmFNTag() override;

    // The tag type of the selected item; -1 when none is selected.
    int TagType() const;
    // Selects the item carrying type (none when no item does) and updates the value controls.
    void SetTagType(int type);

private:
    // The value controls of the type; 10 and above 11 leave them as they are.
    void UpdateValueControls(int type);
    void SetTagProperties();
    void SendTag();
    void SendTagOperation();
    void GetTagDescription();
    void CurrentDateTime();

    std::unique_ptr<Ui::TfmFNTag> FUi;
};

} // namespace quorbin
