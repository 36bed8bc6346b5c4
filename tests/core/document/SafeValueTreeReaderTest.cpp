/*
 * Checks SafeValueTreeReader against bytes made by juce::ValueTree::writeToStream and against
 * damaged input. A sample tree holding every var kind (double, int, UTF-8 string, 64-bit int,
 * bool, array and binary blob) must read back equivalent. A table of hand-built or cut-down blocks
 * must be refused by both isWellFormed and read. A size cap is checked at its boundary, and 2000
 * mutated or random blocks must be read without crashing.
 */
#include "core/document/SafeValueTreeReader.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
// Serialises with JUCE's own writer, so the reader is fed exactly the format it must accept; flush
// moves any buffered bytes into the block before it is returned.
juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    out.flush();
    return block;
}

// Appends one byte per listed value, so a hand-made case can be written out byte by byte.
juce::MemoryBlock bytesOf (std::initializer_list<int> raw)
{
    juce::MemoryBlock block;
    for (auto b : raw)
        block.append (&b, 1);
    return block;
}

juce::ValueTree sampleTree()
{
    juce::ValueTree root ("SorvaneRoot");
    juce::ValueTree child ("Melody");
    child.setProperty ("b", 1.5, nullptr);
    child.setProperty ("n", 60, nullptr);
    child.setProperty ("name", juce::String (juce::CharPointer_UTF8 ("C\xe2\x99\xaf")), nullptr);
    child.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    child.setProperty ("flag", true, nullptr);
    juce::Array<juce::var> list { 1, 2.5, "x" };
    child.setProperty ("list", list, nullptr);
    juce::MemoryBlock blob ("abc", 3);
    child.setProperty ("blob", blob, nullptr);
    root.appendChild (child, nullptr);
    root.appendChild (juce::ValueTree ("EditorUI"), nullptr);
    return root;
}

TEST (SafeValueTreeReader, readsWhatJuceWrites)
{
    const auto tree = sampleTree();
    const auto block = bytesOf (tree);
    const auto back = SafeValueTreeReader::read (block.getData(), block.getSize());
    ASSERT_TRUE (back.isValid());
    EXPECT_TRUE (back.isEquivalentTo (tree));
}

TEST (SafeValueTreeReader, refusesHostileOrBrokenData)
{
    const auto good = bytesOf (sampleTree());

    // Wraps the node in 100 further parents, so the encoded tree is 101 levels deep, past the
    // 64-level limit that the last case names.
    juce::ValueTree deep ("n");
    for (int i = 0; i < 100; ++i)
    {
        juce::ValueTree parent ("n");
        parent.appendChild (deep, nullptr);
        deep = parent;
    }
    const auto tooDeep = bytesOf (deep);

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "empty", {} },
        { "type not terminated", bytesOf ({ 'A', 'B' }) },
        { "empty type", bytesOf ({ 0, 0, 0 }) },
        { "property count larger than the data", bytesOf ({ 'A', 0, 4, 0xff, 0xff, 0xff, 0x7f }) },
        { "negative property count", bytesOf ({ 'A', 0, 0x81, 1 }) },
        { "child count larger than the data", bytesOf ({ 'A', 0, 0, 4, 0x00, 0x00, 0x00, 0x40 }) },
        { "five-byte compressed int", bytesOf ({ 'A', 0, 5, 1, 1, 1, 1, 1 }) },
        { "var longer than the data", bytesOf ({ 'A', 0, 1, 'p', 0, 4, 0, 0, 0, 1, 5, 'x' }) },
        { "empty property name", bytesOf ({ 'A', 0, 1, 0, 1, 2, 0 }) },
        { "array count larger than the data", bytesOf ({ 'A', 0, 1, 'p', 0, 1, 9, 7, 4, 0xff, 0xff, 0xff, 0x0f, 0 }) },
        { "truncated in half", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "nesting deeper than 64", tooDeep },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_FALSE (SafeValueTreeReader::isWellFormed (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_FALSE (SafeValueTreeReader::read (c.bytes.getData(), c.bytes.getSize()).isValid());
    }
}

TEST (SafeValueTreeReader, refusesDataOverTheSizeCap)
{
    const auto block = bytesOf (sampleTree());
    // With the last argument one byte below the block size the data is refused, and at the exact
    // size it is accepted, so the cap includes its own value.
    EXPECT_FALSE (SafeValueTreeReader::isWellFormed (block.getData(), block.getSize(), 64, block.getSize() - 1));
    EXPECT_TRUE (SafeValueTreeReader::isWellFormed (block.getData(), block.getSize(), 64, block.getSize()));
}

TEST (SafeValueTreeReader, randomBytesNeverCrashOrAllocateHugely)
{
    // A fixed seed makes every run mutate the same bytes, so a failure can be replayed.
    juce::Random random (1234);
    const auto good = bytesOf (sampleTree());

    for (int round = 0; round < 2000; ++round)
    {
        juce::MemoryBlock block (good);
        // Flip a few bytes of a valid tree, or make pure noise.
        if (round % 2 == 0)
        {
            for (int i = 0; i < 3; ++i)
                static_cast<char*> (block.getData())[random.nextInt ((int) block.getSize())] = (char) random.nextInt (256);
        }
        else
        {
            // Noise blocks run from 1 to 64 bytes.
            block.setSize ((size_t) random.nextInt (64) + 1);
            random.fillBitsRandomly (block.getData(), block.getSize());
        }

        const auto tree = SafeValueTreeReader::read (block.getData(), block.getSize());
        if (tree.isValid())
        {
            // Each child takes at least one byte of input, so more children than bytes would mean
            // a forged count had been trusted.
            EXPECT_LE (tree.getNumChildren(), (int) block.getSize());
        }
    }
}
} // namespace
} // namespace sorvane
