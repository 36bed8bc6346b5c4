/*
 * Runs a JACK client with one MIDI input and one MIDI output port, and passes events between that
 * client's process cycle and the program's audio callback through two single-writer, single-reader
 * queues. The message thread opens, closes and rejoins the client, while the shutdown callback
 * only sets flags for it to act on. Before a rejoin, keepConnections records the current links,
 * including those of the companion client. After reopening, rejoin moves them into the waiting
 * list, and connectWaiting retries them until their ports exist.
 */
#include "engine/jack/JackMidiPorts.h"

#include <algorithm>
#include <cerrno>

namespace sorvane
{

JackMidiPorts::JackMidiPorts() = default;

JackMidiPorts::JackMidiPorts (std::unique_ptr<JackLibrary> functions) : library (std::move (functions)) {}

JackMidiPorts::~JackMidiPorts() { close(); }

// A second open while a client exists changes nothing, and the loaded library is kept across
// closes.
bool JackMidiPorts::open (const juce::String& clientName)
{
    if (isOpen())
        return true;

    if (library == nullptr)
        library = JackLibrary::load();
    if (library == nullptr)
        return false;

    jack_status_t status {};
    auto* c = library->clientOpen (clientName.toRawUTF8(), JackNoStartServer, &status);
    if (c == nullptr)
        return false;

    auto* in = library->portRegister (c, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    auto* out = library->portRegister (c, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // The process callback receives this object as its argument, so the object must outlive the
    // active client.
    if (in == nullptr || out == nullptr || library->setProcessCallback (c, processCallback, this) != 0)
    {
        library->clientClose (c);
        return false;
    }
    library->onInfoShutdown (c, shutdownCallback, this);

    client = c;
    name = clientName;
    inPort = in;
    outPort = out;
    shutDown = false;
    // What either side sent while the ports were closed is not delivered late.
    incoming.reset();
    outgoing.reset();
    // The queues are emptied before running is set and before activation starts cycles, so neither
    // thread touches them during the reset.
    running = true;
    if (library->activate (c) != 0)
    {
        // shutDown is false at this point, so close deactivates and closes the half-opened client.
        close();
        return false;
    }
    return true;
}

void JackMidiPorts::close()
{
    if (client == nullptr)
        return;

    // Cleared first, so take and giveInto stop using the queues before the client goes away.
    running = false;
    // A client the server shut down is only forgotten: closing it once the
    // server is back reaches memory libjack (jack2) has let go of and
    // crashes, and JUCE's own device leaves its client the same way.
    if (! shutDown.load())
    {
        library->deactivate (client);
        library->clientClose (client);
    }
    client = nullptr;
    inPort = outPort = nullptr;
    // Reset so that serverStopped reports false for a closed client, and also after a later open.
    shutDown = false;
}

void JackMidiPorts::addLinks (std::vector<Link>& links, jack_port_t* port, const juce::String& portName) const
{
    // Each Link is stored as (output, input): if our "out" is connected to "synth:in", the link is
    // {our out name, "synth:in"}.
    const bool output = (library->portFlags (port) & JackPortIsOutput) != 0;
    if (const auto** connections = library->portGetAllConnections (client, port))
    {
        for (auto** c = connections; *c != nullptr; ++c)
        {
            const auto other = juce::String::fromUTF8 (*c);
            links.push_back (output ? Link { portName, other } : Link { other, portName });
        }
        library->free (static_cast<void*> (connections));
    }
}

std::vector<JackMidiPorts::Link> JackMidiPorts::currentLinks() const
{
    std::vector<Link> links;
    for (auto* port : { inPort, outPort })
        addLinks (links, port, juce::String::fromUTF8 (library->portName (port)));

    if (companion.isEmpty())
        return links;

    // The pattern is a regular expression: the name is matched literally.
    juce::String pattern ("^");
    // Every character that is not a letter or digit is escaped, so a companion named "a.b" gives
    // the pattern "^a\.b:", which matches only that client's ports.
    for (const auto character : companion)
        pattern << (juce::CharacterFunctions::isLetterOrDigit (character) ? juce::String::charToString (character)
                                                                          : "\\" + juce::String::charToString (character));
    pattern << ":";
    if (const auto** names = library->getPorts (client, pattern.toRawUTF8(), nullptr, 0))
    {
        for (auto** name = names; *name != nullptr; ++name)
            if (auto* port = library->portByName (client, *name))
                addLinks (links, port, juce::String::fromUTF8 (*name));
        library->free (static_cast<void*> (names));
    }
    return links;
}

void JackMidiPorts::keepConnections()
{
    // While the server is stopped no links can be read, so the previously kept links are left as
    // they are.
    if (! isOpen() || serverStopped())
        return;

    kept = currentLinks();
}

bool JackMidiPorts::reopen()
{
    if (! isOpen())
        return false;

    keepConnections();
    return rejoin();
}

bool JackMidiPorts::rejoin()
{
    const auto clientName = name;
    if (clientName.isEmpty())
        return false;

    close();
    if (! open (clientName))
        return false;

    // Each kept link starts out waiting, and connectWaiting removes those it manages to connect.
    waiting = kept;
    connectWaiting();
    return true;
}

int JackMidiPorts::connectWaiting()
{
    if (! isOpen() || serverStopped())
        return (int) waiting.size();

    // Made, or made already: either way it no longer waits.
    waiting.erase (std::remove_if (waiting.begin(), waiting.end(), [this] (const Link& link)
                   {
                       const auto result = library->connect (client, link.first.toRawUTF8(), link.second.toRawUTF8());
                       return result == 0 || result == EEXIST;
                   }),
                   waiting.end());
    return (int) waiting.size();
}

void JackMidiPorts::take (const juce::MidiBuffer& midi, int numSamples) noexcept
{
    if (! running.load())
        return;

    for (const auto metadata : midi)
        if (metadata.samplePosition < numSamples)
            outgoing.push (metadata.data, metadata.numBytes, juce::jmax (0, metadata.samplePosition));
}

void JackMidiPorts::giveInto (juce::MidiBuffer& midi, int numSamples, int maxBytes) noexcept
{
    if (! running.load() || numSamples <= 0)
        return;

    // Events of two of this client's cycles may meet in one block: times never go back.
    int last = 0;
    incoming.popWhile ([&] (const MidiEventQueue::Event& event)
    {
        // Stops at the first event that would exceed maxBytes; it and the events after it stay
        // queued for the next block.
        if (midi.data.size() + bytesInBuffer (event.size) > maxBytes)
            return false;
        // Offsets are clamped between the previous event's offset and the last sample: with last
        // 100 in a 512-sample block, offset 40 becomes 100 and offset 600 becomes 511.
        last = juce::jlimit (last, numSamples - 1, event.offset);
        midi.addEvent (event.bytes.data(), event.size, last);
        return true;
    });
}

int JackMidiPorts::processCallback (std::uint32_t numFrames, void* self)
{
    static_cast<JackMidiPorts*> (self)->process (numFrames);
    return 0;
}

void JackMidiPorts::shutdownCallback (jack_status_t, const char*, void* self)
{
    // On a thread of libjack's: only flags; the message thread does the rest.
    auto& ports = *static_cast<JackMidiPorts*> (self);
    ports.running = false;
    ports.shutDown = true;
}

void JackMidiPorts::process (std::uint32_t numFrames) noexcept
{
    // Relaxed ordering is enough because only the count itself is read, by cycles().
    cycleCount.fetch_add (1, std::memory_order_relaxed);
    auto& jack = *library;

    if (auto* in = jack.portGetBuffer (inPort, numFrames))
    {
        const auto count = jack.midiGetEventCount (in);
        for (uint32_t i = 0; i < count; ++i)
        {
            jack_midi_event_t event {};
            if (jack.midiEventGet (&event, in, i) == 0)
                incoming.push (event.buffer, (int) event.size, (int) event.time);
        }
    }

    auto* out = jack.portGetBuffer (outPort, numFrames);
    // With zero frames, numFrames - 1 would wrap around, so nothing is written.
    if (out == nullptr || numFrames == 0)
        return;

    jack.midiClearBuffer (out);

    // Events of two of the program's blocks may meet in one cycle: times never go back.
    jack_nframes_t last = 0;
    outgoing.popWhile ([&] (const MidiEventQueue::Event& event)
    {
        // Every event is consumed even when the write fails, and last only advances when the write
        // succeeds.
        const auto frame = juce::jlimit (last, numFrames - 1, (jack_nframes_t) event.offset);
        if (jack.midiEventWrite (out, frame, event.bytes.data(), event.size) == 0)
            last = frame;
        return true;
    });
}

} // namespace sorvane
