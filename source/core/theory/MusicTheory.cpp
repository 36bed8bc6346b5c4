#include "core/theory/TheoryInternal.h"

namespace sorvane
{
namespace MusicTheory
{

namespace sym
{
    const juce::String sharp   { juce::CharPointer_UTF8 ("\xe2\x99\xaf") },        // U+266F
                       flat    { juce::CharPointer_UTF8 ("\xe2\x99\xad") },        // U+266D
                       dim     { juce::CharPointer_UTF8 ("\xc2\xb0") },            // U+00B0
                       halfDim { juce::CharPointer_UTF8 ("\xc3\xb8") },            // U+00F8
                       arrow   { juce::CharPointer_UTF8 (" \xe2\x86\x92 ") },      // U+2192 between blanks
                       supPlus { juce::CharPointer_UTF8 ("\xe2\x81\xba") },        // U+207A
                       sup6    { juce::CharPointer_UTF8 ("\xe2\x81\xb6") };        // U+2076
}

const juce::StringArray& notes()
{
    static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names;
}

int noteIndex (const juce::String& name) noexcept
{
    // Reads the characters in place (no copy, no case-mapped string): this runs
    // on the audio thread while chords become MIDI notes.
    auto p = name.getCharPointer();

    auto letter = p.getAndAdvance();

    if (letter >= 'a' && letter <= 'g')
        letter -= 'a' - 'A';

    // Natural pitch classes of the letters A..G.
    static constexpr int letterPc[] = { 9, 11, 0, 2, 4, 5, 7 };

    if (letter < 'A' || letter > 'G')
        return 0;   // also covers the empty name, whose first character is the terminator

    int pc = letterPc[letter - 'A'];

    // Every accidental after the letter counts, wherever it stands.
    for (auto c = p.getAndAdvance(); c != 0; c = p.getAndAdvance())
    {
        if (c == '#' || c == 0x266F)       pc += 1;
        else if (c == 'b' || c == 0x266D)  pc -= 1;
        else if (c == 'x')                 pc += 2;
    }

    return wrapPc (pc);
}

} // namespace MusicTheory
} // namespace sorvane
