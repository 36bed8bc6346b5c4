/*
 * Turns a parsed MIDI reading into what the two import runs need. Both runs first pick notes with
 * importedNotes, dropping channel-10 drum notes unless asked for. Detect Chords then drops melody
 * parts in harmonyNotes (via withoutTunes and harmonyGaps), converts the rest to DetectedNote,
 * builds segmentation Params with detectionParams, and passes them to segmentInFileBars. That
 * function splits the music at meter changes, runs MidiSegmentation::segment on each section, fits
 * and joins the chords, and stops at the chord limit while counting barsKept and barsInMusic.
 * Harmonize Melody finds a downbeat and origin, lays one placeholder per window, and converts the
 * notes to beats. The functions share no state.
 */
#include "core/midi/ImportComputations.h"

#include "core/midi/Velocity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace sorvane
{

// Durations are floats summed into a double; an empty list gives 0.
double beatsOf (const std::vector<Chord>& chords)
{
    double beats = 0.0;
    for (const auto& chord : chords)
        beats += chord.duration;
    return beats;
}

// With drums the reading's notes come back whole; without them the filter keeps the remaining
// notes in their original order.
std::vector<ImportedNote> importedNotes (const MidiImportReading& reading, bool includeDrums)
{
    if (includeDrums)
        return reading.notes;
    std::vector<ImportedNote> notes;
    notes.reserve (reading.notes.size());
    std::copy_if (reading.notes.begin(), reading.notes.end(), std::back_inserter (notes),
                  [] (const ImportedNote& note) { return ! isDrumNote (note); });
    return notes;
}

namespace
{
/** A bar of the reading's meter (4/4 when it has none), in ticks. */
double barTicksOf (const MidiImportReading& reading)
{
    const auto meter = reading.meter.value_or (TimeSignature {});
    // A meter with a zero or negative part falls back to four quarters. For 6/8 this gives 6 × 4 /
    // 8 = 3 quarters, or 1440 ticks at 480 per quarter.
    const double quarters = meter.numerator > 0 && meter.denominator > 0 ? meter.numerator * 4.0 / meter.denominator : 4.0;
    // A negative resolution clamps to 0, which gives a bar of 0 ticks, and harmonyGaps then finds
    // no gaps.
    return quarters * std::max (0, reading.ticksPerQuarter);
}

/** The stretches of a bar or more, from the first note on, in which no note
    of the parts other than `tunes` sounds. */
std::vector<std::pair<double, double>> harmonyGaps (const std::vector<ImportedNote>& notes, const std::set<std::pair<int, int>>& tunes,
                                                    double barTicks)
{
    std::vector<std::pair<double, double>> sounding;
    // The first start and last end are taken over every note, tune notes included, so a gap never
    // reaches past the music itself.
    double first = std::numeric_limits<double>::max(), last = std::numeric_limits<double>::lowest();
    for (const auto& note : notes)
    {
        first = std::min (first, note.start);
        last = std::max (last, note.end);
        if (tunes.count ({ note.track, note.channel }) == 0)
            sounding.emplace_back (note.start, note.end);
    }
    std::vector<std::pair<double, double>> gaps;
    // Checked after the loop because, with no notes, first would still hold the largest double.
    if (barTicks <= 0.0 || notes.empty())
        return gaps;
    std::sort (sounding.begin(), sounding.end());
    double from = first;
    // Spans are sorted by start. `from` is the furthest end seen so far, so overlapping notes
    // merge. With bars of 1920 ticks, from = 0 and a next start of 2000 give the gap (0, 2000).
    for (const auto& [start, end] : sounding)
    {
        if (start - from >= barTicks)
            gaps.emplace_back (from, start);
        from = std::max (from, end);
    }
    // The trailing stretch after the last harmony note counts too, up to the end of the last note
    // of any part.
    if (last - from >= barTicks)
        gaps.emplace_back (from, last);
    return gaps;
}

/** The notes without the melody lines heard over the harmony (see
    harmonyNotes); drums play no part in telling them. */
std::vector<ImportedNote> withoutTunes (const MidiImportReading& reading, std::vector<ImportedNote> notes)
{
    // One part per track and channel. spans is never empty, so meanPitch never divides by zero.
    struct Part
    {
        std::vector<std::pair<double, double>> spans;
        double pitchSum = 0.0;
        bool chords = false;
        double meanPitch() const { return pitchSum / (double) spans.size(); }
    };
    std::map<std::pair<int, int>, Part> parts;
    for (const auto& note : notes)
    {
        // operator[] creates the part on its first note.
        auto& part = parts[{ note.track, note.channel }];
        part.spans.emplace_back (note.start, note.end);
        part.pitchSum += note.note;
    }
    // With a single part there is no harmony for a tune to lie over.
    if (parts.size() < 2)
        return notes;

    // Two notes of one part count as sounding together past a thirty-second.
    const double ticksPerQuarter = reading.ticksPerQuarter > 0 ? reading.ticksPerQuarter : 0.0;
    double chordPitchSum = 0.0;
    size_t chordNotes = 0;
    for (auto& [id, part] : parts)
    {
        auto spans = part.spans;
        std::sort (spans.begin(), spans.end());
        double runningEnd = spans.front().second;
        for (size_t i = 1; i < spans.size() && ! part.chords; ++i)
        {
            // A part plays chords only when the running end passes the next start by more than a
            // thirty-second. At 480 ticks that is 60: an end at 500 over a start at 460 is legato
            // (440 < 460); an end at 600 is a chord. The loop stops at the first such overlap.
            part.chords = runningEnd - ticksPerQuarter / 8.0 > spans[i].first;
            runningEnd = std::max (runningEnd, spans[i].second);
        }
        if (part.chords)
        {
            // The chord pitch is the mean over every note of all chord parts, so parts with more
            // notes weigh more.
            chordPitchSum += part.pitchSum;
            chordNotes += part.spans.size();
        }
    }
    if (chordNotes == 0)
        return notes;

    const double chordPitch = chordPitchSum / (double) chordNotes;
    std::set<std::pair<int, int>> tunes;
    for (const auto& [id, part] : parts)
        if (! part.chords && part.meanPitch() > chordPitch)
            tunes.insert (id);

    // Where the parts that carry the harmony rest for a bar or more, the tune
    // alone sounds: there it is the harmony heard, not a silence.
    const auto gaps = harmonyGaps (notes, tunes, barTicksOf (reading));
    const auto inGap = [&gaps] (const ImportedNote& note)
    {
        // A note is in a gap by its start alone, in a half-open span.
        return std::any_of (gaps.begin(), gaps.end(), [&note] (const auto& gap) { return note.start >= gap.first && note.start < gap.second; });
    };
    // Erase-remove keeps the remaining notes in their order.
    notes.erase (std::remove_if (notes.begin(), notes.end(),
                                 [&] (const ImportedNote& note) { return tunes.count ({ note.track, note.channel }) > 0 && ! inGap (note); }),
                 notes.end());
    return notes;
}
} // namespace

std::vector<ImportedNote> harmonyNotes (const MidiImportReading& reading, bool includeDrums)
{
    // Drums are kept out of the tune test, so they never count as a part. When included, they are
    // appended after the harmony notes, so the result is not ordered by start.
    auto notes = withoutTunes (reading, importedNotes (reading, false));
    if (includeDrums)
        std::copy_if (reading.notes.begin(), reading.notes.end(), std::back_inserter (notes), isDrumNote);
    return notes;
}

int drumNoteCount (const MidiImportReading& reading)
{
    return (int) std::count_if (reading.notes.begin(), reading.notes.end(), isDrumNote);
}

juce::String groupedNumber (int n)
{
    // Widening to int64 before abs keeps the lowest int from overflowing.
    auto text = juce::String (std::abs ((juce::int64) n));
    // Commas go in from the right in steps of three. "1234567" becomes "1234,567" at i = 4, then
    // "1,234,567" at i = 1; stopping at i > 0 avoids a leading comma.
    for (int i = text.length() - 3; i > 0; i -= 3)
        text = text.substring (0, i) + "," + text.substring (i);
    // The sign is added after grouping so it never takes part in the count of digits.
    return n < 0 ? "-" + text : text;
}

juce::String cutNotice (int chordsKept, int barsKept, int barsInMusic)
{
    // Nothing was cut when the kept bars reach the music's bars.
    if (barsKept >= barsInMusic)
        return {};
    const auto number = groupedNumber;
    // "chord" is used only for a count of exactly 1.
    return "first " + number (chordsKept) + (chordsKept == 1 ? " chord" : " chords") + " kept: bars 1"
         + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")) + number (barsKept) + " of " + number (barsInMusic);
}

std::vector<MidiSegmentation::DetectedNote> detectedNotesOf (const std::vector<ImportedNote>& notes)
{
    std::vector<MidiSegmentation::DetectedNote> detected;
    detected.reserve (notes.size());
    // Fields are filled in the order note, start, end.
    for (const auto& note : notes)
        detected.push_back ({ note.note, note.start, note.end });
    return detected;
}

//== Detect Chords ==============================================================

namespace
{
bool sameChordSound (const Chord& a, const Chord& b)
{
    // A rest never matches anything, not even another rest, so rests are never joined or tied.
    return ! a.isRest() && a.display == b.display && a.inversion == b.inversion && a.bass == b.bass;
}

/** Whether a note of `notes` is struck within a thirty-second of `tick`. */
bool noteStruckAt (const std::vector<MidiSegmentation::DetectedNote>& notes, double tick, double tolerance)
{
    // The tolerance is applied on both sides of the tick.
    return std::any_of (notes.begin(), notes.end(),
                        [tick, tolerance] (const MidiSegmentation::DetectedNote& n) { return std::abs (n.startTick - tick) <= tolerance; });
}

Chord restOf (double beats)
{
    Chord rest;
    // Each rest gets a fresh id.
    rest.id = juce::Uuid();
    rest.duration = (float) beats;
    return rest;
}

/** Makes `chords` last exactly `beats`: a rest after them, or the last ones shortened. */
void fitToLength (std::vector<Chord>& chords, double beats)
{
    constexpr double kEpsilon = 1.0e-6;
    double total = beatsOf (chords);
    // Over-length chords are trimmed from the end. With durations 4, 4, 2 and beats 9, the last
    // chord shrinks to 1. With beats 7, the 2 is dropped (it is not longer than the excess of 3),
    // and the second 4 shrinks to 3.
    while (! chords.empty() && total > beats + kEpsilon)
    {
        const double over = total - beats;
        if (chords.back().duration > over + kEpsilon)
        {
            chords.back().duration = (float) (chords.back().duration - over);
            total = beats;
        }
        else
        {
            total -= chords.back().duration;
            chords.pop_back();
        }
    }
    // A short total, including an empty list, is padded with a single rest.
    if (total < beats - kEpsilon)
        chords.push_back (restOf (beats - total));
}

/** Equal neighbours inside one bar longer than a whole note become one
    chord when together they last a dotted whole or a double whole note, as
    the strip's cards can: the segmentation joins them up to a whole note,
    so a 12/8 bar of one harmony would show as two halves. `firstBarLine` is
    where a bar begins, in beats from the first chord. */
void joinHeldHarmonies (std::vector<Chord>& chords, double firstBarLine, double barBeats)
{
    constexpr double kEpsilon = 1.0e-6;
    // Bars of a whole note or less hold nothing to join.
    if (barBeats <= 4.0 + kEpsilon || chords.size() < 2)
        return;

    // The epsilon puts a beat that lies on a bar line into the bar that starts there.
    const auto barOf = [&] (double beat) { return std::floor ((beat - firstBarLine) / barBeats + kEpsilon); };
    std::vector<Chord> joined;
    joined.reserve (chords.size());
    double at = 0.0; // where the chord being looked at begins
    for (auto& chord : chords)
    {
        if (! joined.empty())
        {
            auto& last = joined.back();
            const double together = (double) last.duration + chord.duration;
            // Only a combined 6 or 8 beats joins. In a 12/8 bar of 6 quarters, two equal 3-beat
            // halves become one 6-beat chord.
            const bool fills = std::abs (together - 6.0) < kEpsilon || std::abs (together - 8.0) < kEpsilon;
            const double start = at - last.duration;
            // The joined chord must end by the close of the bar its first part starts in.
            const bool inOneBar = start + together <= firstBarLine + (barOf (start) + 1.0) * barBeats + kEpsilon;
            if (fills && inOneBar && sameChordSound (last, chord))
            {
                last.duration = (float) together;
                // `at` still advances past the absorbed chord, so it keeps marking where the next
                // chord begins.
                at += chord.duration;
                continue;
            }
        }
        at += chord.duration;
        joined.push_back (std::move (chord));
    }
    chords = std::move (joined);
}

/** Bars of `barBeats` in `beats`, a bar begun counting whole. */
int barsIn (double beats, double barBeats)
{
    // The epsilon keeps rounding noise from adding a bar: 8.0000001 beats in bars of 4 is 2 bars.
    return barBeats > 0.0 ? (int) std::ceil (beats / barBeats - 1.0e-6) : 0;
}
} // namespace

MidiSegmentation::Outcome segmentInFileBars (const std::vector<MidiSegmentation::DetectedNote>& notes,
                                             const MidiSegmentation::Params& params,
                                             const std::vector<MeterChange>& meterChanges)
{
    std::vector<MeterChange> changes;
    // Only changes strictly between the bar origin and the end, with positive meter parts, make
    // sections. They are used in the order given.
    for (const auto& change : meterChanges)
        if (change.tick > params.barOriginTick && change.tick < params.endTick && change.meter.numerator > 0
            && change.meter.denominator > 0)
            changes.push_back (change);
    // A chord length of zero means automatic mode, and only that mode joins held harmonies.
    const bool automatic = std::abs (params.chordBeats) <= std::numeric_limits<float>::min();
    const auto join = [automatic] (std::vector<Chord>& chords, const MidiSegmentation::Params& p)
    {
        if (automatic)
            joinHeldHarmonies (chords, -(double) p.offsetBeats, quarterNotesPerBar (p.tsNum, p.tsDen));
    };
    // Without usable changes or resolution the whole file is one segmentation.
    if (changes.empty() || params.ticksPerQuarter < 1)
    {
        auto outcome = MidiSegmentation::segment (notes, params);
        join (outcome.chords, params);
        return outcome;
    }

    const double ticksPerQuarter = params.ticksPerQuarter;
    MidiSegmentation::Outcome total;
    bool cut = false;

    // What the notes buy is shared by the sections: each run is bounded on
    // its own, and a file of few notes and many meter changes would have
    // every section read as far as its own run allows.
    const double eighthsHeldFor = std::max ((double) MidiSegmentation::kEighthsWithoutNotes,
                                            (double) MidiSegmentation::kEighthsPerNote * (double) notes.size());
    double eighthsRead = 0.0;

    for (size_t i = 0; i <= changes.size(); ++i)
    {
        // Each section from one change to the next is its own piece, its
        // first bar line at tick 0.
        const double from = i == 0 ? -std::numeric_limits<double>::infinity() : changes[i - 1].tick;
        const double to = i < changes.size() ? changes[i].tick : params.endTick;
        const double shift = i == 0 ? 0.0 : from;
        auto sectionParams = params;
        if (i > 0)
        {
            sectionParams.tsNum = changes[i - 1].meter.numerator;
            sectionParams.tsDen = changes[i - 1].meter.denominator;
            // The stored grouping belongs to the first meter, so it is reset.
            sectionParams.grouping = TimeSigGrouping::unset();
            sectionParams.barOriginTick = 0.0;
            sectionParams.offsetBeats = 0.0f;
            // Only whole silent bars before the music are trimmed.
            sectionParams.autoTrim = params.autoTrim && total.chords.empty();
        }
        sectionParams.endTick = to - shift;
        const double barBeats = quarterNotesPerBar (sectionParams.tsNum, sectionParams.tsDen);

        std::vector<MidiSegmentation::DetectedNote> section;
        double firstStart = std::numeric_limits<double>::infinity(), lastEnd = 0.0;
        for (const auto& note : notes)
        {
            // Notes are clipped to the section, so a note held over a change is in both sections.
            const double start = std::max (note.startTick, from), end = std::min (note.endTick, to);
            if (end > start)
            {
                section.push_back ({ note.note, start - shift, end - shift });
                firstStart = std::min (firstStart, start - shift);
                lastEnd = std::max (lastEnd, end - shift);
            }
        }

        // The budget is checked before a section is read, so the section that crosses it still
        // runs in full.
        if (! cut && eighthsRead >= eighthsHeldFor && ! section.empty())
            cut = true;

        if (cut)
        {
            // Sections past the cut only add bars to barsInMusic, counted from the section start
            // to its last note end.
            total.barsInMusic += section.empty() ? 0 : barsIn (lastEnd / ticksPerQuarter, barBeats);
            continue;
        }

        // An empty section uses its end as the first note, so its origin lies at or before the
        // end.
        const double origin = MidiSegmentation::originTick (section.empty() ? sectionParams.endTick : firstStart,
                                                            sectionParams);
        const double length = (sectionParams.endTick - origin) / ticksPerQuarter;
        if (! section.empty())
            eighthsRead += std::max (0.0, 2.0 * length);
        auto outcome = section.empty() ? MidiSegmentation::Outcome {} : MidiSegmentation::segment (section, sectionParams);
        // `! (length > 0)` also rejects NaN. An empty result is dropped only while trimming.
        if (! (length > 0.0) || (outcome.chords.empty() && sectionParams.autoTrim))
            continue;

        join (outcome.chords, sectionParams);
        // The next section starts on its own bar line.
        if (i < changes.size())
            fitToLength (outcome.chords, length);
        const int sectionBars = barsIn (length, barBeats);
        const size_t room = (size_t) MidiSegmentation::kMaxChords - total.chords.size();
        if (outcome.cut() || outcome.chords.size() > room)
        {
            // The limit: whole bars of the file, as many as the chords left allow.
            size_t keep = 0;
            double beats = 0.0;
            int bars = 0;
            // Chords are kept up to the last one that ends on a whole bar within the room. With
            // bars of 4, durations 2, 2, 3, 1 and room 3, the sums are 2, 4 and 7, so 2 chords and
            // 1 bar are kept.
            for (size_t k = 0; k < std::min (room, outcome.chords.size()); ++k)
            {
                beats += outcome.chords[k].duration;
                const double inBars = beats / barBeats;
                if (std::abs (inBars - std::round (inBars)) < 1.0e-6)
                {
                    keep = k + 1;
                    bars = (int) std::round (inBars);
                }
            }
            outcome.chords.resize (keep);
            total.barsKept += bars;
            // A cut segmentation knows how long the music really runs; its count is used when
            // larger.
            total.barsInMusic += outcome.cut() ? std::max (outcome.barsInMusic, sectionBars) : sectionBars;
            cut = true;
        }
        else
        {
            total.barsKept += sectionBars;
            total.barsInMusic += sectionBars;
        }

        // The first chord of a section is tied to the last one kept when they sound alike and no
        // note is struck within a thirty-second of the change tick.
        if (! outcome.chords.empty() && ! total.chords.empty() && sameChordSound (total.chords.back(), outcome.chords.front())
            && ! noteStruckAt (notes, from, ticksPerQuarter / 8.0))
            outcome.chords.front().tied = true;
        total.chords.insert (total.chords.end(), std::make_move_iterator (outcome.chords.begin()),
                             std::make_move_iterator (outcome.chords.end()));
    }

    // Trailing rests, including padding from fitToLength, are dropped.
    while (! total.chords.empty() && total.chords.back().isRest())
        total.chords.pop_back();
    return total;
}

juce::String meterChangeNote (const std::vector<MeterChange>& meterChanges, TimeSignature firstMeter, double barOriginTick,
                              int ticksPerQuarter, TimeSignature shown)
{
    if (meterChanges.empty() || ticksPerQuarter < 1)
        return {};

    const auto name = [] (TimeSignature m) { return juce::String (m.numerator) + "/" + juce::String (m.denominator); };
    TimeSignature current = firstMeter;
    double barLine = barOriginTick;
    int bar = 1;
    juce::StringArray changes;
    for (const auto& change : meterChanges)
    {
        // The bar number advances by the bars of the old meter since the previous line. In 4/4 at
        // 480 ticks, a change at tick 15360 is 32 quarters, or 8 bars on, so the change is at bar
        // 9.
        bar += barsIn ((change.tick - barLine) / ticksPerQuarter, quarterNotesPerBar (current.numerator, current.denominator));
        changes.add (name (change.meter) + " from bar " + groupedNumber (bar));
        current = change.meter;
        barLine = change.tick;
    }
    const int more = changes.size() - 2;
    // Past two changes only the first two are named, followed by a count of the rest.
    auto text = changes.size() <= 2 ? changes.joinIntoString (", ")
                                     : changes[0] + ", " + changes[1] + " and " + juce::String (more)
                                           + (more == 1 ? " more change" : " more changes");
    return text + ": the strip's bars stay " + name (shown);
}

MidiSegmentation::Params detectionParams (const DetectRunSettings& settings, int ticksPerQuarter, double endTick,
                                          double barOriginTick, bool autoTrim)
{
    MidiSegmentation::Params params;
    params.key = settings.key;
    params.ticksPerQuarter = ticksPerQuarter;
    params.endTick = endTick;
    params.chordBeats = settings.chordBeats;
    params.minNoteEighths = settings.minNoteEighths;
    params.offsetBeats = settings.offsetBeats;
    params.tsNum = settings.tsNum;
    params.tsDen = settings.tsDen;
    params.grouping = settings.grouping;
    params.ignoreExtensions = settings.ignoreExtensions;
    // Balanced stands for anything but the two other levels.
    params.precision = settings.precision == 0 || settings.precision == 2 ? settings.precision : 1;
    params.autoTrim = autoTrim;
    params.barOriginTick = barOriginTick;
    return params;
}

std::optional<DetectedChords> detectChords (const MidiImportReading& reading, const DetectRunSettings& settings,
                                            bool autoTrim)
{
    // An unparsed file or a resolution of zero or below gives none.
    if (! reading.parsed || reading.ticksPerQuarter <= 0)
        return std::nullopt;

    DetectedChords detected;
    // Harmony notes and drum notes are kept apart so re-analysis can add the drums or leave them
    // out.
    detected.notes = detectedNotesOf (harmonyNotes (reading, false));
    detected.meterChanges = reading.meterChanges;
    detected.params = detectionParams (settings, reading.ticksPerQuarter, reading.endTick, reading.barOriginTick, autoTrim);
    std::vector<ImportedNote> drums;
    std::copy_if (reading.notes.begin(), reading.notes.end(), std::back_inserter (drums), isDrumNote);
    detected.drumNotes = detectedNotesOf (drums);
    // The drums join only the notes that are segmented.
    auto notes = detected.notes;
    if (settings.includeDrums)
        notes.insert (notes.end(), detected.drumNotes.begin(), detected.drumNotes.end());
    auto outcome = segmentInFileBars (notes, detected.params, detected.meterChanges);
    detected.chords = std::move (outcome.chords);
    detected.barsKept = outcome.barsKept;
    detected.barsInMusic = outcome.barsInMusic;
    if (detected.chords.empty())
        return std::nullopt;
    return detected;
}

//== Harmonize Melody ===========================================================

double harmonizeOriginTick (double firstNoteTick, int ticksPerQuarter, double barOriginTick, TimeSignature meter,
                            float offsetBeats)
{
    MidiSegmentation::Params params;
    params.ticksPerQuarter = ticksPerQuarter;
    params.tsNum = meter.numerator;
    params.tsDen = meter.denominator;
    params.offsetBeats = offsetBeats;
    params.barOriginTick = barOriginTick;
    // Only the resolution, meter, offset and origin are set, with trimming on; every other
    // parameter keeps its default.
    params.autoTrim = true;
    return MidiSegmentation::originTick (firstNoteTick, params);
}

double harmonizeWindowCount (double endTick, double originTick, double windowBeats, double ticksPerQuarter)
{
    const double tolerance = ticksPerQuarter / 8.0; // a thirty-second note
    const double windowTicks = windowBeats * ticksPerQuarter;
    if (! (windowTicks > 0.0))
        return 0.0;
    // A tail no longer than a thirty-second opens no window. At 480 ticks with 1920-tick windows,
    // a span of 3900 gives (3900 − 60) / 1920 = 2 windows. A window that is zero, negative or NaN
    // gives 0.
    return std::ceil (std::max (0.0, endTick - originTick - tolerance) / windowTicks);
}

namespace
{
/** The notes as tones in quarters from `originTick`, in start order. */
std::vector<MelodyTone> tonesFrom (const std::vector<ImportedNote>& notes, double ticksPerQuarter, double originTick)
{
    std::vector<MelodyTone> tones;
    tones.reserve (notes.size());
    for (const auto& note : notes)
        if (std::isfinite (note.start) && std::isfinite (note.end) && note.end > note.start)
            tones.push_back ({ (note.start - originTick) / ticksPerQuarter, (note.end - originTick) / ticksPerQuarter, note.note });
    // A stable sort keeps notes with equal starts in their input order.
    std::stable_sort (tones.begin(), tones.end(), [] (const MelodyTone& a, const MelodyTone& b) { return a.start < b.start; });
    return tones;
}
} // namespace

double melodyBarOriginTick (const MidiImportReading& reading, const std::vector<ImportedNote>& notes, TimeSignature meter)
{
    // A non-zero origin, such as a pickup bar written by the file, is kept as it is; only an
    // origin of 0 is inferred.
    if (reading.ticksPerQuarter <= 0 || notes.empty() || reading.barOriginTick != 0.0)
        return reading.barOriginTick;
    const auto tones = tonesFrom (notes, reading.ticksPerQuarter, 0.0);
    if (tones.empty())
        return reading.barOriginTick;
    const auto shift = impliedDownbeat (tones, MelodyMeter::of (meter.numerator, meter.denominator));
    // Tones are measured from tick 0, so the first start in quarters plus the shift, both times
    // the resolution, gives a tick.
    return shift > 0.0 ? tones.front().start * reading.ticksPerQuarter + shift * reading.ticksPerQuarter
                       : reading.barOriginTick;
}

float proposedHarmonicRhythm (const std::vector<ImportedNote>& notes, int ticksPerQuarter, double barOriginTick,
                              TimeSignature meter, const KeyInfo& key, float meterRhythm)
{
    const auto melodyMeter = MelodyMeter::of (meter.numerator, meter.denominator);
    // Half bars are proposed only when the given rhythm is a whole bar; any other rhythm comes
    // back unchanged.
    if (ticksPerQuarter <= 0 || std::abs (meterRhythm - melodyMeter.barBeats) > 1.0e-6)
        return meterRhythm;
    const auto tones = tonesFrom (notes, ticksPerQuarter, barOriginTick);
    return melodyWantsHalfBars (tones, key, melodyMeter) ? (float) (melodyMeter.barBeats / 2.0) : meterRhythm;
}

std::optional<HarmonizedMelody> harmonizeMelody (const MidiImportReading& reading, const HarmonizeRunSettings& settings,
                                                 double shiftBeats)
{
    if (! reading.parsed || reading.ticksPerQuarter <= 0)
        return std::nullopt;

    auto notes = importedNotes (reading, settings.includeDrums);
    // The placeholder loop below stops at the first note past a window, which relies on this
    // order.
    std::stable_sort (notes.begin(), notes.end(), [] (const ImportedNote& a, const ImportedNote& b) { return a.start < b.start; });

    const double ticksPerQuarter = reading.ticksPerQuarter;
    const double first = notes.empty() ? 0.0 : notes.front().start;
    const double downbeat = melodyBarOriginTick (reading, notes, settings.meter);
    const double origin = harmonizeOriginTick (first, reading.ticksPerQuarter, downbeat, settings.meter,
                                               settings.offsetBeats);
    const double windowTicks = (double) settings.harmonicRhythmBeats * ticksPerQuarter;
    const double tolerance = ticksPerQuarter / 8.0; // a thirty-second note

    const double windows = harmonizeWindowCount (reading.endTick, origin, settings.harmonicRhythmBeats, ticksPerQuarter);
    // The negated test also rejects NaN.
    if (! (windows >= 1.0 && windows <= kMaxImportChords))
        return std::nullopt;

    HarmonizedMelody result;
    const bool flats = MusicTheory::keyUsesFlats (settings.key);
    for (int k = 0; k < (int) windows; ++k)
    {
        const double windowStart = origin + k * windowTicks;
        const double windowEnd = windowStart + windowTicks;

        Chord placeholder;
        // The bar before the first downbeat holds only the upbeat: no chord goes under it.
        const bool upbeatOnly = first < downbeat - tolerance && windowEnd <= downbeat + tolerance;
        placeholder.type = upbeatOnly ? juce::String() : juce::String (kPlaceholderType);
        placeholder.duration = settings.harmonicRhythmBeats;
        // The earliest note still sounding a little after the window opens.
        for (const auto& note : notes)
        {
            // The first note, by start, that is still sounding past a thirty-second into the
            // window names the placeholder. A window with none keeps the default melody note.
            if (note.start >= windowEnd)
                break;
            if (note.end > windowStart + tolerance)
            {
                placeholder.melodyNote = MusicTheory::noteNameForPc (note.note % 12, flats);
                break;
            }
        }
        result.placeholders.push_back (std::move (placeholder));
    }

    for (const auto& note : notes)
    {
        const double endBeat = (note.end - origin) / ticksPerQuarter;
        // Notes ending at or before the origin are dropped; notes starting before it are clamped
        // to beat 0.
        if (endBeat <= 0.0)
            continue;
        const double onBeat = std::max (0.0, (note.start - origin) / ticksPerQuarter) + shiftBeats;
        const double offBeat = std::max (0.0, endBeat) + shiftBeats;
        // The shift applies to both ends, so only a clamped or empty span fails here.
        if (onBeat >= offBeat)
            continue;

        // The mask keeps the note in 0..127.
        result.notes.push_back ({ onBeat, offBeat, note.note & 0x7f, clampVelocity (note.velocity) });
    }

    // Placeholders without a melody are nothing to harmonize.
    if (result.notes.empty())
        return std::nullopt;
    return result;
}

} // namespace sorvane
