#pragma once
// The locales the pages are checked under, and a scope that makes one the default.
#include <QLocale>

#include <vector>

namespace quorbin::testing {

// The locale a program gets with LANG unset, C, POSIX or C.UTF-8: unlike QLocale::c(), it does not
// omit the group separator Qt gives it (",").
inline QLocale ProcessCLocale()
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c;
}

// The locales a page is checked under: C as a program finds it, and Russian as on an operator's
// computer (decimal comma, dates dd.MM.yyyy, times with seconds). Each case makes its locale the
// default while it lives and puts the one before back.
struct TUserLocale {
    const char* name;
    QLocale locale;
    const char* point;
};
inline std::vector<TUserLocale> UserLocales()
{
    return {{"C", ProcessCLocale(), "."}, {"Russian", QLocale(QLocale::Russian, QLocale::Russia), ","}};
}
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale)
        : FBefore(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~ScopedLocale() { QLocale::setDefault(FBefore); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale FBefore;
};

} // namespace quorbin::testing
