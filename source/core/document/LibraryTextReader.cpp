// A well-formed library read straight from its text. JUCE's parser makes an
// element, an attribute node, a pooled name and a string for every attribute
// of every chord, and the entries were then read from trees made of those:
// at 100,000 entries of four to eight chords that was most of the start-up.
// Here the entries' and chords' attributes go from the bytes to the readers
// the trees fed, so what is read stays what the trees gave; short values
// that repeat (roots, qualities, durations) share one string.

#include "core/document/LibraryFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sorvane::LibraryFile
{

namespace
{
    using TreeValues::Properties;

    constexpr auto npos = std::string_view::npos;

    /** Values this short are kept once and shared; a library repeats them
        on every chord. Longer ones (ids, names) are mostly unique. */
    constexpr size_t kSharedValueBytes = 16;
    /** How many distinct short values are kept: far more than a library
        holds, and a bound on what a file of random values can make it keep. */
    constexpr size_t kMaxSharedValues = 4096;

    /** Short values and the one string each is kept as. The keys are held
        here, not pointed to: the text read past is given back (zeroed) while
        the rest is read. Open addressing in a table made once: a library
        looks a value up for nearly every attribute it holds. */
    class SharedValues
    {
    public:
        SharedValues() : slots (kSlots) {}

        /** The string kept for `raw` (at most kSharedValueBytes), or nullptr. */
        const juce::String* find (std::string_view raw) const noexcept
        {
            const auto key = Key::of (raw);
            for (auto i = key.hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1))
            {
                const auto& slot = slots[i];
                if (slot.key.length == 0)
                    return nullptr;
                if (slot.key == key)
                    return &slot.value;
            }
        }

        /** Keeps `value` for `raw` (not kept yet) while there is room. */
        void keep (std::string_view raw, const juce::String& value)
        {
            if (count >= kMaxSharedValues)
                return;
            const auto key = Key::of (raw);
            auto i = key.hash & (kSlots - 1);
            while (slots[i].key.length != 0)
                i = (i + 1) & (kSlots - 1);
            slots[i] = { key, value };
            ++count;
        }

    private:
        struct Key
        {
            std::uint64_t words[2] {};
            size_t hash = 0;
            std::uint8_t length = 0; // 0: a free slot (an empty value is never kept)

            static Key of (std::string_view raw) noexcept
            {
                Key key;
                std::memcpy (key.words, raw.data(), raw.size());
                key.length = (std::uint8_t) raw.size();
                auto h = (key.words[0] ^ (key.words[1] * 0x9e3779b97f4a7c15u) ^ key.length) * 0xff51afd7ed558ccdu;
                key.hash = (size_t) (h ^ (h >> 32));
                return key;
            }

            bool operator== (const Key& other) const noexcept
            {
                return length == other.length && words[0] == other.words[0] && words[1] == other.words[1];
            }
        };

        struct Slot
        {
            Key key;
            juce::String value;
        };

        static constexpr size_t kSlots = 2 * kMaxSharedValues; // never more than half full
        static_assert ((kSlots & (kSlots - 1)) == 0 && kSharedValueBytes <= sizeof (Key::words));

        std::vector<Slot> slots;
        size_t count = 0;
    };

    bool isSpaceByte (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    bool isNameByte (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == ':' || c == '-' || c == '.';
    }

    void appendUtf8 (std::string& out, juce::uint32 c)
    {
        // The checker passed only characters up to U+10FFFF outside the surrogates.
        if (c < 0x80)
            out += (char) c;
        else if (c < 0x800)
        {
            out += (char) (0xc0 | (c >> 6));
            out += (char) (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            out += (char) (0xe0 | (c >> 12));
            out += (char) (0x80 | ((c >> 6) & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
        else
        {
            out += (char) (0xf0 | (c >> 18));
            out += (char) (0x80 | ((c >> 12) & 0x3f));
            out += (char) (0x80 | ((c >> 6) & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
    }

    bool equalIgnoringCase (std::string_view text, size_t at, std::string_view lowerCase)
    {
        if (text.size() - at < lowerCase.size())
            return false;
        for (size_t i = 0; i < lowerCase.size(); ++i)
        {
            const char c = text[at + i];
            if (c != lowerCase[i] && ((c | 0x20) != lowerCase[i] || ! ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))))
                return false;
        }
        return true;
    }

    /** The characters of a quoted value with its references replaced, as the
        parser reads them (named ones ignoring case). False on a reference
        the checker would not have passed. */
    bool decodeReferences (std::string_view raw, std::string& out)
    {
        out.clear();
        for (size_t i = 0; i < raw.size();)
        {
            if (raw[i] != '&')
            {
                const auto next = raw.find ('&', i);
                const auto end = next == npos ? raw.size() : next;
                out.append (raw.data() + i, end - i);
                i = end;
                continue;
            }

            ++i;
            struct Named
            {
                std::string_view name;
                char character;
            };
            static constexpr Named named[] = { { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' }, { "lt;", '<' }, { "gt;", '>' } };

            bool found = false;
            for (const auto& n : named)
                if (equalIgnoringCase (raw, i, n.name))
                {
                    out += n.character;
                    i += n.name.size();
                    found = true;
                    break;
                }
            if (found)
                continue;

            if (i >= raw.size() || raw[i] != '#')
                return false;
            ++i;

            const bool hex = i < raw.size() && (raw[i] == 'x' || raw[i] == 'X');
            if (hex)
                ++i;

            juce::uint32 code = 0;
            int digits = 0;
            constexpr int kMaxDigits = 8; // as the checker allows
            for (; i < raw.size() && raw[i] != ';'; ++i)
            {
                const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) raw[i]);
                if (digit < 0 || (! hex && digit > 9) || ++digits > kMaxDigits)
                    return false;
                code = code * (hex ? 16u : 10u) + (juce::uint32) digit;
            }

            constexpr juce::uint32 kLastCharacter = 0x10ffff;
            if (i >= raw.size() || digits == 0 || code == 0 || code > kLastCharacter || (code >= 0xd800 && code <= 0xdfff))
                return false;
            ++i; // the ';'
            appendUtf8 (out, code);
        }
        return true;
    }

    using NameByPlace = std::pair<std::string_view, const juce::Identifier*>;

    class TextReader
    {
    public:
        explicit TextReader (std::string_view textToRead, PassedBytes toTell = {}) : text (textToRead), passed (std::move (toTell)) {}

        /** What one reader took of the root's children. */
        struct Part
        {
            std::vector<LibraryEntry> entries;
            juce::ValueTree folders; // the first folder list, or invalid
        };

        /** The root's children from `from` (the root's start tag first when
            `withRoot`) up to the first that starts at or past `to`, or the
            root's end; false when the text is not a library read whole. */
        bool readChildren (size_t from, size_t to, bool withRoot, Part& part)
        {
            p = from;
            toldUpTo = from + 1; // the part before looks at this part's first '<' as its end
            std::string_view name;
            if (withRoot)
            {
                skipAroundRoot();
                bool rootClosed = false;
                if (! startTag (name, rootClosed, false) || name != nameOf (IDs::Saved))
                    return false;
                if (rootClosed)
                    return true;
            }

            while (! failed)
            {
                const auto at = nextMarkup();
                if (at == npos)
                    return false;

                if (at >= to || startsWith ("</"))
                    return true; // the next part's first child, or the root's end: the checker matched it

                if (skipNonElement())
                    continue;

                bool closed = false;
                if (! startTag (name, closed, true))
                    return false;

                if (name == entryName)
                {
                    part.entries.push_back (readEntry (closed));

                    // Nothing before this point is looked at again.
                    if (passed && p - toldUpTo >= kPassedBytesTold)
                    {
                        // Up to a large page's start: given back in part, a
                        // large page is split into small ones, each dear to
                        // touch again on a virtual machine.
                        const auto to = p - (reinterpret_cast<std::uintptr_t> (text.data()) + p) % kPassedBytesTold;
                        passed (toldUpTo, to);
                        toldUpTo = to;
                    }
                }
                else if (name == nameOf (IDs::FoldersNode) && ! part.folders.isValid())
                {
                    if (! closed)
                        skipContent();
                    part.folders = parsedTree (text.substr (at, p - at));
                    if (! part.folders.isValid())
                        return false;
                }
                else if (! closed)
                    skipContent();
            }
            return false;
        }

    private:
        static std::string_view nameOf (const juce::Identifier& id) { return id.getCharPointer().getAddress(); }

        /** Whether the text at p starts with `s` (not empty). Its first byte is
            compared here: most calls end there, without a call to compare. */
        bool startsWith (std::string_view s) const
        {
            return p < text.size() && text[p] == s[0] && text.compare (p, s.size(), s) == 0;
        }

        void skipSpace()
        {
            while (p < text.size() && isSpaceByte (text[p]))
                ++p;
        }

        void skipPast (std::string_view end)
        {
            const auto found = text.find (end, p);
            if (found == npos)
            {
                failed = true;
                p = text.size();
            }
            else
                p = found + end.size();
        }

        /** The next '<' from here (text before it is read past, as the
            library's readers leave text out), or npos. */
        size_t nextMarkup()
        {
            p = text.find ('<', p);
            if (p == npos)
            {
                failed = true;
                p = text.size();
                return npos;
            }
            return p;
        }

        /** Past a comment, a CDATA section or a processing instruction at '<'. */
        bool skipNonElement()
        {
            if (startsWith ("<!--"))
                skipPast ("-->");
            else if (startsWith ("<![CDATA["))
                skipPast ("]]>");
            else if (startsWith ("<?"))
                skipPast ("?>");
            else
                return false;
            return true;
        }

        /** The declaration, comments and processing instructions before the root. */
        void skipAroundRoot()
        {
            for (;;)
            {
                skipSpace();
                if (! startsWith ("<?") && ! startsWith ("<!--"))
                    return;
                skipNonElement();
            }
        }

        std::string_view name()
        {
            const auto start = p;
            while (p < text.size() && isNameByte (text[p]))
                ++p;
            return text.substr (start, p - start);
        }

        /** The identifier of the `index`th attribute of a tag, named so. An
            element's attributes come in the order they were written: the
            name met last at the same place in a tag of the same name
            (`lastNames`, that tag's) is nearly always the one. */
        const juce::Identifier& identifierFor (std::string_view attributeName, size_t index, std::vector<NameByPlace>& lastNames)
        {
            if (index < lastNames.size() && lastNames[index].first == attributeName)
                return *lastNames[index].second;

            const std::string key (attributeName);
            auto found = identifiers.find (key);
            if (found == identifiers.end())
                found = identifiers.emplace (key, juce::Identifier (juce::String::fromUTF8 (attributeName.data(), (int) attributeName.size()))).first;

            if (index < kNamesKeptByPlace)
            {
                if (index >= lastNames.size())
                    lastNames.resize (index + 1);
                lastNames[index] = { found->first, &found->second };
            }
            return found->second;
        }

        /** A value's characters with its references replaced (kept until the next). */
        std::string_view decodedView (std::string_view raw)
        {
            if (! decodeReferences (raw, decoded))
                failed = true;
            return decoded;
        }

        juce::String valueOf (std::string_view raw)
        {
            if (raw.empty())
                return {};

            if (raw.find ('&') != npos)
            {
                if (! decodeReferences (raw, decoded))
                    failed = true;
                return juce::String::fromUTF8 (decoded.data(), (int) decoded.size());
            }

            if (raw.size() > kSharedValueBytes)
                return juce::String::fromUTF8 (raw.data(), (int) raw.size());

            if (const auto* found = sharedValues.find (raw))
                return *found;

            auto value = juce::String::fromUTF8 (raw.data(), (int) raw.size());
            sharedValues.keep (raw, value);
            return value;
        }

        /** A start tag at '<': its name, whether it closes itself, and (when
            kept) its attributes in `attributes`. */
        bool startTag (std::string_view& tagName, bool& closesItself, bool keepAttributes)
        {
            if (p >= text.size() || text[p] != '<')
                return false;
            ++p;
            tagName = name();
            if (tagName.empty())
                return false;

            // The first "chordId" of a chord is read apart, from its bytes.
            const bool chordTag = keepAttributes && tagName == chordName;
            bool chordIdMet = false;
            auto& lastNames = ! keepAttributes ? namesOfOthers : tagName == chordName ? namesOfChords : tagName == entryName ? namesOfEntries : namesOfOthers;
            if (keepAttributes)
                attributes.clear();
            if (chordTag)
                chordId.reset();

            for (;;)
            {
                skipSpace();
                if (p >= text.size())
                    return false;
                if (startsWith ("/>"))
                {
                    p += 2;
                    closesItself = true;
                    return true;
                }
                if (text[p] == '>')
                {
                    ++p;
                    closesItself = false;
                    return true;
                }

                const auto attributeName = name();
                skipSpace();
                if (attributeName.empty() || p >= text.size() || text[p] != '=')
                    return false;
                ++p;
                skipSpace();
                if (p >= text.size() || (text[p] != '"' && text[p] != '\''))
                    return false;

                const auto end = text.find (text[p], p + 1);
                if (end == npos)
                    return false;
                const auto raw = text.substr (p + 1, end - p - 1);
                p = end + 1;

                if (chordTag && attributeName == chordIdName)
                {
                    // Only the first of a name counts.
                    if (! std::exchange (chordIdMet, true))
                        chordId = TreeValues::storedChordId (raw.find ('&') == npos ? raw : decodedView (raw));
                }
                else if (keepAttributes)
                {
                    // A tree takes such a value as binary data, decoded: the
                    // parser's road reads it as it always did.
                    if (attributeName.substr (0, 7) == "base64:")
                        failed = true;
                    attributes.push_back ({ &identifierFor (attributeName, attributes.size(), lastNames), valueOf (raw) });
                }
            }
        }

        /** Past the end tag of the element whose start tag was just read. */
        void skipContent()
        {
            for (int depth = 1; depth > 0 && ! failed;)
            {
                if (nextMarkup() == npos)
                    return;

                if (startsWith ("</"))
                {
                    skipPast (">");
                    --depth;
                }
                else if (! skipNonElement())
                {
                    std::string_view ignored;
                    bool closesItself = false;
                    if (! startTag (ignored, closesItself, false))
                        failed = true;
                    else if (! closesItself)
                        ++depth;
                }
            }
        }

        /** The tree JUCE's parser makes of one element's text. */
        juce::ValueTree parsedTree (std::string_view element)
        {
            const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (element.data(), (int) element.size()));
            if (xml == nullptr)
                return {};
            dropTextElements (*xml);
            return juce::ValueTree::fromXml (*xml);
        }

        /** An entry whose start tag was just read, its attributes in `attributes`. */
        SavedProgression readEntry (bool closesItself)
        {
            auto entry = readEntryProperties (Properties (attributes.data(), attributes.size(), true));
            if (closesItself)
                return entry;

            // Gathered apart and then copied once: grown chord by chord, the
            // entry's own list would be allocated again and again.
            chords.clear();

            // The first of each, as the tree's readers take them; made only
            // for an entry that has one (most have none).
            juce::ValueTree parts;
            bool pattern = false, melody = false, keyChanges = false;

            while (! failed)
            {
                const auto at = nextMarkup();
                if (at == npos)
                    break;

                if (startsWith ("</"))
                {
                    skipPast (">");
                    break;
                }

                if (skipNonElement())
                    continue;

                std::string_view tagName;
                bool closed = false;
                if (! startTag (tagName, closed, true))
                {
                    failed = true;
                    break;
                }

                if (tagName == chordName)
                {
                    chords.push_back (TreeValues::readChordNode (Properties (attributes.data(), attributes.size(), true), chordId, chords));
                    if (! closed)
                        skipContent();
                    continue;
                }

                if (! closed)
                    skipContent();

                auto firstOf = [&] (const juce::Identifier& type, bool& seen)
                {
                    if (tagName != nameOf (type) || seen)
                        return;
                    seen = true;
                    if (auto tree = parsedTree (text.substr (at, p - at)); tree.isValid())
                    {
                        if (! parts.isValid())
                            parts = juce::ValueTree (IDs::ProgNode);
                        parts.appendChild (tree, nullptr);
                    }
                    else
                        failed = true;
                };
                firstOf (IDs::PatternNode, pattern);
                firstOf (IDs::MelodyNode, melody);
                firstOf (IDs::KeyChanges, keyChanges);
            }

            entry.chords.reserve (chords.size());
            std::move (chords.begin(), chords.end(), std::back_inserter (entry.chords));

            if (parts.isValid())
                readEntryParts (entry, parts);
            return entry;
        }

        std::string_view text;
        size_t p = 0;
        bool failed = false;

        // Compared with nearly every tag or attribute: their lengths taken once.
        const std::string_view entryName = nameOf (IDs::ProgNode), chordName = nameOf (IDs::ChordNode), chordIdName = nameOf (IDs::ChordId);
        std::optional<juce::Uuid> chordId; // of the chord tag last read

        /** Told of the text read past every two megabytes (a large page). */
        static constexpr size_t kPassedBytesTold = size_t (2) << 20;
        PassedBytes passed;
        size_t toldUpTo = 0;

        std::vector<Properties::Named> attributes; // of the element last read
        std::vector<Chord> chords;                 // of the entry being read
        // Names of their own (the text read past is given back); a node's
        // key and value stay where they are while the map grows.
        std::unordered_map<std::string, juce::Identifier> identifiers;
        static constexpr size_t kNamesKeptByPlace = 32;
        // Into `identifiers`, by place in a tag: entries', chords' and others'.
        std::vector<NameByPlace> namesOfEntries, namesOfChords, namesOfOthers;
        SharedValues sharedValues;
        std::string decoded;
    };
} // namespace

std::optional<SavedLibrary> readWellFormed (std::string_view text, const std::vector<size_t>& partStarts, const PassedBytes& passed)
{
    // A large library's parts are read side by side, each by a reader of its
    // own, and joined in order: the start-up read is most of the time before
    // the sidebar shows the library.
    std::vector<size_t> bounds { 0 };
    bounds.insert (bounds.end(), partStarts.begin(), partStarts.end());
    bounds.push_back (npos);
    const auto numParts = bounds.size() - 1;

    std::vector<TextReader::Part> parts (numParts);
    std::unique_ptr<bool[]> read (new bool[numParts]());
    const auto readPart = [&] (size_t i)
    {
        TextReader reader (text, passed);
        read[i] = reader.readChildren (bounds[i], bounds[i + 1], i == 0, parts[i]);
    };

    sideBySide (numParts, readPart);

    SavedLibrary library;
    size_t total = 0;
    for (size_t i = 0; i < numParts; ++i)
    {
        if (! read[i])
            return {};
        total += parts[i].entries.size();
    }

    library.entries.reserve (total);
    juce::ValueTree savedTree (IDs::Saved);
    for (auto& part : parts)
    {
        std::move (part.entries.begin(), part.entries.end(), std::back_inserter (library.entries));
        if (part.folders.isValid() && savedTree.getNumChildren() == 0)
            savedTree.appendChild (part.folders, nullptr);
    }
    library.folders = readFolders (savedTree);
    return library;
}

} // namespace sorvane::LibraryFile
