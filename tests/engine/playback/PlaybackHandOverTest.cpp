/*
 * These tests check how PlaybackEngine hands previews, chord lists, melodies and patterns from the
 * writing side to the audio side. Each hand-over is a slot that takeInto empties, so a second take
 * returns false until something new is queued. The cases also fix how a preview's velocity and
 * voicing are derived, and how starting, stopping and pattern mode follow what was handed over.
 */
#include "engine/playback/PlaybackEngine.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
Chord chord (const char* root, const char* quality)
{
    return Chord (root, quality, {}, {});
}

// Places one note per velocity at MIDI 60, a beat apart and half a beat long, in a four-beat
// pattern. An empty list gives a pattern with no notes.
CapturedPattern patternWithVelocities (std::initializer_list<int> velocities)
{
    CapturedPattern p;
    p.totalBeats = 4.0;
    double start = 0.0;
    for (int v : velocities)
    {
        PatternNote n;
        n.start = start;
        n.duration = 0.5;
        n.midi = 60;
        n.velocity = v;
        p.notes.push_back (n);
        start += 1.0;
    }
    return p;
}

TEST (PlaybackHandOver, onlyTheLastOfTwoPreviewsSounds)
{
    PlaybackEngine engine;
    // Queuing twice before any take overwrites the slot, so only the A minor preview is taken.
    engine.queueChordPreview (chord ("C", "maj"), false);
    engine.queueChordPreview (chord ("A", "min"), false);

    PlaybackEngine::PreviewRequest taken;
    ASSERT_TRUE (engine.preview.takeInto (taken));
    EXPECT_EQ (taken.notes, PlaybackEngine::chordToMidiNotes (chord ("A", "min"), false));
    EXPECT_FALSE (engine.preview.takeInto (taken));
}

TEST (PlaybackHandOver, previewVelocityInPatternMode)
{
    struct Case
    {
        const char* label;
        bool patternMode;
        int chordVelocity;
        std::initializer_list<int> patternVelocities;
        int expected;
    };
    // The expected values fit the pattern's average velocity times the chord velocity over 100.
    // For example, 40 and 80 average 60, and 60 × 127 / 100 = 76.2 gives 76. A chord velocity of
    // 300 is clamped to 127 and also gives 76, while 5 × 50 / 100 = 2.5 rounds to 3.
    const Case cases[] = {
        { "pattern mode off", false, 100, { 40, 80 }, 0 },
        { "pattern average at full chord velocity", true, 100, { 40, 80 }, 60 },
        { "scaled by the chord velocity", true, 127, { 40, 80 }, 76 },
        { "silent chords do not consult the pattern", true, 0, { 40, 80 }, 0 },
        { "pattern without notes", true, 100, {}, 0 },
        { "halves round away from zero", true, 50, { 5, 5 }, 3 },
        { "silent pattern notes average at least 1", true, 100, { 0, 0 }, 1 },
        { "chord velocity above 127 counts as 127", true, 300, { 40, 80 }, 76 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PlaybackEngine engine;
        engine.chordVelocity = c.chordVelocity;
        engine.setPendingPattern (patternWithVelocities (c.patternVelocities));
        // Set after setPendingPattern, because handing over a pattern switches pattern mode on or
        // off by whether it has notes, which would override the case's mode.
        engine.patternEnabled = c.patternMode;

        engine.queueChordPreview (chord ("C", "maj"), false);
        PlaybackEngine::PreviewRequest taken;
        ASSERT_TRUE (engine.preview.takeInto (taken));
        EXPECT_EQ (taken.velocity, c.expected);
        EXPECT_FALSE (taken.isPatternPreview());
    }
}

TEST (PlaybackHandOver, voicingOptionsApplyOnlyWhenAsked)
{
    PlaybackEngine engine;
    engine.equalVoiceTarget = 5;
    engine.bassDoubleOctaves = 1;
    // Taken before any queueing so that it is the voicing with neither option applied.
    const auto plain = PlaybackEngine::chordToMidiNotes (chord ("C", "maj"), false);

    PlaybackEngine::PreviewRequest taken;
    engine.queueChordPreview (chord ("C", "maj"), false);
    ASSERT_TRUE (engine.preview.takeInto (taken));
    EXPECT_EQ (taken.notes, plain);

    engine.queueChordPreview (chord ("C", "maj"), true);
    ASSERT_TRUE (engine.preview.takeInto (taken));
    // The engine thickens to five voices first and then adds the bass octave. The expectation
    // depends on that order.
    EXPECT_EQ (taken.notes, PlaybackEngine::addBassDouble (PlaybackEngine::thickenVoicing (plain, 5), 1));
}

TEST (PlaybackHandOver, startingAndStopping)
{
    PlaybackEngine engine;
    engine.startProgression ({ chord ("C", "maj"), chord ("G", "maj") });
    EXPECT_TRUE (engine.playing.load());
    EXPECT_TRUE (engine.restartPending.load());
    // An index of -1 together with restartPending lets the audio side begin again from the first
    // chord.
    EXPECT_EQ (engine.currentIndex.load(), -1);

    std::vector<Chord> audio;
    ASSERT_TRUE (engine.pendingChords.takeInto (audio));
    EXPECT_EQ (audio.size(), 2u);

    // A nonzero index shows that an empty progression resets it while stopping.
    engine.currentIndex = 1;
    engine.startProgression ({});
    EXPECT_FALSE (engine.playing.load());
    EXPECT_EQ (engine.currentIndex.load(), -1);
    EXPECT_FALSE (engine.pendingChords.isPending()); // an empty list hands nothing over
}

TEST (PlaybackHandOver, melodyStaysReadableAfterTheAudioThreadTookIt)
{
    PlaybackEngine engine;
    // Given out of time order, so the taken copy shows that events are sorted by time.
    engine.setMelody ({ { 2.0, juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90) },
                        { 1.0, juce::MidiMessage::noteOff (2, 62) },
                        { 1.0, juce::MidiMessage::noteOn (2, 62, (juce::uint8) 90) } });

    std::vector<PlaybackEngine::MelodyEvent> audio;
    ASSERT_TRUE (engine.pendingMelody.takeInto (audio));
    ASSERT_EQ (audio.size(), 3u);
    EXPECT_TRUE (audio[0].message.isNoteOff()); // offs first at equal times
    EXPECT_DOUBLE_EQ (audio[2].time, 2.0);

    // The engine keeps its own copy, so the audio side's take does not empty what is read here.
    const auto read = engine.getMelodyEvents();
    ASSERT_EQ (read.size(), 3u);
    EXPECT_DOUBLE_EQ (read[2].time, 2.0);

    engine.setMelody ({});
    EXPECT_TRUE (engine.getMelodyEvents().empty());
}

TEST (PlaybackHandOver, patternModeFollowsThePatternHandedOver)
{
    PlaybackEngine engine;
    engine.setPendingPattern (patternWithVelocities ({ 90 }));
    EXPECT_TRUE (engine.patternEnabled.load());
    EXPECT_EQ (engine.currentPattern().notes.size(), 1u);

    // A pattern without notes turns pattern mode off and replaces the stored pattern.
    engine.setPendingPattern (CapturedPattern());
    EXPECT_FALSE (engine.patternEnabled.load());
    EXPECT_TRUE (engine.currentPattern().notes.empty());
}
} // namespace
} // namespace sorvane
