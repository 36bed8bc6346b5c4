// The import road at zoom 1, opened through the workflow itself: the import
// choice, Detect Chords (Auto, Fixed with too many chords, monophonic
// material, a file with drums, a piece longer than the chord limit, a meter
// that changes, a tune whose upbeat the file hides), Re-analyze MIDI of a file with drums and
// Harmonize Melody (ready, with drums, and chords where a melody should be),
// over a window of the editor's size; and Detect Chords with the ring its
// Offset field shows when Tab reaches it.

#include "engine/processor/PluginProcessor.h"
#include "gallery/MockWindow.h"
#include "ui/import/DetectChordsContent.h"
#include "ui/import/HarmonizeMelodyContent.h"
#include "ui/import/ImportWorkflow.h"
#include "engine/processor/ImportRuns.h"
#include "ui/look/SorvaneLookAndFeel.h"
#include "ui/look/Theme.h"
#include "ui/support/FindChild.h"
#include "support/MidiFixtures.h"

namespace sorvane::gallery
{
namespace
{

/** A window of the editor's size with its own processor and import road. */
class ImportPicture : public MockWindow
{
public:
    ImportPicture() : processor (Deliverable::plugin), workflow (processor, *this)
    {
        processor.state.keyOverride = KeyInfo { "A", "minor", 1.0 };
    }

    template <typename Content>
    Content* content() const
    {
        return test::contentOf<Content> (workflow.importDialog());
    }

    SorvaneAudioProcessor processor;
    ImportWorkflow workflow;
};

/** Four bars of chords (or of a melody) at 480 ticks per quarter, 96 BPM in 4/4,
    with a kick and a hi-hat on channel 10 when asked. */
juce::File fixture (const juce::String& name, bool chords, int bars = 4, bool drums = false)
{
    test::SmfFile smf;
    auto& track = smf.track();
    track.tempoBpm (0, 96).timeSignature (0, 4, 2);
    const int roots[] = { 57, 53, 48, 55 };
    for (int bar = 0; bar < bars; ++bar)
    {
        const auto start = (juce::uint32) (bar * 1920);
        const int root = roots[bar % 4];
        if (chords)
            track.note (start, start + 1920, root).note (start, start + 1920, root + 4).note (start, start + 1920, root + 7);
        else
            for (int beat = 0; beat < 4; ++beat)
                track.note (start + (juce::uint32) beat * 480, start + (juce::uint32) beat * 480 + 400, root + 12 + beat * 2);
        if (drums)
            for (juce::uint32 eighth = 0; eighth < 8; ++eighth)
                track.note (start + eighth * 240, start + eighth * 240 + 60, eighth % 4 == 0 ? 36 : 42, 100, 10);
    }
    return smf.write (name);
}

const Registration choice { "import", "choice", []
{
    auto picture = std::make_unique<ImportPicture>();
    picture->workflow.importMidiFile (fixture ("gallery-choice.mid", true));
    return picture;
} };

const Registration detectAuto { "detect-chords", "auto", []
{
    auto picture = std::make_unique<ImportPicture>();
    picture->workflow.openDetectChords ({ fixture ("gallery-detect.mid", true), nullptr });
    return picture;
} };

const Registration detectTooMany { "detect-chords", "fixed-too-many", []
{
    auto picture = std::make_unique<ImportPicture>();
    picture->workflow.openDetectChords ({ fixture ("gallery-detect-long.mid", true, 800), nullptr });
    if (auto* content = picture->content<DetectChordsContent>())
    {
        content->autoMode = false;
        content->harmonicRhythmBeats = 0.5f;
        content->ignoreExtensions = true;
        content->tsNum = 7;
        content->tsDen = 8;
        content->updateChordCount();
    }
    return picture;
} };

const Registration detectDrums { "detect-chords", "drums", []
{
    auto picture = std::make_unique<ImportPicture>();
    picture->workflow.openDetectChords ({ fixture ("gallery-detect-drums.mid", true, 4, true), nullptr });
    return picture;
} };

const Registration detectCut { "detect-chords", "longer-than-the-limit", []
{
    auto picture = std::make_unique<ImportPicture>();
    picture->workflow.openDetectChords ({ fixture ("gallery-detect-3100-bars.mid", true, 3100), nullptr });
    return picture;
} };

const Registration detectMonophonic { "detect-chords", "monophonic", []
{
    auto picture = std::make_unique<ImportPicture>();
    picture->workflow.openDetectChords ({ fixture ("gallery-melody.mid", false), nullptr });
    return picture;
} };

const Registration detectMeterChange { "detect-chords", "meter-change", []
{
    // 4/4, then 3/4 from bar 3.
    test::SmfFile smf;
    auto& track = smf.track();
    track.tempoBpm (0, 96).timeSignature (0, 4, 2).timeSignature (3840, 3, 2);
    const juce::uint32 starts[] { 0, 1920, 3840, 5280, 6720 };
    const int roots[] { 57, 53, 55, 48 };
    for (size_t bar = 0; bar < 4; ++bar)
        for (const int step : { 0, 4, 7 })
            track.note (starts[bar], starts[bar + 1], roots[bar] + step);
    auto picture = std::make_unique<ImportPicture>();
    picture->workflow.openDetectChords ({ smf.write ("gallery-detect-meters.mid"), nullptr });
    return picture;
} };

const Registration detectUpbeat { "detect-chords", "hidden-upbeat", []
{
    // A tune whose one-beat upbeat the file writes as the start of a whole bar.
    test::SmfFile smf;
    auto& track = smf.track();
    track.tempoBpm (0, 96).timeSignature (0, 4, 2);
    track.note (0, 480, 79);
    const int roots[] { 0, 5, 7, 0 };
    for (juce::uint32 bar = 0; bar < 4; ++bar)
        for (juce::uint32 beat = 0; beat < 4; ++beat)
        {
            const auto at = (1 + bar * 4 + beat) * 480;
            const int root = roots[bar];
            track.note (at, at + 240, 36 + root, 90, 2);
            for (const int step : { 0, 4, 7 })
                track.note (at + 240, at + 480, 60 + root + step, 90, 3);
            track.note (at, at + 480, 72 + root + (int) (beat % 2) * 4);
        }
    auto picture = std::make_unique<ImportPicture>();
    picture->workflow.openDetectChords ({ smf.write ("gallery-detect-upbeat.mid"), nullptr });
    return picture;
} };

const Registration detectTrimmed { "detect-chords", "silence-trimmed", []
{
    // A bar of silence before the chords: the dialog says it is left out.
    test::SmfFile smf;
    auto& track = smf.track();
    track.tempoBpm (0, 96).timeSignature (0, 4, 2);
    for (juce::uint32 bar = 1; bar < 5; ++bar)
        for (const int note : { 57, 60, 64 })
            track.note (bar * 1920, bar * 1920 + 1920, note);
    auto picture = std::make_unique<ImportPicture>();
    picture->workflow.openDetectChords ({ smf.write ("gallery-detect-trimmed.mid"), nullptr });
    return picture;
} };

const Registration reanalyzeDrums { "reanalyze", "drums", []
{
    auto picture = std::make_unique<ImportPicture>();
    DetectRunSettings settings;
    settings.file = fixture ("gallery-reanalyze-drums.mid", true, 4, true);
    settings.key = { "A", "minor", 1.0 };
    runDetection (picture->processor, settings, false);
    picture->workflow.reanalyzeLastImport();
    return picture;
} };

const Registration harmonizeReady { "harmonize-melody", "ready", []
{
    auto picture = std::make_unique<ImportPicture>();
    picture->workflow.openHarmonizeMelody ({ fixture ("gallery-melody.mid", false), nullptr });
    if (auto* content = picture->content<HarmonizeMelodyContent>())
    {
        content->harmonicRhythmBeats = 2.0f;
        content->updateChordCount();
    }
    return picture;
} };

const Registration harmonizeDrums { "harmonize-melody", "drums", []
{
    auto picture = std::make_unique<ImportPicture>();
    picture->workflow.openHarmonizeMelody ({ fixture ("gallery-melody-drums.mid", false, 4, true), nullptr });
    return picture;
} };

const Registration harmonizePolyphonic { "harmonize-melody", "polyphonic", []
{
    auto picture = std::make_unique<ImportPicture>();
    picture->workflow.openHarmonizeMelody ({ fixture ("gallery-chords.mid", true), nullptr });
    return picture;
} };

/** The picture with the ring Detect Chords paints round its Offset field
    when Tab reaches it: a component off the desktop cannot take the focus
    itself, so the ring is drawn with the ring's own drawing code. */
class OffsetRinged : public juce::Component
{
public:
    explicit OffsetRinged (std::unique_ptr<ImportPicture> shown) : picture (std::move (shown))
    {
        addAndMakeVisible (*picture);
        setSize (picture->getWidth(), picture->getHeight());
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        if (auto* content = picture->content<DetectChordsContent>())
            SorvaneLookAndFeel::drawFocusRing (g, getLocalArea (content, content->offsetEditor.getBounds()).toFloat());
    }

private:
    std::unique_ptr<ImportPicture> picture;
};

const Registration detectOffsetRing { "focus-ring", "detect-chords-offset", []
{
    auto picture = std::make_unique<ImportPicture>();
    picture->workflow.openDetectChords ({ fixture ("gallery-detect-offset.mid", true), nullptr });
    return std::make_unique<OffsetRinged> (std::move (picture));
} };

} // namespace
} // namespace sorvane::gallery
