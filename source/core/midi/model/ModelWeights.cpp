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
        { "foreign_tones", -0.2849f },
        { "stepwise_tones", -0.1674f },
        { "leaning_tones", 0.3043f },
        { "early_tones", 0.1448f },
        { "pedal_tones", -0.0510f },
        { "tension_tones", 0.2659f },
        { "altered_tones", -0.1190f },
        { "root_sounding", -0.0790f },
        { "third_sounding", 0.0605f },
        { "seventh_sounding", -0.1334f },
        { "bass_on_root", 0.2751f },
        { "bass_on_chord_tone", -0.0791f },
        { "bass_root_on_beats", 0.3695f },
        { "bass_tone_on_beats", 0.0301f },
        { "bass_foreign_on_beats", -0.1133f },
        { "bass_root_on_weak_beats", -0.3641f },
        { "bass_tone_on_weak_beats", -0.1114f },
        { "bass_foreign_on_weak_beats", -0.0712f },
        { "root_missing", -1.0037f },
        { "third_missing", -0.5192f },
        { "fifth_missing", -0.3481f },
        { "seventh_missing", -0.5294f },
        { "bass_root", -0.6793f },
        { "bass_third", -0.6857f },
        { "bass_fifth", -0.7904f },
        { "bass_seventh", -0.8484f },
        { "bass_other", -0.8760f },
        { "root_in_key", 0.2273f },
        { "chord_in_key", 0.0511f },
        { "tonic_chord", 0.2736f },
        { "dominant_chord", 0.4063f },
        { "quality_maj", 0.9593f },
        { "quality_min", 0.6462f },
        { "quality_dim", 0.2734f },
        { "quality_aug", 0.2249f },
        { "quality_7", 0.3553f },
        { "quality_maj7", -0.8710f },
        { "quality_min7", -0.1285f },
        { "quality_m7b5", -0.1667f },
        { "quality_dim7", 0.5435f },
        { "quality_sus4", -1.4499f },
        { "quality_6", -1.6672f },
        { "quality_7sus4", -3.0936f },
        { "degree_major_0_maj", 0.2903f },
        { "degree_major_0_min", 0.3103f },
        { "degree_major_0_dim", -0.4063f },
        { "degree_major_0_dom", 0.2687f },
        { "degree_major_1_maj", -0.5160f },
        { "degree_major_1_min", 0.0079f },
        { "degree_major_1_dim", 0.6804f },
        { "degree_major_1_dom", -0.0362f },
        { "degree_major_2_maj", -0.1714f },
        { "degree_major_2_min", 0.5888f },
        { "degree_major_2_dim", -0.4613f },
        { "degree_major_2_dom", 0.4509f },
        { "degree_major_3_maj", -0.2694f },
        { "degree_major_3_min", -0.7882f },
        { "degree_major_3_dim", 0.5605f },
        { "degree_major_3_dom", -0.1355f },
        { "degree_major_4_maj", -0.1366f },
        { "degree_major_4_min", 0.1136f },
        { "degree_major_4_dim", -0.0045f },
        { "degree_major_4_dom", 0.4204f },
        { "degree_major_5_maj", -0.1921f },
        { "degree_major_5_min", -0.1592f },
        { "degree_major_5_dim", -1.0981f },
        { "degree_major_5_dom", -0.7445f },
        { "degree_major_6_maj", -0.6503f },
        { "degree_major_6_min", -0.1373f },
        { "degree_major_6_dim", 0.8043f },
        { "degree_major_6_dom", 0.3267f },
        { "degree_major_7_maj", 0.2593f },
        { "degree_major_7_min", 0.1857f },
        { "degree_major_7_dim", -1.1727f },
        { "degree_major_7_dom", 0.9049f },
        { "degree_major_8_maj", -0.3229f },
        { "degree_major_8_min", -0.3755f },
        { "degree_major_8_dim", 0.2961f },
        { "degree_major_8_dom", -1.6474f },
        { "degree_major_9_maj", -0.1142f },
        { "degree_major_9_min", 0.2683f },
        { "degree_major_9_dim", -0.3822f },
        { "degree_major_9_dom", 0.4124f },
        { "degree_major_10_maj", -0.3449f },
        { "degree_major_10_min", -0.1683f },
        { "degree_major_10_dim", 0.3731f },
        { "degree_major_10_dom", -1.1788f },
        { "degree_major_11_maj", -0.3308f },
        { "degree_major_11_min", 0.0324f },
        { "degree_major_11_dim", 0.4176f },
        { "degree_major_11_dom", -0.0056f },
        { "degree_minor_0_maj", 0.1353f },
        { "degree_minor_0_min", 0.5287f },
        { "degree_minor_0_dim", -0.5417f },
        { "degree_minor_0_dom", 0.1124f },
        { "degree_minor_1_maj", -0.0021f },
        { "degree_minor_1_min", -0.4883f },
        { "degree_minor_1_dim", 0.0508f },
        { "degree_minor_1_dom", -0.5798f },
        { "degree_minor_2_maj", 0.0804f },
        { "degree_minor_2_min", 0.3133f },
        { "degree_minor_2_dim", 0.5087f },
        { "degree_minor_2_dom", 0.5942f },
        { "degree_minor_3_maj", 0.3190f },
        { "degree_minor_3_min", -0.1532f },
        { "degree_minor_3_dim", -0.0609f },
        { "degree_minor_3_dom", 0.2861f },
        { "degree_minor_4_maj", -0.1102f },
        { "degree_minor_4_min", -0.3929f },
        { "degree_minor_4_dim", 0.7957f },
        { "degree_minor_4_dom", 0.0063f },
        { "degree_minor_5_maj", 0.0411f },
        { "degree_minor_5_min", 0.1489f },
        { "degree_minor_5_dim", -1.1575f },
        { "degree_minor_5_dom", 0.0564f },
        { "degree_minor_6_maj", -0.2428f },
        { "degree_minor_6_min", -0.1466f },
        { "degree_minor_6_dim", 1.0891f },
        { "degree_minor_6_dom", -1.0177f },
        { "degree_minor_7_maj", 0.3735f },
        { "degree_minor_7_min", 0.4039f },
        { "degree_minor_7_dim", -0.0659f },
        { "degree_minor_7_dom", 0.7597f },
        { "degree_minor_8_maj", -0.0909f },
        { "degree_minor_8_min", -0.1273f },
        { "degree_minor_8_dim", -0.7248f },
        { "degree_minor_8_dom", -1.6779f },
        { "degree_minor_9_maj", -0.4650f },
        { "degree_minor_9_min", 0.4329f },
        { "degree_minor_9_dim", 0.2942f },
        { "degree_minor_9_dom", -0.3034f },
        { "degree_minor_10_maj", 0.2395f },
        { "degree_minor_10_min", 0.0835f },
        { "degree_minor_10_dim", -0.0781f },
        { "degree_minor_10_dom", 0.4711f },
        { "degree_minor_11_maj", -0.5828f },
        { "degree_minor_11_min", 0.0361f },
        { "degree_minor_11_dim", 0.9336f },
        { "degree_minor_11_dom", -0.4819f },
        { "span_beat", -1.1090f },
        { "span_half_bar", -0.9329f },
        { "span_longer", -1.2296f },
        { "span_bar", -0.7635f },
        { "chord_on_silence", -0.4945f },
        { "chord_on_one_tone", -0.6444f },
        { "no_chord", 0.3392f },
        { "no_chord_sounding", -1.0926f },
        { "held_over_bar_line", 0.5295f },
        { "repeated_in_bar", -2.1025f },
        { "change_on_downbeat", -0.0295f },
        { "change_on_strong_beat", 0.2241f },
        { "change_on_beat", -0.0879f },
        { "change_off_beat", -0.5687f },
        { "motion_0", -0.0726f },
        { "motion_1", 0.1314f },
        { "motion_2", -0.2703f },
        { "motion_3", -0.4165f },
        { "motion_4", -0.4707f },
        { "motion_5", 0.3176f },
        { "motion_6", -0.0116f },
        { "motion_7", -0.2852f },
        { "motion_8", -0.2362f },
        { "motion_9", -0.0500f },
        { "motion_10", -0.4635f },
        { "motion_11", -0.3500f },
        { "dominant_resolves", 0.1646f },
        { "cadence", -0.3498f },
        { "into_no_chord", -0.6146f },
        { "out_of_no_chord", 0.3301f },
        { "same_root_change", -0.0726f },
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
