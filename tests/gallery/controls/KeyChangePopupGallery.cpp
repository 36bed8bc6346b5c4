// KeyChangePopup in both modes, as the call-out box shows it at zoom 1.

#include "gallery/Gallery.h"
#include "ui/controls/KeyChangePopup.h"
#include "ui/support/Keys.h"

namespace sorvane::gallery
{
namespace
{

using test::keyOf;

const Registration detect { "keypicker", "detect", [] { return std::make_unique<KeyChangePopup> (keyOf ("A", "minor"), true); } };

// The alternate spelling on the inner ring, as key detection may name it.
const Registration detectAlternate { "keypicker", "detect-alternate", []
{
    return std::make_unique<KeyChangePopup> (keyOf ("D#", "minor"), true);
} };

// A key in force spelled apart from the wheel: marked on Db, named as given.
const Registration modulation { "keypicker", "modulation", []
{
    return std::make_unique<KeyChangePopup> (keyOf ("C#", "major"), false);
} };

const Registration modulationMinor { "keypicker", "modulation-minor", []
{
    return std::make_unique<KeyChangePopup> (keyOf ("A", "minor"), false);
} };

} // namespace
} // namespace sorvane::gallery
