/*
 * begin turns Key Trigger Mode off only when on and remembers that, so end turns it back on only
 * then.
 */
#include "ui/pattern/KeyTriggerPause.h"

namespace sorvane
{

void KeyTriggerPause::begin (AppState& state)
{
    if (! state.keyboardTriggerEnabled)
        return;

    wasOn = true;
    state.keyboardTriggerEnabled = false;
    state.sendChangeMessage();
}

void KeyTriggerPause::end (AppState& state)
{
    if (! wasOn)
        return;

    wasOn = false;
    if (! state.keyboardTriggerEnabled)
    {
        state.keyboardTriggerEnabled = true;
        state.sendChangeMessage();
    }
}

} // namespace sorvane
