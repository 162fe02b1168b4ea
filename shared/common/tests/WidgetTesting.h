#pragma once
// Building small forms in widget tests.
#include <QWidget>

namespace common::testing {

// A widget of type W, named, owned by parent.
template <typename W>
W* Make(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(name);
    return w;
}

} // namespace common::testing
