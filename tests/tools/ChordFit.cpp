// Fits the chord model's weights (core/midi/model) on pieces with known
// harmonies: an averaged perceptron whose predictions are the program's own
// search, so that the weights fitted are the weights the search reads with.
//
// Usage: SorvaneChordFit <pieces.txt> <out folder> [--epochs N] [--folds K] [--rate R]
//                        [--lesser S] [--most C] [--most-played C]
//   pieces.txt, per piece:
//     piece <fold> <file.mid> [<visits per epoch> [exact]]
//     chord <onset in quarter notes of the file> <root pc> <pitch classes as bits>
//     ...
//     done
//   Each file goes through the import as a musician takes it (the Detect
//   Chords dialog's proposals, "Detect", read by the model); the inputs the
//   model reads are kept and the truth is laid on its grid. Writes
//   <out>/all.weights (every piece) and, with --folds K, <out>/fold-k.weights
//   fitted without fold k's pieces, for k = 0..K-1. Prints per fit how many
//   truth chords the fitted weights name the root of on the pieces fitted on
//   and on those held out. Fitting starts from chord tones against other
//   tones alone; --rate scales each correction.

#include "ui/import/DetectChordsContent.h"
#include "ui/import/ImportWorkflow.h"
#include "engine/processor/ImportRuns.h"
#include "core/midi/MidiImportReading.h"
#include "core/midi/model/ChordModel.h"
#include "core/midi/model/ModelWeights.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace
{
using namespace sorvane;
using namespace sorvane::chordmodel;

/** How many bars the perceptron reads at a time. */
constexpr int kChunkBars = 4;

struct TruthChord
{
    double onset = 0.0;   // quarters of the file
    int label = kNoChord;
    int root = 0;
};

struct Piece
{
    int fold = 0;
    std::string path;
    int visits = 1;        // per epoch: a small collection weighs as much as a large one
    bool exact = false;    // the truth's qualities are the chords played, not an analysis's reading
    std::vector<TruthChord> truth;
    std::vector<std::unique_ptr<Reading>> readings;   // one per meter of the file
    std::vector<std::vector<SpanChoice>> gold;
};

std::vector<Piece> readPieces (const std::string& listPath)
{
    std::vector<Piece> pieces;
    std::ifstream in (listPath);
    std::string line;
    while (std::getline (in, line))
    {
        std::istringstream words (line);
        std::string word;
        words >> word;
        if (word == "piece")
        {
            pieces.emplace_back();
            words >> pieces.back().fold >> pieces.back().path;
            std::string exact;
            if (words >> pieces.back().visits)
                pieces.back().exact = (words >> exact) && exact == "exact";
            pieces.back().visits = std::max (1, pieces.back().visits);
        }
        else if (word == "chord" && ! pieces.empty())
        {
            TruthChord chord;
            int mask = 0;
            words >> chord.onset >> chord.root >> mask;
            chord.label = chord.root < 0 ? kNoChord : nearestLabel (chord.root, mask);
            pieces.back().truth.push_back (chord);
        }
    }
    return pieces;
}

/** The truth label sounding at a slice of a reading. */
const TruthChord* truthAt (const Piece& piece, const ModelInput& input, double slice)
{
    const double quarters = input.originQuarters + slice * 0.5;
    const TruthChord* found = nullptr;
    for (const auto& chord : piece.truth)
        if (chord.onset <= quarters + 1e-6)
            found = &chord;
    return found;
}

/** The truth on the reading's grid: spans as long as the search allows. */
std::vector<SpanChoice> goldPath (const Piece& piece, const Reading& reading)
{
    const auto& places = reading.search.places();
    std::vector<SpanChoice> path;
    for (size_t k = 0; k + 1 < places.size(); ++k)
    {
        const int a = places[k], b = places[k + 1];
        const auto* chord = truthAt (piece, reading.input, a + 0.25);
        const int label = chord == nullptr ? kNoChord : chord->label;
        if (! path.empty())
        {
            auto& last = path.back();
            const bool alone = reading.search.allows (a, b);
            if ((last.label == label || ! alone) && reading.search.allows (last.start, b))
            {
                last.end = b;
                continue;
            }
        }
        path.push_back ({ a, b, label });
    }
    return path;
}

/** Truth chords whose root (or whole label) the path names at their onsets, of how many. */
std::pair<int, int> rootsNamed (const Piece& piece, const std::vector<std::vector<SpanChoice>>& paths, bool labels = false)
{
    int right = 0, all = 0;
    for (const auto& chord : piece.truth)
    {
        for (size_t r = 0; r < piece.readings.size(); ++r)
        {
            const auto& input = piece.readings[r]->input;
            const double slice = (chord.onset - input.originQuarters) * 2.0;
            if (slice < -1e-6 || slice >= input.layout.sliceCount)
                continue;
            ++all;
            for (const auto& span : paths[r])
                if (span.start <= slice + 1e-6 && slice < span.end - 1e-6)
                    right += span.label != kNoChord && (labels ? span.label == chord.label : rootOf (span.label) == chord.root);
            break;
        }
    }
    return { right, all };
}

/** Whether two paths name another root (or none) anywhere between two slices:
    the fit corrects roots, not the qualities an analysis writes. */
bool rootsDiffer (const std::vector<SpanChoice>& a, const std::vector<SpanChoice>& b, int from, int to)
{
    const auto rootAt = [] (const std::vector<SpanChoice>& path, int slice)
    {
        for (const auto& span : path)
            if (span.start <= slice && slice < span.end)
                return span.label == kNoChord ? -1 : rootOf (span.label);
        return -2;
    };
    for (int slice = from; slice < to; ++slice)
        if (rootAt (a, slice) != rootAt (b, slice))
            return true;
    return false;
}

/** How many times a path names another chord than the span before. */
int changesOf (const std::vector<SpanChoice>& path)
{
    int changes = 0;
    for (size_t k = 0; k < path.size(); ++k)
        changes += path[k].label != kNoChord && (k == 0 || path[k - 1].label != path[k].label);
    return changes;
}

/** Truth chords inside the readings of a piece. */
int truthChordsOf (const Piece& piece)
{
    int all = 0;
    for (const auto& chord : piece.truth)
        for (const auto& reading : piece.readings)
        {
            const double slice = (chord.onset - reading->input.originQuarters) * 2.0;
            if (slice >= -1e-6 && slice < reading->input.layout.sliceCount)
            {
                ++all;
                break;
            }
        }
    return all;
}

Weights fit (const std::vector<Piece>& pieces, int heldOut, int epochs, float rate, float lesser, float most, float mostPlayed)
{
    // From a plain start, not the shipped table: that was fitted on every
    // piece, the held-out ones too.
    Weights w {}, sum {};
    w[fChordTones] = 1.0f;
    w[fForeignTones] = -1.0f;
    long steps = 0;
    std::vector<size_t> order;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].fold != heldOut)
            order.push_back (i);
    std::vector<size_t> visits;
    for (const size_t i : order)
        for (int v = 0; v < pieces[i].visits; ++v)
            visits.push_back (i);
    for (int epoch = 0; epoch < epochs; ++epoch)
    {
        // A fixed shuffle per epoch, so fits repeat exactly.
        std::vector<size_t> shuffled = visits;
        for (size_t i = shuffled.size(); i > 1; --i)
            std::swap (shuffled[i - 1], shuffled[(size_t) ((i * 2654435761u + (size_t) epoch * 40503u) % i)]);
        for (const size_t p : shuffled)
        {
            const auto& piece = pieces[p];
            for (size_t r = 0; r < piece.readings.size(); ++r)
            {
                // A few bars at a time: many small corrections rather than one per piece.
                const auto& search = piece.readings[r]->search;
                const auto& layout = piece.readings[r]->input.layout;
                const int chunk = kChunkBars * std::max (1, layout.barSlices);
                for (int from = 0; from < layout.sliceCount; from += chunk)
                {
                    const int to = std::min (layout.sliceCount, from + chunk);
                    std::vector<SpanChoice> gold;
                    for (const auto& span : piece.gold[r])
                        if (span.start >= from && span.end <= to)
                            gold.push_back (span);
                    const auto predicted = search.best (w, from, to);
                    // Another root, or more or fewer changes than the
                    // analysis: chords that split are corrected too.
                    // A wrong root costs more than a split or a quality.
                    const bool rootWrong = rootsDiffer (predicted, gold, from, to);
                    const bool wrong = piece.exact ? predicted != gold
                                                   : rootWrong || changesOf (predicted) != changesOf (gold);
                    if (! gold.empty() && wrong)
                    {
                        const auto good = search.rowOf (gold);
                        const auto bad = search.rowOf (predicted);
                        const float step = rate * (rootWrong ? 1.0f : lesser);
                        for (size_t f = 0; f < w.size(); ++f)
                            w[f] += step * (good[f] - bad[f]);
                    }
                    for (size_t f = 0; f < w.size(); ++f)
                        sum[f] += w[f];
                    ++steps;
                }
            }
        }
    }
    if (steps > 0)
        for (size_t f = 0; f < w.size(); ++f)
            w[f] = sum[f] / (float) steps;
    // Only the ratios matter: scale a chord tone to 1.
    if (w[fChordTones] > 0.0f)
    {
        const float scale = w[fChordTones];
        for (auto& x : w)
            x /= scale;
    }

    // Settle the cost of a change by the roots it names on the pieces
    // fitted on, among the costs that keep chords near one per analysed
    // chord (beyond, chords split more often than analyses change), and
    // the played charts near one per chart chord: their count is the
    // chords played, not an analyst's choice of how finely to read.
    float bestShare = -1.0f, bestOffset = 0.0f, fewest = 1.0e9f, fewestOffset = 0.0f;
    for (const float offset : { -1.5f, -1.0f, -0.75f, -0.5f, -0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f })
    {
        auto trial = w;
        for (const auto f : { fChangeOnDownbeat, fChangeOnStrongBeat, fChangeOnBeat, fChangeOffBeat })
            trial[(size_t) f] += offset;
        int right = 0, all = 0, changes = 0, chords = 0, playedChanges = 0, playedChords = 0;
        for (const size_t p : order)
        {
            std::vector<std::vector<SpanChoice>> paths;
            int pieceChanges = 0;
            for (const auto& reading : pieces[p].readings)
            {
                paths.push_back (reading->search.best (trial));
                pieceChanges += changesOf (paths.back());
            }
            const auto [r, a] = rootsNamed (pieces[p], paths);
            right += r;
            all += a;
            changes += pieceChanges;
            chords += truthChordsOf (pieces[p]);
            if (pieces[p].exact)
            {
                playedChanges += pieceChanges;
                playedChords += truthChordsOf (pieces[p]);
            }
        }
        const float share = all > 0 ? (float) right / (float) all : 0.0f;
        const float perChord = chords > 0 ? (float) changes / (float) chords : 0.0f;
        const float perPlayed = playedChords > 0 ? (float) playedChanges / (float) playedChords : 0.0f;
        if (perChord < fewest)
        {
            fewest = perChord;
            fewestOffset = offset;
        }
        if (perChord <= most && perPlayed <= mostPlayed && share > bestShare + 1e-4f)
        {
            bestShare = share;
            bestOffset = offset;
        }
    }
    if (bestShare < 0.0f)
        bestOffset = fewestOffset;
    for (const auto f : { fChangeOnDownbeat, fChangeOnStrongBeat, fChangeOnBeat, fChangeOffBeat })
        w[(size_t) f] += bestOffset;
    return w;
}

void report (const char* name, const std::vector<Piece>& pieces, int heldOut, const Weights& w)
{
    int right[2] = { 0, 0 }, all[2] = { 0, 0 };
    for (const auto& piece : pieces)
    {
        std::vector<std::vector<SpanChoice>> paths;
        for (const auto& reading : piece.readings)
            paths.push_back (reading->search.best (w));
        const auto [r, a] = rootsNamed (piece, paths);
        const int side = piece.fold == heldOut ? 1 : 0;
        right[side] += r;
        all[side] += a;
    }
    std::cout << name << ": roots fitted " << (all[0] ? 100.0 * right[0] / all[0] : 0.0) << "% of " << all[0];
    if (heldOut >= 0)
        std::cout << ", held out " << (all[1] ? 100.0 * right[1] / all[1] : 0.0) << "% of " << all[1];
    std::cout << std::endl;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc < 3)
    {
        std::cerr << "usage: SorvaneChordFit <pieces.txt> <out folder> [--epochs N] [--folds K]\n";
        return 2;
    }
    int epochs = 8, folds = 0;
    float rate = 1.0f, lesser = 1.0f, most = 1.25f, mostPlayed = 1.0e9f;
    juce::String measured;   // a folder of weights to measure instead of fitting
    for (int i = 3; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        if (option == "--epochs")
            epochs = std::max (1, atoi (argv[i + 1]));
        else if (option == "--folds")
            folds = std::max (0, atoi (argv[i + 1]));
        else if (option == "--measure")
            measured = argv[i + 1];
        else if (option == "--lesser")
            lesser = (float) atof (argv[i + 1]);
        else if (option == "--most")
            most = (float) atof (argv[i + 1]);
        else if (option == "--most-played")
            mostPlayed = (float) atof (argv[i + 1]);
        else if (option == "--rate")
            rate = (float) std::max (1e-4, atof (argv[i + 1]));
    }
    auto pieces = readPieces (argv[1]);
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    out.createDirectory();

    // Each piece through the import, keeping what the model reads.
    std::vector<ModelInput>* sink = nullptr;
    watchInputs ([&sink] (const ModelInput& input) { if (sink != nullptr) sink->push_back (input); });
    for (auto& piece : pieces)
    {
        SorvaneAudioProcessor processor (Deliverable::program);
        const juce::File file (piece.path);
        const auto reading = readMidiForImport (file, OpenNotesEnd::tracksReadSoFar);
        const auto content = ImportWorkflow::makeDetectChordsContent (processor.state, reading);
        auto settings = content->captureRunSettings (file);
        std::vector<ModelInput> inputs;
        sink = &inputs;
        runDetection (processor, settings, false);
        sink = nullptr;
        for (auto& input : inputs)
        {
            piece.readings.push_back (std::make_unique<Reading> (std::move (input)));
            piece.gold.push_back (goldPath (piece, *piece.readings.back()));
        }
    }
    std::cout << pieces.size() << " pieces read" << std::endl;

    {
        int right = 0, all = 0;
        for (const auto& piece : pieces)
        {
            const auto [r, a] = rootsNamed (piece, piece.gold);
            right += r;
            all += a;
        }
        std::cout << "truth on the grid: roots " << (all ? 100.0 * right / all : 0.0) << "% of " << all << std::endl;
    }
    report ("before fitting", pieces, -1, fittedWeights());

    std::vector<Weights> fitted ((size_t) folds + 1);
    std::vector<std::thread> threads;
    const auto work = [&] (int k)
    {
        if (measured.isEmpty())
            fitted[(size_t) k] = fit (pieces, k < folds ? k : -1, epochs, rate, lesser, most, mostPlayed);
        else
            fitted[(size_t) k] = parseWeights (juce::File (measured).getChildFile (k < folds ? "fold-" + juce::String (k) + ".weights" : "all.weights").loadFileAsString());
    };
    const int parallel = 3;
    for (int k = 0; k <= folds; ++k)
    {
        threads.emplace_back (work, k);
        if ((int) threads.size() == parallel)
        {
            for (auto& t : threads)
                t.join();
            threads.clear();
        }
    }
    for (auto& t : threads)
        t.join();

    // Every piece read with the fit that left its fold out, per collection
    // (by the file's name): the figure that says how the fit carries.
    if (folds > 0)
    {
        std::map<std::string, std::array<int, 4>> groups;   // roots right, truth chords, chords named, labels right
        for (const auto& piece : pieces)
        {
            if (piece.fold < 0 || piece.fold >= folds)
                continue;
            const auto name = juce::File (piece.path).getFileName();
            const std::string group = name.startsWith ("bps-") ? "sonatas" : name.startsWith ("jazz-") ? "jazz" : "rome";
            std::vector<std::vector<SpanChoice>> paths;
            int changes = 0;
            for (const auto& reading : piece.readings)
            {
                paths.push_back (reading->search.best (fitted[(size_t) piece.fold]));
                changes += changesOf (paths.back());
            }
            const auto [r, a] = rootsNamed (piece, paths);
            auto& g = groups[group];
            g[0] += r;
            g[1] += a;
            g[2] += changes;
            g[3] += rootsNamed (piece, paths, true).first;
        }
        for (const auto& [group, g] : groups)
            std::cout << "cross-validated " << group << ": roots " << (g[1] ? 100.0 * g[0] / g[1] : 0.0)
                      << "%, labels " << (g[1] ? 100.0 * g[3] / g[1] : 0.0) << "% of " << g[1] << ", "
                      << (g[1] ? (double) g[2] / g[1] : 0.0) << " chords per chord" << std::endl;
    }

    for (int k = 0; k <= folds; ++k)
    {
        const bool all = k == folds;
        const auto name = all ? juce::String ("all") : "fold-" + juce::String (k);
        out.getChildFile (name + ".weights").replaceWithText (formatWeights (fitted[(size_t) k]));
        report (name.toRawUTF8(), pieces, all ? -1 : k, fitted[(size_t) k]);
    }
    return 0;
}
