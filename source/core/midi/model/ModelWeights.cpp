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
        { "foreign_tones", -0.1711f },
        { "stepwise_tones", -0.1484f },
        { "leaning_tones", 0.2377f },
        { "early_tones", 0.1131f },
        { "pedal_tones", 0.0140f },
        { "tension_tones", 0.0000f },
        { "root_sounding", 0.1288f },
        { "third_sounding", 0.0326f },
        { "seventh_sounding", -0.2475f },
        { "bass_on_root", 0.1041f },
        { "bass_on_chord_tone", -0.0600f },
        { "root_missing", -0.7704f },
        { "third_missing", -0.5100f },
        { "fifth_missing", -0.4314f },
        { "seventh_missing", -0.3260f },
        { "bass_root", -0.6431f },
        { "bass_third", -0.5325f },
        { "bass_fifth", -0.6300f },
        { "bass_seventh", -0.4994f },
        { "bass_other", -0.6217f },
        { "root_in_key", 0.2584f },
        { "chord_in_key", 0.0039f },
        { "tonic_chord", 0.1291f },
        { "dominant_chord", 0.5958f },
        { "quality_maj", 0.4907f },
        { "quality_min", 0.2273f },
        { "quality_dim", -0.1322f },
        { "quality_aug", -0.3797f },
        { "quality_7", 0.0837f },
        { "quality_maj7", -0.8879f },
        { "quality_min7", -0.5708f },
        { "quality_m7b5", -0.6123f },
        { "quality_dim7", 0.0836f },
        { "quality_sus4", -1.8637f },
        { "degree_major_0_maj", 0.3205f },
        { "degree_major_0_min", 0.2201f },
        { "degree_major_0_dim", -0.5335f },
        { "degree_major_0_dom", 0.1764f },
        { "degree_major_1_maj", -0.5383f },
        { "degree_major_1_min", -0.1001f },
        { "degree_major_1_dim", 0.5872f },
        { "degree_major_1_dom", -0.3077f },
        { "degree_major_2_maj", -0.1833f },
        { "degree_major_2_min", 0.3261f },
        { "degree_major_2_dim", -0.1092f },
        { "degree_major_2_dom", 0.4517f },
        { "degree_major_3_maj", -0.1726f },
        { "degree_major_3_min", -0.9316f },
        { "degree_major_3_dim", 0.4152f },
        { "degree_major_3_dom", 0.1835f },
        { "degree_major_4_maj", -0.1489f },
        { "degree_major_4_min", 0.0302f },
        { "degree_major_4_dim", -0.0743f },
        { "degree_major_4_dom", 0.3030f },
        { "degree_major_5_maj", -0.1774f },
        { "degree_major_5_min", -0.2469f },
        { "degree_major_5_dim", -1.0602f },
        { "degree_major_5_dom", -0.3069f },
        { "degree_major_6_maj", -0.7569f },
        { "degree_major_6_min", -0.2828f },
        { "degree_major_6_dim", 0.6304f },
        { "degree_major_6_dom", 0.1571f },
        { "degree_major_7_maj", 0.1296f },
        { "degree_major_7_min", 0.1193f },
        { "degree_major_7_dim", -1.0463f },
        { "degree_major_7_dom", 0.6344f },
        { "degree_major_8_maj", -0.2643f },
        { "degree_major_8_min", -0.5117f },
        { "degree_major_8_dim", 0.1782f },
        { "degree_major_8_dom", -1.8947f },
        { "degree_major_9_maj", -0.2127f },
        { "degree_major_9_min", 0.1418f },
        { "degree_major_9_dim", -0.4069f },
        { "degree_major_9_dom", 0.1820f },
        { "degree_major_10_maj", -0.2766f },
        { "degree_major_10_min", -0.2994f },
        { "degree_major_10_dim", 0.1504f },
        { "degree_major_10_dom", -0.2453f },
        { "degree_major_11_maj", -0.4592f },
        { "degree_major_11_min", -0.1096f },
        { "degree_major_11_dim", 0.3152f },
        { "degree_major_11_dom", -0.0374f },
        { "degree_minor_0_maj", 0.1803f },
        { "degree_minor_0_min", 0.5936f },
        { "degree_minor_0_dim", -0.6494f },
        { "degree_minor_0_dom", 0.3681f },
        { "degree_minor_1_maj", 0.0157f },
        { "degree_minor_1_min", -0.2798f },
        { "degree_minor_1_dim", 0.0273f },
        { "degree_minor_1_dom", -0.3260f },
        { "degree_minor_2_maj", 0.1734f },
        { "degree_minor_2_min", 0.3674f },
        { "degree_minor_2_dim", 0.4371f },
        { "degree_minor_2_dom", 0.5516f },
        { "degree_minor_3_maj", 0.4305f },
        { "degree_minor_3_min", -0.1905f },
        { "degree_minor_3_dim", -0.1824f },
        { "degree_minor_3_dom", 0.5754f },
        { "degree_minor_4_maj", -0.0932f },
        { "degree_minor_4_min", -0.1741f },
        { "degree_minor_4_dim", 0.7603f },
        { "degree_minor_4_dom", 0.4475f },
        { "degree_minor_5_maj", 0.1040f },
        { "degree_minor_5_min", 0.2924f },
        { "degree_minor_5_dim", -1.0012f },
        { "degree_minor_5_dom", 0.3736f },
        { "degree_minor_6_maj", -0.2387f },
        { "degree_minor_6_min", -0.2662f },
        { "degree_minor_6_dim", 0.9131f },
        { "degree_minor_6_dom", -0.3157f },
        { "degree_minor_7_maj", 0.2131f },
        { "degree_minor_7_min", 0.5086f },
        { "degree_minor_7_dim", 0.0359f },
        { "degree_minor_7_dom", 0.5444f },
        { "degree_minor_8_maj", -0.0732f },
        { "degree_minor_8_min", -0.1598f },
        { "degree_minor_8_dim", -1.0513f },
        { "degree_minor_8_dom", -1.9573f },
        { "degree_minor_9_maj", -0.4321f },
        { "degree_minor_9_min", 0.4428f },
        { "degree_minor_9_dim", 0.2831f },
        { "degree_minor_9_dom", -0.0404f },
        { "degree_minor_10_maj", 0.4036f },
        { "degree_minor_10_min", 0.1074f },
        { "degree_minor_10_dim", -0.0862f },
        { "degree_minor_10_dom", 0.7544f },
        { "degree_minor_11_maj", -0.4506f },
        { "degree_minor_11_min", 0.0708f },
        { "degree_minor_11_dim", 0.8946f },
        { "degree_minor_11_dom", -0.1766f },
        { "span_beat", -0.8963f },
        { "span_half_bar", -0.7205f },
        { "span_longer", -0.8756f },
        { "span_bar", -0.5854f },
        { "chord_on_silence", -0.3984f },
        { "chord_on_one_tone", -0.3784f },
        { "no_chord", 0.2015f },
        { "no_chord_sounding", -1.1291f },
        { "held_over_bar_line", 0.4894f },
        { "repeated_in_bar", -1.9803f },
        { "change_on_downbeat", 0.4725f },
        { "change_on_strong_beat", 0.8646f },
        { "change_on_beat", 0.6369f },
        { "change_off_beat", 0.0201f },
        { "motion_0", -0.1654f },
        { "motion_1", 0.2055f },
        { "motion_2", -0.1204f },
        { "motion_3", -0.2892f },
        { "motion_4", -0.3406f },
        { "motion_5", 0.1792f },
        { "motion_6", 0.1366f },
        { "motion_7", -0.1499f },
        { "motion_8", -0.1218f },
        { "motion_9", 0.0429f },
        { "motion_10", -0.2736f },
        { "motion_11", -0.2406f },
        { "dominant_resolves", 0.2266f },
        { "cadence", -0.3053f },
        { "into_no_chord", -0.7360f },
        { "out_of_no_chord", 0.2102f },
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
