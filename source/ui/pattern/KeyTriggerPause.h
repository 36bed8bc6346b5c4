#pragma once

#include "core/document/AppState.h"

namespace sorvane
{

/** Key Trigger Mode switched off while MIDI is captured or a pattern is
    recorded, so that the keys played are recorded instead of triggering
    chords, and switched on again afterwards. Message thread only. */
class KeyTriggerPause
{
public:
    /** Switches the mode off (with a change message) when it is on, and
        remembers that it was. */
    void begin (AppState& state);

    /** Switches the mode on again when begin found it on, unless the user
        already has; then forgets. */
    void end (AppState& state);

    /** Forgets that the mode was on: it stays as it is. */
    void forget() noexcept { wasOn = false; }

private:
    bool wasOn = false;
};

} // namespace sorvane
