#pragma once

#include "core/document/PatternRecords.h"
#include "core/theory/MusicTheory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace sorvane
{

/** The content of the "Confirm Pattern" dialog: a preview button, up to two
    warnings about the notes played, the Strict Mode check box and a hint.
    412 wide, 132 high plus 32 per warning. While the preview plays, the
    content asks `isPreviewing` every 50 ms and returns to its play state once
    the replay has ended. Message thread only. */
class ConfirmPatternContent : public juce::Component,
                             private juce::Timer
{
public:
    struct Warnings
    {
        juce::String exclusion; // notes left out that were not chord tones
        juce::String unplayed;  // chord tones never played
    };

    /** The warnings for a recording over `referenceChord` (the progression's
        first chord with a root; none when there is none). */
    static Warnings warningsFor (const CapturedPattern& pattern, const std::optional<Chord>& referenceChord, bool openVoicing);

    ConfirmPatternContent (Warnings warnings, bool strict);
    ~ConfirmPatternContent() override;

    /** The preview button: called with the state wanted (true = play). */
    std::function<void (bool)> onPreviewToggled;

    /** Whether the replay still runs. */
    std::function<bool()> isPreviewing;

    /** Shows the preview button in its stop (true) or play state, and polls
        `isPreviewing` while it shows stop. */
    void setPreviewing (bool on);

    bool getPreviewing() const noexcept { return previewing; }
    bool getStrictMode() const noexcept { return strictMode; }
    const juce::String& getExclusionWarning() const noexcept { return exclusionWarning; }
    const juce::String& getUnplayedWarning() const noexcept { return unplayedWarning; }

    int warningCount() const noexcept;
    static juce::Rectangle<int> previewButtonArea() { return { 0, 0, 40, 40 }; }
    int strictRowY() const noexcept;

    static constexpr int kWidth = 412;
    static constexpr int kBaseHeight = 132;
    static constexpr int kWarningHeight = 32;
    static constexpr int kPollMs = 50;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    bool overPreviewButton (juce::Point<int>) const;
    bool overStrictRow (juce::Point<int>) const;

    juce::String exclusionWarning;
    juce::String unplayedWarning;
    bool previewing = false;
    bool strictMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmPatternContent)
};

} // namespace sorvane
