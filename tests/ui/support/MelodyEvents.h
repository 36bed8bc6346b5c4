#pragma once

// Comparing melody events field by field, each mismatch traced to its index.

#include "core/document/PatternRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvane::test
{

inline void expectMelodyEvents (const std::vector<SavedMelodyEvent>& actual, const std::vector<SavedMelodyEvent>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_DOUBLE_EQ (actual[i].beat, expected[i].beat);
        EXPECT_EQ (actual[i].on, expected[i].on);
        EXPECT_EQ (actual[i].note, expected[i].note);
        EXPECT_EQ (actual[i].velocity, expected[i].velocity);
    }
}

} // namespace sorvane::test
