#pragma once

#include "engine/playback/PlaybackEngine.h"

#include <functional>
#include <optional>

namespace sorvane
{

/** The editor's rhythmic pattern and the recording that may replace it.

    The confirmed pattern is the one the engine plays, the library saves and
    MIDI export writes. A fresh recording is held apart from it until the user
    confirms it: only then does it become the pattern and reach the engine.
    Clearing removes the pattern everywhere and switches pattern mode off;
    a recording that is discarded (dismissed or re-recorded) changes nothing.
    `onPatternModeChanged` tells the Pattern button after every change of the
    pattern. Message thread only. */
class PatternKeeper
{
public:
    explicit PatternKeeper (PlaybackEngine& engine);

    /** Called with the Pattern button's new state: true while a pattern plays. */
    std::function<void (bool active)> onPatternModeChanged;

    /** A confirmed (or restored) pattern is held. */
    bool hasPattern() const noexcept { return held; }
    const CapturedPattern& pattern() const noexcept { return confirmed; }
    /** The pattern for export and drag-out: null while none is held. */
    const CapturedPattern* patternOrNull() const noexcept { return held ? &confirmed : nullptr; }

    /** Keeps a new recording until it is confirmed or discarded. */
    void holdRecording (CapturedPattern recording);
    bool hasRecording() const noexcept { return recording.has_value(); }
    void discardRecording() { recording.reset(); }

    /** What the Confirm Pattern dialog shows: the recording waiting, else the pattern. */
    const CapturedPattern& candidate() const noexcept { return recording.has_value() ? *recording : confirmed; }

    /** The candidate, with the strict flag chosen, becomes the pattern the engine plays. */
    void confirm (bool strict);

    /** No pattern: the engine gets an empty one and pattern mode goes off. */
    void clear();

    /** A pattern from outside (a saved progression): one without notes clears. */
    void adopt (const CapturedPattern& pattern);

    /** Takes the engine's pattern (the one waiting for the audio thread, else
        the one playing) when it has notes, as a new editor does; the button
        follows whether pattern mode is on. A pattern without notes changes nothing. */
    void restoreFromEngine();

    /** What a saved progression keeps: the engine's pattern, not an
        unconfirmed recording. */
    CapturedPattern enginePattern() const { return engine.currentPattern(); }

private:
    void announce (bool active);
    /** `pattern` becomes the pattern the engine plays; one without notes clears. */
    void play (CapturedPattern pattern);

    PlaybackEngine& engine;
    CapturedPattern confirmed;
    bool held = false;
    std::optional<CapturedPattern> recording;
};

} // namespace sorvane
