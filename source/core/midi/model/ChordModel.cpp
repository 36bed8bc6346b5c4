#include "core/midi/model/ChordModel.h"

#include "core/midi/model/ModelWeights.h"

namespace sorvane::chordmodel
{

Reading::Reading (ModelInput in)
    : input (std::move (in)),
      slices (slicesOf (input.notes, markNotes (input.notes, input.layout), input.layout)),
      table (slices, input),
      search (table)
{
}

std::vector<SpanChoice> readChords (const ModelInput& input, const Weights& weights)
{
    const Reading reading (input);
    return reading.search.best (weights);
}

std::vector<SpanChoice> readChords (const ModelInput& input)
{
    return readChords (input, activeWeights());
}

namespace
{
    std::function<void (const ModelInput&)>& watcherSlot()
    {
        static std::function<void (const ModelInput&)> watcher;
        return watcher;
    }
} // namespace

void watchInputs (std::function<void (const ModelInput&)> watcher)
{
    watcherSlot() = std::move (watcher);
}

void showInput (const ModelInput& input)
{
    if (watcherSlot())
        watcherSlot() (input);
}

} // namespace sorvane::chordmodel
