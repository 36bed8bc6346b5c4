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
    // allows it, with the script's defaults (eight epochs, each jazz take
    // visited sixteen times an epoch). To fit again: `scripts/chord-fit --out
    // DIR`, then copy the values of DIR/all.weights here, name by name
    // (scripts/import-eval --all --folds DIR measures the fit on pieces it was
    // not fitted on).
    // Only the ratios matter: the table is scaled so that chord tones weigh 1.
    constexpr Entry kTable[] = {
        { "chord_tones", 1.0000f },
        { "foreign_tones", -0.0661f },
        { "foreign_voiced", -0.5594f },
        { "stepwise_tones", -0.1710f },
        { "leaning_tones", 0.3533f },
        { "early_tones", 0.2093f },
        { "pedal_tones", -0.1226f },
        { "tension_tones", 0.3494f },
        { "altered_tones", -0.2478f },
        { "root_sounding", -0.1952f },
        { "third_sounding", 0.0307f },
        { "seventh_sounding", -0.0672f },
        { "bass_on_root", 0.4012f },
        { "bass_on_chord_tone", -0.0208f },
        { "bass_root_on_beats", 0.3595f },
        { "bass_tone_on_beats", -0.2033f },
        { "bass_foreign_on_beats", 0.0225f },
        { "bass_aloof_on_beats", -0.9755f },
        { "bass_root_on_weak_beats", -0.3180f },
        { "bass_tone_on_weak_beats", 0.0285f },
        { "bass_foreign_on_weak_beats", -0.0258f },
        { "root_missing", -1.3611f },
        { "third_missing", -0.6503f },
        { "fifth_missing", -0.3708f },
        { "seventh_missing", -0.6132f },
        { "bass_root", -0.6383f },
        { "bass_third", -0.7238f },
        { "bass_fifth", -0.9325f },
        { "bass_seventh", -1.1649f },
        { "bass_other", -1.1115f },
        { "root_in_key", 0.2256f },
        { "chord_in_key", 0.0271f },
        { "tonic_chord", 0.4796f },
        { "dominant_chord", 0.3894f },
        { "quality_maj", 1.0386f },
        { "quality_min", 0.7325f },
        { "quality_dim", 0.3677f },
        { "quality_aug", 0.4127f },
        { "quality_7", 0.4161f },
        { "quality_maj7", -1.1889f },
        { "quality_min7", -0.0455f },
        { "quality_m7b5", -0.2273f },
        { "quality_dim7", 0.6437f },
        { "quality_sus4", -1.6192f },
        { "quality_6", -1.7097f },
        { "quality_7sus4", -3.7216f },
        { "degree_major_0_maj", 0.1561f },
        { "degree_major_0_min", 0.2963f },
        { "degree_major_0_dim", -0.3221f },
        { "degree_major_0_dom", -0.1219f },
        { "degree_major_1_maj", -0.7259f },
        { "degree_major_1_min", -0.0555f },
        { "degree_major_1_dim", 0.6719f },
        { "degree_major_1_dom", 0.0129f },
        { "degree_major_2_maj", -0.1684f },
        { "degree_major_2_min", 0.7501f },
        { "degree_major_2_dim", -0.7298f },
        { "degree_major_2_dom", 0.4310f },
        { "degree_major_3_maj", -0.2029f },
        { "degree_major_3_min", -0.8321f },
        { "degree_major_3_dim", 0.6605f },
        { "degree_major_3_dom", 0.0131f },
        { "degree_major_4_maj", -0.1530f },
        { "degree_major_4_min", 0.1792f },
        { "degree_major_4_dim", -0.0573f },
        { "degree_major_4_dom", 0.5083f },
        { "degree_major_5_maj", -0.2247f },
        { "degree_major_5_min", -0.1786f },
        { "degree_major_5_dim", -1.0133f },
        { "degree_major_5_dom", -1.1008f },
        { "degree_major_6_maj", -0.5484f },
        { "degree_major_6_min", -0.2233f },
        { "degree_major_6_dim", 0.7762f },
        { "degree_major_6_dom", 0.2085f },
        { "degree_major_7_maj", 0.3597f },
        { "degree_major_7_min", 0.2579f },
        { "degree_major_7_dim", -1.1251f },
        { "degree_major_7_dom", 1.0672f },
        { "degree_major_8_maj", -0.4457f },
        { "degree_major_8_min", -0.5697f },
        { "degree_major_8_dim", 0.2420f },
        { "degree_major_8_dom", -1.6633f },
        { "degree_major_9_maj", -0.1178f },
        { "degree_major_9_min", 0.2565f },
        { "degree_major_9_dim", -0.4390f },
        { "degree_major_9_dom", 0.4712f },
        { "degree_major_10_maj", -0.4397f },
        { "degree_major_10_min", 0.0061f },
        { "degree_major_10_dim", 0.2392f },
        { "degree_major_10_dom", -1.3799f },
        { "degree_major_11_maj", -0.3817f },
        { "degree_major_11_min", 0.1427f },
        { "degree_major_11_dim", 0.5391f },
        { "degree_major_11_dom", 0.0683f },
        { "degree_minor_0_maj", 0.1827f },
        { "degree_minor_0_min", 0.5067f },
        { "degree_minor_0_dim", -0.5182f },
        { "degree_minor_0_dom", -0.0973f },
        { "degree_minor_1_maj", -0.0059f },
        { "degree_minor_1_min", -0.3851f },
        { "degree_minor_1_dim", 0.0279f },
        { "degree_minor_1_dom", -0.8536f },
        { "degree_minor_2_maj", 0.0561f },
        { "degree_minor_2_min", 0.3563f },
        { "degree_minor_2_dim", 0.5018f },
        { "degree_minor_2_dom", 0.6164f },
        { "degree_minor_3_maj", 0.4075f },
        { "degree_minor_3_min", -0.1897f },
        { "degree_minor_3_dim", -0.0379f },
        { "degree_minor_3_dom", 0.2296f },
        { "degree_minor_4_maj", -0.1581f },
        { "degree_minor_4_min", -0.3488f },
        { "degree_minor_4_dim", 0.8475f },
        { "degree_minor_4_dom", 0.1150f },
        { "degree_minor_5_maj", -0.0442f },
        { "degree_minor_5_min", 0.1013f },
        { "degree_minor_5_dim", -1.1943f },
        { "degree_minor_5_dom", 0.1756f },
        { "degree_minor_6_maj", -0.2460f },
        { "degree_minor_6_min", -0.3491f },
        { "degree_minor_6_dim", 1.2377f },
        { "degree_minor_6_dom", -0.8573f },
        { "degree_minor_7_maj", 0.5346f },
        { "degree_minor_7_min", 0.4258f },
        { "degree_minor_7_dim", -0.1510f },
        { "degree_minor_7_dom", 0.8542f },
        { "degree_minor_8_maj", -0.0211f },
        { "degree_minor_8_min", -0.0612f },
        { "degree_minor_8_dim", -0.7715f },
        { "degree_minor_8_dom", -1.9579f },
        { "degree_minor_9_maj", -0.5620f },
        { "degree_minor_9_min", 0.5069f },
        { "degree_minor_9_dim", 0.4416f },
        { "degree_minor_9_dom", -0.2811f },
        { "degree_minor_10_maj", 0.3130f },
        { "degree_minor_10_min", 0.1060f },
        { "degree_minor_10_dim", -0.0652f },
        { "degree_minor_10_dom", 0.4274f },
        { "degree_minor_11_maj", -0.6303f },
        { "degree_minor_11_min", -0.0115f },
        { "degree_minor_11_dim", 1.0232f },
        { "degree_minor_11_dom", -0.1912f },
        { "span_beat", -1.4691f },
        { "span_half_bar", -1.0076f },
        { "span_longer", -1.3786f },
        { "span_bar", -1.0701f },
        { "chord_on_silence", -0.3300f },
        { "chord_on_one_tone", -0.7336f },
        { "no_chord", -0.0245f },
        { "no_chord_sounding", -1.3043f },
        { "held_over_bar_line", 0.8791f },
        { "repeated_in_bar", -3.0560f },
        { "change_on_downbeat", 0.6209f },
        { "change_on_strong_beat", 1.3926f },
        { "change_on_beat", 0.9333f },
        { "change_off_beat", 0.3048f },
        { "motion_0", -0.1374f },
        { "motion_1", 0.2389f },
        { "motion_2", -0.2933f },
        { "motion_3", -0.4748f },
        { "motion_4", -0.6358f },
        { "motion_5", 0.5572f },
        { "motion_6", 0.0460f },
        { "motion_7", -0.3208f },
        { "motion_8", -0.2107f },
        { "motion_9", -0.1413f },
        { "motion_10", -0.4695f },
        { "motion_11", -0.3231f },
        { "dominant_resolves", 0.1428f },
        { "cadence", -0.3569f },
        { "into_no_chord", -1.0664f },
        { "out_of_no_chord", 0.4824f },
        { "same_root_change", -0.1374f },
        { "change_with_bass", -0.0697f },
        { "change_with_strike", 0.6351f },
        { "opening_tones", -0.1639f },
        { "opening_foreign", -0.3872f },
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
