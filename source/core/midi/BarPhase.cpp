#include "core/midi/BarPhase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvane
{

namespace
{
    constexpr double kStepQuarters = 0.5;       // candidate phases: every eighth of the bar
    constexpr double kGridTolerance = 1.0 / 16; // of a quarter: a note this near a step is on it
    constexpr int kMaxSteps = 64;               // longer bars are not searched

    // What an onset tells of a downbeat: any onset a little, the bass's
    // more, a new bass pitch (a new harmony) most, and the last harmony's
    // start as much again, as a piece ends on a downbeat.
    constexpr double kOnsetWeight = 0.5;
    constexpr double kBassWeight = 1.5;
    constexpr double kBassChangeWeight = 4.0;
    constexpr double kLastHarmonyWeight = 4.0;
    // A struck note is the bass when nothing lower is held into it and it lies
    // no more than a sixth above the lowest note of the bar before it.
    constexpr int kBassRegister = 9;

    // How strongly each place of a bar is heard as an accent.
    constexpr double kDownbeat = 1.0, kMiddle = 0.5, kBeat = 0.35, kOffbeat = 0.1;
    // Another phase must explain the onsets clearly better than the file's bars.
    constexpr double kRequiredRatio = 1.1;

    struct Onset
    {
        double quarters = 0.0; // from the first note
        int lowest = 128;      // the lowest note struck here
    };

    std::vector<double> accents (TimeSignature meter, int steps)
    {
        const bool compound = meter.denominator == 8 && meter.numerator % 3 == 0 && meter.numerator > 3;
        const int beatSteps = compound ? 3 : std::max (1, (int) std::lround (4.0 / meter.denominator / kStepQuarters));
        std::vector<double> accent ((size_t) steps, kOffbeat);
        const int beats = steps / beatSteps;
        for (int b = 0; b < beats; ++b)
            accent[(size_t) (b * beatSteps)] = kBeat;
        if (beats >= 2 && beats % 2 == 0)
            accent[(size_t) (steps / 2)] = kMiddle;
        accent[0] = kDownbeat;
        return accent;
    }
} // namespace

double musicBarOffsetQuarters (const std::vector<ImportedNote>& notes, int ticksPerQuarter, TimeSignature meter,
                               double barOriginTick)
{
    if (ticksPerQuarter <= 0 || meter.numerator < 1 || meter.denominator < 1 || ! std::isfinite (barOriginTick))
        return 0.0;
    const double bar = quarterNotesPerBar (meter.numerator, meter.denominator);
    const int steps = (int) std::lround (bar / kStepQuarters);
    if (steps < 2 || steps > kMaxSteps || std::abs (steps * kStepQuarters - bar) > 1e-9)
        return 0.0;

    std::vector<ImportedNote> pitched;
    pitched.reserve (notes.size());
    for (const auto& note : notes)
        if (! isDrumNote (note) && std::isfinite (note.start) && std::isfinite (note.end) && note.end > note.start)
            pitched.push_back (note);
    if (pitched.empty())
        return 0.0;
    std::stable_sort (pitched.begin(), pitched.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });

    // A file that starts inside its first bar shows its upbeat itself.
    const double tpq = ticksPerQuarter;
    const double first = pitched.front().start;
    const double intoBar = std::fmod ((first - barOriginTick) / tpq, bar);
    const double phase = intoBar < 0.0 ? intoBar + bar : intoBar;
    if (phase > kGridTolerance && bar - phase > kGridTolerance)
        return 0.0;

    // The onsets on the eighth grid from the first note, each with its lowest note.
    std::vector<Onset> onsets;
    for (const auto& note : pitched)
    {
        const double at = (note.start - first) / tpq;
        const double step = std::round (at / kStepQuarters);
        if (std::abs (at - step * kStepQuarters) > kGridTolerance)
            continue;
        const double quarters = step * kStepQuarters;
        if (onsets.empty() || onsets.back().quarters != quarters)
            onsets.push_back ({ quarters, 128 });
        onsets.back().lowest = std::min (onsets.back().lowest, note.note);
    }

    const auto stepOf = [steps] (double quarters)
    { return (size_t) (std::llround (quarters / kStepQuarters) % steps); };
    std::vector<double> weight ((size_t) steps, 0.0);
    int lastBass = -1;
    double lastChange = -1.0;
    size_t next = 0;                 // the first pitched note not yet struck
    std::vector<ImportedNote> recent; // struck within the bar before this onset
    const double slack = kGridTolerance * tpq;
    for (const auto& onset : onsets)
    {
        const double tick = first + onset.quarters * tpq;
        while (next < pitched.size() && pitched[next].start < tick - slack)
            recent.push_back (pitched[next++]);
        // Notes struck more than a bar ago count only while they are held.
        recent.erase (std::remove_if (recent.begin(), recent.end(), [&] (const auto& n)
                                      { return n.start < tick - bar * tpq && n.end <= tick + slack; }),
                      recent.end());

        bool bass = true;
        for (const auto& n : recent)
        {
            const bool held = n.end > tick + slack && n.note < onset.lowest;
            const bool inBar = n.start >= tick - bar * tpq && n.note + kBassRegister < onset.lowest;
            if (held || inBar)
            {
                bass = false;
                break;
            }
        }

        const auto step = stepOf (onset.quarters);
        weight[step] += kOnsetWeight;
        if (! bass)
            continue;
        weight[step] += kBassWeight;
        if (onset.lowest % 12 != lastBass)
        {
            if (lastBass >= 0)
                weight[step] += kBassChangeWeight;
            lastBass = onset.lowest % 12;
            lastChange = onset.quarters;
        }
    }
    if (lastChange >= 0.0)
        weight[stepOf (lastChange)] += kLastHarmonyWeight;

    // How well the bars starting at each step would account for the onsets.
    const auto accent = accents (meter, steps);
    std::vector<double> fit ((size_t) steps, 0.0);
    for (int p = 0; p < steps; ++p)
        for (int s = 0; s < steps; ++s)
            fit[(size_t) p] += weight[(size_t) s] * accent[(size_t) ((s - p + steps) % steps)];

    // An upbeat is a line, the band entering on the downbeat, though a bass
    // may sound under its first note to lead in (the dominant's root): the
    // bars may start only where, after that, no two notes have sounded
    // together yet (a bass that anticipates the next chord on an off-beat
    // makes no upbeat, nor does a band's opening chord). Where the opening's
    // line first meets another note.
    const auto struckFirst = std::count_if (pitched.begin(), pitched.end(),
                                            [&] (const auto& note) { return note.start <= first + slack; });
    const bool leadInBass = struckFirst <= 2;
    double lineEnd = std::numeric_limits<double>::infinity();
    double heldTo = first;
    for (const auto& note : pitched)
    {
        if ((! leadInBass || note.start > first + slack) && note.start < heldTo - slack)
        {
            lineEnd = note.start;
            break;
        }
        heldTo = std::max (heldTo, note.end);
    }

    size_t best = 0;
    for (size_t p = 1; p < fit.size(); ++p)
        if (first + (double) p * kStepQuarters * tpq <= lineEnd + slack && fit[p] > fit[best])
            best = p;
    if (best == 0 || fit[best] < fit[0] * kRequiredRatio)
        return 0.0;
    return (double) best * kStepQuarters;
}

} // namespace sorvane
