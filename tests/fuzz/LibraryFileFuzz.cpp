// Arbitrary bytes as the library file, as a damaged disk or another program
// could leave it: reading must refuse, salvage or clean it, never crash, and
// what it accepts must write out and read back the same, undamaged.
#include "core/document/LibraryFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace sorvane;
    fuzz::initialiseOnce();
    const sorvane::fuzz::AssertionTrap trap;

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fuzz-library");
    folder.createDirectory();
    const auto file = folder.getChildFile ("saved_progressions.xml");
    file.replaceWithData (data, size);

    const auto result = LibraryFile::read (file);
    if (result.state == LibraryFile::FileState::usable)
    {
        const auto again = folder.getChildFile ("again.xml");
        if (! LibraryFile::writeAtomically (again, LibraryFile::toText (result.library)))
            __builtin_trap();
        const auto reread = LibraryFile::read (again);
        if (reread.state != LibraryFile::FileState::usable || reread.damaged
            || reread.library.entries.size() != result.library.entries.size())
            __builtin_trap();
    }
    return 0;
}
