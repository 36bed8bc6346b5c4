// Steps of suggestNext whose categories and passes are not built yet: each
// generator offers nothing and each pass leaves the list as it is.
// TODO: chromatic and polychord generators and the chromatic and key-colour
// passes; until then those categories offer only what the shared passes add.

#include "core/suggest/SuggestionHelpers.h"

namespace sorvane
{
namespace MusicTheory
{

std::vector<ChordSuggestion> generateChromaticChords (const KeyInfo&, const std::vector<Chord>&)
{
    return {};
}

std::vector<ChordSuggestion> generatePolychords (const std::vector<Chord>&, const KeyInfo&)
{
    return {};
}

void applyChromaticContext (std::vector<ChordSuggestion>&, const Chord&, const KeyInfo&) {}

void applyKeyColorContext (std::vector<ChordSuggestion>&, const Chord&, const KeyInfo&) {}

} // namespace MusicTheory
} // namespace sorvane
