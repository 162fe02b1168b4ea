/*
 * Keeps the page and dialog factories by class name; static registrations fill them, and forms are
 * created by name through them. Classes<Factory>() gives one map per factory type, and a second
 * map holds the page classes' meta-objects. ReplaceFormClass swaps an entry for a scope and drops
 * its meta-object. Pages and dialogs made here get their typing limits before they are returned.
 */
#include "FormRegistry.h"

#include "BaseForm.h"
#include "EditTypingLimit.h"
#include "Page.h"

#include <QtGlobal>

#include <map>
#include <type_traits>

namespace quorbin {

namespace {

// Made on first use, so registrations from other files' static objects find it in place.
template <class Factory>
std::map<QString, Factory>& Classes()
{
    static std::map<QString, Factory> classes;
    return classes;
}

template <class Factory>
bool Register(const char* className, Factory factory)
{
    // emplace does not overwrite a name that is already there; added is false then.
    auto [it, added] = Classes<Factory>().emplace(QString::fromLatin1(className), std::move(factory));
    if (!added) qFatal("Form class %s is registered twice", className);
    return added;
}

template <class Factory>
QStringList Names()
{
    QStringList names;
    // std::map iterates in key order, so the names come out sorted.
    for (const auto& [name, factory] : Classes<Factory>()) names << name;
    return names;
}

// The page classes' meta-objects by name; a name replaced by a plain factory has none.
std::map<QString, const QMetaObject*>& PageClasses()
{
    static std::map<QString, const QMetaObject*> classes;
    return classes;
}

} // namespace

bool RegisterPageClass(const char* className, TPageFactory factory, const QMetaObject* pageClass)
{
    const bool added = Register(className, std::move(factory));
    if (pageClass) PageClasses()[QString::fromLatin1(className)] = pageClass;
    return added;
}

const QMetaObject* RegisteredPageClass(const QString& className)
{
    // An unregistered name makes an empty TPage, so TPage's meta-object describes it.
    if (!Classes<TPageFactory>().contains(className)) return &TPage::staticMetaObject;
    const auto it = PageClasses().find(className);
    return it == PageClasses().end() ? nullptr : it->second;
}

bool RegisterDialogClass(const char* className, TDialogFactory factory)
{
    return Register(className, std::move(factory));
}

TPage* CreateRegisteredPage(const QString& className, QWidget* parent)
{
    const auto& classes = Classes<TPageFactory>();
    const auto it = classes.find(className);
    if (it == classes.end()) return nullptr;
    TPage* page = it->second(parent);
    // A factory may return nullptr; only a page actually made gets typing limits.
    if (page) common::UseTypingLimits(page);
    return page;
}

common::TBaseForm* CreateRegisteredDialog(const QString& className)
{
    const auto& classes = Classes<TDialogFactory>();
    const auto it = classes.find(className);
    if (it == classes.end()) return nullptr;
    common::TBaseForm* dialog = it->second();
    if (dialog) common::UseTypingLimits(dialog);
    return dialog;
}

QStringList RegisteredPageClasses()
{
    return Names<TPageFactory>();
}

QStringList RegisteredDialogClasses()
{
    return Names<TDialogFactory>();
}

template <class Factory>
Factory ReplaceFormClass(const QString& className, Factory factory)
{
    auto& classes = Classes<Factory>();
    Factory previous;
    // The name's meta-object is erased whatever factory is put in, so RegisteredPageClass then
    // gives nullptr for a registered name.
    if constexpr (std::is_same_v<Factory, TPageFactory>) PageClasses().erase(className);
    if (auto it = classes.find(className); it != classes.end()) previous = std::move(it->second);
    // An empty factory unregisters the name, which then makes an empty page or dialog.
    if (factory) classes[className] = std::move(factory);
    else classes.erase(className);
    return previous;
}

// Explicit instantiations, so that ReplaceFormClass and ScopedFormClass link for both factory
// types.
template TPageFactory ReplaceFormClass(const QString&, TPageFactory);
template TDialogFactory ReplaceFormClass(const QString&, TDialogFactory);

QString FormObjectName(const QString& className)
{
    // "TfmX" becomes "fmX"; a name without a leading T stays as it is.
    return className.startsWith(u'T') ? className.mid(1) : className;
}

} // namespace quorbin
