// The progression panel: its header (summary, toggles, icons and their
// layout), voice leading written into the chords, and the playing highlight.

#include "ui/progression/ProgressionComponent.h"
#include "ui/progression/ProgressionHeaderButtons.h"
#include "ui/controls/SorvaneDialogOverlay.h"

#include "ui/progression/ProgressionTestSupport.h"
#include "engine/processor/PluginProcessor.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{

using test::chordOf;
using test::keyOf;
using test::restOf;

/** Counts the repaints a component asks for (JUCE passes every repaint of a
    visible component to its cached image first). */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    // paint draws nothing and both invalidate overrides only count. Returning false from them is
    // all the test needs.
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
    void releaseResources() override {}

    int count = 0;
};

class ProgressionPanelTest : public test::ProgressionStripFixture
{
protected:
    // The panel is built on the fixture's state with both other arguments null. Each call replaces
    // the previous panel.
    void makePanel (int width = 1000, int height = 180)
    {
        panel = std::make_unique<ProgressionComponent> (state, nullptr, nullptr);
        panel->setSize (width, height);
    }

    // AppState queues its change messages; deliver dispatches them at once so the panel has
    // reacted before the next check.
    void deliver() { state.dispatchPendingMessages(); }

    // (5, 5) lies inside even the smallest header buttons.
    void click (juce::Component& button)
    {
        test::FakeMouse mouse;
        mouse.click (button, { 5.0f, 5.0f });
    }

    /** Voice leading as the panel starts it: from the chords without voicings. */
    static std::vector<std::vector<int>> voiceLed (std::vector<Chord> chords, bool openVoicing = false, int target = 0)
    {
        // The chords are taken by value, so clearing voicings here leaves the caller's chords
        // alone. The key is fixed to C major.
        for (auto& c : chords)
            c.voicing.clear();
        return PlaybackEngine::computeVoiceLeading (chords, keyOf ("C", "major"), openVoicing, target);
    }

    static bool anyVoicing (const std::vector<Chord>& chords)
    {
        return std::any_of (chords.begin(), chords.end(), [] (const Chord& c) { return ! c.voicing.empty(); });
    }

    AppState state;
    std::unique_ptr<ProgressionComponent> panel;
};

//== Summary ==================================================================

TEST_F (ProgressionPanelTest, SubtitleCountsTheChordsAndNamesTheKey)
{
    // This is the separator the subtitle puts between its parts.
    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    struct Case
    {
        const char* label;
        std::vector<Chord> chords;
        juce::String expected;
    };
    const Case cases[] = {
        { "empty", {}, juce::String (juce::CharPointer_UTF8 ("empty \xe2\x80\x94 add a chord below")) },
        { "one chord", { chordOf ("C") }, "1 chord" + dot + "C major" },
        { "two chords", { chordOf ("C"), chordOf ("G") }, "2 chords" + dot + "C major" },
        { "four in A minor", { chordOf ("A", "min"), chordOf ("D", "min"), chordOf ("E", "7"), chordOf ("A", "min") },
          "4 chords" + dot + "A minor" },
    };
    makePanel();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A direct change to the progression needs an explicit change message and delivery before
        // the subtitle updates.
        state.progression = c.chords;
        state.sendChangeMessage();
        deliver();
        EXPECT_EQ (panel->getTitleLabel().getText(), "Your progression");
        EXPECT_EQ (panel->getSubtitleLabel().getText(), c.expected);
    }
}

TEST_F (ProgressionPanelTest, SubtitleMarksASavedEntryWhoseTempoAloneChanged)
{
    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    float tempo = 100.0f;
    // The state reads the tempo through this hook, so the test can change the tempo without
    // touching the document.
    state.getTempoHook = [&tempo] { return tempo; };
    state.progression = { chordOf ("C"), chordOf ("F"), chordOf ("G") };
    state.voiceLeading = true;
    state.saveCurrentAs ("Verse", "");
    makePanel();
    deliver();
    EXPECT_EQ (panel->getSubtitleLabel().getText(), "3 chords" + dot + "C major");

    tempo = 132.0f; // the document does not change: only the tempo
    panel->tempoChanged();
    // tempoChanged makes the panel compare again. A tempo different from the saved entry's marks
    // it edited even though the chords match.
    EXPECT_EQ (panel->getSubtitleLabel().getText(), "3 chords" + dot + "C major" + dot + "Verse (edited)");

    tempo = 100.0f;
    panel->tempoChanged();
    EXPECT_EQ (panel->getSubtitleLabel().getText(), "3 chords" + dot + "C major") << "back as saved";
    // The hook captures the local tempo by reference, so it is cleared before that local goes out
    // of scope.
    state.getTempoHook = nullptr;
}

TEST_F (ProgressionPanelTest, SubtitleShowsTheOverrideNotALaterKeyChange)
{
    state.progression = { chordOf ("C"), chordOf ("F"), chordOf ("G") };
    state.keyOverride = keyOf ("F", "major");
    // A key change to D minor after chord 1 must not replace the override in the subtitle.
    state.keyChanges.push_back ({ state.progression[1].id.toString(), keyOf ("D", "minor") });
    makePanel();
    EXPECT_EQ (panel->getSubtitleLabel().getText(), "3 chords" + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + "F major");
}

TEST_F (ProgressionPanelTest, SubtitleMarksASavedEntryEditedUntilItIsSavedAgain)
{
    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    state.progression = { chordOf ("C"), chordOf ("A", "min"), chordOf ("F"), chordOf ("G", "7") };
    state.voiceLeading = true; // the panel writes voicings into the chords: no edit of the musician's
    state.saveCurrentAs ("Verse", "");
    makePanel();
    deliver();
    const auto plain = "4 chords" + dot + "C major";
    EXPECT_EQ (panel->getSubtitleLabel().getText(), plain);

    // Adding a chord changes the document, so the saved entry reads as edited.
    state.addChord (chordOf ("C"));
    deliver();
    EXPECT_EQ (panel->getSubtitleLabel().getText(), "5 chords" + dot + "C major" + dot + "Verse (edited)");

    // updateSaved stores the current document as Verse, so the mark goes away.
    state.updateSaved ("Verse");
    deliver();
    EXPECT_EQ (panel->getSubtitleLabel().getText(), "5 chords" + dot + "C major") << "updated";

    state.setChordOctave (0, 1); // the strip shows the same count and key
    deliver();
    EXPECT_EQ (panel->getSubtitleLabel().getText(), "5 chords" + dot + "C major" + dot + "Verse (edited)");

    // Undo brings back the saved content, and the mark clears. The mark therefore comes from
    // comparing against the saved entry.
    state.undo();
    deliver();
    EXPECT_EQ (panel->getSubtitleLabel().getText(), "5 chords" + dot + "C major") << "back as saved";

    state.setChordOctave (0, 1);
    // Saving under a new name makes Chorus the entry compared against, so the changed octave is no
    // longer an edit.
    state.saveCurrentAs ("Chorus", "");
    deliver();
    EXPECT_EQ (panel->getSubtitleLabel().getText(), "5 chords" + dot + "C major") << "saved as a new entry";
    state.finishLibraryWork();
}

//== Toggles ==================================================================

TEST_F (ProgressionPanelTest, OpenVoicingFlipsTheFlagTellsTheProcessorAndTakesNoSnapshot)
{
    state.progression = { chordOf ("C"), chordOf ("G") };
    makePanel();
    std::vector<bool> told;
    panel->onOpenVoicingChanged = [&] (bool on) { told.push_back (on); };
    auto& toggle = panel->getOpenVoicingButton();

    click (toggle);
    EXPECT_TRUE (state.openVoicingEnabled);
    EXPECT_EQ (told, std::vector<bool> { true });
    // When on, the toggle gets a purple fill, white text and an explicit on-colour of purple
    // scaled to 0.8. When off, it returns to the button fill and secondary text, and the on-colour
    // is removed.
    EXPECT_EQ (toggle.findColour (juce::TextButton::buttonColourId), Theme::accentPurple.get());
    EXPECT_EQ (toggle.findColour (juce::TextButton::textColourOffId), juce::Colours::white);
    EXPECT_TRUE (toggle.isColourSpecified (juce::TextButton::buttonOnColourId));
    EXPECT_EQ (toggle.findColour (juce::TextButton::buttonOnColourId), withScaledChannels (Theme::accentPurple, 0.8f));

    // The change message tells it again, as every change does (loads, undo, restores).
    deliver();
    EXPECT_EQ (told, (std::vector<bool> { true, true }));

    click (toggle);
    EXPECT_FALSE (state.openVoicingEnabled);
    EXPECT_EQ (told.back(), false);
    EXPECT_EQ (toggle.findColour (juce::TextButton::buttonColourId), Theme::buttonFill.get());
    EXPECT_EQ (toggle.findColour (juce::TextButton::textColourOffId), Theme::textSecondary.get());
    EXPECT_FALSE (toggle.isColourSpecified (juce::TextButton::buttonOnColourId));
    // Open voicing is a setting, not an edit: flipping it takes no undo snapshot.
    EXPECT_TRUE (state.undoStack.empty());
}

TEST_F (ProgressionPanelTest, TogglesFollowTheDocumentOnEveryChange)
{
    makePanel();
    // The flags are set directly and then announced, and the toggles follow the document rather
    // than their own clicks.
    state.openVoicingEnabled = true;
    state.voiceLeading = true;
    state.sendChangeMessage();
    deliver();
    EXPECT_EQ (panel->getOpenVoicingButton().findColour (juce::TextButton::buttonColourId), Theme::accentPurple.get());
    EXPECT_EQ (panel->getVoiceLeadingButton().findColour (juce::TextButton::buttonColourId), Theme::accentPurple.get());
    // When on, the voice-leading toggle also carries the hoverHighlight and borderWidth
    // properties.
    EXPECT_TRUE (static_cast<bool> (panel->getVoiceLeadingButton().getProperties()["hoverHighlight"]));
    EXPECT_EQ (static_cast<double> (panel->getVoiceLeadingButton().getProperties()["borderWidth"]), 1.0);
}

TEST_F (ProgressionPanelTest, VoiceLeadingWritesVoicingsAndSwitchingOffRestoresWithoutSnapshots)
{
    // The first chord's inversion 1 and the last chord's octave -1 are values voice leading must
    // save and later restore.
    auto first = chordOf ("C");
    first.inversion = 1;
    auto last = chordOf ("C");
    last.octave = -1;
    state.progression = { first, chordOf ("F"), chordOf ("G", "7"), last };
    makePanel();

    click (panel->getVoiceLeadingButton());
    EXPECT_TRUE (state.voiceLeading);
    deliver();

    // Expected voicings come from the same chords with their voicings cleared.
    const auto expected = voiceLed (state.progression);
    for (size_t i = 0; i < state.progression.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (state.progression[i].voicing, expected[i]);
    }
    EXPECT_TRUE (state.progression[0].voicing.empty()) << "the first chord keeps its own voicing";
    EXPECT_TRUE (anyVoicing (state.progression));
    // One (inversion, octave) pair is saved per chord at switch-on, and switching off puts them
    // back.
    EXPECT_EQ (panel->getSavedInversionOctaves(), (std::vector<std::pair<int, int>> { { 1, 0 }, { 0, 0 }, { 0, 0 }, { 0, -1 } }));

    // An inversion changed on the first card while voice leading is on is
    // what switching off restores.
    state.setChordInversion (0, 2);
    deliver();
    // The panel refreshes its saved pair when the document changes, so (2, 0) replaces (1, 0) for
    // the first card.
    EXPECT_EQ (panel->getSavedInversionOctaves()[0], std::make_pair (2, 0));
    const auto snapshots = state.undoStack.size();

    state.progression[0].inversion = 0; // changed behind the panel's back
    state.progression[3].octave = 1;
    click (panel->getVoiceLeadingButton());
    EXPECT_FALSE (state.voiceLeading);
    // Switching off writes the saved values back over the direct changes: inversion 2 rather than
    // 0, octave -1 rather than 1.
    EXPECT_EQ (state.progression[0].inversion, 2);
    EXPECT_EQ (state.progression[3].octave, -1);
    EXPECT_FALSE (anyVoicing (state.progression));
    deliver();
    // Once delivered, the change message does not re-voice anything while voice leading is off.
    EXPECT_FALSE (anyVoicing (state.progression));

    // On again: fresh voicings from the restored values.
    click (panel->getVoiceLeadingButton());
    deliver();
    EXPECT_EQ (state.progression[1].voicing, voiceLed (state.progression)[1]);
    EXPECT_EQ (state.undoStack.size(), snapshots) << "neither direction takes a snapshot";
}

TEST_F (ProgressionPanelTest, VoiceLeadingUsesTheEqualVoiceTargetAndOpenVoicing)
{
    auto ninth = chordOf ("G", "7");
    // With the added 9 the G7 has five tones, so the equal-voice target rises above 3.
    ninth.extensions.add ("9");
    state.progression = { chordOf ("C"), ninth, chordOf ("C") };
    state.equalVoices = true;
    state.openVoicingEnabled = true;
    state.voiceLeading = true;
    makePanel();

    auto unvoiced = state.progression;
    for (auto& c : unvoiced)
        c.voicing.clear();
    // The target is computed the same way the panel does: from unvoiced chords, with open voicing
    // on.
    const int target = PlaybackEngine::equalVoiceTargetFor (unvoiced, true);
    ASSERT_GT (target, 3);
    EXPECT_EQ (state.progression[2].voicing, voiceLed (state.progression, true, target)[2]);

    // Only rests: the target is 0 and nothing is voiced.
    state.progression = { restOf(), restOf() };
    state.sendChangeMessage();
    deliver();
    EXPECT_FALSE (anyVoicing (state.progression));
}

TEST_F (ProgressionPanelTest, VoicingsFollowEverythingVoiceLeadingReads)
{
    // Db is the Neapolitan of C major, voiced by its own rule in that key only.
    state.progression = { chordOf ("C"), chordOf ("Db"), chordOf ("G", "7"), chordOf ("C") };
    state.voiceLeading = true;
    makePanel();

    struct Case
    {
        const char* label;
        std::function<void (AppState&)> change;
    };
    const Case cases[] = {
        { "nothing", [] (AppState&) {} },
        { "held notes only", [] (AppState& s) { s.setHeldPitchClasses ({ 0, 4, 7 }); } },
        { "the key", [] (AppState& s) { s.keyOverride = keyOf ("F", "major"); } },
        { "back to the detected key", [] (AppState& s) { s.keyOverride.reset(); } },
        { "the first chord's inversion", [] (AppState& s) { s.progression[0].inversion = 2; } },
        { "a chord's octave", [] (AppState& s) { s.progression[3].octave = -1; } },
        { "a chord's quality", [] (AppState& s) { s.progression[1].quality = "min7"; } },
        { "open voicing", [] (AppState& s) { s.openVoicingEnabled = true; } },
        { "equal voices", [] (AppState& s) { s.equalVoices = true; } },
        { "a voicing cleared elsewhere", [] (AppState& s) { s.progression[2].voicing.clear(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Changes build up case after case, so each case also keeps every earlier change.
        c.change (state);
        state.sendChangeMessage();
        deliver();

        auto unvoiced = state.progression;
        for (auto& chord : unvoiced)
            chord.voicing.clear();
        // The expected voicings use every input the panel reads: the key in force at the start,
        // open voicing, and the equal-voice target only while equalVoices is on.
        const int target = state.equalVoices ? PlaybackEngine::equalVoiceTargetFor (unvoiced, state.openVoicingEnabled) : 0;
        const auto expected = PlaybackEngine::computeVoiceLeading (unvoiced, state.effectiveKeyAfterIndex (-1),
                                                                   state.openVoicingEnabled, target);
        for (size_t i = 0; i < state.progression.size(); ++i)
            EXPECT_EQ (state.progression[i].voicing, expected[i]) << i;
    }
}

TEST_F (ProgressionPanelTest, ATieBetweenIdenticalChordsHoldsWithVoiceLeading)
{
    struct Case
    {
        const char* label;
        std::vector<Chord> chords;
        int tiedIndex; // the chord tied to the one before it
    };
    // Takes a copy, marks it tied and returns it, so the helper can be used inline in the case
    // lists.
    const auto tiedTo = [] (Chord c) { c.tied = true; return c; };
    const Case cases[] = {
        { "after the first chord", { chordOf ("C"), tiedTo (chordOf ("C")), chordOf ("G") }, 1 },
        { "in the middle", { chordOf ("C"), chordOf ("A", "min"), tiedTo (chordOf ("A", "min")), chordOf ("F") }, 2 },
        { "after a rest", { chordOf ("C"), restOf(), chordOf ("D", "min"), tiedTo (chordOf ("D", "min")) }, 3 },
    };
    makePanel();
    state.voiceLeading = true;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.progression = c.chords;
        state.sendChangeMessage();
        deliver();

        const auto& chords = state.progression;
        const auto i = (size_t) c.tiedIndex;
        // A tied chord gets exactly the voicing of the chord it is held from.
        EXPECT_EQ (chords[i].voicing, chords[i - 1].voicing);
        EXPECT_TRUE (chords[i].sameVoicingAs (chords[i - 1]));
        // Connector i sits between chords i and i + 1, so the tie into tiedIndex is connector
        // tiedIndex - 1.
        const auto& connector = *panel->getStrip().getConnector (c.tiedIndex - 1);
        EXPECT_TRUE (connector.canTie);
        EXPECT_TRUE (connector.tied);
    }

    // An identical chord not yet tied can be tied while voice leading is on.
    state.progression = { chordOf ("C"), chordOf ("C"), chordOf ("F") };
    state.sendChangeMessage();
    deliver();
    EXPECT_TRUE (panel->getStrip().getConnector (0)->canTie);
    EXPECT_FALSE (panel->getStrip().getConnector (0)->tied);
}

TEST_F (ProgressionPanelTest, PlaybackGetsTheVoicingsOfTheSameChange)
{
    // A full processor is used so the panel's change can be followed into its playback engine.
    SorvaneAudioProcessor processor (Deliverable::plugin);
    auto& document = processor.state;
    document.progression = { chordOf ("C"), chordOf ("F"), chordOf ("G", "7"), chordOf ("C") };
    ProgressionComponent progressionPanel (document, nullptr, nullptr);
    progressionPanel.setSize (1000, 180);
    // The engine is marked playing, and the test expects the panel's change to be handed on
    // through pendingChords.
    processor.engine.playing = true;

    click (progressionPanel.getVoiceLeadingButton());
    document.dispatchPendingMessages();

    // The chords handed over must already carry the voicings written by the same change, not the
    // earlier unvoiced ones.
    const auto handed = processor.engine.pendingChords.latest();
    ASSERT_EQ (handed.size(), document.progression.size());
    EXPECT_TRUE (anyVoicing (handed));
    for (size_t i = 0; i < handed.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (handed[i].voicing, document.progression[i].voicing);
    }
    processor.engine.playing = false;
}

//== Playing highlight ========================================================

TEST_F (ProgressionPanelTest, PlayingHighlightFollowsThePlayingIndexAndClearsWhenPlaybackStops)
{
    state.progression = { chordOf ("C"), chordOf ("F"), chordOf ("G") };
    makePanel();
    auto& strip = panel->getStrip();
    const auto playing = [&strip] (int i) { return strip.getCard (i)->isPlaying(); };

    // Written by the processor's timer without a change message; the editor then tells the panel.
    state.playingIndex = 1;
    // showPlayingIndex reads state.playingIndex and marks only that card as playing.
    panel->showPlayingIndex();
    EXPECT_TRUE (playing (1));
    EXPECT_FALSE (playing (0));

    state.playingIndex.reset();
    panel->showPlayingIndex();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (playing (i));
}

TEST_F (ProgressionPanelTest, SelectingAChordScrollsItsCardIntoView)
{
    // 70 chords run far past the view, which shows the start.
    for (int i = 0; i < 70; ++i)
        state.progression.push_back (chordOf (i % 2 == 0 ? "C" : "G"));
    makePanel();
    auto& viewport = panel->getViewport();
    auto& strip = panel->getStrip();
    // The strip is more than three views wide, so the first and last cards cannot both be in view.
    ASSERT_GT (strip.getWidth(), viewport.getViewWidth() * 3) << "the strip must scroll for this test";
    viewport.setViewPosition (0, 0);

    // A card counts as shown only when its whole bounds lie inside the view area.
    const auto shows = [&] (int i) { return viewport.getViewArea().contains (strip.getCard (i)->getBoundsInParent()); };
    ASSERT_FALSE (shows (69));

    struct Case { const char* label; int index; };
    const Case cases[] {
        { "the last card, far to the right (Left from nothing selected)", 69 },
        { "its neighbour, already in view", 68 },
        { "the first card, far to the left again", 0 },
        { "a card in the middle", 35 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto before = viewport.getViewPosition();
        const bool shownBefore = shows (c.index);
        // selectChord sets the replace index and scrolls only when the card is not already fully
        // in view.
        panel->selectChord (c.index);
        EXPECT_EQ (state.replaceIndex, c.index);
        EXPECT_TRUE (shows (c.index));
        if (shownBefore)
        {
            EXPECT_EQ (viewport.getViewPosition(), before) << "a card in view scrolls nothing";
        }
    }
}

TEST_F (ProgressionPanelTest, AnUnchangedPlayingIndexRepaintsNothing)
{
    state.progression = { chordOf ("C"), chordOf ("F"), chordOf ("G") };
    makePanel();
    auto& strip = panel->getStrip();
    std::vector<RepaintCounter*> counters;
    for (int i = 0; i < strip.getNumCards(); ++i)
    {
        // Raw pointers are kept so the counts can be read after each card takes ownership.
        counters.push_back (new RepaintCounter());
        strip.getCard (i)->setCachedComponentImage (counters.back()); // the card owns it
    }
    const auto repaints = [&counters]
    {
        int total = 0;
        for (auto* c : counters)
            total += std::exchange (c->count, 0);
        return total;
    };

    state.playingIndex = 2;
    panel->showPlayingIndex();
    EXPECT_GT (repaints(), 0);
    EXPECT_TRUE (strip.getCard (2)->isPlaying());

    // Repeating the same index must not invalidate any card.
    for (int i = 0; i < 3; ++i)
        panel->showPlayingIndex();
    EXPECT_EQ (repaints(), 0);

    state.playingIndex.reset();
    panel->showPlayingIndex();
    // Clearing the index repaints the card that was playing; doing so twice repaints nothing.
    EXPECT_GT (repaints(), 0);
    panel->showPlayingIndex();
    EXPECT_EQ (repaints(), 0);
}

//== Header ===================================================================

TEST_F (ProgressionPanelTest, HeaderLayout)
{
    makePanel (1000, 180);
    // The title's width is its text width rounded up plus 14.
    const int titleWidth = (int) std::ceil (Theme::serif (26.0f).getStringWidthFloat ("Your progression")) + 14;
    // The toggles start after the 21 px margin, the title and an 8 px gap.
    const int x0 = 21 + titleWidth + 8;

    // The save icon ends at 953 + 26 = 979, which is 21 px from the 1000-wide panel's edge.
    EXPECT_EQ (panel->getSaveButton().getBounds(), juce::Rectangle<int> (953, 15, 26, 26));
    // The pill ends at 885 + 62 = 947, which is 6 px left of the save icon.
    EXPECT_EQ (panel->getMidiDragHandle().getBounds(), juce::Rectangle<int> (885, 17, 62, 22));
    EXPECT_FALSE (panel->getReanalyzeButton().isVisible());
    EXPECT_EQ (panel->getTitleLabel().getBounds(), juce::Rectangle<int> (21, 10, titleWidth, 36));
    EXPECT_EQ (panel->getOpenVoicingButton().getBounds(), juce::Rectangle<int> (x0, 17, 88, 22));
    // Neighbouring toggles overlap by 1 px: open voicing ends at x0 + 88 and voice leading starts
    // at x0 + 87.
    EXPECT_EQ (panel->getVoiceLeadingButton().getBounds(), juce::Rectangle<int> (x0 + 87, 17, 96, 22));
    // The cog starts at x0 + 87 + 96 - 1 = x0 + 182, with the same 1 px overlap.
    EXPECT_EQ (panel->getVoicingOptionsButton().getBounds(), juce::Rectangle<int> (x0 + 182, 17, 24, 22));
    // The subtitle runs from after the toggles to the pill's slot.
    EXPECT_EQ (panel->getSubtitleLabel().getBounds(), juce::Rectangle<int> (x0 + 214, 18, 877 - (x0 + 214), 28));
    // The viewport keeps the 21 px margins (1000 - 42 = 958) and runs from y 58 to 176.
    EXPECT_EQ (panel->getViewport().getBounds(), juce::Rectangle<int> (21, 58, 958, 118));
    EXPECT_EQ (panel->getStrip().getWidth(), panel->getViewport().getMaximumVisibleWidth());
}

TEST_F (ProgressionPanelTest, TinyPanelsGiveEmptyNotNegativeAreas)
{
    struct Case
    {
        int width, height;
    };
    // The cases include zero size, heights at and below the header's needs, and a width narrower
    // than the title.
    const Case cases[] = { { 1000, 10 }, { 1000, 14 }, { 1000, 30 }, { 30, 180 }, { 0, 0 }, { 200, 40 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        makePanel (c.width, c.height);
        for (auto* child : panel->getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
        // At 14 px or less of height there is no room, so the title and the strip get zero height
        // rather than a negative one.
        if (c.height <= 14)
        {
            EXPECT_EQ (panel->getTitleLabel().getHeight(), 0);
            EXPECT_EQ (panel->getViewport().getHeight(), 0);
        }
    }
}

TEST_F (ProgressionPanelTest, TheReanalyzeIconTakesItsRoomFromTheSubtitle)
{
    makePanel (1000, 180);
    bool can = false;
    int reanalyses = 0;
    // canReanalyze is asked again on each delivered change message, which decides whether the icon
    // shows.
    panel->canReanalyze = [&can] { return can; };
    panel->onReanalyze = [&reanalyses] { ++reanalyses; };
    const auto subtitle = panel->getSubtitleLabel().getBounds();

    can = true;
    state.sendChangeMessage();
    deliver();
    ASSERT_TRUE (panel->getReanalyzeButton().isVisible());
    // The icon ends at 851 + 26 = 877, where the subtitle used to end. It takes 34 px, its 26 plus
    // an 8 px gap, from the subtitle.
    EXPECT_EQ (panel->getReanalyzeButton().getBounds(), juce::Rectangle<int> (851, 15, 26, 26));
    EXPECT_EQ (panel->getSubtitleLabel().getBounds(), subtitle.withWidth (subtitle.getWidth() - 34));
    EXPECT_EQ (panel->getMidiDragHandle().getBounds(), juce::Rectangle<int> (885, 17, 62, 22)) << "the pill stays";

    click (panel->getReanalyzeButton());
    EXPECT_EQ (reanalyses, 1);

    can = false;
    state.sendChangeMessage();
    deliver();
    EXPECT_FALSE (panel->getReanalyzeButton().isVisible());
    EXPECT_EQ (panel->getSubtitleLabel().getBounds(), subtitle);

    // Unset counts as false.
    can = true;
    // A null hook counts as false, even though `can` is true.
    panel->canReanalyze = nullptr;
    state.sendChangeMessage();
    deliver();
    EXPECT_FALSE (panel->getReanalyzeButton().isVisible());
}

TEST_F (ProgressionPanelTest, IconButtonsHaveTheirNamesTooltipsAndActions)
{
    // A real window is used so the save dialog has a window to open over.
    test::TestWindow window;
    auto& p = window.add (std::make_unique<ProgressionComponent> (state, nullptr, nullptr), { 0, 0, 1000, 180 });
    int optionsOpened = 0;

    // With onVoicingOptions unset, the click does nothing and does not crash.
    click (p.getVoicingOptionsButton()); // unset: nothing
    p.onVoicingOptions = [&] { ++optionsOpened; };
    click (p.getVoicingOptionsButton());
    EXPECT_EQ (optionsOpened, 1);

    struct Case
    {
        juce::Component* control;
        const char* name;
        const char* tooltip;
    };
    const Case cases[] = {
        { &p.getSaveButton(), "save", "Save Progression" },
        { &p.getReanalyzeButton(), "reanalyze", "Re-analyze MIDI" },
        { &p.getVoicingOptionsButton(), "voicingOptions", "Voicing Options" },
        { &p.getMidiDragHandle(), "", "MIDI Drag Export" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tooltip);
        EXPECT_EQ (c.control->getName(), c.name);
        // Each of these controls is cast to TooltipClient to read its tooltip.
        EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (c.control)->getTooltip(), c.tooltip);
    }

    // The cog's colour follows the voicing options.
    EXPECT_FALSE (p.getVoicingOptionsButton().isHighlighted());
    state.dupBass = true;
    // The cog's highlight is read straight from the state, with no change message needed.
    EXPECT_TRUE (p.getVoicingOptionsButton().isHighlighted());
    state.dupBass = false;
    state.equalVoices = true;
    EXPECT_TRUE (p.getVoicingOptionsButton().isHighlighted());

    // The save icon opens the save dialog over the window.
    click (p.getSaveButton());
    // liveOverlays lists open dialog overlays. The one opened here is deleted so it does not carry
    // over into later tests.
    ASSERT_EQ (liveOverlays().size(), 1);
    EXPECT_EQ (liveOverlays()[0]->getParentComponent(), &window);
    delete liveOverlays()[0];
}

TEST_F (ProgressionPanelTest, ApplyThemeRecoloursTheHeader)
{
    state.openVoicingEnabled = true;
    makePanel();
    Theme::darkMode = true;
    // After darkMode flips, applyTheme re-reads every header colour. The open-voicing toggle stays
    // purple because it is on, and voice leading keeps the plain fill because it is off.
    panel->applyTheme();
    EXPECT_EQ (panel->getTitleLabel().findColour (juce::Label::textColourId), Theme::textPrimary.get());
    EXPECT_EQ (panel->getSubtitleLabel().findColour (juce::Label::textColourId), Theme::textMuted.get());
    EXPECT_EQ (panel->getOpenVoicingButton().findColour (juce::TextButton::buttonColourId), Theme::accentPurple.get());
    EXPECT_EQ (panel->getVoiceLeadingButton().findColour (juce::TextButton::buttonColourId), Theme::buttonFill.get());
    // The title keeps the 26 pt serif typeface across the theme change.
    EXPECT_EQ (panel->getTitleLabel().getFont().getTypefacePtr(), Theme::serif (26.0f).getTypefacePtr());
}

} // namespace
} // namespace sorvane
