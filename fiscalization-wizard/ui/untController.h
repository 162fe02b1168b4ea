#pragma once
// The wizard's shared state: where the next move goes, the page shown, the connection data of the
// device found, the registration parameters and the Q7 mode. One instance for the whole run.
#include "ParamPage.h"
#include "RegParams.h"

#include <QString>

namespace pellingo {

// What the controller forwards to: the main window.
class IWizardFrame {
public:
    virtual ~IWizardFrame() = default;
    virtual void Next() = 0;
    virtual void Prev() = 0;
    virtual void Home() = 0;
    virtual void EnableNext(bool enable) = 0;
    virtual void EnablePrev(bool enable) = 0;
    virtual void EnableHome(bool enable) = 0;
    virtual void EnableSettings(bool enable) = 0;
    virtual void BeginDriverUse() = 0;
    virtual void EndDriverUse() = 0;
};

class TController {
public:
    TParamPageClass PrevPageClass = nullptr; // not used
    TParamPageClass NextPageClass = nullptr; // target of the next forward move
    TParamPage* CurrentPage = nullptr;
    bool IsOFDSettingMode = false;
    QString SerialNumber; // not used
    QString IP;
    bool DHCP = false;
    int TCPPort = 0;
    QString KKTName;
    QString KKTSN;
    bool Yur = false;
    bool IsRNDIS = false;
    int NetType = 0;
    bool IsComConnection = false;
    TRegParams RegParams;
    bool Q7Mode = false;

    void Next();
    void Prev();
    void Home();
    void EnableNext(bool enable);
    void EnablePrev(bool enable);
    void EnableHome(bool enable);
    void EnableSettings(bool enable);
    // While a background task uses the wizard's driver object: "Далее >", "< Назад", home and the
    // driver settings stay disabled until the matching End, whatever else enables them.
    void BeginDriverUse();
    void EndDriverUse();
    void ClearRegParams() { pellingo::ClearRegParams(RegParams); }

    // The main window attaches itself while it exists.
    void SetFrame(IWizardFrame* frame) { FFrame = frame; }
    IWizardFrame* Frame() const { return FFrame; }

private:
    IWizardFrame* FFrame = nullptr;
};

// The one controller, made on first use.
TController& Controller();

} // namespace pellingo
