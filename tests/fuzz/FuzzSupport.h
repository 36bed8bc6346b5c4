#pragma once

namespace sorvane::fuzz
{
/** Points HOME and TMPDIR at a fresh temporary folder and starts JUCE once. */
void initialiseOnce();
} // namespace sorvane::fuzz
