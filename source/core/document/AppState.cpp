#include "core/document/AppState.h"

#include "core/document/KeyChangeAnchors.h"
#include "core/document/LibraryHub.h"

#include <algorithm>

namespace sorvane
{

AppState::AppState (LibraryLoad load)
{
    progression.emplace_back ("C", qual::maj, juce::StringArray(), juce::String());
    progression.emplace_back ("A", qual::min, juce::StringArray(), juce::String());
    loadLibraryAtStartUp (load);
}

AppState::~AppState()
{
    if (libraryHub == nullptr)
        return;

    // What was saved while the library was still being read goes to the
    // file once it lands, not away with the document; what the read found
    // is said by a window that stays.
    if (! libraryLoaded && ! heldLibraryActions.empty())
    {
        onLibraryLoaded = nullptr;
        libraryHub->leaveStartUpNotices (this);
        libraryHub->finishStartUpRead();
    }
    libraryHub->detach (this);
}

bool AppState::isLibraryWorkRunning() const { return libraryHub != nullptr && libraryHub->isBusy(); }

void AppState::sendChangeMessage()
{
    ++revision;
    juce::ChangeBroadcaster::sendChangeMessage();
}

//==============================================================================
void AppState::pushUndoSnapshot()
{
    undoStack.push_back ({ progression, keyChanges, keyOverride, false });

    if ((int) undoStack.size() > kMaxUndoSnapshots)
        undoStack.erase (undoStack.begin());

    redoStack.clear();
}

void AppState::restoreSnapshot (std::vector<ProgressionSnapshot>& from, std::vector<ProgressionSnapshot>& to)
{
    if (from.empty())
        return;

    auto& restored = from.back();
    to.push_back ({ std::move (progression), std::move (keyChanges), keyOverride, restored.restoresKeyOverride });
    progression = std::move (restored.progression);
    keyChanges = std::move (restored.keyChanges);
    // An override set on its own (the KEY chip's "Set Key") is no edit and
    // survives the undo of an unrelated one.
    if (restored.restoresKeyOverride)
        keyOverride = std::move (restored.keyOverride);
    from.pop_back();

    replaceIndex.reset();
    chordToneFilter.clear();
    sendChangeMessage();
}

void AppState::undo() { restoreSnapshot (undoStack, redoStack); }
void AppState::redo() { restoreSnapshot (redoStack, undoStack); }

//==============================================================================
void AppState::setKeyOverride (std::optional<KeyInfo> key)
{
    keyOverride = std::move (key);
    sendChangeMessage();
}

void AppState::setKeyOverrideWithLastEdit (std::optional<KeyInfo> key)
{
    if (! undoStack.empty())
        undoStack.back().restoresKeyOverride = true;
    setKeyOverride (std::move (key));
}

KeyInfo AppState::effectiveKeyAfterIndex (int index) const
{
    // The latest chord up to `index` with a change anchored at it sets the key
    // (the first change anchored on a chord wins; one naming no chord never matches).
    if (const auto* change = latestKeyChangeUpTo (progression, keyChanges, index))
        return *change;

    return keyOverride.has_value() ? *keyOverride : detectedKey();
}

KeyInfo AppState::detectedKey() const
{
    const auto sameInputs = [this]
    {
        return std::equal (progression.begin(), progression.end(), detectedFrom.begin(), detectedFrom.end(),
                           [] (const Chord& chord, const auto& read)
                           { return chord.root == read.first && chord.quality == read.second; });
    };

    if (! detected.has_value() || ! sameInputs())
    {
        detected = MusicTheory::detectKey (progression);
        detectedFrom.clear();
        detectedFrom.reserve (progression.size());
        for (const auto& chord : progression)
            detectedFrom.emplace_back (chord.root, chord.quality);
    }
    return *detected;
}

std::vector<KeyInfo> AppState::keysInForce() const
{
    const auto start = effectiveKeyAfterIndex (-1);
    std::vector<KeyInfo> keys;
    for (const auto* key : keysFromAnchored (start, keyChangesAnchored (progression, keyChanges)))
        keys.push_back (*key);
    return keys;
}

void AppState::setFilter (const juce::String& newFilter)
{
    if (filter == newFilter)
        return;

    filter = newFilter;
    sendChangeMessage();
}

void AppState::setReplaceIndex (std::optional<int> index)
{
    if (replaceIndex == index)
        return;

    replaceIndex = index;
    chordToneFilter.clear();
    sendChangeMessage();
}

void AppState::setHeldPitchClasses (const std::vector<int>& pitchClasses)
{
    if (heldPitchClasses == pitchClasses)
        return;

    heldPitchClasses = pitchClasses;
    juce::ChangeBroadcaster::sendChangeMessage(); // no new revision: nothing but the held notes changed
}

//==============================================================================
int AppState::parseNoteToMidi (const juce::String& name)
{
    const auto text = name.trim();
    if (text.isEmpty())
        return -1;

    auto letter = text[0];
    if (letter >= 'a' && letter <= 'z')
        letter = letter - 'a' + 'A'; // ASCII only: other letters never name a note

    static constexpr int letterPitch[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
    if (letter < 'A' || letter > 'G')
        return -1;

    int pitch = letterPitch[letter - 'A'];

    if (text.length() < 2)
        return -1;

    // Only a lower-case b is a flat: "DB3" is the letter D followed by octave text "B3".
    int octaveStart = 1;
    if (text[1] == '#')      { pitch += 1; octaveStart = 2; }
    else if (text[1] == 'b') { pitch -= 1; octaveStart = 2; }

    const auto octaveText = text.substring (octaveStart);
    if (octaveText.isEmpty() || ! octaveText.containsOnly ("-0123456789"))
        return -1;

    // Read like atoi (an optional minus, then digits up to the first other
    // character, none reading as 0), but saturating: any octave beyond what a
    // MIDI note can reach stays out of range instead of wrapping back into it.
    constexpr int kSaturatedOctave = 1000;
    int pos = 0;
    const bool negative = octaveText[0] == '-';
    if (negative)
        ++pos;

    int octave = 0;
    for (; pos < octaveText.length() && juce::CharacterFunctions::isDigit (octaveText[pos]); ++pos)
        octave = std::min (octave * 10 + (int) (octaveText[pos] - '0'), kSaturatedOctave);

    if (negative)
        octave = -octave;

    // C3 is 60, so octave -2 starts at MIDI note 0.
    const int note = pitch + 12 * octave + 24;
    return note >= 0 && note <= 127 ? note : -1;
}

} // namespace sorvane
