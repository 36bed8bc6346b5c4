/*
 * Checks bytes in JUCE's binary value-tree encoding before JUCE's reader sees them, then returns
 * the tree that reader builds. Walker moves one cursor, pos, forward through the buffer. tree
 * reads a node's type, its properties through var and its children through itself. Any read that
 * would pass the end, or any nesting beyond maxDepth, makes the whole walk fail. read builds a
 * tree only after isWellFormed passes, and then repairs its text.
 */
#include "core/document/SafeValueTreeReader.h"

#include "core/document/TextRepair.h"

namespace sorvane
{
namespace
{
// Type markers of JUCE's binary var encoding.
enum VarMarker : unsigned char
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

// A Walker's cursor is never reset, and a failed walk leaves it partway through the data, so each
// walker serves one walk.
class Walker
{
public:
    Walker (const unsigned char* d, size_t n, int depthLimit) : data (d), size (n), maxDepth (depthLimit) {}

    bool tree (int depth)
    {
        // The root is depth 0, so a maxDepth of 64 allows 65 levels of nodes. Property values and
        // their array items count as levels too.
        if (depth > maxDepth)
            return false;

        size_t typeLength = 0;
        // An empty type name or property name is refused, as well as a string that runs past the
        // end.
        if (! string (typeLength) || typeLength == 0)
            return false;

        int numProps = 0;
        if (! count (numProps))
            return false;

        for (int i = 0; i < numProps; ++i)
        {
            size_t nameLength = 0;
            if (! string (nameLength) || nameLength == 0 || ! var (depth + 1))
                return false;
        }

        int numChildren = 0;
        if (! count (numChildren))
            return false;

        for (int i = 0; i < numChildren; ++i)
            if (! tree (depth + 1))
                return false;

        return true;
    }

    size_t position() const noexcept { return pos; }

private:
    size_t left() const noexcept { return size - pos; }

    bool skip (size_t n) noexcept
    {
        if (n > left())
            return false;
        pos += n;
        return true;
    }

    // A null-terminated UTF-8 string that ends inside the data.
    bool string (size_t& length) noexcept
    {
        // The scan starts at pos. If no zero byte comes before size, pos stays where it was and
        // the read fails.
        for (size_t i = pos; i < size; ++i)
        {
            if (data[i] == 0)
            {
                length = i - pos;
                pos = i + 1;
                return true;
            }
        }
        return false;
    }

    // JUCE's compressed int: a size byte (bit 7 = negative, low bits = 0..4
    // little-endian bytes that follow).
    bool compressedInt (int& value) noexcept
    {
        if (left() < 1)
            return false;

        const auto sizeByte = data[pos++];
        const int numBytes = sizeByte & 0x7f;

        // Example: the bytes 0x82 0x10 0x00 give numBytes 2 and raw 16, and bit 7 makes the value
        // -16.
        if (numBytes > 4 || (size_t) numBytes > left())
            return false;

        juce::uint32 raw = 0;
        for (int i = 0; i < numBytes; ++i)
            raw |= (juce::uint32) data[pos + (size_t) i] << (8 * i);
        pos += (size_t) numBytes;

        // Refusing anything above INT_MAX keeps both the cast and the negation inside the int
        // range.
        if (raw > (juce::uint32) std::numeric_limits<int>::max())
            return false;

        value = (sizeByte & 0x80) != 0 ? -(int) raw : (int) raw;
        return true;
    }

    // A count of items that each take at least one byte: never more than what is left.
    bool count (int& n) noexcept
    {
        // Each item takes at least one byte, so a count over left() cannot fit. This also bounds
        // the loops in tree and var by the data size.
        return compressedInt (n) && n >= 0 && (size_t) n <= left();
    }

    bool var (int depth)
    {
        if (depth > maxDepth)
            return false;

        int numBytes = 0;
        if (! compressedInt (numBytes))
            return false;

        // A size of zero or less is an empty var, and no marker follows it.
        if (numBytes <= 0)
            return true;

        if (left() < 1)
            return false;

        const auto marker = data[pos++];

        switch (marker)
        {
            case markerInt:       return skip (4);
            case markerInt64:     return skip (8);
            case markerDouble:    return skip (8);
            case markerBoolTrue:
            case markerBoolFalse: return true;

            case markerArray:
            {
                int n = 0;
                if (! count (n))
                    return false;
                for (int i = 0; i < n; ++i)
                    if (! var (depth + 1))
                        return false;
                return true;
            }

            case markerString:
            case markerBinary:
            default:
                // numBytes includes the marker byte, so the payload is one byte shorter. Unknown
                // markers are skipped in the same way.
                return skip ((size_t) numBytes - 1);
        }
    }

    const unsigned char* data;
    size_t size;
    int maxDepth;
    size_t pos = 0;
};
} // namespace

bool SafeValueTreeReader::isWellFormed (const void* data, size_t numBytes, int maxDepth, size_t maxBytes)
{
    // Null, empty and oversized input are refused before any byte is read.
    if (data == nullptr || numBytes == 0 || numBytes > maxBytes)
        return false;

    Walker walker (static_cast<const unsigned char*> (data), numBytes, maxDepth);
    return walker.tree (0);
}

juce::ValueTree SafeValueTreeReader::read (const void* data, size_t numBytes, int maxDepth, size_t maxBytes)
{
    if (! isWellFormed (data, numBytes, maxDepth, maxBytes))
        return {};

    // JUCE's reader copies text bytes as they are; its string operations assume UTF-8.
    auto tree = juce::ValueTree::readFromData (data, numBytes);
    // Repair runs on the finished tree, so every text value it holds is covered.
    TextRepair::repairTree (tree);
    return tree;
}

} // namespace sorvane
