#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace sorvane
{

/** Short MIDI events handed from one real-time thread to another: lock-free
    for one writer and one reader, with room for `capacity` events allocated
    when the queue is made. An event pushed into a full queue is dropped and
    counted; neither side ever waits, locks or allocates. */
class MidiEventQueue
{
public:
    struct Event
    {
        std::array<juce::uint8, 3> bytes {};
        juce::uint8 size = 0;
        int offset = 0; // sample offset in the writer's cycle
    };

    explicit MidiEventQueue (int capacity)
        // AbstractFifo keeps one slot free to tell full from empty.
        : fifo (capacity + 1), events ((size_t) capacity + 1)
    {
    }

    /** Writer's thread. Channel and system messages of one to three bytes;
        anything longer (system exclusive) is not taken. False when the
        event was not queued. */
    bool push (const juce::uint8* data, int size, int offset) noexcept
    {
        if (size < 1 || size > 3)
            return false;

        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToWrite (1, start1, size1, start2, size2);
        if (size1 + size2 == 0)
        {
            droppedCount.fetch_add (1, std::memory_order_relaxed);
            return false;
        }

        auto& event = events[(size_t) (size1 > 0 ? start1 : start2)];
        event.size = (juce::uint8) size;
        std::copy (data, data + size, event.bytes.begin());
        event.offset = offset;
        fifo.finishedWrite (1);
        return true;
    }

    /** Reader's thread: hands the waiting events to `take`, oldest first,
        while it returns true; an event it refuses stays for the next call. */
    template <typename Take>
    void popWhile (Take&& take) noexcept
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

        int taken = 0;
        for (const auto& [start, size] : { std::pair { start1, size1 }, std::pair { start2, size2 } })
            for (int i = start; i < start + size; ++i, ++taken)
                if (! take (static_cast<const Event&> (events[(size_t) i])))
                {
                    fifo.finishedRead (taken);
                    return;
                }

        fifo.finishedRead (taken);
    }

    /** Empties the queue; only while neither thread uses it. */
    void reset() noexcept { fifo.reset(); }

    /** Events dropped because the queue was full, since it was made. */
    std::uint64_t dropped() const noexcept { return droppedCount.load (std::memory_order_relaxed); }

private:
    juce::AbstractFifo fifo;
    std::vector<Event> events;
    std::atomic<std::uint64_t> droppedCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (MidiEventQueue)
};

} // namespace sorvane
