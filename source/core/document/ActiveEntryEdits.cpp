// Whether the document still is the library entry it came from: what an
// update would change. Only what the musician made counts; what the program
// derives from it (numerals, chord names, voice-led voicings, the melody's
// note on each chord) does not.

#include "core/document/AppState.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace sorvane
{

namespace
{
// The tempo control moves in whole beats per minute.
constexpr float kTempoTolerance = 0.5f;

bool sameKey (const KeyInfo& a, const KeyInfo& b)
{
    return MusicTheory::noteIndex (a.root) == MusicTheory::noteIndex (b.root) && a.mode == b.mode;
}

bool sameChord (const Chord& a, const Chord& b)
{
    return a.root == b.root && a.quality == b.quality && a.extensions == b.extensions && a.inversion == b.inversion
        && a.octave == b.octave && a.bass == b.bass && a.upperRoot == b.upperRoot && a.upperQuality == b.upperQuality
        && a.duration == b.duration && a.tied == b.tied;
}

bool sameKeyChange (const KeyChange& a, const KeyChange& b)
{
    return a.afterChordId == b.afterChordId && sameKey (a.key, b.key);
}

bool samePattern (const CapturedPattern& a, const CapturedPattern& b)
{
    const auto sameNote = [] (const PatternNote& x, const PatternNote& y)
    {
        return x.start == y.start && x.duration == y.duration && x.midi == y.midi && x.velocity == y.velocity
            && x.voiceIndex == y.voiceIndex;
    };
    const auto sameCc = [] (const PatternCcEvent& x, const PatternCcEvent& y)
    {
        return x.beat == y.beat && x.num == y.num && x.value == y.value;
    };
    if (a.notes.empty() && b.notes.empty())
        return true; // no pattern either way
    return a.totalBeats == b.totalBeats && a.strict == b.strict
        && std::equal (a.notes.begin(), a.notes.end(), b.notes.begin(), b.notes.end(), sameNote)
        && std::equal (a.ccs.begin(), a.ccs.end(), b.ccs.begin(), b.ccs.end(), sameCc);
}

/** The melody's events in one order, a note-off's velocity aside: the
    player keeps them sorted its own way. */
std::vector<std::tuple<double, bool, int, int>> normalised (const std::vector<SavedMelodyEvent>& melody)
{
    std::vector<std::tuple<double, bool, int, int>> events;
    events.reserve (melody.size());
    for (const auto& e : melody)
        events.emplace_back (e.beat, e.on, e.note, e.on ? e.velocity : 0);
    std::sort (events.begin(), events.end());
    return events;
}
} // namespace

bool AppState::isActiveEntryEdited() const
{
    if (activeId.isEmpty() || ! documentAsSaved.has_value() || documentAsSaved->id != activeId)
        return false;

    const auto& saved = *documentAsSaved;
    if (! std::equal (progression.begin(), progression.end(), saved.chords.begin(), saved.chords.end(), sameChord)
        || ! std::equal (keyChanges.begin(), keyChanges.end(), saved.keyChanges.begin(), saved.keyChanges.end(),
                         sameKeyChange))
        return true;

    // An entry saved without a key leaves whatever key was in force.
    if (saved.key.has_value() && ! sameKey (*saved.key, effectiveKeyAfterIndex (-1)))
        return true;

    if (meterNum != saved.meterNum || meterDen != saved.meterDen || equalVoices != saved.equalVoices
        || dupBass != saved.dupBass || (dupBassOct >= 2) != (saved.dupBassOct >= 2)
        || openVoicingEnabled != saved.openVoicingEnabled || voiceLeading != saved.voiceLeading)
        return true;

    if (saved.bpm > 0.0f && getTempoHook && std::abs (getTempoHook() - saved.bpm) > kTempoTolerance)
        return true;
    if (getPatternHook && ! samePattern (getPatternHook(), saved.pattern))
        return true;
    if (getMelodyHook && normalised (getMelodyHook()) != normalised (saved.melody))
        return true;
    return false;
}

} // namespace sorvane
