#pragma once

// Capture of the MIDI a host sends to the plug-in: started from the toolbar,
// shown by a CaptureOverlay, and on Stop written to a one-track Standard MIDI
// File that goes down the import road. Message thread only; the audio thread
// fills the processor's capture buffer meanwhile.

#include "engine/processor/PluginProcessor.h"
#include "ui/pattern/CaptureOverlay.h"
#include "ui/pattern/KeyTriggerPause.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace sorvane
{

class ImportWorkflow;

/** Toasts of a capture's end. */
inline constexpr const char* kNoMidiCapturedToast = "No MIDI captured";
inline constexpr const char* kCaptureWriteFailedToast = "Couldn't write captured MIDI";
inline constexpr const char* kCaptureTruncatedToast = "Capture truncated";

/** Resolution of a captured file, in ticks per quarter note. */
constexpr int kCapturedTicksPerQuarter = 480;

/** The captured events as a Standard MIDI File (format 1, one track, 480
    ticks per quarter): a set-tempo event for `bpm` (40..240) at tick 0, then
    every event from the origin on at its time in ticks, with note-offs
    matched. The origin is the first note-on when `autoTrim` is set, else the
    capture's start; events before it are left out. A sample rate of 0 puts
    every event on tick 0. */
juce::MemoryBlock capturedMidiFileData (const std::vector<SorvaneAudioProcessor::CapturedMidiEvent>& events,
                                        float bpm, double sampleRate, bool autoTrim);

/** The folder captured files go into: "sorvane-<user id>" in the temporary
    folder, made on first use for this user alone (mode 0700). None when that
    name is taken by anything else: a file, a link, or a folder of another
    user. */
std::optional<juce::File> captureFolder();

/** Creates "sorvane_captured_" + 8 hexadecimal digits + ".mid" in `folder`
    (which must be a folder only this user can write to), never opening an
    existing file or following a link, and writes `data` into it. None when
    that fails; a partly written file is removed. */
std::optional<juce::File> createCapturedMidiFile (const juce::File& folder, const juce::MemoryBlock& data);

/** Captures the MIDI the host sends, for one editor. While it runs, a
    CaptureOverlay covers `overlayHost` (the editor) and Key Trigger Mode is
    off. A host capture and a pattern recording share the processor's
    capture buffer: the editor starts one only while the other is not
    running. The overlay's Stop button calls back into this object: the
    destructor abandons a running capture. Message thread only. */
class HostMidiCapture
{
public:
    HostMidiCapture (SorvaneAudioProcessor& processor, juce::Component& overlayHost, ImportWorkflow& importWorkflow);
    ~HostMidiCapture();

    /** Starts capturing and covers the editor with the overlay; Key Trigger
        Mode is switched off meanwhile. False (nothing done) while a capture
        runs. */
    bool begin();

    /** The Stop button: ends the capture, removes the overlay, restores Key
        Trigger Mode, then writes the captured MIDI into a new file of the
        capture folder and imports it. Nothing captured: "No MIDI captured";
        the file cannot be written: "Couldn't write captured MIDI" and no
        import; the buffer filled up: "Capture truncated" with the import.
        Nothing when no capture runs. */
    void stop();

    /** The editor closing: ends a running capture without writing or
        importing anything and deletes its overlay; Key Trigger Mode stays
        as the capture left it. Nothing when no capture runs. */
    void abandon();

    bool isRunning() const noexcept { return overlay != nullptr; }
    CaptureOverlay* getOverlay() const noexcept { return overlay.get(); }

private:
    SorvaneAudioProcessor& processor;
    juce::Component& overlayHost;
    ImportWorkflow& importWorkflow;
    std::unique_ptr<CaptureOverlay> overlay;
    KeyTriggerPause keyTrigger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostMidiCapture)
};

} // namespace sorvane
