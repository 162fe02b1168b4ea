#pragma once
// The page of one slip step ("Открытие", "Регистрация", "Скидка/Надбавка", "Закрытие"): its
// parameters in a value-list editor (main rows, then the extended layout rows), kept in the slip
// parameter store at every edit; the step's operations, each moving the first line of the next
// block; the layout to and from the device's table. The four pages differ only by their layout.
#include "Page.h"
#include "SlipLayouts.h"
#include "Value.h"

#include <memory>

namespace Ui {
class TSlipLayoutPage;
}

namespace quorbin {

class TValueListEditor;

class TSlipLayoutPage : public TPage {
    Q_OBJECT
    // Its defaults go into the slip parameter store at set-up, which is saved whole at exit.
    Q_CLASSINFO("FillsParamsStore", "true")
public:
    TSlipLayoutPage(const TSlipLayout& layout, QWidget* parent);
    ~TSlipLayoutPage() override;

    void Initialize() override;
    void UpdatePage() override;
    void UpdateObject() override;

    // The editor row of extended row k (rows counted from 0, the header not among them).
    int ExRow(int k) const;

private:
    void Operation(const TSlipOperation& op);
    void LoadFromTables();
    void SaveToTables();
    void AddDefaultRows();
    void Defaults();
    void StoreParams();

    QStringList ExValues() const;
    // The driver value of a main row, by its property.
    vontel::Value MainValue(const char* property) const;
    // Extended row k as an integer, blanks around it allowed.
    vontel::Integer GetVal(int k) const;

    const TSlipLayout& FLayout;
    std::unique_ptr<Ui::TSlipLayoutPage> FUi;
};

} // namespace quorbin
