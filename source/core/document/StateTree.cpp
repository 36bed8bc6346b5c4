// The readers and writers of the values the document's state tree and the
// library file share.

#include "core/document/StateTree.h"

#include "core/document/TextRepair.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace sorvane
{

//==============================================================================
namespace TreeValues
{
    const juce::var* Properties::find (const juce::Identifier& name) const noexcept
    {
        if (tree != nullptr)
            return tree->getPropertyPointer (name);

        for (size_t i = 0; i < size; ++i)
            if (*list[i].name == name)
                return &list[i].value;
        return nullptr;
    }

    juce::String readString (const Properties& node, const juce::Identifier& name, const juce::String& fallback)
    {
        // Text from outside may not be UTF-8; nothing downstream copes with that.
        const auto* value = node.find (name);
        if (value == nullptr)
            return fallback;
        if (node.textNeedsNoRepair() && value->isString())
            return value->toString();
        return TextRepair::repaired (value->toString());
    }

    int readInt (const Properties& node, const juce::Identifier& name, int fallback)
    {
        const auto* found = node.find (name);
        if (found == nullptr)
            return fallback;

        const auto& value = *found;

        // juce::var turns a double into an int by a plain cast, which is
        // undefined for NaN, infinities and numbers beyond the int range.
        if (value.isDouble() || value.isInt64())
        {
            const auto number = (double) value;
            if (! std::isfinite (number))
                return fallback;

            constexpr auto lowest = (double) std::numeric_limits<int>::min();
            constexpr auto highest = (double) std::numeric_limits<int>::max();
            return (int) juce::jlimit (lowest, highest, number);
        }

        return (int) value;
    }

    double readDouble (const Properties& node, const juce::Identifier& name, double fallback)
    {
        const auto* found = node.find (name);
        if (found == nullptr)
            return fallback;

        const auto number = (double) *found;
        return std::isfinite (number) ? number : fallback;
    }

    bool readBool (const Properties& node, const juce::Identifier& name, bool fallback)
    {
        const auto* found = node.find (name);
        if (found == nullptr)
            return fallback;

        const auto& value = *found;
        if (value.isDouble() && ! std::isfinite ((double) value))
            return fallback;

        return (bool) value;
    }

    float readChordDuration (const Properties& node)
    {
        constexpr double kDefaultBeats = 4.0;
        // Judged after narrowing: a tiny positive double is 0 as a float.
        const auto beats = (float) std::min (readDouble (node, IDs::Duration, kDefaultBeats), kMaxChordBeats);

        // A chord of no length would stall playback on one slot; a huge one never ends.
        return beats > 0.0f ? beats : (float) kDefaultBeats;
    }

    juce::StringArray splitExtensions (const juce::String& text)
    {
        juce::StringArray result;

        for (const auto& piece : juce::StringArray::fromTokens (text, ",", ""))
            if (piece.trim().isNotEmpty())
                result.add (piece);

        return result;
    }

    namespace
    {
        /** The id of a stored text (as a string's bytes, up to its terminator). */
        std::optional<juce::Uuid> storedUuid (const juce::String& text)
        {
            return storedChordId (text.toRawUTF8());
        }

        bool isKnownQuality (const juce::String& quality)
        {
            // Every quality the picker, the suggestions and detection produce.
            static const juce::StringArray known { qual::maj, qual::min, qual::dom7, qual::maj7, qual::min7, qual::sus4,
                                                   qual::sus2, qual::six, qual::aug, qual::dim, qual::m7b5, qual::dim7,
                                                   qual::it6, qual::fr6, qual::ger6, qual::minmaj7, qual::min6,
                                                   qual::augmaj7, qual::dom7b5, qual::min9, qual::m9, qual::add9 };
            return known.contains (quality);
        }

        /** The known extensions of a stored list, each once, in stored order. */
        juce::StringArray knownExtensions (const juce::StringArray& pieces)
        {
            juce::StringArray result;

            for (const auto& piece : pieces)
            {
                const auto id = piece.trim();
                const auto& table = MusicTheory::extensions();
                const bool known = std::any_of (table.begin(), table.end(), [&] (const ExtensionDef& e) { return e.id == id; });
                if (known && ! result.contains (id))
                    result.add (id);
            }

            return result;
        }

        /** The inversion as playback uses it: 0 up to the last tone of what is
            inverted (the upper triad of a stacked chord, else the chord). */
        int clampInversion (const Chord& chord, int inversion)
        {
            const bool stacked = chord.upperRoot.isNotEmpty();
            const auto tones = (int) MusicTheory::intervalsFor (stacked ? chord.upperQuality : chord.quality,
                                                                stacked ? juce::StringArray() : chord.extensions)
                                   .size();
            return juce::jlimit (0, juce::jmax (0, tones - 1), inversion);
        }
    } // namespace

    bool isKnownRoot (const juce::String& name)
    {
        const auto length = name.length();
        if (length < 1 || length > 2 || name[0] < 'A' || name[0] > 'G')
            return false;

        return length == 1 || name[1] == '#' || name[1] == 'b';
    }

    bool isKnownKey (const KeyInfo& key)
    {
        return isKnownRoot (key.root) && (key.mode == "major" || key.mode == "minor");
    }

    std::optional<juce::Uuid> storedChordId (std::string_view text)
    {
        // Read from the bytes: a library holds one for every chord.
        constexpr size_t kUuidBytes = 16;
        if (text.size() != 2 * kUuidBytes)
            return {};

        // Each byte's digit value, or 16 for a byte that is none.
        static const auto digits = []
        {
            std::array<juce::uint8, 256> table {};
            table.fill (16);
            for (int c = 0; c < 10; ++c)
                table[(size_t) ('0' + c)] = (juce::uint8) c;
            for (int c = 0; c < 6; ++c)
                table[(size_t) ('a' + c)] = table[(size_t) ('A' + c)] = (juce::uint8) (10 + c);
            return table;
        }();

        juce::uint8 bytes[kUuidBytes] {};
        int notDigits = 0, anyNonZero = 0;
        for (size_t i = 0; i < kUuidBytes; ++i)
        {
            const auto high = digits[(unsigned char) text[2 * i]], low = digits[(unsigned char) text[2 * i + 1]];
            notDigits |= (high | low) & 16;
            bytes[i] = (juce::uint8) ((high << 4) | (low & 15));
            anyNonZero |= bytes[i];
        }

        if (notDigits != 0 || anyNonZero == 0)
            return {};
        return juce::Uuid (bytes);
    }

    Chord readChordNode (const Properties& node, const std::vector<Chord>& earlier)
    {
        return readChordNode (node, storedUuid (readString (node, IDs::ChordId, {})), earlier);
    }

    Chord readChordNode (const Properties& node, std::optional<juce::Uuid> storedId, const std::vector<Chord>& earlier)
    {
        // Made once: a library reads these for every chord it holds.
        static const juce::String defaultRoot ("C");

        // Two chords sharing an id would confuse key changes and updates by
        // id: a stored id an earlier chord has leaves the chord a fresh one.
        if (storedId.has_value() && std::any_of (earlier.begin(), earlier.end(), [&] (const Chord& c) { return c.id == *storedId; }))
            storedId.reset();

        const auto stored = splitExtensions (readString (node, IDs::Extensions, {}));
        const auto extensions = knownExtensions (stored);
        // A name written for extensions that were dropped would name another chord.
        Chord chord (storedId.has_value() ? *storedId : juce::Uuid(),
                     readString (node, IDs::Root, defaultRoot),
                     readString (node, IDs::Quality, qual::maj),
                     extensions,
                     extensions == stored ? readString (node, IDs::Display, {}) : juce::String());

        // Earlier versions named an add9 chord by its root alone ("C", "C/E"):
        // the name gets its quality back, the rest (a bass, extensions) stays.
        if (chord.quality == qual::add9 && ! chord.display.contains ("add9") && chord.display.startsWith (chord.root))
            chord.display = chord.root + "add9" + chord.display.substring (chord.root.length());

        chord.type = readString (node, IDs::Type, {});
        chord.numeral = readString (node, IDs::Numeral, {});
        chord.bass = readString (node, IDs::Bass, {});
        chord.upperRoot = readString (node, IDs::UpperRoot, {});
        chord.upperQuality = readString (node, IDs::UpperQuality, {});
        // Root position needs no clamping (nearly every chord: its tones are not looked up).
        const auto inversion = readInt (node, IDs::Inversion, 0);
        chord.inversion = inversion == 0 ? 0 : clampInversion (chord, inversion);
        constexpr int kLowestOctave = -2, kHighestOctave = 2;
        chord.octave = juce::jlimit (kLowestOctave, kHighestOctave, readInt (node, IDs::Octave, 0));
        chord.melodyNote = readString (node, IDs::MelodyNote, {});
        chord.duration = readChordDuration (node);
        chord.tied = readBool (node, IDs::Tied, false);

        // A chord the program cannot name or voice would show and sound as
        // something else; a rest keeps its place in time instead.
        if (! chord.isRest() && (! isKnownRoot (chord.root) || ! isKnownQuality (chord.quality)))
        {
            Chord rest;
            rest.id = chord.id;
            rest.duration = chord.duration;
            return rest;
        }

        return chord;
    }

    juce::ValueTree writeChordNode (const Chord& chord, ChordNodeForm form)
    {
        const bool identified = form != ChordNodeForm::libraryCopy;

        juce::ValueTree node (IDs::ChordNode);
        if (identified)
            node.setProperty (IDs::ChordId, chord.id.toString(), nullptr);

        node.setProperty (IDs::Root, chord.root, nullptr);
        node.setProperty (IDs::Quality, chord.quality, nullptr);
        node.setProperty (IDs::Extensions, chord.extensions.joinIntoString (","), nullptr);
        node.setProperty (IDs::Display, chord.display, nullptr);
        node.setProperty (IDs::Type, chord.type, nullptr);
        node.setProperty (IDs::Numeral, chord.numeral, nullptr);

        if (identified)
            node.setProperty (IDs::Inversion, chord.inversion, nullptr);

        node.setProperty (IDs::Octave, chord.octave, nullptr);
        node.setProperty (IDs::Bass, chord.bass, nullptr);
        node.setProperty (IDs::UpperRoot, chord.upperRoot, nullptr);
        node.setProperty (IDs::UpperQuality, chord.upperQuality, nullptr);

        if (chord.melodyNote.isNotEmpty() || form == ChordNodeForm::stateTree)
            node.setProperty (IDs::MelodyNote, chord.melodyNote, nullptr);

        node.setProperty (IDs::Duration, (double) chord.duration, nullptr);

        if (chord.tied && identified)
            node.setProperty (IDs::Tied, true, nullptr);

        return node;
    }

    juce::ValueTree writeMelodyNode (const std::vector<SavedMelodyEvent>& melody)
    {
        juce::ValueTree node (IDs::MelodyNode);

        for (const auto& event : melody)
        {
            juce::ValueTree ev (IDs::MelodyEvNode);
            ev.setProperty (IDs::MelodyEvBeat, event.beat, nullptr);
            ev.setProperty (IDs::MelodyEvOn, event.on ? 1 : 0, nullptr);
            ev.setProperty (IDs::MelodyEvNote, event.note, nullptr);

            if (event.on)
                ev.setProperty (IDs::MelodyEvVel, event.velocity, nullptr);

            node.appendChild (ev, nullptr);
        }

        return node;
    }

    juce::ValueTree writeKeyChanges (const std::vector<KeyChange>& changes)
    {
        juce::ValueTree node (IDs::KeyChanges);

        for (const auto& change : changes)
        {
            juce::ValueTree c (IDs::KeyChangeNode);
            c.setProperty (IDs::AfterChordId, change.afterChordId, nullptr);
            c.setProperty (IDs::KeyRoot, change.key.root, nullptr);
            c.setProperty (IDs::KeyMode, change.key.mode, nullptr);
            node.appendChild (c, nullptr);
        }

        return node;
    }

    KeyChange readKeyChangeNode (const juce::ValueTree& node, double confidence)
    {
        return { readString (node, IDs::AfterChordId, {}),
                 KeyInfo { readString (node, IDs::KeyRoot, "C"), readString (node, IDs::KeyMode, "major"), confidence } };
    }
} // namespace TreeValues

} // namespace sorvane
