// The strict look at library text: what JUCE's lenient parser would read
// short is not well-formed, and what a library never holds is told apart.

#include "core/document/LibraryMarkup.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane
{
namespace
{

TEST (LibraryMarkup, check)
{
    const std::string entry = R"(<SavedProgression id="a" name="A &amp; B &#9837;"><Chord root="C" quality="maj"/></SavedProgression>)";
    const std::string folders = R"(<Folders><Folder name="Jazz" color="1" collapsed="1"/></Folders>)";
    const auto saved = [] (const std::string& inside) { return "<?xml version=\"1.0\"?>\r\n<Saved>\r\n" + inside + "\r\n</Saved>\r\n"; };

    struct Case
    {
        const char* label;
        std::string text;
        bool wellFormed;
        const char* root;
        bool onlyLibraryContent;
        int strayTop;
    };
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
        if (c.wellFormed)
        {
            EXPECT_EQ (shape.onlyLibraryContent, c.onlyLibraryContent);
            EXPECT_EQ (shape.strayTopElements, c.strayTop);
        }
    }

    std::string deep;
    for (int i = 0; i < LibraryMarkup::kMaxDepth; ++i)
        deep = "<a>" + deep + "</a>";
    EXPECT_TRUE (LibraryMarkup::check (deep).wellFormed) << "as deep as allowed";
    EXPECT_FALSE (LibraryMarkup::check ("<b>" + deep + "</b>").wellFormed) << "one deeper";

    std::string many = "<Saved";
    for (int i = 0; i < LibraryMarkup::kMaxAttributes; ++i)
        many += " a" + std::to_string (i) + "=\"\"";
    EXPECT_TRUE (LibraryMarkup::check (many + "/>").wellFormed) << "as many attributes as allowed";
    EXPECT_FALSE (LibraryMarkup::check (many + " b=\"\"/>").wellFormed) << "one more";
}

} // namespace
} // namespace sorvane
