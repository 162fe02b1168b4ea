#pragma once
// A page of the wizard: a thin widget over its form whose enter step runs every time it is shown
// and whose leave step says how far the forward button moves.
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace nimbar {

class TMemoLines;
class TWizardHost;

class TWizardPage : public QWidget {
    Q_OBJECT
public:
    explicit TWizardPage(TWizardHost& host, QWidget* parent = nullptr);

    virtual void EnterPage() = 0;
    // The forward button's step: how many pages to move on; 0 (or less) stays and ends an
    // unattended run. sender is the control that asked (the forward button, page 9's add button)
    // or null for the automatic start.
    virtual int LeavePageForward(QObject* sender);
    // The memo that takes the engine's status lines while the page is shown; null for none.
    virtual TMemoLines* StatusMemo() { return nullptr; }

protected:
    TWizardHost& Host() const { return fHost; }
    // A label that opens the service's web site.
    void MakeSiteLink(QLabel* label);
    // A button whose click runs the handler as a step of the window.
    void OnClick(QAbstractButton* button, std::function<void()> handler);

private:
    TWizardHost& fHost;
};

} // namespace nimbar
