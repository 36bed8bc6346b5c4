// Steps of suggestNext whose categories and passes are not built yet: each
// generator offers nothing and each pass leaves the list as it is.
// TODO: the polychord generator; until then that category offers nothing.

#include "core/suggest/SuggestionHelpers.h"

namespace sorvane
{
namespace MusicTheory
{

std::vector<ChordSuggestion> generatePolychords (const std::vector<Chord>&, const KeyInfo&)
{
    return {};
}

} // namespace MusicTheory
} // namespace sorvane
