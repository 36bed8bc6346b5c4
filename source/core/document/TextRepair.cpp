#include "core/document/TextRepair.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace sorvane::TextRepair
{
namespace
{
/** The length of the strict UTF-8 sequence at `p` (at most `left` bytes), or 0 when none starts there. */
size_t sequenceLength (const unsigned char* p, size_t left) noexcept
{
    const auto lead = p[0];
    if (lead == 0)
        return 0;
    if (lead < 0x80)
        return 1;

    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf; // the range of the second byte

    if (lead >= 0xc2 && lead <= 0xdf)      length = 2;
    else if (lead == 0xe0)                 { length = 3; low = 0xa0; }
    else if (lead >= 0xe1 && lead <= 0xec) length = 3;
    else if (lead == 0xed)                 { length = 3; high = 0x9f; } // no surrogates
    else if (lead >= 0xee && lead <= 0xef) length = 3;
    else if (lead == 0xf0)                 { length = 4; low = 0x90; }
    else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
    else if (lead == 0xf4)                 { length = 4; high = 0x8f; } // nothing past U+10FFFF
    else
        return 0;

    if (length > left || p[1] < low || p[1] > high)
        return 0;

    for (size_t i = 2; i < length; ++i)
        if ((p[i] & 0xc0) != 0x80)
            return 0;

    return length;
}

/** What Windows-1252 makes of a byte from 0x80 on; 0xfffd for the five it leaves undefined. */
juce::juce_wchar windows1252 (unsigned char byte) noexcept
{
    static constexpr juce::juce_wchar from0x80[32] = {
        0x20ac, 0xfffd, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
        0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0xfffd, 0x017d, 0xfffd,
        0xfffd, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
        0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0xfffd, 0x017e, 0x0178,
    };
    return byte < 0xa0 ? from0x80[byte - 0x80] : (juce::juce_wchar) byte;
}

void appendUtf8 (std::string& out, juce::juce_wchar c)
{
    char bytes[4];
    const auto n = juce::CharPointer_UTF8::getBytesRequiredFor (c);
    juce::CharPointer_UTF8 (bytes).write (c);
    out.append (bytes, n);
}

bool repairVar (juce::var& value)
{
    if (auto* array = value.getArray())
    {
        bool any = false;
        for (auto& item : *array)
            any = repairVar (item) || any;
        return any;
    }

    if (! value.isString())
        return false;

    const auto text = value.toString();
    const auto fixed = repaired (text);
    if (fixed.getCharPointer().getAddress() == text.getCharPointer().getAddress())
        return false;

    value = fixed;
    return true;
}
} // namespace

bool isValidUtf8 (const void* data, size_t numBytes)
{
    const auto* p = static_cast<const unsigned char*> (data);
    constexpr std::uint64_t ones = 0x0101010101010101u, highBits = 0x8080808080808080u;
    const auto nonAscii = [] (std::uint64_t w) { return w | (w - ones); }; // a high bit set where a byte is 0 or not ASCII

    for (size_t i = 0; i < numBytes;)
    {
        // Most text is ASCII: 32 bytes at a time, else eight, while none is 0
        // or from 0x80 on (a library file is a hundred megabytes of it).
        constexpr size_t kRun = 4 * sizeof (std::uint64_t);
        while (numBytes - i >= kRun)
        {
            std::uint64_t words[4];
            std::memcpy (words, p + i, kRun);
            if (((nonAscii (words[0]) | nonAscii (words[1]) | nonAscii (words[2]) | nonAscii (words[3])) & highBits) != 0)
                break;
            i += kRun;
        }
        if (i == numBytes)
            break;

        std::uint64_t word;
        if (numBytes - i >= sizeof (word))
        {
            std::memcpy (&word, p + i, sizeof (word));
            if (((word | (word - ones)) & highBits) == 0)
            {
                i += sizeof (word);
                continue;
            }
        }

        const auto n = sequenceLength (p + i, numBytes - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

juce::String decode (const void* data, size_t numBytes, bool* wasRepaired)
{
    if (wasRepaired != nullptr)
        *wasRepaired = false;

    // Text that needs no repair is taken as it is, in one copy.
    if (isValidUtf8 (data, numBytes))
        return numBytes == 0 ? juce::String() : juce::String::fromUTF8 (static_cast<const char*> (data), (int) numBytes);

    const auto* p = static_cast<const unsigned char*> (data);
    std::string out;
    out.reserve (numBytes + 16);
    bool any = false;

    for (size_t i = 0; i < numBytes;)
    {
        if (const auto n = sequenceLength (p + i, numBytes - i); n > 0)
        {
            out.append (reinterpret_cast<const char*> (p + i), n);
            i += n;
            continue;
        }

        any = true;
        appendUtf8 (out, p[i] == 0 ? (juce::juce_wchar) 0xfffd : windows1252 (p[i]));
        ++i;
    }

    if (wasRepaired != nullptr)
        *wasRepaired = any;

    return out.empty() ? juce::String() : juce::String::fromUTF8 (out.data(), (int) out.size());
}

juce::String repaired (const juce::String& text)
{
    // The raw bytes, read only up to their terminator: nothing of JUCE's that walks characters.
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = std::strlen (bytes);
    if (isValidUtf8 (bytes, numBytes))
        return text;
    return decode (bytes, numBytes);
}

bool repairTree (juce::ValueTree& tree)
{
    bool any = false;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        auto value = tree.getProperty (name);
        if (repairVar (value))
        {
            tree.setProperty (name, value, nullptr);
            any = true;
        }
    }

    for (auto child : tree)
        any = repairTree (child) || any;

    return any;
}

} // namespace sorvane::TextRepair
