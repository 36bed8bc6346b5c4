// Imports MIDI files the way a musician does in a new document: the Detect
// Chords dialog opens on the file over the program's fresh document, "Detect"
// is pressed with every proposal left as it is, and the document is printed.
// scripts/import-eval compares what it prints with published analyses.
//
// Usage: SorvaneImportEval <file.mid>...   (set HOME to a scratch folder)
//        SorvaneImportEval --harmonize <melody.mid>...
//   The second form takes each file as a melody: the Harmonize Melody dialog
//   opens on it over a fresh document, "Harmonize" is pressed with every
//   proposal left as it is, then "Fill placeholders"; the output is the same.
//        SorvaneImportEval --choose <tunes.txt>...
//   The third form judges the choice of chords alone: each tune of the text
//   gives its key, meter, melody and the spans of its chords, and the chords
//   Harmonize Melody's fill gives those spans are printed. Input, per tune:
//     tune <name> / key <root> <mode> / meter <num> <den>
//     note <start> <end> <midi> ...      beats from the first span's start
//     span <beats> <0: a rest, 1: a placeholder> ...
//     done
//   Output, per tune: "tune <name>", "root <pc or -1>" per span, "end".
//        SorvaneImportEval --cues <tunes.txt>...
//   The fourth form reads the same text and prints, per tune, how the fill's
//   search sees each span, for fitting the weights it chooses by
//   (scripts/harmonize-learn): "tune <name>", per span "span <placeholder
//   0/1> <a change into it costs 0/1> <the dominant resolving into it at the
//   bar line gains 0/1>" and per chord it may take "option <root above the
//   tonic or -1> <major 0/1> <cue index>:<value>...", then "end"; first
//   of all "weights <value>..." (the table the program chooses by) and
//   "layout <name> <first index>..." (where each cue's weights sit).
//
//   Options before the files: --model reads automatic mode by the chord
//   model (core/midi/model, the program's default), --rules by the
//   bar-by-bar rules (SORVANE_IMPORT_MODEL=1 or 0 does the same), and
//   --weights <file> reads by the model with that table of weights in place of
//   the shipped one (a file scripts/chord-fit writes: "name value" per line;
//   SORVANE_IMPORT_WEIGHTS=<file> does the same for every run).
//
// Per file:
//   file <path>
//   key <root> <mode>                  the document's key after the import
//   meter <num> <den>                  the document's meter (0 0: free)
//   origin <quarters>                  the file time of the strip's first beat
//   chord <start> <length> <root pc or -1> <tied 0/1> <name>   beats from the strip's start
//   end

#include "ui/import/DetectChordsContent.h"
#include "ui/import/HarmonizeMelodyContent.h"
#include "ui/import/ImportWorkflow.h"
#include "engine/processor/ImportRuns.h"
#include "core/midi/MidiImportReading.h"
#include "core/midi/model/ModelWeights.h"
#include "core/suggest/MelodyChoice.h"
#include "core/suggest/MelodyHarmony.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
using namespace sorvane;

/** The document's chords, one line each ("chord <beat> <beats> <root> <tied> <name>", then
    "bass <pitch class>" as its inversion or slash puts it lowest), then "end". */
void printChords (const AppState& state)
{
    double beat = 0.0;
    for (const auto& chord : state.progression)
    {
        const int root = chord.isRest() ? -1 : MusicTheory::noteIndex (chord.root);
        std::cout << "chord " << beat << " " << chord.duration << " " << root << " " << (chord.tied ? 1 : 0) << " "
                  << (chord.isRest() ? juce::String ("Rest") : chord.display) << "\n";
        if (! chord.isRest())
        {
            const auto intervals = MusicTheory::intervalsFor (chord.quality, {});
            const int inversion = juce::jlimit (0, juce::jmax (0, (int) intervals.size() - 1), chord.inversion);
            const int bass = chord.bass.isNotEmpty() ? MusicTheory::noteIndex (chord.bass)
                                                     : (root + (intervals.empty() ? 0 : intervals[(size_t) inversion])) % 12;
            std::cout << "bass " << bass << "\n";
        }
        beat += chord.duration;
    }
    std::cout << "end" << std::endl;
}

void importOne (const juce::File& file)
{
    SorvaneAudioProcessor processor (Deliverable::program);
    auto& state = processor.state;

    const auto reading = readMidiForImport (file, OpenNotesEnd::tracksReadSoFar);
    const auto content = ImportWorkflow::makeDetectChordsContent (state, reading);
    auto settings = content->captureRunSettings (file);

    std::cout << "file " << file.getFullPathName() << "\n";
    if (! runDetection (processor, settings, false))
    {
        std::cout << "failed\nend\n";
        return;
    }

    const auto key = state.effectiveKeyAfterIndex (-1);
    std::cout << "key " << key.root << " " << key.mode << "\n";
    std::cout << "meter " << state.meterNum << " " << state.meterDen << "\n";

    const auto& import = processor.retainedImport;
    double first = 0.0;
    if (! import.notes.empty())
        first = std::min_element (import.notes.begin(), import.notes.end(),
                                  [] (const auto& a, const auto& b) { return a.startTick < b.startTick; })->startTick;
    const double origin = MidiSegmentation::originTick (first, import.params);
    std::cout << "origin " << origin / import.params.ticksPerQuarter << "\n";

    printChords (state);
}
//== Harmonize Melody ===========================================================

void harmonizeOne (const juce::File& file)
{
    SorvaneAudioProcessor processor (Deliverable::program);
    auto& state = processor.state;
    // What the editor's hook gives the document: the engine's melody.
    state.getMelodyHook = [&processor]
    {
        std::vector<SavedMelodyEvent> saved;
        for (const auto& e : processor.engine.getMelodyEvents())
            saved.push_back ({ e.time, e.message.isNoteOn(), e.message.getNoteNumber(),
                               e.message.isNoteOn() ? (int) e.message.getVelocity() : 0 });
        return saved;
    };

    const HarmonizeMelodyContent content (file, state.effectiveKeyAfterIndex (-1), TimeSignature {});
    const auto settings = content.captureRunSettings();

    std::cout << "file " << file.getFullPathName() << "\n";
    if (content.polyphonic || ! runHarmonize (processor, settings, false))
    {
        std::cout << "failed\nend\n";
        return;
    }
    state.fillPlaceholders();

    const auto key = state.effectiveKeyAfterIndex (-1);
    std::cout << "key " << key.root << " " << key.mode << "\n";
    std::cout << "meter " << state.meterNum << " " << state.meterDen << "\n";
    std::cout << "rhythm " << settings.harmonicRhythmBeats << "\n";

    const auto reading = readMidiForImport (file, OpenNotesEnd::wholeFile);
    const auto notes = importedNotes (reading, settings.includeDrums);
    double first = 0.0;
    if (! notes.empty())
        first = std::min_element (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.start < b.start; })->start;
    const double origin = harmonizeOriginTick (first, reading.ticksPerQuarter, melodyBarOriginTick (reading, notes, settings.meter),
                                               settings.meter, settings.offsetBeats);
    std::cout << "origin " << origin / reading.ticksPerQuarter << "\n";

    printChords (state);
}

//== The choice of chords alone ================================================

void chooseAll (const juce::File& file, bool cues)
{
    std::ifstream in (file.getFullPathName().toStdString());
    std::string line, name;
    KeyInfo key;
    int num = 4, den = 4;
    std::vector<MelodyTone> melody;
    std::vector<Chord> progression;
    if (cues)
    {
        using namespace melodychoice;
        std::cout << "weights";
        for (const double w : weights())
            std::cout << " " << w;
        std::cout << "\nlayout fit " << kFit << " prior " << kPrior << " place " << kPlace
                  << " bar " << kBarOfStrain << " half " << kSecondHalf
                  << " follow " << kFollow << " change " << kChangeInBar << " cadence " << kResolvesAtBarLine
                  << " seventh " << kFlatSeventh << " relative " << kRelativeMajor << " mid_pair " << kChangeMidPairOfBars << " count " << kWeights << "\n";
    }
    while (std::getline (in, line))
    {
        std::istringstream words (line);
        std::string word;
        words >> word;
        if (word == "tune")
        {
            words >> name;
            melody.clear();
            progression.clear();
        }
        else if (word == "key")
        {
            std::string root, mode;
            words >> root >> mode;
            key.root = root;
            key.mode = mode;
        }
        else if (word == "meter")
            words >> num >> den;
        else if (word == "note")
        {
            MelodyTone tone;
            words >> tone.start >> tone.end >> tone.note;
            melody.push_back (tone);
        }
        else if (word == "span")
        {
            double beats = 0.0;
            int placeholder = 1;
            words >> beats >> placeholder;
            Chord chord;
            chord.duration = (float) beats;
            if (placeholder != 0)
                chord.type = kPlaceholderType;
            progression.push_back (chord);
        }
        else if (word == "done")
        {
            std::stable_sort (melody.begin(), melody.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });
            std::cout << "tune " << name << "\n";
            if (cues)
            {
                for (const auto& span : melodyChoiceCues (progression, melody, key, MelodyMeter::of (num, den)))
                {
                    std::cout << "span " << (span.placeholder ? 1 : 0) << " " << (span.changeCosts ? 1 : 0) << " "
                              << (span.resolvesAtBarLine ? 1 : 0) << " " << (span.changeMidPairOfBars ? 1 : 0) << "\n";
                    for (const auto& option : span.options)
                    {
                        std::cout << "option " << option.semitones << " " << (option.major ? 1 : 0);
                        for (const auto& cue : option.cues)
                            std::cout << " " << cue.index << ":" << cue.value;
                        std::cout << "\n";
                    }
                }
                std::cout << "end" << std::endl;
                continue;
            }
            const auto chosen = harmonizePlaceholders (progression, melody, key, MelodyMeter::of (num, den));
            for (const auto& chord : chosen)
                std::cout << "root " << (chord.has_value() ? MusicTheory::noteIndex (chord->root) : -1) << "\n";
            std::cout << "end" << std::endl;
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto useTable = [] (const juce::File& table)
    {
        if (! table.existsAsFile())
        {
            std::cerr << "no weights file " << table.getFullPathName() << "\n";
            return false;
        }
        chordmodel::useWeights (chordmodel::parseWeights (table.loadFileAsString()));
        return true;
    };
    const auto table = juce::SystemStats::getEnvironmentVariable ("SORVANE_IMPORT_WEIGHTS", {});
    if (table.isNotEmpty() && ! useTable (juce::File::getCurrentWorkingDirectory().getChildFile (table)))
        return 1;
    int first = 1;
    for (; first < argc; ++first)
    {
        const juce::String option (argv[first]);
        if (option == "--weights" && first + 1 < argc)
        {
            if (! useTable (juce::File::getCurrentWorkingDirectory().getChildFile (argv[++first])))
                return 1;
        }
        else
            break;
    }
    const bool harmonize = first < argc && juce::String (argv[first]) == "--harmonize";
    const bool cues = first < argc && juce::String (argv[first]) == "--cues";
    const bool choose = cues || (first < argc && juce::String (argv[first]) == "--choose");
    for (int i = harmonize || choose ? first + 1 : first; i < argc; ++i)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]);
        if (choose)
            chooseAll (file, cues);
        else if (harmonize)
            harmonizeOne (file);
        else
            importOne (file);
    }
    return 0;
}
