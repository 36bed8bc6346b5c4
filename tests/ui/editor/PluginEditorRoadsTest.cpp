// The user's main roads through the whole window, end to end: the real editor,
// in a window on the (virtual) display, over a real processor whose audio
// callback the test drives as a host would, every step taken with mouse
// clicks on the panels' own controls and key presses in their fields (a
// dropped file arrives as the window's drop, the save dialog's choice as its
// save button gives it), and the results read where the user meets them:
// the strip, the suggestions, the sound, the MIDI out, the library file and
// the exported MIDI file (read back by python3-mido, a reader nobody here
// wrote). Each road runs in both products where it applies.

#include "ui/editor/PluginEditor.h"

#include "engine/support/AudioCallbackTestSupport.h"
#include "ui/pattern/ConfirmPatternContent.h"
#include "ui/pattern/CreatePatternContent.h"
#include "ui/import/DetectChordsContent.h"
#include "ui/import/HarmonizeMelodyContent.h"
#include "ui/controls/KeyChangePopup.h"
#include "ui/controls/OnceMarkers.h"
#include "ui/progression/ProgressionCard.h"
#include "ui/progression/ProgressionConnectors.h"
#include "ui/progression/ProgressionHeaderButtons.h"
#include "ui/progression/ProgressionSaveDialog.h"
#include "ui/progression/ProgressionStrip.h"
#include "ui/controls/ScaledPopupWrapper.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/look/Theme.h"
#include "ui/toolbar/ToolbarKeySetting.h"
#include "support/ReadWithMido.h"
#include "ui/support/DialogButtons.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/FileDialogs.h"
#include "ui/support/FindChild.h"
#include "ui/support/MessageLoop.h"
#include "support/MidiFixtures.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/Toasts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace sorvane
{
namespace
{

enum class Product
{
    program,
    plugin
};

const char* nameOf (Product product)
{
    return product == Product::program ? "program" : "plug-in";
}

constexpr Product kProducts[] { Product::program, Product::plugin };
constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;
constexpr juce::int64 kSamplesPerBeat = 24000; // at 120 BPM

/** MIDI note numbers as a set, for comparing chords whatever their order. */
std::set<int> noteSet (const std::vector<int>& notes)
{
    return { notes.begin(), notes.end() };
}

/** The notes struck together at the first note-on at or after `from` on
    channel 1 (a chord slot's onset). */
std::set<int> chordStruckAt (const test::CallbackHarness& host, juce::int64 from, juce::int64 to)
{
    std::set<int> struck;
    juce::int64 onset = -1;
    for (const auto& e : host.notes (1, from, to))
    {
        if (! e.on)
            continue;
        if (onset < 0)
            onset = e.sample;
        if (e.sample != onset)
            break;
        struck.insert (e.note);
    }
    return struck;
}

/** The largest absolute sample of the recorded output between two sample positions. */
float peakBetween (const juce::AudioBuffer<float>& audio, juce::int64 from, juce::int64 to)
{
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (auto i = from; i < to && i < audio.getNumSamples(); ++i)
            peak = std::max (peak, std::abs (audio.getSample (ch, (int) i)));
    return peak;
}

/** The chords of an exported file as mido reads it: the notes struck at each
    onset on `channel`, in time order. */
std::vector<std::set<int>> chordsInFile (const juce::File& file, int channel = 1)
{
    std::map<long, std::set<int>> byTick;
    for (const auto& line : test::readWithMido (file))
    {
        long tick = 0;
        int ch = 0, note = 0, velocity = 0;
        char type[32] = {};
        if (std::sscanf (line.c_str(), "%ld %31s %d %d %d", &tick, type, &ch, &note, &velocity) == 5
            && std::string (type) == "note_on" && velocity > 0 && ch == channel)
            byTick[tick].insert (note);
    }
    std::vector<std::set<int>> chords;
    for (const auto& [tick, notes] : byTick)
        chords.push_back (notes);
    return chords;
}

using test::browserIn;
using test::openFileDialog;
using test::contentOf;
using test::newestDialog;

/** Every element below `parent` with the tag `tag`, depth first. */
std::vector<const juce::XmlElement*> elementsNamed (const juce::XmlElement& parent, const juce::String& tag)
{
    std::vector<const juce::XmlElement*> found;
    for (const auto* child : parent.getChildIterator())
    {
        if (child->hasTagName (tag))
            found.push_back (child);
        const auto below = elementsNamed (*child, tag);
        found.insert (found.end(), below.begin(), below.end());
    }
    return found;
}

/** The real editor over a processor prepared at 48 kHz, tempo 120, with an
    empty progression; the audio callback runs when the test says so. */
class EditorRoadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Theme::darkMode = false;
        test::ScopedPreferences::clear();
        // The tour and the pattern introduction have been seen: nothing covers the window.
        markShownOnce (SorvaneAudioProcessorEditor::kTourMarker, SorvaneAudioProcessorEditor::kTourPreference);
        markShownOnce (PatternWorkflow::kIntroMarker, PatternWorkflow::kIntroPreference);
        SorvaneAudioProcessorEditor::installAsProcessorEditor();
    }

    void TearDown() override
    {
        closeWindow();
        host.reset();
        test::runMessageLoopFor (20);
        SorvaneAudioProcessor::setEditorFactory (nullptr);
        test::ScopedPreferences::clear();
        onceMarkerFile (SorvaneAudioProcessorEditor::kTourMarker).deleteFile();
        onceMarkerFile (PatternWorkflow::kIntroMarker).deleteFile();
        Theme::darkMode = false;
        juce::ModifierKeys::currentModifiers = {};
    }

    void closeWindow()
    {
        window.reset();
        editor.reset();
    }

    SorvaneAudioProcessorEditor& open (Product product)
    {
        closeWindow();
        host.reset();
        AppState::savedProgressionsFile().deleteFile(); // each product starts from the factory library
        host = std::make_unique<test::CallbackHarness> (
            product == Product::plugin ? Deliverable::plugin : Deliverable::program, kSampleRate, kBlock,
            product == Product::plugin ? juce::AudioProcessor::wrapperType_LV2 : juce::AudioProcessor::wrapperType_Standalone);
        host->p.setRateAndBufferSizeDetails (kSampleRate, kBlock);
        host->p.prepareToPlay (kSampleRate, kBlock);
        state().progression.clear();
        state().keyChanges.clear();
        deliver();
        editor.reset (dynamic_cast<SorvaneAudioProcessorEditor*> (host->p.createEditor()));
        if (editor == nullptr)
            throw std::runtime_error ("the processor made no Sorvane editor");
        // A real window on the display: pop-ups and fields take the keyboard
        // focus as they do for the user.
        window = std::make_unique<test::OnDesktop> (*editor);
        // JUCE closes a call-out box within 200 ms while no window of the
        // program has the display's focus: the window takes it, as the
        // user's click gives it, before any pop-up opens.
        editor->toFront (true);
        if (! test::runMessageLoopUntil ([] { return juce::Process::isForegroundProcess(); }))
            ADD_FAILURE() << "the window never took the display's focus";
        test::runMessageLoopFor (5);
        return *editor;
    }

    SorvaneAudioProcessor& processor() { return host->p; }
    AppState& state() { return host->p.state; }
    /** Delivers the document's change message to every panel now, as the
        message loop would before the next frame. */
    void deliver() { state().dispatchPendingMessages(); }

    void click (juce::Component& target, juce::Point<float> at)
    {
        mouse.click (target, at);
        deliver();
    }
    void click (juce::Component& target) { click (target, target.getLocalBounds().getCentre().toFloat()); }

    /** Clicks button `index` of the newest dialog; the document's change
        messages are delivered once the dialog is gone. */
    void press (int index)
    {
        test::clickNewestDialogButton (mouse, index);
        deliver();
    }

    /** Types into a field key by key, as the keyboard does. */
    static void type (juce::TextEditor& field, const juce::String& text)
    {
        for (auto character : text)
            field.keyPressed (juce::KeyPress (0, juce::ModifierKeys(), character));
        test::runMessageLoopFor (5);
    }

    /** "Export MIDI" from the toolbar's main menu, then the save dialog:
        the folder, the name typed, saved. Returns the written file. */
    juce::File exportThroughTheMenu (const juce::String& name)
    {
        auto& toolbar = editor->toolbar;
        toolbar.mainMenuChosen (mainMenuItem ("Export MIDI"));

        auto* dialog = openFileDialog ("Save MIDI File");
        if (dialog == nullptr)
        {
            ADD_FAILURE() << "no save dialog";
            return {};
        }
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("road-exports");
        folder.createDirectory();
        folder.getChildFile (name + ".mid").deleteFile();
        auto* browser = browserIn (*dialog);
        browser->setRoot (folder);
        browser->setFileName (name);
        dialog->exitModalState (1); // as its save button does
        const auto saved = "Saved " + name + ".mid";
        EXPECT_TRUE (test::runMessageLoopUntil ([&] { return test::hasShown (editor->toastOverlay, saved); }))
            << test::lastToast (editor->toastOverlay);
        return folder.getChildFile (name + ".mid");
    }

    /** The item of the toolbar's main menu (submenus included) with this text. */
    int mainMenuItem (const juce::String& text)
    {
        const auto menu = editor->toolbar.buildMainMenu(); // the iterator keeps a reference
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text && it.getItem().isEnabled)
                return it.getItem().itemID;
        ADD_FAILURE() << "no enabled " << text << " in the main menu";
        return 0;
    }

    /** The key picker the last click opened in a call-out box over the window. */
    KeyChangePopup* openKeyPicker()
    {
        KeyChangePopup* popup = nullptr;
        test::runMessageLoopUntil ([&]
        {
            popup = findIn<KeyChangePopup> (*editor);
            return popup != nullptr;
        });
        // What kept it away, should it never come: a launch waits for the
        // mouse buttons' release, and a modal box takes the clicks.
        if (popup == nullptr)
            ADD_FAILURE() << "no key picker: buttons down "
                          << juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() << ", modal components "
                          << juce::ModalComponentManager::getInstance()->getNumModalComponents() << ", foreground "
                          << juce::Process::isForegroundProcess();
        return popup;
    }

    template <typename T>
    static T* findIn (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* wrapper = dynamic_cast<ScaledPopupWrapper*> (child))
                if (auto* content = dynamic_cast<T*> (wrapper->getContent()))
                    return content;
            if (auto* found = findIn<T> (*child))
                return found;
        }
        return nullptr;
    }

    /** A key on the picker's wheel, then its confirm button. */
    void chooseKey (KeyChangePopup& popup, int position)
    {
        mouse.click (popup, KeyChangePopup::discCentre (position));
        ASSERT_EQ (popup.getSelectedIndex(), position);
        click (popup, { 170.0f, 414.0f }); // "Modulate to ..." / "Set key to ..."
        test::runMessageLoopFor (5);
        deliver();
    }

    //== The chord picker =========================================================
    template <typename GridButton>
    static GridButton& find (juce::OwnedArray<GridButton>& buttons, const juce::String& what)
    {
        for (auto* b : buttons)
        {
            if constexpr (std::is_same_v<GridButton, ChordPickerComponent::RootButton>)
            {
                if (b->name == what)
                    return *b;
            }
            else if (b->id == what)
            {
                return *b;
            }
        }
        throw std::runtime_error (("no picker button " + what).toStdString());
    }

    /** Root, quality and tensions clicked in the picker, then "Add". */
    void buildInPicker (const juce::String& root, const juce::String& quality, const juce::StringArray& tensions = {})
    {
        auto& picker = editor->chordPicker;
        click (find (picker.rootButtons, root), { 5.0f, 5.0f });
        click (find (picker.qualityButtons, quality), { 5.0f, 5.0f });
        for (const auto& t : tensions)
            click (find (picker.extensionButtons, t), { 5.0f, 5.0f });
        click (picker.addButton);
    }

    //== The suggestions panel ====================================================
    const juce::OwnedArray<SuggestionsComponent::Item>& suggestionCards()
    {
        return editor->suggestionsPanel.getList().getItems();
    }

    /** The chords the suggestions panel offers now, as "name numeral". */
    juce::StringArray offeredSuggestions()
    {
        juce::StringArray offered;
        for (auto* card : suggestionCards())
            offered.add (card->getSuggestion().display + " " + card->getSuggestion().numeral);
        return offered;
    }

    /** The first card that a click appends as it is: a plain next chord. */
    SuggestionsComponent::Item* firstPlainSuggestion()
    {
        for (auto* card : suggestionCards())
        {
            const auto& s = card->getSuggestion();
            if (! s.insertBefore && s.type != "tritone_sub" && s.type != "polychord" && s.bass.isEmpty())
                return card;
        }
        return nullptr;
    }

    /** Clicks the card where it shows the "+" cursor: the chord is committed. */
    void commit (SuggestionsComponent::Item& card)
    {
        const int y = SuggestionsComponent::Item::kRowHeight / 2;
        for (int x = 0; x < card.getWidth(); ++x)
        {
            if (card.isAddZoneAt ({ x, y }))
            {
                click (card, { (float) x + 2.0f, (float) y });
                return;
            }
        }
        FAIL() << "the card has no place that adds it";
    }

    /** Clicks the card's play zone: the chord is auditioned. */
    void audition (SuggestionsComponent::Item& card)
    {
        click (card, { (float) SuggestionsComponent::Item::kPlayZoneWidth / 2.0f,
                       (float) SuggestionsComponent::Item::kRowHeight / 2.0f });
    }

    juce::StringArray stripNames()
    {
        juce::StringArray names;
        auto& strip = editor->progressionPanel.getStrip();
        for (int i = 0; i < strip.getNumCards(); ++i)
            names.add (strip.getCard (i)->getChord().display);
        return names;
    }

    static juce::StringArray namesOf (const std::vector<Chord>& chords)
    {
        juce::StringArray names;
        for (const auto& c : chords)
            names.add (c.display);
        return names;
    }

    std::unique_ptr<test::CallbackHarness> host;
    std::unique_ptr<SorvaneAudioProcessorEditor> editor;
    std::unique_ptr<test::OnDesktop> window;
    test::FakeMouse mouse;
};

//== Road 1: build, follow the suggestions, audition, undo, redo, play =========

TEST_F (EditorRoadsTest, aProgressionBuiltInThePickerAndFromTheSuggestionsPlays)
{
    for (const auto product : kProducts)
    {
        SCOPED_TRACE (nameOf (product));
        auto& e = open (product);

        // D, min7, 9, Add: the strip shows the chord, the suggestions follow it.
        buildInPicker ("D", "min7", { "9" });
        ASSERT_EQ (state().progression.size(), 1u);
        const auto first = state().progression.front();
        EXPECT_EQ (first.root, "D");
        EXPECT_TRUE (first.extensions.contains ("9")) << first.display;
        EXPECT_EQ (stripNames(), juce::StringArray (first.display));
        ASSERT_FALSE (suggestionCards().isEmpty());

        // A suggested chord, auditioned and then appended by a click.
        auto* card = firstPlainSuggestion();
        ASSERT_NE (card, nullptr);
        const auto suggestion = card->getSuggestion();
        const auto suggested = card->buildChord (suggestion);

        const auto auditionFrom = host->clock;
        audition (*card);
        host->run (kSamplesPerBeat);
        EXPECT_EQ (chordStruckAt (*host, auditionFrom, host->clock),
                   noteSet (PlaybackEngine::chordToMidiNotes (suggested, false)));

        const auto offeredAfterFirst = offeredSuggestions();
        commit (*card);
        ASSERT_EQ (state().progression.size(), 2u);
        EXPECT_NE (offeredSuggestions(), offeredAfterFirst) << "the suggestions did not follow the new last chord";
        EXPECT_EQ (state().progression.back().display, suggestion.display);
        EXPECT_EQ (stripNames(), juce::StringArray (first.display, suggestion.display));
        EXPECT_TRUE (test::lastToast (e.toastOverlay).endsWith (" added"));

        // Undo takes the suggestion back, redo brings it again.
        click (e.toolbar.undoButton);
        EXPECT_EQ (stripNames(), juce::StringArray (first.display));
        click (e.toolbar.redoButton);
        EXPECT_EQ (stripNames(), juce::StringArray (first.display, suggestion.display));

        // Play: each chord sounds in its four beats, then the progression rests
        // four beats before it starts again.
        if (product == Product::program)
            host->recording.setSize (2, (int) (host->clock + 20 * kSamplesPerBeat), false, true);
        const auto start = host->clock;
        click (e.toolbar.playButton);
        EXPECT_TRUE (processor().engine.playing.load());
        host->run (12 * kSamplesPerBeat);

        const std::vector<Chord> played { state().progression[0], state().progression[1] };
        for (size_t i = 0; i < played.size(); ++i)
        {
            SCOPED_TRACE ("chord " + std::to_string (i));
            const auto slot = start + (juce::int64) i * 4 * kSamplesPerBeat;
            EXPECT_EQ (chordStruckAt (*host, slot, slot + 4 * kSamplesPerBeat),
                       noteSet (PlaybackEngine::chordToMidiNotes (played[i], false)));
        }

        if (product == Product::program)
        {
            // The synthesizer sounds through both chords and is quiet by the
            // end of the rest: audio of the progression's length.
            for (int beat = 0; beat < 8; ++beat)
                EXPECT_GT (peakBetween (host->recording, start + beat * kSamplesPerBeat, start + (beat + 1) * kSamplesPerBeat), 0.01f)
                    << "beat " << beat;
            EXPECT_LT (peakBetween (host->recording, start + 11 * kSamplesPerBeat, start + 12 * kSamplesPerBeat), 0.001f);
            EXPECT_TRUE (host->allFinite);
        }
        else
        {
            // The plug-in renders nothing: its chords leave as MIDI alone.
            EXPECT_EQ (processor().getTotalNumOutputChannels(), 0);
        }

        click (e.toolbar.playButton);
        EXPECT_FALSE (processor().engine.playing.load());
    }
}


//== Road 2: save into a new folder, start anew, load it from the sidebar ======

TEST_F (EditorRoadsTest, aProgressionSavedIntoANewFolderLoadsBackFromTheSidebar)
{
    for (const auto product : kProducts)
    {
        SCOPED_TRACE (nameOf (product));
        auto& e = open (product);
        buildInPicker ("A", "min7");
        buildInPicker ("D", "7", { "9" });
        buildInPicker ("G", "maj7");
        const auto built = state().progression;
        ASSERT_EQ (built.size(), 3u);

        // The strip's save icon: a new folder and a name, then "Save".
        click (e.progressionPanel.getSaveButton());
        auto* content = contentOf<SaveDialogContent> (newestDialog());
        ASSERT_NE (content, nullptr);
        type (content->getFolderEditor(), "Road Songs");
        type (content->getNameEditor(), "Evening Turn");
        press (1); // "Save"
        // Written in the background: the notice comes when the file holds it.
        EXPECT_TRUE (test::runMessageLoopUntil ([&] { return test::lastToast (e.toastOverlay) == "Evening Turn saved"; }))
            << test::lastToast (e.toastOverlay);

        // The library file on disk holds it, in its new folder, chord by chord.
        std::unique_ptr<juce::XmlElement> xml;
        const juce::XmlElement* saved = nullptr;
        test::runMessageLoopUntil ([&]
        {
            xml = juce::XmlDocument::parse (AppState::savedProgressionsFile());
            saved = nullptr;
            if (xml != nullptr)
                for (const auto* entry : elementsNamed (*xml, "SavedProgression"))
                    if (entry->getStringAttribute ("name") == "Evening Turn")
                        saved = entry;
            return saved != nullptr;
        });
        ASSERT_NE (xml, nullptr);
        ASSERT_NE (saved, nullptr) << xml->toString();
        EXPECT_EQ (saved->getStringAttribute ("folder"), "Road Songs");
        bool folderListed = false;
        for (const auto* folder : elementsNamed (*xml, "Folder"))
            folderListed = folderListed || folder->getStringAttribute ("name") == "Road Songs";
        EXPECT_TRUE (folderListed);
        juce::StringArray savedNames;
        for (const auto* chord : elementsNamed (*saved, "Chord"))
            savedNames.add (chord->getStringAttribute ("display"));
        EXPECT_EQ (savedNames, namesOf (built)) << saved->toString();

        // "New progression", confirmed: the strip is empty.
        click (e.sidebar.newProgressionButton);
        press (0); // "Overwrite"
        EXPECT_TRUE (state().progression.empty());
        EXPECT_TRUE (stripNames().isEmpty());

        // Its row in the sidebar loads it back, equal chord for chord.
        SidebarComponent::SavedItem* row = nullptr;
        test::runMessageLoopUntil ([&]
        {
            for (int i = 0; i < e.sidebar.itemList.getNumRows(); ++i)
                if (auto* item = dynamic_cast<SidebarComponent::SavedItem*> (e.sidebar.itemList.getRow (i)))
                    if (item->name == "Evening Turn")
                        row = item;
            return row != nullptr;
        });
        ASSERT_NE (row, nullptr);
        click (*row, { (float) row->getWidth() - 20.0f, (float) row->getHeight() / 2.0f });
        test::runMessageLoopUntil ([&] { return state().progression.size() == built.size(); });
        deliver();

        const auto& loaded = state().progression;
        ASSERT_EQ (loaded.size(), built.size());
        for (size_t i = 0; i < built.size(); ++i)
        {
            SCOPED_TRACE ("chord " + std::to_string (i));
            EXPECT_TRUE (loaded[i].sameVoicingAs (built[i]));
            EXPECT_EQ (loaded[i].display, built[i].display);
            EXPECT_EQ (loaded[i].duration, built[i].duration);
        }
        EXPECT_EQ (stripNames(), namesOf (built));
    }
}

/** A 4/4 file at `bpm` with one chord struck per bar, each held almost to the next bar line. */
juce::File chordPerBarFile (const juce::String& name, double bpm, const std::vector<std::vector<int>>& bars)
{
    test::SmfFile smf (480);
    auto& track = smf.track();
    track.tempoBpm (0, bpm);
    track.timeSignature (0, 4, 2);
    for (juce::uint32 bar = 0; bar < bars.size(); ++bar)
        for (const int note : bars[bar])
            track.note (bar * 1920, bar * 1920 + 1900, note);
    return smf.write (name);
}

//== Road 3: a MIDI file dropped, its chords detected, the strip replaced, exported

TEST_F (EditorRoadsTest, chordsDetectedInADroppedFileReplaceTheStripAndLeaveInTheExport)
{
    // Four bars of C, Am, F and G triads at 100 BPM.
    const auto dropped = chordPerBarFile ("road-four-bars.mid", 100, { { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } });

    for (const auto product : kProducts)
    {
        SCOPED_TRACE (nameOf (product));
        auto& e = open (product);
        buildInPicker ("E", "dim");

        e.filesDropped ({ dropped.getFullPathName() }, 400, 300);
        press (1); // "Detect Chords"
        ASSERT_NE (contentOf<DetectChordsContent> (e.importWorkflow.importDialog()), nullptr);
        press (1); // "Detect": the progression holds a chord, so the question follows
        press (2); // "Overwrite"

        juce::StringArray roots, names;
        for (const auto& chord : state().progression)
            roots.add (chord.root + " " + chord.quality);
        EXPECT_EQ (roots, juce::StringArray ({ "C maj", "A min", "F maj", "G maj" }));
        EXPECT_EQ (stripNames(), namesOf (state().progression));

        // Exported and read back by mido: the strip's chords, voiced as played.
        const auto exported = exportThroughTheMenu (product == Product::program ? "detected-program" : "detected-plugin");
        const auto chords = chordsInFile (exported);
        ASSERT_EQ (chords.size(), state().progression.size());
        for (size_t i = 0; i < chords.size(); ++i)
            EXPECT_EQ (chords[i], noteSet (PlaybackEngine::chordToMidiNotes (state().progression[i], false))) << "chord " << i;
    }
}

//== A file in C# minor detected in a new document ==============================

TEST_F (EditorRoadsTest, chordsDetectedInACSharpMinorFileAreSpelledAndNumberedInItsKey)
{
    // C#m G#7 C#m F#m, a bar each, in a new document whose key is C major.
    const auto dropped = chordPerBarFile ("road-c-sharp-minor.mid", 90,
                                          { { 49, 56, 61, 64 }, { 44, 56, 60, 63, 66 }, { 49, 56, 61, 64 }, { 42, 57, 61, 66 } });

    for (const auto product : kProducts)
    {
        SCOPED_TRACE (nameOf (product));
        auto& e = open (product);
        state().progression.clear();
        state().sendChangeMessage();
        test::runMessageLoopFor (5);

        e.filesDropped ({ dropped.getFullPathName() }, 400, 300);
        press (1); // "Detect Chords"
        auto* content = contentOf<DetectChordsContent> (e.importWorkflow.importDialog());
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->key.displayName(), juce::String ("C# minor")); // proposed from the notes
        press (1); // "Detect"
        test::runMessageLoopUntil ([this] { return stripNames().size() == 4; });

        EXPECT_EQ (stripNames(), juce::StringArray ("C#m", "G#7", "C#m", "F#m"));
        EXPECT_EQ (e.toolbar.keyChip.value, juce::String ("C# minor"));
        juce::StringArray numerals;
        auto& strip = e.progressionPanel.getStrip();
        for (int i = 0; i < strip.getNumCards(); ++i)
            numerals.add (strip.getCard (i)->getRoman().numeral);
        EXPECT_EQ (numerals, juce::StringArray ("i", "V7", "i", "iv"));
    }
}

//== Road 4: a melody harmonized, a key change set, transposed, exported ========

TEST_F (EditorRoadsTest, aHarmonizedMelodyTakesAKeyChangeAndATranspositionIntoTheExport)
{
    // Sixteen quarter notes in C major at 120 BPM.
    test::SmfFile smf (480);
    auto& track = smf.track();
    track.tempoBpm (0, 120);
    const int melody[] { 72, 76, 79, 76, 77, 81, 84, 81, 79, 83, 86, 83, 84, 79, 76, 72 };
    for (juce::uint32 i = 0; i < 16; ++i)
        track.note (i * 480, i * 480 + 460, melody[i]);
    const auto dropped = smf.write ("road-melody.mid");

    for (const auto product : kProducts)
    {
        SCOPED_TRACE (nameOf (product));
        auto& e = open (product);

        e.filesDropped ({ dropped.getFullPathName() }, 400, 300);
        press (0); // "Harmonize Melody"
        ASSERT_NE (contentOf<HarmonizeMelodyContent> (e.importWorkflow.importDialog()), nullptr);
        press (1); // "Harmonize": the progression is empty, so it runs at once
        ASSERT_GE (state().progression.size(), 2u);

        // Each placeholder under the melody: its card selected, then the first
        // suggestion holding its melody note (the chord-tone filter follows
        // the selected card) takes its place.
        auto& strip = e.progressionPanel.getStrip();
        for (size_t i = 0; i < state().progression.size(); ++i)
        {
            SCOPED_TRACE ("placeholder " + std::to_string (i));
            const auto placeholder = state().progression[i];
            ASSERT_TRUE (placeholder.isRest());
            ASSERT_FALSE (placeholder.melodyNote.isEmpty());
            auto& card = *strip.getCard ((int) i);
            click (card, card.getLocalBounds().getCentre().toFloat());
            ASSERT_EQ (state().replaceIndex, std::optional<int> ((int) i));
            EXPECT_EQ (state().chordToneFilter, juce::StringArray (placeholder.melodyNote));
            auto* suggestion = firstPlainSuggestion();
            ASSERT_NE (suggestion, nullptr);
            commit (*suggestion);
            const auto& chosen = state().progression[i];
            ASSERT_FALSE (chosen.isRest());
            EXPECT_EQ (chosen.melodyNote, placeholder.melodyNote);
            const auto tones = PlaybackEngine::chordToMidiNotes (chosen, false);
            EXPECT_TRUE (std::any_of (tones.begin(), tones.end(), [&] (int n)
                                      { return n % 12 == MusicTheory::noteIndex (placeholder.melodyNote); }))
                << chosen.display << " under " << placeholder.melodyNote;
        }
        const auto harmonized = state().progression;
        EXPECT_EQ (stripNames(), namesOf (harmonized));

        // A key change after the first chord, from the connector's menu.
        auto& connector = *strip.getConnector (0);
        click (connector, connector.plusButton().getCentre().toFloat());
        ASSERT_TRUE (connector.isMenuOpen());
        click (connector, connector.keyChangePill().getCentre().toFloat());
        ASSERT_FALSE (connector.isMenuOpen()) << "the \"Key Change\" pill was not taken";
        auto* modulation = openKeyPicker();
        ASSERT_NE (modulation, nullptr);
        const int target = (modulation->getCurrentIndex() + 2) % 12;
        chooseKey (*modulation, target);
        ASSERT_EQ (state().keyChanges.size(), 1u);
        EXPECT_EQ (state().keyChanges[0].afterChordId, harmonized[0].id.toString());
        EXPECT_EQ (state().keyChanges[0].key.root, KeyChangePopup::kMajorKeys[(size_t) target]);
        const auto changeBefore = state().keyChanges[0].key;

        // The KEY chip's picker: D major, and "Transpose".
        const auto startBefore = state().effectiveKeyAfterIndex (-1);
        click (e.toolbar.keyChip);
        auto* keyPicker = openKeyPicker();
        ASSERT_NE (keyPicker, nullptr);
        const int d = 2;
        ASSERT_STREQ (KeyChangePopup::kMajorKeys[d], "D");
        ASSERT_NE (startBefore.root, "D");
        chooseKey (*keyPicker, d);
        press (1); // "Transpose"

        const int interval = transpositionInterval (startBefore.root, "D");
        const auto& transposed = state().progression;
        ASSERT_EQ (transposed.size(), harmonized.size());
        for (size_t i = 0; i < transposed.size(); ++i)
        {
            SCOPED_TRACE ("chord " + std::to_string (i));
            EXPECT_EQ (MusicTheory::noteIndex (transposed[i].root), (MusicTheory::noteIndex (harmonized[i].root) + interval + 12) % 12);
            EXPECT_EQ (transposed[i].quality, harmonized[i].quality);
        }
        ASSERT_EQ (state().keyChanges.size(), 1u);
        EXPECT_EQ (MusicTheory::noteIndex (state().keyChanges[0].key.root), (MusicTheory::noteIndex (changeBefore.root) + interval + 12) % 12);
        EXPECT_EQ (stripNames(), namesOf (transposed));

        // Exported with the melody ("Settings" in the main menu): the chords as
        // transposed on channel 1, the melody's sixteen notes on channel 2.
        e.toolbar.mainMenuChosen (mainMenuItem ("Include melody on export"));
        EXPECT_TRUE (state().includeMelodyOnExport);
        const auto exported = exportThroughTheMenu (product == Product::program ? "harmonized-program" : "harmonized-plugin");
        const auto chords = chordsInFile (exported, 1);
        ASSERT_EQ (chords.size(), transposed.size());
        for (size_t i = 0; i < chords.size(); ++i)
            EXPECT_EQ (chords[i], noteSet (PlaybackEngine::chordToMidiNotes (transposed[i], false))) << "chord " << i;
        const auto melodyOut = chordsInFile (exported, 2);
        EXPECT_EQ (melodyOut.size(), 16u);
    }
}

//== A transposition undone and redone from the toolbar ==========================

TEST_F (EditorRoadsTest, anUndoneTranspositionBringsBackTheChordsAndTheKeyBeforeIt)
{
    struct Case
    {
        const char* label;
        bool keySetFirst; // C major chosen in the KEY picker before, else detected
        const char* suffixBefore;
    };
    const Case cases[] = { { "detected key", false, "(auto)" }, { "key set in the picker", true, "" } };

    for (const auto product : kProducts)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (nameOf (product)) + ", " + c.label);
            auto& e = open (product);
            auto& strip = e.progressionPanel.getStrip();
            const auto numerals = [&strip]
            {
                juce::StringArray shown;
                for (int i = 0; i < strip.getNumCards(); ++i)
                    shown.add (strip.getCard (i)->getRoman().numeral);
                return shown;
            };
            const auto chip = [&e] { return e.toolbar.keyChip.value + " " + e.toolbar.keyChip.suffix; };

            buildInPicker ("D", "min7");
            buildInPicker ("G", "7");
            buildInPicker ("C", "maj7");
            if (c.keySetFirst)
            {
                click (e.toolbar.keyChip);
                auto* picker = openKeyPicker();
                ASSERT_NE (picker, nullptr);
                chooseKey (*picker, 0); // C: the key in force, set without a question
            }
            const auto chipBefore = chip();
            ASSERT_EQ (chipBefore, juce::String ("C major ") + c.suffixBefore);
            ASSERT_EQ (stripNames(), juce::StringArray ("Dm7", "G7", "Cmaj7"));
            ASSERT_EQ (numerals(), juce::StringArray ("ii7", "V7", "Imaj7"));

            // KEY, D, "Transpose".
            click (e.toolbar.keyChip);
            auto* picker = openKeyPicker();
            ASSERT_NE (picker, nullptr);
            chooseKey (*picker, 2);
            press (1);
            ASSERT_EQ (stripNames(), juce::StringArray ("Em7", "A7", "Dmaj7"));
            EXPECT_EQ (chip(), "D major ");

            click (e.toolbar.undoButton);
            EXPECT_EQ (stripNames(), juce::StringArray ("Dm7", "G7", "Cmaj7"));
            EXPECT_EQ (chip(), chipBefore);
            EXPECT_EQ (numerals(), juce::StringArray ("ii7", "V7", "Imaj7"));

            click (e.toolbar.redoButton);
            EXPECT_EQ (stripNames(), juce::StringArray ("Em7", "A7", "Dmaj7"));
            EXPECT_EQ (chip(), "D major ");
            EXPECT_EQ (numerals(), juce::StringArray ("ii7", "V7", "Imaj7"));
        }
    }
}

//== Road 5: a pattern recorded from played MIDI, confirmed, played ==============

TEST_F (EditorRoadsTest, aRecordedPatternsRhythmIsHeardWhenTheProgressionPlays)
{
    // Single notes struck on beats 1, 2.5, 3 and 4 of one 4/4 bar: a rhythm no
    // plain chord has.
    const double onsets[] { 0.0, 1.5, 2.0, 3.0 };
    const int played[] { 60, 64, 67, 72 };

    for (const auto product : kProducts)
    {
        SCOPED_TRACE (nameOf (product));
        auto& e = open (product);
        buildInPicker ("C", "maj");
        buildInPicker ("F", "maj");

        // Pattern button: Create Pattern, the pre-count switched off, "Record".
        click (e.toolbar.patternButton);
        auto* create = contentOf<CreatePatternContent> (e.patternWorkflow.getDialog());
        ASSERT_NE (create, nullptr);
        click (*create, create->rowArea (create->rowPreCountY).getCentre().toFloat());
        ASSERT_FALSE (create->preCount);
        press (2); // "Record"
        auto* overlay = e.patternWorkflow.recorder().getOverlay();
        ASSERT_NE (overlay, nullptr);

        // The notes come in through the processor's MIDI input, as from a keyboard.
        host->run (kBlock); // the recording has started in the audio callback
        const auto barStart = host->clock;
        for (size_t i = 0; i < std::size (onsets); ++i)
        {
            const auto at = barStart + (juce::int64) (onsets[i] * (double) kSamplesPerBeat);
            host->send (juce::MidiMessage::noteOn (1, played[i], (juce::uint8) 100), at);
            host->send (juce::MidiMessage::noteOff (1, played[i]), at + kSamplesPerBeat / 4);
        }
        host->runTo (barStart + 4 * kSamplesPerBeat + kSamplesPerBeat / 2);
        deliver();

        // Stopped, if the bar's end has not stopped it, and confirmed.
        if (auto* stillRecording = e.patternWorkflow.recorder().getOverlay())
            click (stillRecording->stopButton);
        ASSERT_TRUE (test::runMessageLoopUntil ([&] { return contentOf<ConfirmPatternContent> (e.patternWorkflow.getDialog()) != nullptr; }));
        press (2); // "Confirm"
        ASSERT_TRUE (e.toolbar.patternButton.active);
        const auto pattern = processor().engine.currentPattern();
        ASSERT_EQ (pattern.notes.size(), std::size (onsets));

        // Play: in each chord's bar the chord is struck in the recorded rhythm.
        click (e.toolbar.playButton);
        const auto start = host->clock;
        host->run (8 * kSamplesPerBeat + kBlock);
        for (int slot = 0; slot < 2; ++slot)
        {
            SCOPED_TRACE ("chord " + std::to_string (slot));
            const auto from = start + slot * 4 * kSamplesPerBeat;
            std::vector<double> heard;
            for (const auto& n : host->notes (1, from, from + 4 * kSamplesPerBeat))
                if (n.on && (heard.empty() || std::abs ((double) (n.sample - from) / (double) kSamplesPerBeat - heard.back()) > 1.0e-6))
                    heard.push_back ((double) (n.sample - from) / (double) kSamplesPerBeat);
            ASSERT_EQ (heard.size(), std::size (onsets)) << ::testing::PrintToString (heard);
            for (size_t i = 0; i < heard.size(); ++i)
                EXPECT_NEAR (heard[i], onsets[i], 1.0 / 16.0) << "onset " << i;
        }
        click (e.toolbar.playButton);
    }
}

} // namespace
} // namespace sorvane
