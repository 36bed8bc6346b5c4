/*
 * Holds the confirmed pattern and any unconfirmed recording, and passes every change to the
 * engine: the pending pattern first, then patternEnabled, then the button callback.
 */
#include "engine/playback/PatternKeeper.h"

namespace sorvane
{

PatternKeeper::PatternKeeper (PlaybackEngine& e) : engine (e) {}

void PatternKeeper::announce (bool active)
{
    if (onPatternModeChanged)
        onPatternModeChanged (active);
}

void PatternKeeper::holdRecording (CapturedPattern fresh)
{
    recording = std::move (fresh);
}

void PatternKeeper::play (CapturedPattern pattern)
{
    // Handing over a pattern without notes takes the same path as clear.
    if (! pattern.isPresent())
        return clear(); // nothing to play

    confirmed = std::move (pattern);
    held = true;
    engine.setPendingPattern (confirmed);
    engine.patternEnabled = true;
    announce (true);
}

void PatternKeeper::confirm (bool strict)
{
    // With no recording waiting, the confirmed pattern is copied so only its strict flag changes.
    auto chosen = recording.has_value() ? std::move (*recording) : confirmed;
    recording.reset();
    chosen.strict = strict;
    play (std::move (chosen));
}

void PatternKeeper::clear()
{
    recording.reset();
    confirmed = {};
    held = false;
    engine.setPendingPattern ({});
    engine.patternEnabled = false;
    announce (false);
}

void PatternKeeper::adopt (const CapturedPattern& pattern)
{
    play (pattern);
}

void PatternKeeper::restoreFromEngine()
{
    auto current = engine.currentPattern();
    // Returns without calling the callback, so the button keeps its state.
    if (current.notes.empty())
        return;

    confirmed = std::move (current);
    held = true;
    announce (engine.patternEnabled.load());
}

} // namespace sorvane
