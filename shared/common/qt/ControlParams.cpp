/*
 * Saves and loads the values of a form's controls through a RegistryKey. Each value is stored
 * under a dotted name built from the prefix and the object names of the named widgets above the
 * control. Walk goes through the widget tree and, for each named control, calls a visitor once per
 * row of kKinds that the control matches. LoadControlParams and SaveControlParams differ only in
 * the visitor, so a control gets the same name on save and on load. Radio buttons that fill a
 * group box with one QButtonGroup are stored as a single index under the box. ControlParamsName
 * rebuilds the name of one control by walking up from it.
 */
#include "ControlParams.h"

#include "BaseForm.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QTextEdit>

#include <vector>

namespace common {

namespace {

// The radio buttons of a radio group with their button group, or an empty list for other widgets.
struct RadioGroup {
    QButtonGroup* group = nullptr;
    std::vector<QRadioButton*> items;
};

// Only a QGroupBox qualifies, and every direct radio-button child must be in the same
// QButtonGroup. If one radio has no group or a different group, the result is empty, and each
// radio is then saved on its own by the check-box row.
RadioGroup RadioGroupOf(QWidget* w)
{
    if (!qobject_cast<QGroupBox*>(w)) return {};
    RadioGroup rg;
    for (QObject* child : w->children()) {
        auto* button = qobject_cast<QRadioButton*>(child);
        if (!button) continue;
        if (!button->group() || (rg.group && button->group() != rg.group)) return {};
        rg.group = button->group();
        rg.items.push_back(button);
    }
    // A box with no radio-button children also gives the empty result.
    return rg.group ? rg : RadioGroup{};
}

// The index counts the radio buttons in children order. -1 means none is checked.
int CheckedIndex(const RadioGroup& rg)
{
    for (std::size_t i = 0; i < rg.items.size(); ++i) {
        if (rg.items[i]->isChecked()) return static_cast<int>(i);
    }
    return -1;
}

// Unchecking the checked button of an exclusive set is refused by Qt; the stored state wins here,
// as it does for a VCL radio button.
void SetChecked(QAbstractButton* button, bool checked)
{
    // Checking a button, or unchecking one that is already unchecked, needs no workaround.
    if (checked || !button->isChecked()) {
        button->setChecked(checked);
        return;
    }
    QButtonGroup* group = button->group();
    const bool exclusive = group ? group->exclusive() : button->autoExclusive();
    // Exclusivity is switched off only for the uncheck and then restored to its former value.
    if (group) group->setExclusive(false);
    else button->setAutoExclusive(false);
    button->setChecked(false);
    if (group) group->setExclusive(exclusive);
    else button->setAutoExclusive(exclusive);
}

// As the VCL radio group's own ItemIndex: below -1 means none, past the end the last item.
void SetCheckedIndex(const RadioGroup& rg, int index)
{
    const int count = static_cast<int>(rg.items.size());
    // With three items, index 5 becomes 2. Index -3 matches no i, so every item ends up unchecked.
    if (index >= count) index = count - 1;
    for (int i = 0; i < count; ++i) SetChecked(rg.items[static_cast<std::size_t>(i)], i == index);
}

QString Capped(const QString& text)
{
    // Text within the limit is stored unchanged.
    if (text.size() <= kMaxSavedTextLength) return text;
    QString capped = text.left(kMaxSavedTextLength);
    // Half a surrogate pair would not survive the trip through the file.
    if (capped.back().isHighSurrogate()) capped.chop(1);
    return capped;
}

bool IsEditable(QWidget* w)
{
    // Read-only fields and fields with a non-Normal echo mode, such as password fields, are
    // neither saved nor loaded.
    if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly() && e->echoMode() == QLineEdit::Normal;
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(w)) return !e->isReadOnly();
    return false;
}

QString PlainText(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
    // The static_cast relies on callers passing only widgets that IsEditable accepted, which
    // leaves QTextEdit as the last case.
    return static_cast<QTextEdit*>(w)->toPlainText();
}

void SetPlainText(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setPlainText(text);
    else static_cast<QTextEdit*>(w)->setPlainText(text);
}

// One row per kind of control, in the order the kinds are tested; a control may match several rows.
struct Kind {
    // matches selects the row, save writes the control's value under the name, and load reads it
    // back; load may throw ERegistryException on a bad value.
    bool (*matches)(QWidget*);
    void (*save)(QWidget*, const QString&, RegistryKey&);
    void (*load)(QWidget*, const QString&, const RegistryKey&);
};

// The rows are tried in this order, and every matching row is visited.
const Kind kKinds[] = {
    {[](QWidget* w) { return qobject_cast<QSpinBox*>(w) != nullptr; },
     [](QWidget* w, const QString& n, RegistryKey& k) { k.writeInteger(n, static_cast<QSpinBox*>(w)->value()); },
     [](QWidget* w, const QString& n, const RegistryKey& k) { static_cast<QSpinBox*>(w)->setValue(k.readInteger(n)); }},
    {IsEditable,
     [](QWidget* w, const QString& n, RegistryKey& k) { k.writeString(n, Capped(PlainText(w))); },
     [](QWidget* w, const QString& n, const RegistryKey& k) { SetPlainText(w, k.readString(n)); }},
    {[](QWidget* w) { return qobject_cast<QComboBox*>(w) != nullptr; },
     [](QWidget* w, const QString& n, RegistryKey& k) { k.writeInteger(n, static_cast<QComboBox*>(w)->currentIndex()); },
     [](QWidget* w, const QString& n, const RegistryKey& k) {
         auto* combo = static_cast<QComboBox*>(w);
         const int index = k.readInteger(n);
         // A stored index outside the items falls back to the first item. For example, 7 with
         // three items selects index 0.
         combo->setCurrentIndex(index < 0 || index >= combo->count() ? 0 : index);
     }},
    {[](QWidget* w) { return qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr; },
     [](QWidget* w, const QString& n, RegistryKey& k) { k.writeBool(n, static_cast<QAbstractButton*>(w)->isChecked()); },
     [](QWidget* w, const QString& n, const RegistryKey& k) { SetChecked(static_cast<QAbstractButton*>(w), k.readBool(n)); }},
    {[](QWidget* w) { return RadioGroupOf(w).group != nullptr; },
     [](QWidget* w, const QString& n, RegistryKey& k) { k.writeInteger(n, CheckedIndex(RadioGroupOf(w))); },
     [](QWidget* w, const QString& n, const RegistryKey& k) { SetCheckedIndex(RadioGroupOf(w), k.readInteger(n)); }},
    {[](QWidget* w) { return qobject_cast<QDateTimeEdit*>(w) != nullptr; },
     [](QWidget* w, const QString& n, RegistryKey& k) { k.writeDateTime(n, static_cast<QDateTimeEdit*>(w)->dateTime()); },
     [](QWidget* w, const QString& n, const RegistryKey& k) { static_cast<QDateTimeEdit*>(w)->setDateTime(k.readDateTime(n)); }},
};

// A form's own value: the folder its file dialogs last used, under the form's name and this suffix.
// Nothing is written before a folder was used.
constexpr char kLastFolderSuffix[] = ".LastFolder";
// A nested TBaseForm that is a named control also gets its folder, under its name plus the suffix.
const Kind kFormFolder = {
    [](QWidget* w) { return qobject_cast<TBaseForm*>(w) != nullptr; },
    [](QWidget* w, const QString& n, RegistryKey& k) {
        const QString folder = static_cast<TBaseForm*>(w)->LastFolder();
        // An empty folder writes nothing, so a folder saved earlier stays in the store.
        if (!folder.isEmpty()) k.writeString(n, folder);
    },
    [](QWidget* w, const QString& n, const RegistryKey& k) { static_cast<TBaseForm*>(w)->SetLastFolder(k.readString(n)); },
};

// The children of these are their own inner parts, never controls of the form.
bool IsInputControl(QWidget* w)
{
    return qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

bool AddsToPath(const QWidget* w)
{
    // Unnamed widgets and Qt's internal ones (names starting "qt_") add no segment. Their children
    // keep the parent's prefix.
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

template <typename Visit>
void Walk(const QString& prefix, QWidget* control, const Visit& visit)
{
    // Radio buttons of the box's own group are stored through the box's index row, so they are
    // skipped as single controls.
    const RadioGroup ownItems = RadioGroupOf(control);
    for (QObject* object : control->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // An excluded widget is skipped together with its whole subtree.
        if (!child || IsExcludedFromPersistence(child)) continue;
        if (ownItems.group && qobject_cast<QRadioButton*>(child) && static_cast<QRadioButton*>(child)->group() == ownItems.group)
            continue;
        const bool named = AddsToPath(child);
        // For example, prefix "Main" and child "edtName" give "Main.edtName". An unnamed page
        // passes "Main" on to its children unchanged.
        const QString name = named ? prefix + u'.' + child->objectName() : prefix;
        // Children are visited before the child's own values. Input controls are not descended
        // into, so their inner parts are never stored.
        if (!IsInputControl(child)) Walk(name, child, visit);
        // An unnamed widget stores no value of its own but is still walked.
        if (!named) continue;
        for (const Kind& kind : kKinds) {
            if (kind.matches(child)) visit(kind, child, name);
        }
        if (kFormFolder.matches(child)) visit(kFormFolder, child, name + QLatin1String(kLastFolderSuffix));
    }
}

// The form's own value, then its controls' (a page loaded on its own is the root of its walk).
template <typename Visit>
void WalkForm(const QString& prefix, QWidget* form, const Visit& visit)
{
    // The root form's folder is stored under the bare prefix plus the suffix, since the root adds
    // no segment of its own.
    if (kFormFolder.matches(form)) visit(kFormFolder, form, prefix + QLatin1String(kLastFolderSuffix));
    Walk(prefix, form, visit);
}

} // namespace

void ExcludeFromPersistence(QWidget* control, bool exclude)
{
    control->setProperty(kExcludeFromPersistence, exclude);
}

bool IsExcludedFromPersistence(const QWidget* control)
{
    return control->property(kExcludeFromPersistence).toBool();
}

void LoadControlParams(const QString& prefix, QWidget* control, const RegistryKey& key, BadValue onBadValue)
{
    WalkForm(prefix, control, [&key, onBadValue](const Kind& kind, QWidget* w, const QString& name) {
        // A value missing from the store leaves the control as it is.
        if (!key.valueExists(name)) return;
        try {
            kind.load(w, name, key);
        } catch (const ERegistryException&) {
            // With any other policy, the bad value is skipped and the remaining controls still
            // load.
            if (onBadValue == BadValue::Raise) throw;
        }
    });
}

void SaveControlParams(const QString& prefix, QWidget* control, RegistryKey& key)
{
    // Saving writes every matching control, and existing values under the same names are
    // overwritten.
    WalkForm(prefix, control, [&key](const Kind& kind, QWidget* w, const QString& name) { kind.save(w, name, key); });
}

QString ControlParamsName(const QString& prefix, const QWidget* form, const QWidget* control)
{
    QStringList names;
    // The walk goes up from the control to the form. Reaching null before the form means the
    // control is not inside it, so the result is empty. An excluded widget on the way also gives
    // empty, matching Walk, which never visits it.
    for (const QWidget* w = control; w != form; w = w->parentWidget()) {
        if (!w || IsExcludedFromPersistence(w)) return {};
        if (AddsToPath(w)) names.prepend(w->objectName());
    }
    names.prepend(prefix);
    // For example, prefix "Main" with control "edtName" on a page "pageA" gives
    // "Main.pageA.edtName".
    return names.join(u'.');
}

void SetComboBoxesToFirstItem(QWidget* window)
{
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        // Only plain QComboBox objects are reset; subclasses are skipped. findChildren searches
        // every level below the window.
        if (combo->metaObject() == &QComboBox::staticMetaObject) combo->setCurrentIndex(0);
    }
}

} // namespace common
