#pragma once

// Internal to the document folder: a strict look at library text before
// JUCE's XML parser is given it. That parser is lenient in ways that lose
// data without a word: any end tag closes the open element, a value without
// quotes ends its element, text after the root element is ignored, an
// unknown entity swallows everything up to the next ';', and a tag name that
// is no XML name trips an assertion. One changed byte can so turn a library
// of two hundred entries into one of thirty that parses "successfully".
// Text this check finds well-formed is read by that parser whole.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace sorvane::LibraryMarkup
{

/** What the check found. */
struct Shape
{
    /** One root element and nothing but white space, comments and processing
        instructions around it; every tag and attribute name an ASCII XML name;
        every value quoted, without '<'; no attribute named twice in one tag,
        and at most kMaxAttributes in one; every end tag naming the element it
        closes; every '&' a reference the parser knows (amp, lt, gt, quot,
        apos, or a character number); elements nested at most kMaxDepth deep. */
    bool wellFormed = false;

    std::string_view rootName; // empty unless well-formed

    /** Under a "Saved" root: nothing stands where a library has nothing,
        neither text nor an element of a name that is not read there (a
        renamed entry or chord would be dropped by the reader), and every
        attribute of an element the reader takes values from (a folder, an
        entry, a chord, a pattern and its notes, a melody's events, a key
        change) is one it takes there, its value of the kind it reads (a
        renamed attribute would be dropped, a number that is none read as 0). */
    bool onlyLibraryContent = true;

    /** Elements directly under a "Saved" root other than the folder list
        and entries: each is most likely an entry whose name was damaged. */
    int strayTopElements = 0;

    /** Where the root's children may be read apart, side by side: the offset
        of the '<' of up to kMaxParts - 1 elements directly under the root,
        the first of them at or past each kMaxParts-th of the text, in order. */
    static constexpr size_t kMaxParts = 4;
    std::array<size_t, kMaxParts - 1> partStarts {};
    size_t numPartStarts = 0;
};

/** Deeper than any library nests (Saved, SavedProgression, Pattern, Notes,
    Note: five); the parser recurses once per level. */
constexpr int kMaxDepth = 32;

/** More attributes than any library element has (a chord has fifteen). */
constexpr int kMaxAttributes = 64;

/** Checks UTF-8 text (a whole file, or one element of one). Markup is ASCII,
    so the bytes are scanned directly; one pass, no allocation. */
Shape check (std::string_view text);

//==============================================================================
// A large text is checked in parts side by side. Where the parts start is
// guessed from the bytes; each part's check tells whether the part before it
// really ended there, between the root's children, so that the parts' checks
// together are the check of the whole or say they cannot tell.

/** Where a large text most likely splits between a "Saved" root's children:
    the '<' of the first entry's start tag at or past each kMaxParts-th of
    the text, in order (fewer when there is none). A guess: see checkPart. */
std::vector<size_t> likelyPartStarts (std::string_view text);

/** What the check of one part found. */
struct PartCheck
{
    enum class Ending
    {
        reached,       // the part's end, between the root's children (the last part: the text's end, well-formed)
        notWellFormed, // the text is not well-formed in this part, if the part started where it was taken to
        unknown,       // the part's end fell inside something else, or the root ended before it
    };
    Ending ending = Ending::unknown;
    Shape shape; // what was found in the part; the last part's root name
};

/** Checks the part [from, to) of the text as check() checks it whole: the
    first part (from 0) from the text's start, a later one as if it started
    between the children of a "Saved" root; a part up to the text's end
    finishes the text. The check may look past `to`, as the whole check does.
    Given `validUtf8`, also tells whether the bytes of [from, to) are valid
    UTF-8 (as TextRepair::isValidUtf8), looked at a block at a time just
    ahead of the check, while they are in the cache; when they are not,
    what the check found does not count. */
PartCheck checkPart (std::string_view text, size_t from, size_t to, bool* validUtf8 = nullptr);

/** What check() finds of the whole text, from the checks of its parts in
    order (starting at 0 and then at each of `starts`); nullopt when they
    cannot tell, and the text is to be checked whole. */
std::optional<Shape> joined (const std::vector<PartCheck>& parts, const std::vector<size_t>& starts);

} // namespace sorvane::LibraryMarkup
