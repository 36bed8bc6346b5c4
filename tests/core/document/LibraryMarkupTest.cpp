// The strict look at library text: what JUCE's lenient parser would read
// short is not well-formed, and what a library never holds is told apart.

#include "core/document/LibraryMarkup.h"
#include "core/document/TextRepair.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sorvane
{
namespace
{

// Each row gives a text and what LibraryMarkup::check must report for it: whether it is
// well-formed, the root element's name, whether it holds only what a library reader takes, and how
// many elements directly under the root the reader skips. After the table, the nesting and
// attribute limits are each tried at the bound and one past it.
TEST (LibraryMarkup, check)
{
    // One sound entry, reused beside the damaged elements. Its name holds a named and a numeric
    // character reference, so the strict check must accept both kinds.
    const std::string entry = R"(<SavedProgression id="a" name="A &amp; B &#9837;"><Chord root="C" quality="maj"/></SavedProgression>)";
    // A folder list whose colour and collapsed values are a number and a flag the reader takes, so
    // it counts as library content.
    const std::string folders = R"(<Folders><Folder name="Jazz" color="1" collapsed="1"/></Folders>)";
    // Wraps content in an XML declaration and a Saved root, with CRLF line ends between them. The
    // first rows show that the declaration and these line breaks around the root keep a text
    // well-formed.
    const auto saved = [] (const std::string& inside) { return "<?xml version=\"1.0\"?>\r\n<Saved>\r\n" + inside + "\r\n</Saved>\r\n"; };

    // One row of the table. The root column is empty for every text that is not well-formed,
    // because check then reports no root name.
    struct Case
    {
        const char* label;
        std::string text;
        bool wellFormed;
        const char* root;
        // False when the text holds something the reader skips or drops. Examples are text, CDATA
        // or a character reference directly in an element, an unknown child, an unknown attribute,
        // or a value the reader would read as 0.
        bool onlyLibraryContent;
        // Counts only unknown elements directly under the root. In the renamed-entry row,
        // SavedProgresSion gives 1, while a renamed chord inside an entry gives 0 but still clears
        // onlyLibraryContent.
        int strayTop;
    };
    // The rows fall into four groups: texts that must pass, texts the lenient parser would read
    // short, well-formed texts with content the reader skips, and well-formed texts with
    // attributes the reader drops or reads as 0. The last two rows mark the edges. A totalBeats of
    // 0.25 passes where 0.0 fails, an empty root passes where Zz fails, and a duration of 1e-05
    // passes where "4." fails. The Presets row shows that a root other than Saved still reports
    // only library content, even though it holds text.
    const Case cases[] = {
        { "a library", saved (folders + entry + entry), true, "Saved", true, 0 },
        { "an empty library", "<Saved/>", true, "Saved", true, 0 },
        { "comments and instructions around and inside", "<!-- a --><?x y?><Saved><!-- b -->" + entry + "</Saved><!-- c -->\n", true, "Saved", true, 0 },
        { "single quotes and spaces around =", "<Saved><Folders><Folder name = 'J' /></Folders></Saved>", true, "Saved", true, 0 },
        { "pattern notes of any name", R"(<Saved><SavedProgression><Pattern><Notes><N/><Note/></Notes><CCs><X/></CCs></Pattern><Melody><Ev/></Melody><KeyChanges><KeyChange/></KeyChanges></SavedProgression></Saved>)", true, "Saved", true, 0 },
        { "another program's file", "<Presets><Anything>text</Anything></Presets>", true, "Presets", true, 0 },

        // What the lenient parser reads short.
        { "an end tag of another name", "<Saved><Folders></Folderz>" + entry + "</Saved>", false, "", true, 0 },
        { "an unquoted value", "<Saved><SavedProgression id=a name=\"A\"/>" + entry + "</Saved>", false, "", true, 0 },
        { "text after the root", saved (entry) + "<SavedProgression id=\"b\"/>", false, "", true, 0 },
        { "a second root", "<Saved/><Saved/>", false, "", true, 0 },
        { "an unknown entity", "<Saved><SavedProgression name=\"A &bmp; B\"/>" + entry + "</Saved>", false, "", true, 0 },
        { "a bare ampersand", "<Saved><SavedProgression name=\"R&B\"/></Saved>", false, "", true, 0 },
        { "a character number for NUL", "<Saved><SavedProgression name=\"&#0;\"/></Saved>", false, "", true, 0 },
        { "a character number past Unicode", "<Saved><SavedProgression name=\"&#x110000;\"/></Saved>", false, "", true, 0 },
        { "'<' inside a value", "<Saved><SavedProgression name=\"a<b\"/></Saved>", false, "", true, 0 },
        { "attributes run together", "<Saved><SavedProgression id=\"a\"name=\"A\"/></Saved>", false, "", true, 0 },
        { "a tag name that is no XML name", "<Saved><-SavedProgression/></Saved>", false, "", true, 0 },
        { "a tag name that is not ASCII", "<Saved><Caf\xc3\xa9/></Saved>", false, "", true, 0 },
        { "a space after '<'", "<Saved>< Folders/></Saved>", false, "", true, 0 },
        { "cut short", saved (entry).substr (0, 60), false, "", true, 0 },
        { "text before the root", "x<Saved/>", false, "", true, 0 },
        { "a DOCTYPE", "<!DOCTYPE Saved><Saved/>", false, "", true, 0 },
        { "an unterminated comment", "<Saved><!-- </Saved>", false, "", true, 0 },
        // The bytes between two elements lost: the second's attributes join the first's.
        { "two chords run together", R"(<Saved><SavedProgression><Chord root="C" quality="maj" root="F" quality="min"/></SavedProgression></Saved>)", false, "", true, 0 },
        { "two folders run together", R"(<Saved><Folders><Folder name="A" color="1" name="B" color="2"/></Folders></Saved>)", false, "", true, 0 },
        { "an attribute twice in another program's file", R"(<Presets a="1" a="2"/>)", false, "", true, 0 },

        // Well-formed, but holding what the reader skips.
        { "a renamed empty entry", "<Saved><SavedProgresSion id=\"a\"/>" + entry + "</Saved>", true, "Saved", false, 1 },
        { "an entry's start turned to text", "<Saved>XSavedProgression id=\"a\"/>" + entry + "</Saved>", true, "Saved", false, 0 },
        { "a renamed chord", R"(<Saved><SavedProgression><Chord/><Chorf/></SavedProgression></Saved>)", true, "Saved", false, 0 },
        { "a chord turned to text", R"(<Saved><SavedProgression>XChord root="C"/></SavedProgression></Saved>)", true, "Saved", false, 0 },
        { "CDATA text", "<Saved><![CDATA[x]]></Saved>", true, "Saved", false, 0 },
        { "a character reference as text", "<Saved>&amp;</Saved>", true, "Saved", false, 0 },

        // Well-formed, but with an attribute the reader drops or reads as 0.
        { "a folder's attribute renamed", R"(<Saved><Folders><Folder name="A" colox="3"/></Folders></Saved>)", true, "Saved", false, 0 },
        { "a folder's colour no number", R"(<Saved><Folders><Folder name="A" color="x"/></Folders></Saved>)", true, "Saved", false, 0 },
        { "a folder's fold flag no flag", R"(<Saved><Folders><Folder name="A" collapsed=""/></Folders></Saved>)", true, "Saved", false, 0 },
        { "an entry's attribute renamed", R"(<Saved><SavedProgression id="a" fxlder="Jazz"/></Saved>)", true, "Saved", false, 0 },
        { "an entry's tempo no number", R"(<Saved><SavedProgression id="a" bpm="9 .0"/></Saved>)", true, "Saved", false, 0 },
        { "a chord's attribute renamed", R"(<Saved><SavedProgression><Chord rxot="C"/></SavedProgression></Saved>)", true, "Saved", false, 0 },
        { "a chord's length no number", R"(<Saved><SavedProgression><Chord duration="4."/></SavedProgression></Saved>)", true, "Saved", false, 0 },
        { "a key change to no key", R"(<Saved><SavedProgression><KeyChanges><KeyChange keyRoot="x" keyMode="major"/></KeyChanges></SavedProgression></Saved>)", true, "Saved", false, 0 },
        { "an entry's key in no mode", R"(<Saved><SavedProgression keyRoot="F" keyMode="majox"/></Saved>)", true, "Saved", false, 0 },
        { "a chord of no root", R"(<Saved><SavedProgression><Chord root="Zz"/></SavedProgression></Saved>)", true, "Saved", false, 0 },
        { "a pattern of no length", R"(<Saved><SavedProgression><Pattern totalBeats="0.0"/></SavedProgression></Saved>)", true, "Saved", false, 0 },
        { "a pattern note's attribute renamed", R"(<Saved><SavedProgression><Pattern totalBeats="4"><Notes><Note midx="60"/></Notes></Pattern></SavedProgression></Saved>)", true, "Saved", false, 0 },
        { "a melody event's note no number", R"(<Saved><SavedProgression><Melody><Ev b="0.5" n="6x"/></Melody></SavedProgression></Saved>)", true, "Saved", false, 0 },
        { "keys and lengths as written", R"(<Saved><SavedProgression keyRoot="Bb" keyMode="minor"><Pattern totalBeats="0.25"/><KeyChanges><KeyChange afterChordId="a" keyRoot="F#" keyMode="major"/></KeyChanges></SavedProgression></Saved>)", true, "Saved", true, 0 },
        { "numbers and flags as written", R"(<Saved><Folders><Folder name="A" color="-1" collapsed="true"/></Folders><SavedProgression bpm="96" meterNum="3"><Chord root="" duration="1e-05" tied="0" octave="-2"/><Chord root="C#"/></SavedProgression></Saved>)", true, "Saved", true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto shape = LibraryMarkup::check (c.text);
        EXPECT_EQ (shape.wellFormed, c.wellFormed);
        EXPECT_EQ (shape.rootName, c.root);
        // The two content columns are compared only for well-formed text. The rows that are not
        // well-formed carry true and 0 there, but those values are never checked.
        if (c.wellFormed)
        {
            EXPECT_EQ (shape.onlyLibraryContent, c.onlyLibraryContent);
            EXPECT_EQ (shape.strayTopElements, c.strayTop);
        }
    }

    // Nests kMaxDepth elements, innermost first. With a limit of 3 this builds
    // <a><a><a></a></a></a>. Wrapping it once more in <b> makes one level too many.
    std::string deep;
    for (int i = 0; i < LibraryMarkup::kMaxDepth; ++i)
        deep = "<a>" + deep + "</a>";
    EXPECT_TRUE (LibraryMarkup::check (deep).wellFormed) << "as deep as allowed";
    EXPECT_FALSE (LibraryMarkup::check ("<b>" + deep + "</b>").wellFormed) << "one deeper";

    // Opens a Saved tag with kMaxAttributes empty attributes named a0, a1 and so on. The names are
    // all distinct, so only the count can fail the check, and b="" is the one extra.
    std::string many = "<Saved";
    for (int i = 0; i < LibraryMarkup::kMaxAttributes; ++i)
        many += " a" + std::to_string (i) + "=\"\"";
    EXPECT_TRUE (LibraryMarkup::check (many + "/>").wellFormed) << "as many attributes as allowed";
    EXPECT_FALSE (LibraryMarkup::check (many + " b=\"\"/>").wellFormed) << "one more";
}

/** What the check of the text's parts, one by one as a reader checks them
    side by side, makes of the whole; nullopt when they cannot tell. */
std::optional<LibraryMarkup::Shape> checkedInParts (std::string_view text)
{
    // With n likely starts there are n + 1 parts. For example, starts at 10 and 30 in a 50-byte
    // text give the ranges 0–10, 10–30 and 30–50. Each part is checked on its own before joined
    // combines the results.
    const auto starts = LibraryMarkup::likelyPartStarts (text);
    std::vector<LibraryMarkup::PartCheck> parts;
    for (size_t i = 0; i <= starts.size(); ++i)
        parts.push_back (LibraryMarkup::checkPart (text, i == 0 ? 0 : starts[i - 1], i < starts.size() ? starts[i] : text.size()));
    // The likely starts are passed along with the part results. When joined cannot reach a verdict
    // from them, it returns nullopt, and the text must then be checked whole.
    return LibraryMarkup::joined (parts, starts);
}

/** Where the parts' check and the whole one part ways, or empty. */
std::string partsDisagree (const std::string& text)
{
    const auto parts = checkedInParts (text);
    // An undecided split can never disagree, because the whole check is then the only verdict.
    if (! parts.has_value())
        return {}; // the text is checked whole
    const auto whole = LibraryMarkup::check (text);
    // Compares all four fields of Shape. The message shows wellFormed, onlyLibraryContent and
    // strayTopElements as digits. For example, "in parts 110, whole 010" means only the
    // well-formed verdicts differ.
    if (parts->wellFormed != whole.wellFormed || parts->rootName != whole.rootName
        || parts->onlyLibraryContent != whole.onlyLibraryContent || parts->strayTopElements != whole.strayTopElements)
        return "in parts " + std::to_string (parts->wellFormed) + std::to_string (parts->onlyLibraryContent) + std::to_string (parts->strayTopElements)
             + ", whole " + std::to_string (whole.wellFormed) + std::to_string (whole.onlyLibraryContent) + std::to_string (whole.strayTopElements);
    return {};
}

// Starts from a sound library that splits into parts. Each case then damages the text at or around
// a part start. The parts' verdict must either match the whole check or defer to it, and never
// report something else.
TEST (LibraryMarkup, PartsCheckedApartFindWhatTheWholeCheckFinds)
{
    std::string library = "<?xml version=\"1.0\"?>\r\n<Saved>\r\n  <Folders><Folder name=\"Jazz\" color=\"1\"/></Folders>\r\n";
    // The 24 entries are enough for the split to reach its limit: the assertion below expects
    // kMaxParts − 1 starts, that is, kMaxParts parts.
    for (int i = 0; i < 24; ++i)
        library += "  <SavedProgression id=\"e" + std::to_string (i) + "\" name=\"N\" folder=\"Jazz\">\r\n    <Chord root=\"C\" quality=\"maj\"/>\r\n  </SavedProgression>\r\n";
    library += "</Saved>\r\n";

    const auto sound = checkedInParts (library);
    ASSERT_TRUE (sound.has_value()) << "a sound library is checked in parts";
    EXPECT_TRUE (sound->wellFormed);
    EXPECT_EQ (sound->rootName, "Saved");
    ASSERT_EQ (sound->numPartStarts, LibraryMarkup::Shape::kMaxParts - 1);
    // Copies only the used front of the fixed-size partStarts array.
    const std::vector<size_t> starts (sound->partStarts.begin(), sound->partStarts.begin() + (std::ptrdiff_t) sound->numPartStarts);

    // Where a part is taken to start, what stands there may be no child of the root.
    const auto second = starts[1];
    // Adding 19, the length of "</SavedProgression>", moves past that end tag. The cases below
    // take the second part start to be where an entry begins, so this range is the whole entry
    // that starts the part.
    const auto entryEnd = library.find ("</SavedProgression>", second) + 19;
    // Wraps that entry in the given text, so that the element at the part start is no longer a
    // direct child of the root.
    const auto around = [&] (const std::string& before, const std::string& after)
    {
        return library.substr (0, second) + before + library.substr (second, entryEnd - second) + after + library.substr (entryEnd);
    };
    // The end tag of the entry just before the second part start. Removing it nests one entry
    // inside the other; putting the root's close there ends the root before the part.
    const auto previousEnd = library.rfind ("</SavedProgression>", second);
    struct Case
    {
        const char* label;
        std::string text;
    };
    // Apart from the wrapping cases, this table covers the following. An unclosed attribute value
    // swallows the rest of the text. A second root opens at the part start. The root closes and an
    // endless comment begins. The text is cut at, or one byte past, a start. A duplicate attribute
    // sits in a later part. Finally, two parts each gain one stray element, so the per-part counts
    // must add up to the whole text's 2.
    const Case cases[] = {
        { "an entry inside a comment", around ("<!--", "-->") },
        { "an entry inside CDATA", around ("<![CDATA[", "]]>") },
        { "an entry inside a processing instruction", around ("<?x ", "?>") },
        { "an entry inside another", library.substr (0, previousEnd) + library.substr (previousEnd + 19, entryEnd - previousEnd - 19) + "</SavedProgression>" + library.substr (entryEnd) },
        { "an entry inside a folder list", around ("<Folders>", "</Folders>") },
        { "an entry inside another program's element", around ("<Other>", "</Other>") },
        { "an entry inside a value", library.substr (0, second) + "<Other a=\"" + library.substr (second) },
        { "the root ended before a part", library.substr (0, second) + "</Saved><Saved>" + library.substr (second) },
        { "the root closing before the next part", library.substr (0, previousEnd) + "</SavedProgression></Saved><!--" + library.substr (previousEnd + 19) },
        { "cut at a part's start", library.substr (0, second) },
        { "cut just past a part's start", library.substr (0, second + 1) },
        { "an attribute twice in the last part", library.substr (0, starts[2]) + "<Folder name=\"x\" name=\"y\"/>" + library.substr (starts[2]) },
        { "a stray element in each part", library.substr (0, starts[0]) + "<X/>" + library.substr (starts[0], starts[2] - starts[0]) + "<Y/>" + library.substr (starts[2]) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // An empty result means the parts agreed with the whole text, or left the verdict to it.
        EXPECT_EQ (partsDisagree (c.text), "");
    }

    // Every byte about each part's start, and about the root's start, deleted or changed.
    const char replacements[] = { '\0' /* deleted */, '<', '>', '"', '/', '=', '!', '?', '-', '[', ' ', 'x' };
    std::vector<size_t> near (starts);
    // The root's own start is probed too, so damage to the Saved tag is covered as well as damage
    // to the part boundaries.
    near.push_back (library.find ("<Saved>"));
    int variants = 0, decided = 0;
    for (const auto at : near)
    {
        // Probes 40 bytes on each side of each start, clamped at the text's beginning. With 12
        // replacements, each start gives up to 960 variants.
        for (auto i = at >= 40 ? at - 40 : 0; i < at + 40; ++i)
        {
            for (const char replacement : replacements)
            {
                auto changed = library;
                if (replacement == '\0')
                    changed.erase (i, 1);
                else
                    changed[i] = replacement;
                EXPECT_EQ (partsDisagree (changed), "") << "byte " << i << " to " << (replacement == '\0' ? std::string ("nothing") : std::string (1, replacement));
                ++variants;
                // A variant counts as decided when the parts gave a verdict without a whole check.
                decided += checkedInParts (changed).has_value() ? 1 : 0;
            }
        }
    }
    // Agreement alone could come from deferring every time. Requiring most variants to be decided
    // keeps the whole-text check the exception.
    EXPECT_GT (decided, variants / 2) << "most damage near a part's start is told without checking the text whole";
}

// The valid flag that checkPart reports for a part must equal what TextRepair::isValidUtf8 says
// about exactly that part's bytes.
TEST (LibraryMarkup, APartsUtf8IsJudgedAsTheWholePartsBytesWouldBe)
{
    // Long values of characters of two to four bytes: the blocks the bytes
    // are looked at in end inside characters, wherever they end.
    std::string library = "<Saved>";
    // Characters of two, three and four bytes. Mixed together, they make byte offsets fall in
    // every position inside a character.
    const std::string characters[] = { "\xc3\xa9", "\xe2\x99\xad", "\xf0\x9f\x8e\xb9" };
    // Builds about 300 kB of entries, each with a 500-character name. The character kind changes
    // every 100 characters and shifts from one entry to the next through (i + n / 100) % 3. For
    // example, entry 0 runs 2-, 3-, 4-, 2-, 3-byte characters.
    for (int i = 0; library.size() < 300'000; ++i)
    {
        library += "<SavedProgression name=\"";
        for (int n = 0; n < 500; ++n)
            library += characters[(size_t) (i + n / 100) % 3];
        library += "\"/>\n";
    }
    library += "</Saved>";

    const auto agrees = [] (const std::string& text)
    {
        const auto starts = LibraryMarkup::likelyPartStarts (text);
        for (size_t i = 0; i <= starts.size(); ++i)
        {
            // The same range formula as in checkedInParts, so each part here is exactly the range
            // checkPart would judge.
            const auto from = i == 0 ? 0 : starts[i - 1], to = i < starts.size() ? starts[i] : text.size();
            bool valid = false;
            LibraryMarkup::checkPart (text, from, to, &valid);
            if (valid != TextRepair::isValidUtf8 (text.data() + from, to - from))
                return false;
        }
        return true;
    };
    EXPECT_TRUE (agrees (library));

    // Each byte about a block's end (every 64 kB from a part's start),
    // changed to what makes it wrong: a character's first byte alone, a
    // stray continuation, a NUL.
    std::vector<size_t> blockEnds;
    // Block ends are measured from each part's start, so 0 is added at the front for the first
    // part.
    auto partStarts = LibraryMarkup::likelyPartStarts (library);
    partStarts.insert (partStarts.begin(), 0);
    // Every 65536 bytes from each part start, up to the text's end, gives one block end to probe.
    for (const auto start : partStarts)
        for (auto end = start + (1 << 16); end < library.size(); end += 1 << 16)
            blockEnds.push_back (end);
    int invalid = 0;
    // Tries each of the four bytes at the 10 positions around each block end. A lone lead byte and
    // a stray continuation byte both break a character wherever they land. The NUL and the 'a'
    // differ from the replaced byte in how they leave its character.
    for (const auto end : blockEnds)
        for (auto at = end - 5; at < end + 5; ++at)
            for (const char replacement : { '\xf0', '\x80', '\0', 'a' })
            {
                auto changed = library;
                changed[at] = replacement;
                EXPECT_TRUE (agrees (changed)) << "byte " << at << " to " << (int) (unsigned char) replacement;
                invalid += TextRepair::isValidUtf8 (changed.data(), changed.size()) ? 0 : 1;
            }
    // At least one variant must be truly invalid, so the agreement is tested on broken text as
    // well as on sound text.
    EXPECT_GT (invalid, 0);
}

} // namespace
} // namespace sorvane
