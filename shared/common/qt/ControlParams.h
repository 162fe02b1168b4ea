#pragma once
// Control persistence: the values of a form's input controls kept in a registry key, one value per
// control, named by the dotted path of objectNames from the form down to the control
// ("fmMain.pnlSite.fmConnection.edtTimeout").
//
// The walk takes the child widgets of a control in child order and, for each, first its own children
// (with the longer name as prefix), then the child itself. What is kept, tested in this order:
//   QSpinBox                                value()          integer
//   QLineEdit, not read-only, normal echo   text()           string, at most 4096 characters saved
//   QPlainTextEdit / QTextEdit, not r/o     toPlainText()    string, at most 4096 characters saved
//   QComboBox                               currentIndex()   integer; out of range loads as 0
//   QCheckBox                               isChecked()      Boolean
//   QRadioButton                            isChecked()      Boolean
//   radio group                             checked index    integer (-1: none)
//   QDateTimeEdit (and QDateEdit, QTimeEdit) dateTime()      date-time
//   a form (TBaseForm), the root too        LastFolder()     string, as "<name>.LastFolder", once set
// A radio group is a QGroupBox whose direct-child radio buttons all belong to one QButtonGroup
// (the button group may have any parent, as Designer makes it); those buttons, in child order, are
// its items and are not kept one by one.
// Password edits (any echo mode but Normal) are never kept. Unnamed widgets and Qt's own inner parts
// (names starting with "qt_") add nothing to the path and are never kept themselves; the inner parts
// of input controls are not walked.
// A widget marked with ExcludeFromPersistence is skipped with everything it contains.
#include "RegistryKey.h"

#include <QString>

class QWidget;

namespace common {

// The dynamic property (Boolean) that marks a widget as excluded; it may be set in Designer too.
inline constexpr char kExcludeFromPersistence[] = "excludeFromPersistence";
inline constexpr int kMaxSavedTextLength = 4096;

void ExcludeFromPersistence(QWidget* control, bool exclude = true);
bool IsExcludedFromPersistence(const QWidget* control);

// What loading does with a stored value of another type than its control keeps.
enum class BadValue {
    Raise, // raise ERegistryException, leaving the controls before it loaded
    Skip,  // leave that control as it is and load the rest
};

// Sets each control whose value exists under the key; the others keep what they have.
void LoadControlParams(const QString& prefix, QWidget* control, const RegistryKey& key,
                       BadValue onBadValue = BadValue::Raise);
void SaveControlParams(const QString& prefix, QWidget* control, RegistryKey& key);
// The name the walk from form (named prefix) gives control: the prefix and the names down to it.
// Empty when control is not inside form or is skipped with a widget it is in.
QString ControlParamsName(const QString& prefix, const QWidget* form, const QWidget* control);

// Sets every combo box of exactly the class QComboBox (not subclasses) inside window, at any depth,
// to its first item: done before the main window loads, so a combo box without a stored value
// shows its first item.
void SetComboBoxesToFirstItem(QWidget* window);

} // namespace common
