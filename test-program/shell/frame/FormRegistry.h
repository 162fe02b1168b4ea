#pragma once
// The page and dialog classes the program knows, by class name. The list of pages and the list of
// start-up dialogs name their classes; a class registers itself in its own source file:
//
//   QUORBIN_REGISTER_PAGE(TfmDeviceStatus)     // after the class's definitions, in namespace quorbin
//
// A name that no class has registered yet gets an empty page (or dialog) with its caption.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
struct QMetaObject;

namespace common {
class TBaseForm;
}

namespace quorbin {

class TPage;

using TPageFactory = std::function<TPage*(QWidget* parent)>;
using TDialogFactory = std::function<common::TBaseForm*()>;

// Registers a class; a second registration of a name is a programming error and stops the program.
// A page class gives its meta-object too, so that its page can be found before it is made.
bool RegisterPageClass(const char* className, TPageFactory factory, const QMetaObject* pageClass = nullptr);
bool RegisterDialogClass(const char* className, TDialogFactory factory);

// A new page (dialog) of the registered class, its edits' length limits holding for typing only;
// nullptr when no class of that name is registered.
TPage* CreateRegisteredPage(const QString& className, QWidget* parent);
common::TBaseForm* CreateRegisteredDialog(const QString& className);

QStringList RegisteredPageClasses();
// The meta-object of the page a name makes: TPage's for a name without a class (an empty page),
// nullptr when not known before the page is made (a factory put in place of the class).
const QMetaObject* RegisteredPageClass(const QString& className);
QStringList RegisteredDialogClasses();

// Puts factory (or, when empty, nothing) in place of a name's registration; returns what was there.
template <class Factory>
Factory ReplaceFormClass(const QString& className, Factory factory);

// Puts a factory in place of a name's registration for a scope (tests).
template <class Factory>
class ScopedFormClass {
public:
    ScopedFormClass(QString className, Factory factory)
        : m_className(std::move(className))
        , m_previous(ReplaceFormClass(m_className, std::move(factory)))
    {
    }
    ~ScopedFormClass() { ReplaceFormClass(m_className, std::move(m_previous)); }
    ScopedFormClass(const ScopedFormClass&) = delete;
    ScopedFormClass& operator=(const ScopedFormClass&) = delete;

private:
    QString m_className;
    Factory m_previous;
};

using ScopedPageClass = ScopedFormClass<TPageFactory>;
using ScopedDialogClass = ScopedFormClass<TDialogFactory>;

// The object name of a form of the class: the class name without its leading "T".
QString FormObjectName(const QString& className);

} // namespace quorbin

#define QUORBIN_REGISTER_PAGE(Class)                                                                                   \
    [[maybe_unused]] static const bool Class##Registered_ =                                                            \
        ::quorbin::RegisterPageClass(                                                                              \
            #Class, [](QWidget* parent) -> ::quorbin::TPage* { return new Class(parent); }, &Class::staticMetaObject);

#define QUORBIN_REGISTER_DIALOG(Class)                                                                                 \
    [[maybe_unused]] static const bool Class##Registered_ =                                                            \
        ::quorbin::RegisterDialogClass(#Class, []() -> ::common::TBaseForm* { return new Class(); });
