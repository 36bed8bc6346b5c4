#include "core/document/LibraryMarkup.h"

#include "core/document/StateTree.h"

#include <array>

namespace sorvane::LibraryMarkup
{

namespace
{
    constexpr auto npos = std::string_view::npos;

    /** Where an element stands in a library: what may stand inside it. */
    enum class Kind
    {
        saved, folders, entry, pattern, notes, ccs, melody, keyChanges,
        folder, chord, // elements without children whose attributes are checked (see attributeKind)
        leaf,    // another element of a library that holds no elements (a note, a melody event, ...)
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
            { Kind::melody, nameOf (IDs::MelodyEvNode), Kind::leaf },
            { Kind::keyChanges, nameOf (IDs::KeyChangeNode), Kind::leaf },
        };

        // Every child of a pattern's note and controller lists is read, whatever its name.
        if (parent == Kind::notes || parent == Kind::ccs)
        {
            kind = Kind::leaf;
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
    };

    /** The kind of value of an attribute of a folder, an entry or a chord,
        or false when the reader does not read such an attribute there. An
        attribute of another name is most likely one whose name was damaged,
        and a number that is none reads as 0: either loses what was stored. */
    bool attributeKind (Kind element, std::string_view name, Value& value)
    {
        // Row format: the element's kind, an attribute's name, its kind of value.
        struct Row
        {
            Kind element;
            std::string_view attribute;
            Value value;
        };
        static const Row rows[] = {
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
            { Kind::entry, nameOf (IDs::KeyRoot), Value::text },
            { Kind::entry, nameOf (IDs::KeyMode), Value::text },

            { Kind::chord, nameOf (IDs::ChordId), Value::text },
            { Kind::chord, nameOf (IDs::Root), Value::text },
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
        };

        for (const auto& row : rows)
            if (row.element == element && row.attribute == name)
            {
                value = row.value;
                return true;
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
        bool startsWith (std::string_view s) const { return text.compare (p, s.size(), s) == 0; }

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
        std::array<std::string_view, kMaxAttributes> attributeNames {}; // of the tag being read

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
            ++s.p;
            const auto name = s.name();
            if (name.empty())
                return false;

            const auto kind = kindOfNew (name);
            int attributes = 0;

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
                if (attribute.empty() || ! firstOfItsName (attribute, attributes++))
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

                if (kind == Kind::folder || kind == Kind::entry || kind == Kind::chord)
                {
                    Value value = Value::text;
                    if (! attributeKind (kind, attribute, value) || ! valueIs (value, s.text.substr (valueStart, s.p - valueStart)))
                        shape.onlyLibraryContent = false;
                }
                ++s.p;
            }
        }

        /** Whether no earlier attribute of the tag being read has this name:
            the parser keeps both, and the reader takes one, so a repeat (as
            when the bytes between two elements are lost, and the second's
            attributes join the first's) would lose an element without a
            word. Past kMaxAttributes, which no library element comes near,
            the tag is refused. */
        bool firstOfItsName (std::string_view attribute, int index)
        {
            if (index >= kMaxAttributes)
                return false;
            for (int i = 0; i < index; ++i)
                if (attributeNames[(size_t) i] == attribute)
                    return false;
            attributeNames[(size_t) index] = attribute;
            return true;
        }

        /** The content of the open elements up to the root's end tag. */
        bool content()
        {
            while (depth > 0)
            {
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
    Checker checker (text);
    auto& s = checker.s;

    const bool whole = s.misc() && s.peek() == '<' && checker.startTag() && checker.content() && s.misc() && s.atEnd();
    if (! whole)
        return {};

    checker.shape.wellFormed = true;
    return checker.shape;
}

} // namespace sorvane::LibraryMarkup
