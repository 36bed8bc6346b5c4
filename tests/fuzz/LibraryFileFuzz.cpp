// Arbitrary bytes as the library file, as a damaged disk or another program
// could leave it: reading must refuse, salvage or clean it, never crash, and
// what it accepts must write out and read back the same, undamaged.
#include "core/document/LibraryFile.h"
#include "core/document/LibraryMarkup.h"
#include "core/document/TextRepair.h"
#include "fuzz/FuzzSupport.h"

#include <string_view>

namespace
{
    // Text whose chords were stored without a usable id gets fresh ids on
    // every read: those are no difference between two readers.
    juce::String withoutFreshChordIds (sorvane::SavedLibrary library, std::string_view text)
    {
        for (auto& entry : library.entries)
            entry.edit ([&] (sorvane::SavedProgression& e)
            {
                for (auto& chord : e.chords)
                    if (text.find (chord.id.toString().toStdString()) == std::string_view::npos)
                        chord.id = juce::Uuid::null();
            });
        return sorvane::LibraryFile::toText (library);
    }

    // The reader that takes entries straight from the text must read what
    // JUCE's parser reads, wherever both may be given the text.
    void readersAgree (const uint8_t* data, size_t size)
    {
        using namespace sorvane;
        const std::string_view text (reinterpret_cast<const char*> (data), size);
        if (! TextRepair::isValidUtf8 (data, size))
            return;
        if (const auto shape = LibraryMarkup::check (text); ! shape.wellFormed || shape.rootName != "Saved"
                                                             || ! LibraryFile::isSafeToParse (text))
            return;
        const auto straight = LibraryFile::readWellFormed (text);
        if (! straight.has_value())
            return;
        const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (text.data(), (int) text.size()));
        if (xml == nullptr)
            __builtin_trap();
        if (withoutFreshChordIds (LibraryFile::takeSavedXml (*xml), text) != withoutFreshChordIds (*straight, text))
            __builtin_trap();
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace sorvane;
    fuzz::initialiseOnce();
    const sorvane::fuzz::AssertionTrap trap;

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fuzz-library");
    folder.createDirectory();
    const auto file = folder.getChildFile ("saved_progressions.xml");
    file.replaceWithData (data, size);

    readersAgree (data, size);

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
