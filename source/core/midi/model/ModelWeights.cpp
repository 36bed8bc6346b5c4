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
    // allows it. To fit again: `scripts/chord-fit --out DIR`, then copy the
    // values of DIR/all.weights here, name by name (scripts/import-eval
    // --all --folds DIR measures the fit on pieces it was not fitted on).
    // Only the ratios matter: the table is scaled so that chord tones weigh 1.
    constexpr Entry kTable[] = {
        { "chord_tones", 1.0000f },
        { "foreign_tones", -0.1035f },
        { "foreign_voiced", -0.5376f },
        { "stepwise_tones", -0.1725f },
        { "leaning_tones", 0.3170f },
        { "early_tones", 0.1416f },
        { "pedal_tones", -0.0153f },
        { "tension_tones", 0.2496f },
        { "altered_tones", -0.2137f },
        { "root_sounding", -0.0714f },
        { "third_sounding", 0.0522f },
        { "seventh_sounding", -0.1231f },
        { "bass_on_root", 0.2976f },
        { "bass_on_chord_tone", -0.0766f },
        { "bass_root_on_beats", 0.1587f },
        { "bass_tone_on_beats", -0.1631f },
        { "bass_foreign_on_beats", 0.1110f },
        { "bass_aloof_on_beats", -0.6491f },
        { "bass_root_on_weak_beats", -0.2753f },
        { "bass_tone_on_weak_beats", 0.0032f },
        { "bass_foreign_on_weak_beats", -0.0656f },
        { "root_missing", -1.0286f },
        { "third_missing", -0.4922f },
        { "fifth_missing", -0.3449f },
        { "seventh_missing", -0.5387f },
        { "bass_root", -0.7498f },
        { "bass_third", -0.7254f },
        { "bass_fifth", -0.8517f },
        { "bass_seventh", -0.9513f },
        { "bass_other", -0.9270f },
        { "root_in_key", 0.2589f },
        { "chord_in_key", 0.0710f },
        { "tonic_chord", 0.3002f },
        { "dominant_chord", 0.4468f },
        { "quality_maj", 1.0030f },
        { "quality_min", 0.7065f },
        { "quality_dim", 0.3436f },
        { "quality_aug", 0.2677f },
        { "quality_7", 0.3856f },
        { "quality_maj7", -0.9361f },
        { "quality_min7", -0.0967f },
        { "quality_m7b5", -0.1184f },
        { "quality_dim7", 0.6235f },
        { "quality_sus4", -1.4799f },
        { "quality_6", -1.8356f },
        { "quality_7sus4", -3.5443f },
        { "degree_major_0_maj", 0.2614f },
        { "degree_major_0_min", 0.3090f },
        { "degree_major_0_dim", -0.4582f },
        { "degree_major_0_dom", 0.2624f },
        { "degree_major_1_maj", -0.7285f },
        { "degree_major_1_min", -0.0070f },
        { "degree_major_1_dim", 0.7069f },
        { "degree_major_1_dom", -0.1245f },
        { "degree_major_2_maj", -0.1864f },
        { "degree_major_2_min", 0.5795f },
        { "degree_major_2_dim", -0.4895f },
        { "degree_major_2_dom", 0.4851f },
        { "degree_major_3_maj", -0.2719f },
        { "degree_major_3_min", -0.7039f },
        { "degree_major_3_dim", 0.5786f },
        { "degree_major_3_dom", -0.1770f },
        { "degree_major_4_maj", -0.0981f },
        { "degree_major_4_min", 0.1426f },
        { "degree_major_4_dim", 0.0270f },
        { "degree_major_4_dom", 0.3751f },
        { "degree_major_5_maj", -0.1934f },
        { "degree_major_5_min", -0.1226f },
        { "degree_major_5_dim", -1.0213f },
        { "degree_major_5_dom", -0.8656f },
        { "degree_major_6_maj", -0.7589f },
        { "degree_major_6_min", -0.1959f },
        { "degree_major_6_dim", 0.8148f },
        { "degree_major_6_dom", 0.3127f },
        { "degree_major_7_maj", 0.2536f },
        { "degree_major_7_min", 0.2210f },
        { "degree_major_7_dim", -1.1577f },
        { "degree_major_7_dom", 0.9037f },
        { "degree_major_8_maj", -0.2968f },
        { "degree_major_8_min", -0.4904f },
        { "degree_major_8_dim", 0.2682f },
        { "degree_major_8_dom", -1.7624f },
        { "degree_major_9_maj", -0.1055f },
        { "degree_major_9_min", 0.2346f },
        { "degree_major_9_dim", -0.3456f },
        { "degree_major_9_dom", 0.3544f },
        { "degree_major_10_maj", -0.4497f },
        { "degree_major_10_min", -0.1504f },
        { "degree_major_10_dim", 0.3165f },
        { "degree_major_10_dom", -1.2255f },
        { "degree_major_11_maj", -0.3517f },
        { "degree_major_11_min", 0.0756f },
        { "degree_major_11_dim", 0.4190f },
        { "degree_major_11_dom", 0.0943f },
        { "degree_minor_0_maj", 0.1940f },
        { "degree_minor_0_min", 0.5297f },
        { "degree_minor_0_dim", -0.5073f },
        { "degree_minor_0_dom", 0.1316f },
        { "degree_minor_1_maj", 0.0978f },
        { "degree_minor_1_min", -0.4252f },
        { "degree_minor_1_dim", 0.0783f },
        { "degree_minor_1_dom", -0.6017f },
        { "degree_minor_2_maj", 0.1096f },
        { "degree_minor_2_min", 0.3495f },
        { "degree_minor_2_dim", 0.4918f },
        { "degree_minor_2_dom", 0.6310f },
        { "degree_minor_3_maj", 0.2966f },
        { "degree_minor_3_min", -0.1827f },
        { "degree_minor_3_dim", -0.0088f },
        { "degree_minor_3_dom", 0.2358f },
        { "degree_minor_4_maj", -0.0593f },
        { "degree_minor_4_min", -0.1623f },
        { "degree_minor_4_dim", 0.8123f },
        { "degree_minor_4_dom", -0.0937f },
        { "degree_minor_5_maj", 0.1142f },
        { "degree_minor_5_min", 0.1500f },
        { "degree_minor_5_dim", -1.1561f },
        { "degree_minor_5_dom", 0.1251f },
        { "degree_minor_6_maj", -0.2365f },
        { "degree_minor_6_min", -0.5334f },
        { "degree_minor_6_dim", 1.1733f },
        { "degree_minor_6_dom", -0.6991f },
        { "degree_minor_7_maj", 0.3418f },
        { "degree_minor_7_min", 0.4167f },
        { "degree_minor_7_dim", -0.0193f },
        { "degree_minor_7_dom", 0.7759f },
        { "degree_minor_8_maj", -0.0372f },
        { "degree_minor_8_min", -0.0692f },
        { "degree_minor_8_dim", -0.8643f },
        { "degree_minor_8_dom", -1.9800f },
        { "degree_minor_9_maj", -0.5012f },
        { "degree_minor_9_min", 0.5416f },
        { "degree_minor_9_dim", 0.3987f },
        { "degree_minor_9_dom", -0.3845f },
        { "degree_minor_10_maj", 0.2418f },
        { "degree_minor_10_min", 0.1066f },
        { "degree_minor_10_dim", -0.1513f },
        { "degree_minor_10_dom", 0.4085f },
        { "degree_minor_11_maj", -0.6167f },
        { "degree_minor_11_min", -0.0037f },
        { "degree_minor_11_dim", 0.9428f },
        { "degree_minor_11_dom", -0.3401f },
        { "span_beat", -1.1612f },
        { "span_half_bar", -0.9992f },
        { "span_longer", -1.3020f },
        { "span_bar", -0.8031f },
        { "chord_on_silence", -0.4759f },
        { "chord_on_one_tone", -0.6026f },
        { "no_chord", 0.4156f },
        { "no_chord_sounding", -1.2031f },
        { "held_over_bar_line", 0.5966f },
        { "repeated_in_bar", -2.1726f },
        { "change_on_downbeat", 0.1534f },
        { "change_on_strong_beat", 0.4243f },
        { "change_on_beat", 0.1182f },
        { "change_off_beat", -0.3854f },
        { "motion_0", -0.0792f },
        { "motion_1", 0.1322f },
        { "motion_2", -0.3070f },
        { "motion_3", -0.4380f },
        { "motion_4", -0.5232f },
        { "motion_5", 0.3053f },
        { "motion_6", -0.0167f },
        { "motion_7", -0.2802f },
        { "motion_8", -0.2293f },
        { "motion_9", -0.0896f },
        { "motion_10", -0.4449f },
        { "motion_11", -0.3606f },
        { "dominant_resolves", 0.1645f },
        { "cadence", -0.3408f },
        { "into_no_chord", -0.6179f },
        { "out_of_no_chord", 0.2596f },
        { "same_root_change", -0.0792f },
        { "change_with_bass", -0.1477f },
        { "change_with_strike", 0.2620f },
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
