// Arbitrary bytes as the library file, as a damaged disk or another program
// could leave it: reading must refuse, salvage or clean it, never crash, and
// what it accepts must write out and read back the same, undamaged. That
// text, one byte deleted or changed, must read the same, or be damage (kept
// and told of), or differ only in the element whose value the byte was in.
#include "core/document/LibraryFile.h"
#include "core/document/LibraryMarkup.h"
#include "core/document/TextRepair.h"
#include "fuzz/FuzzSupport.h"
#include "support/WrittenTags.h"

#include <string>
#include <string_view>
#include <vector>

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

    // The markup checked in parts, as a large file's is, finds what the
    // check of the whole text finds, or tells that it cannot.
    void partsAgree (const uint8_t* data, size_t size)
    {
        using namespace sorvane;
        const std::string_view text (reinterpret_cast<const char*> (data), size);
        const auto starts = LibraryMarkup::likelyPartStarts (text);
        std::vector<LibraryMarkup::PartCheck> parts;
        for (size_t i = 0; i <= starts.size(); ++i)
        {
            const auto from = i == 0 ? 0 : starts[i - 1], to = i < starts.size() ? starts[i] : text.size();
            parts.push_back (LibraryMarkup::checkPart (text, from, to));

            // A part's UTF-8, judged beside its markup, as its bytes alone
            // are; valid, the markup's check finds what it finds alone.
            bool validUtf8 = false;
            const auto withUtf8 = LibraryMarkup::checkPart (text, from, to, &validUtf8);
            if (validUtf8 != TextRepair::isValidUtf8 (text.data() + from, to - from))
                __builtin_trap();
            const auto& alone = parts.back();
            if (validUtf8 && (withUtf8.ending != alone.ending || withUtf8.shape.wellFormed != alone.shape.wellFormed
                              || withUtf8.shape.onlyLibraryContent != alone.shape.onlyLibraryContent
                              || withUtf8.shape.strayTopElements != alone.shape.strayTopElements))
                __builtin_trap();
        }
        const auto inParts = LibraryMarkup::joined (parts, starts);
        if (! inParts.has_value())
            return;
        const auto whole = LibraryMarkup::check (text);
        if (inParts->wellFormed != whole.wellFormed || inParts->rootName != whole.rootName
            || inParts->onlyLibraryContent != whole.onlyLibraryContent || inParts->strayTopElements != whole.strayTopElements)
            __builtin_trap();
    }

    // One byte of a sound library's text deleted or changed, chosen by the
    // input: what reads as sound lost nothing beyond the value the byte was in.
    void oneByteChangeIsToldOf (sorvane::SavedLibrary library, const uint8_t* data, size_t size)
    {
        using namespace sorvane;
        // As the program writes it: every folder an entry names is listed.
        LibraryFile::resolveFolders (library);
        const auto text = LibraryFile::toText (library).toStdString();
        if (text.empty() || size == 0)
            return;

        size_t seed = 0;
        for (size_t i = 0; i < size; ++i)
            seed = seed * 131 + data[i];
        const auto at = seed % text.size();
        static constexpr char replacements[] = { '\0' /* deleted */, '<', '>', '"', '\'', '/', '=', '&', ' ', 'x', '0' };
        const char replacement = replacements[(seed / text.size()) % sizeof (replacements)];
        if (text[at] == replacement)
            return;

        bool insideValue = false;
        for (size_t i = 0; i < at; ++i)
            if (text[i] == '"')
                insideValue = ! insideValue;
        insideValue = insideValue && text[at] != '"';

        auto changed = text;
        if (replacement == '\0')
            changed.erase (at, 1);
        else
            changed[at] = replacement;

        const auto read = LibraryFile::fromBytes (changed.data(), changed.size());
        if (read.mustBeKeptBeforeWriting())
            return;

        const auto sound = sorvane::test::writtenTags (library);
        const auto tags = sorvane::test::writtenTags (read.library);
        size_t differing = tags.size() == sound.size() ? 0 : sound.size();
        for (size_t i = 0; i < tags.size() && tags.size() == sound.size(); ++i)
            differing += tags[i] != sound[i] ? 1 : 0;
        if (differing > (insideValue ? 1u : 0u))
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
    partsAgree (data, size);

    auto result = LibraryFile::read (file);
    if (result.state == LibraryFile::FileState::usable)
    {
        // As the program takes every read: each folder an entry names is
        // listed (a salvaged entry may name one whose listing was lost).
        LibraryFile::resolveFolders (result.library);

        // What a save streams is, byte for byte, what JUCE's writer makes of the library.
        juce::MemoryOutputStream streamed;
        if (! LibraryFile::writeText (streamed, result.library) || streamed.toString() != LibraryFile::toText (result.library))
            __builtin_trap();

        const auto again = folder.getChildFile ("again.xml");
        if (! LibraryFile::writeAtomically (again, result.library))
            __builtin_trap();
        const auto reread = LibraryFile::read (again);
        if (reread.state != LibraryFile::FileState::usable || reread.damaged
            || reread.library.entries.size() != result.library.entries.size())
            __builtin_trap();
        oneByteChangeIsToldOf (reread.library, data, size);
    }
    return 0;
}
