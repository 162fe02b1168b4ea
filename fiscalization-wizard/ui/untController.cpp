/*
 * Holds the single controller and forwards navigation and button-state calls to the attached
 * frame. Each call does nothing while no frame is attached, before the main window attaches itself
 * or after it detaches.
 */
#include "untController.h"

namespace pellingo {

TController& Controller()
{
    // Function-local static: built on the first call, with initialization that C++11 makes
    // thread-safe, and destroyed at program exit.
    static TController controller;
    return controller;
}

void TController::Next()
{
    if (FFrame) FFrame->Next();
}

void TController::Prev()
{
    if (FFrame) FFrame->Prev();
}

void TController::Home()
{
    if (FFrame) FFrame->Home();
}

void TController::EnableNext(bool enable)
{
    if (FFrame) FFrame->EnableNext(enable);
}

void TController::EnablePrev(bool enable)
{
    if (FFrame) FFrame->EnablePrev(enable);
}

void TController::EnableHome(bool enable)
{
    if (FFrame) FFrame->EnableHome(enable);
}

void TController::EnableSettings(bool enable)
{
    if (FFrame) FFrame->EnableSettings(enable);
}

void TController::BeginDriverUse()
{
    if (FFrame) FFrame->BeginDriverUse();
}

void TController::EndDriverUse()
{
    if (FFrame) FFrame->EndDriverUse();
}

} // namespace pellingo
