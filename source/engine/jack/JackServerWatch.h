#pragma once

namespace sorvane
{

/** Follows whether the program's JACK audio runs, from the message thread:
    says once when it stops (the server stopped or threw the program out),
    then asks for a try to join again every kRetrySeconds until it runs
    again, and says once that it runs again. Audio that never ran is left alone, and choosing another kind of
    device ends the watch. */
class JackServerWatch
{
public:
    static constexpr double kRetrySeconds = 1.0;

    enum class Step
    {
        none,
        tellStopped, // say the audio device stopped
        rejoin,      // try to join the server again
        tellBack     // say the audio device runs again
    };

    /** Called now and then: whether JACK is the chosen kind of device, and
        whether its audio (and the program's MIDI client) runs now. */
    Step next (bool jackChosen, bool running, double nowSeconds) noexcept
    {
        return next (jackChosen, running, running, nowSeconds);
    }

    /** The same, told apart: `running` that the audio and the MIDI client
        both run, `audioRuns` the audio alone. The MIDI client thrown out
        while the audio runs is joined again unannounced; the stop is told
        once the audio has stopped too (the MIDI client may learn first that
        the server went). */
    Step next (bool jackChosen, bool running, bool audioRuns, double nowSeconds) noexcept
    {
        if (! jackChosen)
        {
            state = State::idle;
            told = false;
            return Step::none;
        }
        if (running)
        {
            const bool back = state == State::lost && told;
            state = State::joined;
            told = false;
            return back ? Step::tellBack : Step::none;
        }
        if (state == State::joined)
        {
            state = State::lost;
            lastTry = nowSeconds;
        }
        else if (state != State::lost)
            return Step::none;
        if (! told && ! audioRuns)
        {
            told = true;
            return Step::tellStopped;
        }
        if (nowSeconds - lastTry >= kRetrySeconds)
        {
            lastTry = nowSeconds;
            return Step::rejoin;
        }
        return Step::none;
    }

    bool isLost() const noexcept { return state == State::lost; }

private:
    enum class State
    {
        idle,
        joined,
        lost
    };

    State state = State::idle;
    bool told = false;
    double lastTry = 0.0;
};

} // namespace sorvane
