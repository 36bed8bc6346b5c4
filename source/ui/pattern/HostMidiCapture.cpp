/*
 * Turns the MIDI the processor captured from the host into a Standard MIDI File and hands it to
 * the import workflow. begin starts the processor's capture, pauses Key Trigger Mode and puts up
 * an overlay whose Stop callback runs stop. stop restores the mode, takes the buffer, converts it
 * with capturedMidiFileData, writes it through captureFolder and createCapturedMidiFile, then
 * imports the file or posts a toast on the app state. The overlay pointer is the running flag all
 * three methods test; abandon, also run by the destructor, drops the buffer and overlay without
 * writing.
 */
#include "ui/pattern/HostMidiCapture.h"

#include "ui/import/ImportWorkflow.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sorvane
{

namespace
{
constexpr float kMinBpm = 40.0f, kMaxBpm = 240.0f, kMissingBpm = 120.0f;
constexpr double kMicrosecondsPerMinute = 60000000.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr int kMidiFileFormat = 1;
constexpr int kUuidCharacters = 8;
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kGroupAndOtherBits = 077;

using Event = SorvaneAudioProcessor::CapturedMidiEvent;

// A note-on with velocity 0 counts as a note-off, so it neither sets the trim origin nor lets stop
// treat the capture as holding notes: status 0x91 with data2 0 gives false.
bool isNoteOn (const Event& e) noexcept { return (e.status & 0xf0) == 0x90 && e.data2 > 0; }

/** Note-offs, note-ons and controllers: the three-byte channel messages a
    capture holds. */
bool isChannelMessage (const Event& e) noexcept
{
    // Keeps only three-byte channel messages, so two-byte ones such as a program change (first
    // byte 0xC0, length 2) are left out of the file.
    return e.status >= 0x80 && e.status < 0xf0 && juce::MidiMessage::getMessageLengthFromFirstByte (e.status) == 3;
}

/** A descriptor that closes itself. */
class FileDescriptor
{
public:
    explicit FileDescriptor (int fd) noexcept : handle (fd) {}
    // The source is left at -1 so only one object closes the descriptor; this is what lets
    // openPrivateFolder return it by value.
    FileDescriptor (FileDescriptor&& other) noexcept : handle (std::exchange (other.handle, -1)) {}
    FileDescriptor& operator= (FileDescriptor&&) = delete;
    ~FileDescriptor() { close(); }

    int get() const noexcept { return handle; }
    bool valid() const noexcept { return handle >= 0; }

    // Reports whether ::close succeeded, so a failed close counts as a failed write; the handle
    // becomes -1 even on failure so the destructor never closes it twice.
    bool close() noexcept
    {
        if (handle < 0)
            return true;
        const bool ok = ::close (handle) == 0;
        handle = -1;
        return ok;
    }

private:
    int handle;
    JUCE_DECLARE_NON_COPYABLE (FileDescriptor)
};

/** Opens `folder` itself (never a link put in its place) and checks that it
    belongs to this user; closes it to group and others when needed. */
FileDescriptor openPrivateFolder (const juce::File& folder)
{
    // O_NOFOLLOW makes the open fail on a link at that name and O_DIRECTORY on anything that is
    // not a folder.
    FileDescriptor fd (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (! fd.valid())
        return FileDescriptor (-1);

    struct stat info {};
    // The checks read the opened descriptor, so they apply to the very folder that was opened, not
    // to whatever the path names later.
    if (::fstat (fd.get(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::getuid())
        return FileDescriptor (-1);
    // Mode 0755 gives 0755 & 077 = 055, nonzero, so the folder is set to 0700; a folder already
    // 0700 is left as it is.
    if ((info.st_mode & kGroupAndOtherBits) != 0 && ::fchmod (fd.get(), kPrivateFolderMode) != 0)
        return FileDescriptor (-1);
    return fd;
}

bool writeAll (int fd, const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    size_t left = data.getSize();
    while (left > 0)
    {
        // A write may take fewer bytes than asked, hence the loop; EINTR is retried, and a zero
        // result counts as failure so the loop cannot spin.
        const auto written = ::write (fd, bytes, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        left -= (size_t) written;
    }
    return true;
}
} // namespace

//== The file ===================================================================

juce::MemoryBlock capturedMidiFileData (const std::vector<Event>& events, float bpm, double sampleRate, bool autoTrim)
{
    // Clamping first keeps the division below away from zero: 0 bpm becomes 40, 300 becomes 240.
    const float tempo = juce::jlimit (kMinBpm, kMaxBpm, bpm);
    const double samplesPerBeat = sampleRate * kSecondsPerMinute / tempo;
    // At 48000 Hz and 120 bpm, samplesPerBeat is 24000 and ticksPerSample 480 / 24000 = 0.02, so
    // sample 36000 lands on tick 720, one and a half beats in.
    const double ticksPerSample = samplesPerBeat > 0.0 ? kCapturedTicksPerQuarter / samplesPerBeat : 0.0;

    // With no note-on in the events, the origin stays 0 even when autoTrim is set.
    juce::int64 origin = 0;
    if (autoTrim)
        if (const auto first = std::find_if (events.begin(), events.end(), isNoteOn); first != events.end())
            origin = first->sample;

    juce::MidiMessageSequence sequence;
    // Microseconds per quarter note: 120 bpm gives 500000.
    sequence.addEvent (juce::MidiMessage::tempoMetaEvent ((int) (kMicrosecondsPerMinute / tempo)), 0.0);
    for (const auto& e : events)
        if (e.sample >= origin && isChannelMessage (e))
            sequence.addEvent (juce::MidiMessage (e.status, e.data1, e.data2, (double) (e.sample - origin) * ticksPerSample));
    sequence.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (kCapturedTicksPerQuarter);
    file.addTrack (sequence);

    juce::MemoryOutputStream out;
    file.writeTo (out, kMidiFileFormat);
    return out.getMemoryBlock();
}

std::optional<juce::File> captureFolder()
{
    // The user id in the name gives each user a separate folder inside the shared temporary
    // folder.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("sorvane-" + juce::String ((juce::int64) ::getuid()));

    // Made with no rights for anyone else; an existing name is checked on opening.
    if (::mkdir (folder.getFullPathName().toRawUTF8(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return std::nullopt;
    // An existing folder passes only if openPrivateFolder accepts it; the descriptor is used for
    // the check alone and closes at once.
    if (! openPrivateFolder (folder).valid())
        return std::nullopt;
    return folder;
}

std::optional<juce::File> createCapturedMidiFile (const juce::File& folder, const juce::MemoryBlock& data)
{
    // The folder is opened again so that openat creates the file relative to the folder just
    // checked.
    const auto dir = openPrivateFolder (folder);
    if (! dir.valid())
        return std::nullopt;

    // O_EXCL below makes a name clash fail rather than overwrite; there is no retry with another
    // name.
    const auto name = "sorvane_captured_" + juce::Uuid().toString().substring (0, kUuidCharacters) + ".mid";
    FileDescriptor fd (::openat (dir.get(), name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 kPrivateFileMode));
    if (! fd.valid())
        return std::nullopt;

    const bool written = writeAll (fd.get(), data);
    // The close runs even after a failed write, and either failure removes the file.
    if (! fd.close() || ! written)
    {
        ::unlinkat (dir.get(), name.toRawUTF8(), 0);
        return std::nullopt;
    }
    return folder.getChildFile (name);
}

//== The capture ================================================================

HostMidiCapture::HostMidiCapture (SorvaneAudioProcessor& p, juce::Component& host, ImportWorkflow& workflow)
    : processor (p), overlayHost (host), importWorkflow (workflow)
{
}

HostMidiCapture::~HostMidiCapture()
{
    // Ends a running capture so the overlay, whose Stop callback holds this pointer, goes first.
    abandon();
}

bool HostMidiCapture::begin()
{
    // A second begin while the overlay exists returns false without restarting the processor's
    // capture.
    if (overlay != nullptr)
        return false;

    processor.startCapture();

    keyTrigger.begin (processor.state);

    overlay = CaptureOverlay::cover (overlayHost, [this] { stop(); });
    return true;
}

void HostMidiCapture::stop()
{
    if (overlay == nullptr)
        return;

    auto& state = processor.state;
    // Key Trigger Mode is restored before anything can fail, so every return below leaves it
    // restored.
    keyTrigger.end (state);

    auto captured = processor.takeCapture();
    overlay.reset();

    // Only note-ons count: a capture of controllers or note-offs alone gives "No MIDI captured".
    if (std::none_of (captured.begin(), captured.end(), isNoteOn))
    {
        state.pendingToast = kNoMidiCapturedToast;
        state.pendingToastIsError = true;
        state.sendChangeMessage();
        return;
    }

    // A buffer that reached capacity is taken as truncated; this is read before captured is
    // cleared below.
    const bool truncated = captured.size() >= (size_t) SorvaneAudioProcessor::kCaptureCapacity;
    const auto* tempo = processor.parameters.getRawParameterValue (ParamIDs::tempo);
    const float bpm = tempo != nullptr ? tempo->load() : kMissingBpm;
    const auto data = capturedMidiFileData (captured, bpm, processor.getSampleRate(), state.autoTrimImportSilence);
    // Releases the events' memory before the file is written.
    captured = {};

    const auto folder = captureFolder();
    const auto file = folder.has_value() ? createCapturedMidiFile (*folder, data) : std::nullopt;
    if (! file.has_value())
    {
        state.pendingToast = kCaptureWriteFailedToast;
        state.pendingToastIsError = true;
        state.sendChangeMessage();
        return;
    }

    // The truncation toast is posted and the import still runs.
    if (truncated)
    {
        state.pendingToast = kCaptureTruncatedToast;
        state.pendingToastIsError = true;
        state.sendChangeMessage();
    }
    importWorkflow.importCapturedFile (*file);
}

void HostMidiCapture::abandon()
{
    if (overlay == nullptr)
        return;

    processor.takeCapture(); // released here
    // forget, not end: Key Trigger Mode stays off if the capture switched it off.
    keyTrigger.forget();
    overlay.reset();
}

} // namespace sorvane
