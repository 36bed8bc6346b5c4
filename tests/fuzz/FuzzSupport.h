#pragma once

namespace sorvane::fuzz
{
/** Points HOME and TMPDIR at a fresh temporary folder and starts JUCE once. */
void initialiseOnce();

/** While it lives, a JUCE assertion stops the run like a crash, so the
    fuzzer keeps the input that led to it. One per input. */
class AssertionTrap
{
public:
    AssertionTrap();
    ~AssertionTrap();
};
} // namespace sorvane::fuzz
