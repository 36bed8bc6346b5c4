// Text from outside that is not UTF-8: repaired before JUCE's string
// operations see it, valid text left exactly as it is.

#include "core/document/SafeValueTreeReader.h"
#include "core/document/StateTree.h"
#include "core/document/TextRepair.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane
{
namespace
{
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

/** A string holding these bytes as they are, as JUCE's readers make them. */
juce::String rawString (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.write (bytes.data(), bytes.size());
    return out.toUTF8();
}

TEST (TextRepair, KeepsUtf8AndReadsEveryOtherByteAsWindows1252)
{
    struct Case
    {
        const char* label;
        std::string bytes;
        const char* expectedUtf8;
        bool repaired;
    };
    const Case cases[] = {
        { "ASCII", "Blues in F", "Blues in F", false },
        { "UTF-8 accents and symbols", "Caf\xc3\xa9 \xe2\x99\xad \xf0\x9f\x8e\xb9", "Caf\xc3\xa9 \xe2\x99\xad \xf0\x9f\x8e\xb9", false },
        { "a Latin-1 name", "Caf\xe9 Noir", "Caf\xc3\xa9 Noir", true },
        { "Windows-1252 quotes and the euro", "\x93Song\x94 \x80", "\xe2\x80\x9cSong\xe2\x80\x9d \xe2\x82\xac", true },
        { "a byte Windows-1252 leaves undefined", "a\x81z", "a\xef\xbf\xbdz", true },
        { "a lone continuation byte", std::string ("\x05\x80", 2), "\x05\xe2\x82\xac", true },
        { "a lead byte cut off at the end", "ab\xe2\x99", "ab\xc3\xa2\xe2\x84\xa2", true },
        { "an overlong slash", "\xc0\xaf", "\xc3\x80\xc2\xaf", true },
        { "a surrogate", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac", true },
        { "past U+10FFFF", "\xf4\x90\x80\x80", "\xc3\xb4\xef\xbf\xbd\xe2\x82\xac\xe2\x82\xac", true },
        { "a NUL byte", std::string ("a\0b", 3), "a\xef\xbf\xbd" "b", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        bool repaired = ! c.repaired;
        const auto text = TextRepair::decode (c.bytes.data(), c.bytes.size(), &repaired);
        EXPECT_EQ (text, utf8 (c.expectedUtf8));
        EXPECT_EQ (repaired, c.repaired);
        EXPECT_EQ (TextRepair::isValidUtf8 (c.bytes.data(), c.bytes.size()), ! c.repaired);

        // A string that holds the bytes as they are comes out the same (up to a NUL, where it ends).
        if (c.bytes.find ('\0') == std::string::npos)
        {
            EXPECT_EQ (TextRepair::repaired (rawString (c.bytes)), utf8 (c.expectedUtf8));
        }
    }
}

TEST (TextRepair, ABadByteIsFoundAtEveryPlaceInALongText)
{
    // Long ASCII runs are checked several bytes at a time: a byte that is not
    // UTF-8, a NUL or a valid sequence, at every place of such a run.
    const std::string ascii (40, 'a');

    struct Case
    {
        const char* label;
        std::string inserted;
        const char* expectedUtf8;
        bool repaired;
    };
    const Case cases[] = {
        { "a Latin-1 byte", "\xe9", "\xc3\xa9", true },
        { "a NUL byte", std::string (1, '\0'), "\xef\xbf\xbd", true },
        { "a control character", "\x01", "\x01", false },
        { "a valid two-byte sequence", "\xc3\xa9", "\xc3\xa9", false },
    };

    for (const auto& c : cases)
    {
        for (size_t at = 0; at <= ascii.size(); ++at)
        {
            SCOPED_TRACE (std::string (c.label) + " at " + std::to_string (at));
            auto bytes = ascii;
            bytes.insert (at, c.inserted);
            auto expected = ascii;
            expected.insert (at, c.expectedUtf8);

            bool repaired = ! c.repaired;
            EXPECT_EQ (TextRepair::decode (bytes.data(), bytes.size(), &repaired), utf8 (expected.c_str()));
            EXPECT_EQ (repaired, c.repaired);
            EXPECT_EQ (TextRepair::isValidUtf8 (bytes.data(), bytes.size()), ! c.repaired);
        }
    }
}

TEST (TextRepair, ValidTextIsTheSameStringNotACopy)
{
    const auto text = utf8 ("Caf\xc3\xa9");
    EXPECT_EQ (TextRepair::repaired (text).getCharPointer().getAddress(), text.getCharPointer().getAddress());
}

TEST (TextRepair, AStateFromOutsideReachesTheDocumentRepaired)
{
    // A chord whose extensions hold a lone continuation byte (JUCE's trim
    // read past the end of it), a Latin-1 display and a bad byte in a list.
    // JUCE writes only valid text, so the bytes are put in afterwards.
    juce::ValueTree chord (IDs::ChordNode);
    chord.setProperty (IDs::Root, "C", nullptr);
    chord.setProperty (IDs::Quality, "maj", nullptr);
    chord.setProperty (IDs::Extensions, "\x05@", nullptr);
    chord.setProperty (IDs::Display, "C~", nullptr);
    juce::Array<juce::var> list;
    list.add ("x^");
    list.add (3);
    chord.setProperty ("list", list, nullptr);
    juce::ValueTree root (IDs::Progression);
    root.appendChild (chord, nullptr);

    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream out (bytes, false);
        root.writeToStream (out);
    }
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        auto& b = static_cast<char*> (bytes.getData())[i];
        b = b == '@' ? '\x80' : b == '~' ? '\xe9' : b == '^' ? '\xff' : b;
    }

    const auto read = SafeValueTreeReader::read (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (read.isValid());
    const auto node = read.getChild (0);
    EXPECT_EQ (node[IDs::Extensions].toString(), utf8 ("\x05\xe2\x82\xac"));
    EXPECT_EQ (node[IDs::Display].toString(), utf8 ("C\xc3\xa9"));
    EXPECT_EQ (node["list"][0].toString(), utf8 ("x\xc3\xbf"));
    EXPECT_EQ ((int) node["list"][1], 3);

    // The readers repair what reaches them by any other road too.
    const auto unrepaired = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()).getChild (0);
    ASSERT_FALSE (TextRepair::isValidUtf8 (unrepaired[IDs::Display].toString().toRawUTF8(), 2));
    EXPECT_EQ (TreeValues::readString (unrepaired, IDs::Display, {}), utf8 ("C\xc3\xa9"));
    EXPECT_TRUE (TreeValues::readChordNode (unrepaired, {}).extensions.isEmpty()) << "no extension the program knows";
}

} // namespace
} // namespace sorvane
