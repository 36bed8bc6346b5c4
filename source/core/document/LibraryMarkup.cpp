#include "core/document/LibraryMarkup.h"

#include "core/document/StateTree.h"
#include "core/document/TextRepair.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sorvane::LibraryMarkup
{

namespace
{
    constexpr auto npos = std::string_view::npos;

    /** Where an element stands in a library: what may stand inside it. */
    enum class Kind
    {
        saved, folders, entry, pattern, notes, ccs, melody, keyChanges,
        folder, chord, patternNote, patternCc, melodyEvent, keyChange, // without children
        leaf,    // an element of a library that holds no elements and is not read
        foreign, // outside a library, or inside an element a library does not have: not looked at
    };

    std::string_view nameOf (const juce::Identifier& id) { return id.getCharPointer().getAddress(); }

    /** The kind of a child of `parent` named `name`, or none when a library
        has no such element there (the reader would skip it). */
    bool childKind (Kind parent, std::string_view name, Kind& kind)
    {
        // Row format: the parent's kind, a child's name, the child's kind.
        struct Row
        {
            Kind parent;
            std::string_view child;
            Kind kind;
        };
        static const Row rows[] = {
            { Kind::saved, nameOf (IDs::FoldersNode), Kind::folders },
            { Kind::saved, nameOf (IDs::ProgNode), Kind::entry },
            { Kind::folders, nameOf (IDs::FolderNode), Kind::folder },
            { Kind::entry, nameOf (IDs::ChordNode), Kind::chord },
            { Kind::entry, nameOf (IDs::PatternNode), Kind::pattern },
            { Kind::entry, nameOf (IDs::MelodyNode), Kind::melody },
            { Kind::entry, nameOf (IDs::KeyChanges), Kind::keyChanges },
            { Kind::pattern, nameOf (IDs::PatternNotes), Kind::notes },
            { Kind::pattern, nameOf (IDs::PatternCcs), Kind::ccs },
            { Kind::melody, nameOf (IDs::MelodyEvNode), Kind::melodyEvent },
            { Kind::keyChanges, nameOf (IDs::KeyChangeNode), Kind::keyChange },
        };

        // Every child of a pattern's note and controller lists is read, whatever its name.
        if (parent == Kind::notes || parent == Kind::ccs)
        {
            kind = parent == Kind::notes ? Kind::patternNote : Kind::patternCc;
            return true;
        }

        for (const auto& row : rows)
            if (row.parent == parent && row.child == name)
            {
                kind = row.kind;
                return true;
            }

        return false;
    }

    /** What a value must look like to be read as what was written. */
    enum class Value
    {
        text,    // anything
        integer, // digits, a '-' before them at most
        number,  // an integer, then a fraction after a '.' and an exponent at most
        flag,    // 0, 1, true or false
        positive, // a number above 0 (a pattern's length: one of 0 is no pattern)
        keyRoot, // a note's letter, a '#' or 'b' after it at most (any other key is dropped)
        chordRoot, // a key's root, or none for a rest (any other chord is read as a rest)
        keyMode, // major or minor
    };

    /** An attribute the reader takes from an element, and its kind of value.
        An attribute of another name is most likely one whose name was
        damaged, and a number that is none reads as 0: either loses what was
        stored. */
    struct AttributeRow
    {
        Kind element;
        std::string_view attribute;
        Value value;
    };

    const std::vector<AttributeRow>& attributeRows()
    {
        // Row format: the element's kind, an attribute's name, its kind of
        // value; each element's rows in the order the writer writes them.
        static const std::vector<AttributeRow> rows {
            { Kind::folder, nameOf (IDs::Name), Value::text },
            { Kind::folder, nameOf (IDs::FolderColor), Value::integer },
            { Kind::folder, nameOf (IDs::FolderCollapsed), Value::flag },

            { Kind::entry, nameOf (IDs::Id), Value::text },
            { Kind::entry, nameOf (IDs::Name), Value::text },
            { Kind::entry, nameOf (IDs::Folder), Value::text },
            { Kind::entry, nameOf (IDs::Bpm), Value::number },
            { Kind::entry, nameOf (IDs::MeterNum), Value::integer },
            { Kind::entry, nameOf (IDs::MeterDen), Value::integer },
            { Kind::entry, nameOf (IDs::EqualVoices), Value::flag },
            { Kind::entry, nameOf (IDs::DupBass), Value::flag },
            { Kind::entry, nameOf (IDs::DupBassOct), Value::integer },
            { Kind::entry, nameOf (IDs::OpenVoicing), Value::flag },
            { Kind::entry, nameOf (IDs::VoiceLeading), Value::flag },
            { Kind::entry, nameOf (IDs::KeyRoot), Value::keyRoot },
            { Kind::entry, nameOf (IDs::KeyMode), Value::keyMode },

            { Kind::chord, nameOf (IDs::ChordId), Value::text },
            { Kind::chord, nameOf (IDs::Root), Value::chordRoot },
            { Kind::chord, nameOf (IDs::Quality), Value::text },
            { Kind::chord, nameOf (IDs::Extensions), Value::text },
            { Kind::chord, nameOf (IDs::Display), Value::text },
            { Kind::chord, nameOf (IDs::Type), Value::text },
            { Kind::chord, nameOf (IDs::Numeral), Value::text },
            { Kind::chord, nameOf (IDs::Inversion), Value::integer },
            { Kind::chord, nameOf (IDs::Octave), Value::integer },
            { Kind::chord, nameOf (IDs::Bass), Value::text },
            { Kind::chord, nameOf (IDs::UpperRoot), Value::text },
            { Kind::chord, nameOf (IDs::UpperQuality), Value::text },
            { Kind::chord, nameOf (IDs::MelodyNote), Value::text },
            { Kind::chord, nameOf (IDs::Duration), Value::number },
            { Kind::chord, nameOf (IDs::Tied), Value::flag },

            { Kind::pattern, nameOf (IDs::PatternTotalBeats), Value::positive },
            { Kind::pattern, nameOf (IDs::PatternBpm), Value::number },
            { Kind::pattern, nameOf (IDs::PatternTsNum), Value::integer },
            { Kind::pattern, nameOf (IDs::PatternTsDen), Value::integer },
            { Kind::pattern, nameOf (IDs::PatternMetronome), Value::flag },
            { Kind::pattern, nameOf (IDs::PatternPreCount), Value::flag },
            { Kind::pattern, nameOf (IDs::PatternRecordFromDaw), Value::flag },
            { Kind::pattern, nameOf (IDs::PatternBars), Value::integer },
            { Kind::pattern, nameOf (IDs::PatternGrouping), Value::text },
            { Kind::pattern, nameOf (IDs::PatternStrict), Value::flag },

            { Kind::patternNote, nameOf (IDs::PatternStart), Value::number },
            { Kind::patternNote, nameOf (IDs::PatternDuration), Value::number },
            { Kind::patternNote, nameOf (IDs::PatternMidi), Value::integer },
            { Kind::patternNote, nameOf (IDs::PatternVelocity), Value::integer },
            { Kind::patternNote, nameOf (IDs::PatternVoiceIndex), Value::integer },
            { Kind::patternNote, nameOf (IDs::PatternOctaveShift), Value::integer },

            { Kind::patternCc, nameOf (IDs::PatternCcBeat), Value::number },
            { Kind::patternCc, nameOf (IDs::PatternCcNum), Value::integer },
            { Kind::patternCc, nameOf (IDs::PatternCcValue), Value::integer },

            { Kind::melodyEvent, nameOf (IDs::MelodyEvBeat), Value::number },
            { Kind::melodyEvent, nameOf (IDs::MelodyEvOn), Value::integer },
            { Kind::melodyEvent, nameOf (IDs::MelodyEvNote), Value::integer },
            { Kind::melodyEvent, nameOf (IDs::MelodyEvVel), Value::integer },

            { Kind::keyChange, nameOf (IDs::AfterChordId), Value::text },
            { Kind::keyChange, nameOf (IDs::KeyRoot), Value::keyRoot },
            { Kind::keyChange, nameOf (IDs::KeyMode), Value::keyMode },
        };
        return rows;
    }

    /** Fits a bit set of the rows an element's tag has named. */
    constexpr size_t kMaxAttributeRows = 64;

    /** The row of this attribute of this element, or -1. Looked for from
        `from` on (one past the row last found: attributes come in the order
        they were written), and `from` is moved past the row found. */
    int attributeRow (Kind element, std::string_view name, size_t& from)
    {
        const auto& rows = attributeRows();
        jassert (rows.size() <= kMaxAttributeRows);

        // Each element's rows stand together: only they are looked through,
        // from the hint on and round (a chord's first attribute follows the
        // last chord's last).
        struct Span
        {
            size_t first = 0, end = 0;
        };
        static const auto spans = [&rows]
        {
            std::array<Span, (size_t) Kind::foreign + 1> result {};
            for (size_t i = 0; i < rows.size(); ++i)
            {
                auto& span = result[(size_t) rows[i].element];
                if (span.first == span.end)
                    span = { i, i };
                jassert (span.end == i); // together
                span.end = i + 1;
            }
            return result;
        }();

        const auto span = spans[(size_t) element];
        if (from < span.first || from >= span.end)
            from = span.first;
        for (size_t n = span.first, i = from; n < span.end; ++n)
        {
            if (rows[i].attribute == name)
            {
                from = i + 1;
                return (int) i;
            }
            if (++i == span.end)
                i = span.first;
        }
        return -1;
    }

    /** Whether the reader takes values from the attributes of such an element. */
    bool valuesAreRead (Kind kind)
    {
        switch (kind)
        {
            case Kind::folder: case Kind::entry: case Kind::chord: case Kind::pattern:
            case Kind::patternNote: case Kind::patternCc: case Kind::melodyEvent: case Kind::keyChange:
                return true;
            case Kind::saved: case Kind::folders: case Kind::notes: case Kind::ccs:
            case Kind::melody: case Kind::keyChanges: case Kind::leaf: case Kind::foreign:
                return false;
        }
        return false;
    }

    bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    bool isDigit (char c) { return c >= '0' && c <= '9'; }
    bool isLetter (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool isNameStart (char c) { return isLetter (c) || c == '_' || c == ':'; }
    bool isNameChar (char c) { return isNameStart (c) || isDigit (c) || c == '-' || c == '.'; }

    /** Whether a quoted value (as it stands, references undecoded) reads as this kind. */
    bool valueIs (Value kind, std::string_view v)
    {
        const auto digitsFrom = [&v] (size_t from)
        {
            auto at = from;
            while (at < v.size() && isDigit (v[at]))
                ++at;
            return at;
        };

        switch (kind)
        {
            case Value::text:
                return true;
            case Value::flag:
                return v == "0" || v == "1" || v == "true" || v == "false";
            case Value::keyRoot:
                return (v.size() == 1 || (v.size() == 2 && (v[1] == '#' || v[1] == 'b'))) && v[0] >= 'A' && v[0] <= 'G';
            case Value::chordRoot:
                return v.empty() || valueIs (Value::keyRoot, v);
            case Value::keyMode:
                return v == "major" || v == "minor";
            case Value::positive:
                return valueIs (Value::number, v) && v[0] != '-' && v.find_first_of ("123456789") < v.find_first_of ("eE");
            case Value::integer:
            case Value::number:
            {
                const size_t sign = ! v.empty() && v[0] == '-' ? 1 : 0;
                auto end = digitsFrom (sign);
                if (end == sign)
                    return false;
                if (kind == Value::integer)
                    return end == v.size();

                if (end < v.size() && v[end] == '.')
                {
                    const auto fraction = end + 1;
                    end = digitsFrom (fraction);
                    if (end == fraction)
                        return false;
                }

                // A very small or large number is written with an exponent.
                if (end < v.size() && (v[end] == 'e' || v[end] == 'E'))
                {
                    auto exponent = end + 1;
                    if (exponent < v.size() && (v[exponent] == '-' || v[exponent] == '+'))
                        ++exponent;
                    end = digitsFrom (exponent);
                    if (end == exponent)
                        return false;
                }
                return end == v.size();
            }
        }
        return false;
    }

    int hexValue (char c)
    {
        if (isDigit (c))
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    struct Scanner
    {
        std::string_view text;
        size_t p = 0;

        bool atEnd() const { return p >= text.size(); }
        char peek() const { return p < text.size() ? text[p] : '\0'; }
        /** Whether the text at p starts with `s` (not empty). Its first byte is
            compared here: most calls end there, without a call to compare. */
        bool startsWith (std::string_view s) const
        {
            return p < text.size() && text[p] == s[0] && text.compare (p, s.size(), s) == 0;
        }

        void skipSpace()
        {
            while (p < text.size() && isSpace (text[p]))
                ++p;
        }

        bool skipPast (std::string_view end)
        {
            const auto found = text.find (end, p);
            if (found == npos)
                return false;
            p = found + end.size();
            return true;
        }

        std::string_view name()
        {
            const auto start = p;
            if (isNameStart (peek()))
                while (++p < text.size() && isNameChar (text[p])) {}
            return text.substr (start, p - start);
        }

        /** Past a reference at '&' that the parser reads as one character. */
        bool reference()
        {
            ++p;

            // The parser compares these ignoring case.
            for (const std::string_view named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                if (text.size() - p < named.size())
                    continue;
                bool same = true;
                for (size_t i = 0; i < named.size() && same; ++i)
                    same = text[p + i] == named[i] || (isLetter (text[p + i]) && (text[p + i] | 0x20) == named[i]);
                if (same)
                {
                    p += named.size();
                    return true;
                }
            }

            if (peek() != '#')
                return false;
            ++p;

            // A character number: NUL would end the text early, and past
            // U+10FFFF or in the surrogates it is no character.
            constexpr long kLastCharacter = 0x10ffff;
            constexpr int kMaxDigits = 8;
            const bool hex = peek() == 'x' || peek() == 'X';
            if (hex)
                ++p;

            long value = 0;
            int digits = 0;
            for (; ! atEnd() && text[p] != ';'; ++p)
            {
                const int digit = hex ? hexValue (text[p]) : (isDigit (text[p]) ? text[p] - '0' : -1);
                if (digit < 0 || ++digits > kMaxDigits)
                    return false;
                value = value * (hex ? 16 : 10) + digit;
            }

            if (atEnd() || digits == 0 || value < 1 || value > kLastCharacter || (value >= 0xd800 && value <= 0xdfff))
                return false;
            ++p; // the ';'
            return true;
        }

        /** White space, comments and processing instructions, as may stand around the root. */
        bool misc()
        {
            for (;;)
            {
                skipSpace();
                if (startsWith ("<?"))
                {
                    if (! skipPast ("?>"))
                        return false;
                }
                else if (startsWith ("<!--"))
                {
                    p += 4;
                    if (! skipPast ("-->"))
                        return false;
                }
                else
                    return true;
            }
        }
    };

    struct Frame
    {
        std::string_view name;
        Kind kind;
    };

    struct Checker
    {
        explicit Checker (std::string_view text) : s { text } {}

        Scanner s;
        Shape shape;
        std::array<Frame, kMaxDepth> stack {};
        int depth = 0;
        std::array<std::string_view, kMaxAttributes> attributeNames {}; // of the tag being read, without a row
        std::array<size_t, (size_t) Kind::foreign + 1> rowHint {};      // per kind: where its next attribute's row is looked for first

        // A part's check stops at the first item at or past stopAt.
        size_t stopAt = npos;
        bool stopped = false;
        bool notesPartStarts = true;

        // The bytes up to utf8To looked at as UTF-8 a block ahead of the
        // check (when asked): a large library read from memory twice, once
        // for each, cost a tenth of its read.
        bool checksUtf8 = false;
        bool utf8Valid = true;
        size_t utf8CheckedTo = 0, utf8To = 0;

        /** The next block of bytes looked at as UTF-8; false when they are not. */
        bool checkUtf8Block()
        {
            constexpr size_t kBlockBytes = 64 * 1024;
            const auto from = utf8CheckedTo;
            auto cut = std::min (utf8To, from + kBlockBytes);
            // Cut before a character's first byte: no valid character is
            // split, so the blocks are valid exactly when the whole is.
            const auto isContinuation = [this] (size_t at) { return ((unsigned char) s.text[at] & 0xc0) == 0x80; };
            while (cut < utf8To && cut > from + 1 && isContinuation (cut))
                --cut;
            utf8CheckedTo = cut;
            utf8Valid = TextRepair::isValidUtf8 (s.text.data() + from, cut - from);
            return utf8Valid;
        }

        Kind kindOfNew (std::string_view name)
        {
            if (depth == 0)
                return name == nameOf (IDs::Saved) ? Kind::saved : Kind::foreign;

            const auto parent = stack[(size_t) depth - 1].kind;
            if (parent == Kind::foreign)
                return Kind::foreign;

            Kind kind = Kind::foreign;
            if (! childKind (parent, name, kind))
            {
                shape.onlyLibraryContent = false;
                if (parent == Kind::saved)
                    ++shape.strayTopElements;
            }
            return kind;
        }

        /** Text where a library has none. */
        void text()
        {
            if (stack[(size_t) depth - 1].kind != Kind::foreign)
                shape.onlyLibraryContent = false;
        }

        /** A start tag at '<'; opens its element unless it closes itself. */
        bool startTag()
        {
            // An element directly under the root, past the next part's share of the text.
            if (notesPartStarts && depth == 1 && shape.numPartStarts < shape.partStarts.size()
                && s.p >= s.text.size() / Shape::kMaxParts * (shape.numPartStarts + 1))
                shape.partStarts[shape.numPartStarts++] = s.p;

            ++s.p;
            const auto name = s.name();
            if (name.empty())
                return false;

            const auto kind = kindOfNew (name);
            const bool valuesRead = valuesAreRead (kind);
            int attributes = 0;
            int otherNames = 0;                 // attributes without a row, kept in attributeNames
            std::uint64_t rowsNamed = 0;        // the rows of the attributes read so far

            for (;;)
            {
                const auto before = s.p;
                s.skipSpace();
                if (s.startsWith ("/>"))
                {
                    s.p += 2;
                    if (depth == 0)
                        shape.rootName = name; // a root that closes itself: the whole document
                    return true;
                }
                if (s.peek() == '>')
                {
                    ++s.p;
                    if (depth == kMaxDepth)
                        return false;
                    stack[(size_t) depth++] = { name, kind };
                    return true;
                }

                // An attribute, set apart from what comes before it.
                if (s.p == before)
                    return false;
                const auto attribute = s.name();
                if (attribute.empty() || ++attributes > kMaxAttributes)
                    return false;
                s.skipSpace();
                if (s.peek() != '=')
                    return false;
                ++s.p;
                s.skipSpace();

                const char quote = s.peek();
                if (quote != '"' && quote != '\'')
                    return false;
                const auto valueStart = s.p + 1;
                for (++s.p;; )
                {
                    const char c = s.peek();
                    if (s.atEnd() || c == '<')
                        return false;
                    if (c == quote)
                        break;
                    if (c == '&')
                    {
                        if (! s.reference())
                            return false;
                    }
                    else
                        ++s.p;
                }

                // No attribute named twice: the parser keeps both, and the
                // reader takes one, so a repeat (as when the bytes between
                // two elements are lost, and the second's attributes join
                // the first's) would lose an element without a word.
                const int row = valuesRead ? attributeRow (kind, attribute, rowHint[(size_t) kind]) : -1;
                if (row >= 0)
                {
                    const auto bit = std::uint64_t (1) << row;
                    if ((rowsNamed & bit) != 0)
                        return false;
                    rowsNamed |= bit;
                    if (! valueIs (attributeRows()[(size_t) row].value, s.text.substr (valueStart, s.p - valueStart)))
                        shape.onlyLibraryContent = false;
                }
                else
                {
                    for (int i = 0; i < otherNames; ++i)
                        if (attributeNames[(size_t) i] == attribute)
                            return false;
                    attributeNames[(size_t) otherNames++] = attribute;
                    if (valuesRead)
                        shape.onlyLibraryContent = false;
                }
                ++s.p;
            }
        }

        /** The content of the open elements up to the root's end tag. */
        bool content()
        {
            // How far ahead of the check its bytes are looked at: an element's tag at least.
            constexpr size_t kUtf8Ahead = 4096;
            while (depth > 0)
            {
                if (checksUtf8 && utf8CheckedTo < utf8To && s.p + kUtf8Ahead >= utf8CheckedTo && ! checkUtf8Block())
                    return false;
                if (s.p >= stopAt)
                {
                    stopped = true;
                    return true;
                }
                if (s.atEnd())
                    return false;

                const char c = s.peek();
                if (c == '&')
                {
                    text();
                    if (! s.reference())
                        return false;
                }
                else if (c != '<')
                {
                    if (! isSpace (c))
                        text();
                    ++s.p;
                }
                else if (s.startsWith ("</"))
                {
                    s.p += 2;
                    const auto name = s.name();
                    if (name != stack[(size_t) depth - 1].name)
                        return false;
                    s.skipSpace();
                    if (s.peek() != '>')
                        return false;
                    ++s.p;
                    if (--depth == 0)
                        shape.rootName = name;
                }
                else if (s.startsWith ("<!--"))
                {
                    s.p += 4;
                    if (! s.skipPast ("-->"))
                        return false;
                }
                else if (s.startsWith ("<![CDATA["))
                {
                    s.p += 9;
                    const auto end = s.text.find ("]]>", s.p);
                    if (end == npos)
                        return false;
                    for (auto i = s.p; i < end; ++i)
                        if (! isSpace (s.text[i]))
                            text();
                    s.p = end + 3;
                }
                else if (s.startsWith ("<?"))
                {
                    if (! s.skipPast ("?>"))
                        return false;
                }
                else if (! startTag())
                    return false;
            }
            return true;
        }
    };
} // namespace

Shape check (std::string_view text)
{
    const auto whole = checkPart (text, 0, text.size());
    return whole.ending == PartCheck::Ending::reached ? whole.shape : Shape {};
}

std::vector<size_t> likelyPartStarts (std::string_view text)
{
    const auto open = "<" + std::string (nameOf (IDs::ProgNode));
    std::vector<size_t> starts;
    size_t from = 0;
    for (size_t n = 1; n < Shape::kMaxParts; ++n)
    {
        auto at = text.find (open, std::max (from, text.size() / Shape::kMaxParts * n));
        for (; at != npos; at = text.find (open, at + 1))
            if (const auto after = at + open.size(); after < text.size() && (isSpace (text[after]) || text[after] == '/' || text[after] == '>'))
                break;
        if (at == npos)
            break;
        starts.push_back (at);
        from = at + 1;
    }
    return starts;
}

PartCheck checkPart (std::string_view text, size_t from, size_t to, bool* validUtf8)
{
    Checker checker (text);
    auto& s = checker.s;
    const bool last = to >= text.size();
    checker.stopAt = last ? npos : to;
    checker.notesPartStarts = from == 0 && last;

    checker.checksUtf8 = validUtf8 != nullptr;
    checker.utf8CheckedTo = from;
    checker.utf8To = std::min (to, text.size());
    // Whatever the check left unlooked at (it ended early, or before the part's end).
    const auto tellUtf8 = [&]
    {
        if (validUtf8 == nullptr)
            return;
        while (checker.utf8Valid && checker.utf8CheckedTo < checker.utf8To)
            checker.checkUtf8Block();
        *validUtf8 = checker.utf8Valid;
    };

    bool ok = false;
    if (from == 0)
    {
        ok = s.misc() && s.peek() == '<' && checker.startTag() && checker.content();
    }
    else
    {
        // Between the root's children, as the part before ended.
        s.p = from;
        checker.stack[0] = { nameOf (IDs::Saved), Kind::saved };
        checker.depth = 1;
        ok = checker.content();
    }

    PartCheck result;
    if (! ok || (last && ! (s.misc() && s.atEnd())))
    {
        tellUtf8();
        result.ending = PartCheck::Ending::notWellFormed;
        return result;
    }
    tellUtf8();

    // Where the next part starts, the check of the whole would stand just
    // so: between two children of the same root, nothing else open.
    const bool reached = last || (checker.stopped && s.p == to && checker.depth == 1 && checker.stack[0].name == nameOf (IDs::Saved));
    result.ending = reached ? PartCheck::Ending::reached : PartCheck::Ending::unknown;
    result.shape = checker.shape;
    result.shape.wellFormed = reached && last;
    return result;
}

std::optional<Shape> joined (const std::vector<PartCheck>& parts, const std::vector<size_t>& starts)
{
    if (parts.empty())
        return std::nullopt;

    // Every part before the first that did not reach its end started where
    // it was taken to: that part's finding is the whole text's.
    Shape whole;
    for (const auto& part : parts)
    {
        if (part.ending == PartCheck::Ending::notWellFormed)
            return Shape {};
        if (part.ending == PartCheck::Ending::unknown)
            return std::nullopt;
        whole.onlyLibraryContent = whole.onlyLibraryContent && part.shape.onlyLibraryContent;
        whole.strayTopElements += part.shape.strayTopElements;
    }

    whole.wellFormed = true;
    whole.rootName = parts.back().shape.rootName;
    for (size_t i = 0; i < starts.size() && whole.numPartStarts < whole.partStarts.size(); ++i)
        whole.partStarts[whole.numPartStarts++] = starts[i];
    return whole;
}

} // namespace sorvane::LibraryMarkup
