#pragma once

#include <cstdint>

namespace sorvane
{

/** Tells when a JACK client that should be running has not been run for a
    while. libjack keeps one table of the clients' wake-up signals per process:
    when a client of this process opens just as a client elsewhere closes, it
    can be handed the signal of the closed one and then waits for ever, and
    with it the whole graph (audio included). Opening it again mends it, so
    the program does that, a few times at most, until its cycles run again. */
class JackStallWatch
{
public:
    static constexpr double kStallSeconds = 3.0;
    static constexpr int kMaxReopens = 3;

    /** Starts watching from a client just opened. */
    void restart (std::uint64_t cycles, double nowSeconds) noexcept
    {
        lastCycles = cycles;
        lastProgress = nowSeconds;
    }

    /** Called now and then with the client's cycle count: true when the
        client should be opened again (the caller does, then calls restart). */
    bool shouldReopen (std::uint64_t cycles, double nowSeconds) noexcept
    {
        if (cycles != lastCycles)
        {
            lastCycles = cycles;
            lastProgress = nowSeconds;
            reopens = 0;
            return false;
        }
        if (nowSeconds - lastProgress < kStallSeconds || reopens >= kMaxReopens)
            return false;
        ++reopens;
        return true;
    }

private:
    std::uint64_t lastCycles = 0;
    double lastProgress = 0.0;
    int reopens = 0;
};

} // namespace sorvane
