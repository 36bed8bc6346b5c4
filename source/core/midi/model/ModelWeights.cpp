#include "core/midi/model/ModelWeights.h"

#include <atomic>

namespace sorvane::chordmodel
{

namespace
{
    struct Entry
    {
        const char* name;
        float weight;
    };

    // The shipped weights, one per row of evidence in the order of Feature.
    // Fitted by scripts/chord-fit (an averaged perceptron over the same search
    // the program reads with) on the development material whose licence
    // allows it; to fit again: `scripts/chord-fit --out weights.txt`, then
    // paste its table here. Only the ratios matter: the table is scaled so
    // that a chord tone sounding one slice on a weak beat weighs about 1.
    constexpr Entry kTable[] = {
        { "chord_tones", 1.0f },
        { "foreign_tones", -1.0f },
        { "stepwise_tones", -0.3f },
        { "leaning_tones", -0.4f },
        { "early_tones", -0.3f },
        { "pedal_tones", -0.2f },
        { "root_sounding", 0.3f },
        { "third_sounding", 0.1f },
        { "seventh_sounding", 0.0f },
        { "bass_on_root", 0.3f },
        { "bass_on_chord_tone", 0.1f },
        { "root_missing", -2.0f },
        { "third_missing", -1.0f },
        { "fifth_missing", -0.3f },
        { "seventh_missing", -2.0f },
        { "bass_root", 1.0f },
        { "bass_third", 0.3f },
        { "bass_fifth", 0.0f },
        { "bass_seventh", 0.0f },
        { "bass_other", -0.5f },
        { "root_in_key", 0.5f },
        { "chord_in_key", 0.5f },
        { "tonic_chord", 0.3f },
        { "dominant_chord", 0.3f },
        { "quality_maj", 0.5f },
        { "quality_min", 0.5f },
        { "quality_dim", -0.5f },
        { "quality_aug", -1.5f },
        { "quality_7", -0.3f },
        { "quality_maj7", -1.0f },
        { "quality_min7", -0.8f },
        { "quality_m7b5", -1.0f },
        { "quality_dim7", -0.8f },
        { "quality_sus4", -1.5f },
        { "degree_major_0_maj", 0.0f },
        { "degree_major_0_min", 0.0f },
        { "degree_major_0_dim", 0.0f },
        { "degree_major_0_dom", 0.0f },
        { "degree_major_1_maj", 0.0f },
        { "degree_major_1_min", 0.0f },
        { "degree_major_1_dim", 0.0f },
        { "degree_major_1_dom", 0.0f },
        { "degree_major_2_maj", 0.0f },
        { "degree_major_2_min", 0.0f },
        { "degree_major_2_dim", 0.0f },
        { "degree_major_2_dom", 0.0f },
        { "degree_major_3_maj", 0.0f },
        { "degree_major_3_min", 0.0f },
        { "degree_major_3_dim", 0.0f },
        { "degree_major_3_dom", 0.0f },
        { "degree_major_4_maj", 0.0f },
        { "degree_major_4_min", 0.0f },
        { "degree_major_4_dim", 0.0f },
        { "degree_major_4_dom", 0.0f },
        { "degree_major_5_maj", 0.0f },
        { "degree_major_5_min", 0.0f },
        { "degree_major_5_dim", 0.0f },
        { "degree_major_5_dom", 0.0f },
        { "degree_major_6_maj", 0.0f },
        { "degree_major_6_min", 0.0f },
        { "degree_major_6_dim", 0.0f },
        { "degree_major_6_dom", 0.0f },
        { "degree_major_7_maj", 0.0f },
        { "degree_major_7_min", 0.0f },
        { "degree_major_7_dim", 0.0f },
        { "degree_major_7_dom", 0.0f },
        { "degree_major_8_maj", 0.0f },
        { "degree_major_8_min", 0.0f },
        { "degree_major_8_dim", 0.0f },
        { "degree_major_8_dom", 0.0f },
        { "degree_major_9_maj", 0.0f },
        { "degree_major_9_min", 0.0f },
        { "degree_major_9_dim", 0.0f },
        { "degree_major_9_dom", 0.0f },
        { "degree_major_10_maj", 0.0f },
        { "degree_major_10_min", 0.0f },
        { "degree_major_10_dim", 0.0f },
        { "degree_major_10_dom", 0.0f },
        { "degree_major_11_maj", 0.0f },
        { "degree_major_11_min", 0.0f },
        { "degree_major_11_dim", 0.0f },
        { "degree_major_11_dom", 0.0f },
        { "degree_minor_0_maj", 0.0f },
        { "degree_minor_0_min", 0.0f },
        { "degree_minor_0_dim", 0.0f },
        { "degree_minor_0_dom", 0.0f },
        { "degree_minor_1_maj", 0.0f },
        { "degree_minor_1_min", 0.0f },
        { "degree_minor_1_dim", 0.0f },
        { "degree_minor_1_dom", 0.0f },
        { "degree_minor_2_maj", 0.0f },
        { "degree_minor_2_min", 0.0f },
        { "degree_minor_2_dim", 0.0f },
        { "degree_minor_2_dom", 0.0f },
        { "degree_minor_3_maj", 0.0f },
        { "degree_minor_3_min", 0.0f },
        { "degree_minor_3_dim", 0.0f },
        { "degree_minor_3_dom", 0.0f },
        { "degree_minor_4_maj", 0.0f },
        { "degree_minor_4_min", 0.0f },
        { "degree_minor_4_dim", 0.0f },
        { "degree_minor_4_dom", 0.0f },
        { "degree_minor_5_maj", 0.0f },
        { "degree_minor_5_min", 0.0f },
        { "degree_minor_5_dim", 0.0f },
        { "degree_minor_5_dom", 0.0f },
        { "degree_minor_6_maj", 0.0f },
        { "degree_minor_6_min", 0.0f },
        { "degree_minor_6_dim", 0.0f },
        { "degree_minor_6_dom", 0.0f },
        { "degree_minor_7_maj", 0.0f },
        { "degree_minor_7_min", 0.0f },
        { "degree_minor_7_dim", 0.0f },
        { "degree_minor_7_dom", 0.0f },
        { "degree_minor_8_maj", 0.0f },
        { "degree_minor_8_min", 0.0f },
        { "degree_minor_8_dim", 0.0f },
        { "degree_minor_8_dom", 0.0f },
        { "degree_minor_9_maj", 0.0f },
        { "degree_minor_9_min", 0.0f },
        { "degree_minor_9_dim", 0.0f },
        { "degree_minor_9_dom", 0.0f },
        { "degree_minor_10_maj", 0.0f },
        { "degree_minor_10_min", 0.0f },
        { "degree_minor_10_dim", 0.0f },
        { "degree_minor_10_dom", 0.0f },
        { "degree_minor_11_maj", 0.0f },
        { "degree_minor_11_min", 0.0f },
        { "degree_minor_11_dim", 0.0f },
        { "degree_minor_11_dom", 0.0f },
        { "span_beat", 0.0f },
        { "span_half_bar", 0.0f },
        { "span_longer", 0.0f },
        { "span_bar", 0.0f },
        { "chord_on_silence", -1.0f },
        { "chord_on_one_tone", -1.0f },
        { "no_chord", -1.0f },
        { "no_chord_sounding", -1.0f },
        { "held_over_bar_line", 0.0f },
        { "repeated_in_bar", -2.0f },
        { "change_on_downbeat", -1.0f },
        { "change_on_strong_beat", -1.5f },
        { "change_on_beat", -2.5f },
        { "change_off_beat", -4.0f },
        { "motion_0", 0.0f },
        { "motion_1", 0.0f },
        { "motion_2", 0.0f },
        { "motion_3", 0.0f },
        { "motion_4", 0.0f },
        { "motion_5", 0.0f },
        { "motion_6", 0.0f },
        { "motion_7", 0.0f },
        { "motion_8", 0.0f },
        { "motion_9", 0.0f },
        { "motion_10", 0.0f },
        { "motion_11", 0.0f },
        { "dominant_resolves", 0.5f },
        { "cadence", 0.5f },
        { "into_no_chord", 0.0f },
        { "out_of_no_chord", 0.0f },
    };
    static_assert (std::size (kTable) == kFeatures, "one weight per row of evidence");

    Weights tableWeights() noexcept
    {
        Weights w {};
        for (size_t i = 0; i < w.size(); ++i)
            w[i] = kTable[i].weight;
        return w;
    }

    Weights& loaded() noexcept
    {
        static Weights w = tableWeights();
        return w;
    }

    std::atomic<bool> overridden { false };
} // namespace

const Weights& fittedWeights() noexcept
{
    static const Weights w = tableWeights();
    return w;
}

const Weights& activeWeights() noexcept
{
    return overridden.load() ? loaded() : fittedWeights();
}

void useWeights (const Weights& weights) noexcept
{
    loaded() = weights;
    overridden.store (true);
}

const char* featureName (int feature) noexcept
{
    return feature >= 0 && feature < kFeatures ? kTable[feature].name : "";
}

Weights parseWeights (const juce::String& text)
{
    auto weights = fittedWeights();
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto words = juce::StringArray::fromTokens (line.trim(), " \t", "");
        if (words.size() < 2)
            continue;
        for (int f = 0; f < kFeatures; ++f)
            if (words[0] == kTable[f].name)
                weights[(size_t) f] = words[1].getFloatValue();
    }
    return weights;
}

juce::String formatWeights (const Weights& weights)
{
    juce::String text;
    for (int f = 0; f < kFeatures; ++f)
        text << kTable[f].name << " " << juce::String (weights[(size_t) f], 5) << "\n";
    return text;
}

} // namespace sorvane::chordmodel
