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
    // allows it, with the script's defaults (sixteen epochs, each jazz take
    // visited sixteen times an epoch and each pop take four, half a
    // correction where only splits or
    // qualities are wrong, a change cost keeping at most 1.25 chords per
    // analysed chord and 1.2 per chart chord on the charts). To fit again:
    // `scripts/chord-fit --out DIR`, then copy the values of DIR/all.weights
    // here, name by name (scripts/import-eval --all --folds DIR measures the
    // fit on pieces it was not fitted on).
    // Only the ratios matter: the table is scaled so that chord tones weigh 1.
    constexpr Entry kTable[] = {
        { "chord_tones", 1.0000f },
        { "foreign_tones", -0.0869f },
        { "foreign_voiced", -0.5694f },
        { "stepwise_tones", -0.1676f },
        { "leaning_tones", 0.3431f },
        { "early_tones", 0.1245f },
        { "pedal_tones", -0.0124f },
        { "tension_tones", 0.1851f },
        { "altered_tones", -0.3079f },
        { "root_sounding", -0.2797f },
        { "third_sounding", 0.0435f },
        { "seventh_sounding", -0.2104f },
        { "bass_on_root", 0.1792f },
        { "bass_on_chord_tone", -0.1809f },
        { "bass_root_on_beats", 0.2676f },
        { "bass_tone_on_beats", -0.3689f },
        { "bass_foreign_on_beats", 0.1214f },
        { "bass_aloof_on_beats", -1.1021f },
        { "bass_root_on_weak_beats", -0.2898f },
        { "bass_tone_on_weak_beats", -0.2249f },
        { "bass_foreign_on_weak_beats", -0.4069f },
        { "root_missing", -1.0021f },
        { "third_missing", -0.5274f },
        { "fifth_missing", -0.2683f },
        { "seventh_missing", -0.6279f },
        { "bass_root", -1.1448f },
        { "bass_third", -1.1610f },
        { "bass_fifth", -1.5324f },
        { "bass_seventh", -1.3890f },
        { "bass_other", -2.0652f },
        { "root_in_key", 0.2201f },
        { "chord_in_key", 0.0894f },
        { "tonic_chord", 0.2613f },
        { "dominant_chord", 0.1281f },
        { "quality_maj", 1.3442f },
        { "quality_min", 1.1038f },
        { "quality_dim", 0.4755f },
        { "quality_aug", 0.3435f },
        { "quality_7", 0.4609f },
        { "quality_maj7", -1.1601f },
        { "quality_min7", -0.8169f },
        { "quality_m7b5", -0.0775f },
        { "quality_dim7", 0.6105f },
        { "quality_sus4", -1.1669f },
        { "quality_6", -1.6787f },
        { "quality_7sus4", -2.8428f },
        { "degree_major_0_maj", 0.1047f },
        { "degree_major_0_min", 0.1258f },
        { "degree_major_0_dim", -0.4097f },
        { "degree_major_0_dom", 0.0641f },
        { "degree_major_1_maj", -0.4441f },
        { "degree_major_1_min", 0.0114f },
        { "degree_major_1_dim", 0.6190f },
        { "degree_major_1_dom", 0.0234f },
        { "degree_major_2_maj", -0.0663f },
        { "degree_major_2_min", 0.6462f },
        { "degree_major_2_dim", -0.5155f },
        { "degree_major_2_dom", 0.5135f },
        { "degree_major_3_maj", -0.1790f },
        { "degree_major_3_min", -0.7151f },
        { "degree_major_3_dim", 0.8154f },
        { "degree_major_3_dom", 0.2545f },
        { "degree_major_4_maj", -0.1833f },
        { "degree_major_4_min", 0.0043f },
        { "degree_major_4_dim", 0.1083f },
        { "degree_major_4_dom", 0.4471f },
        { "degree_major_5_maj", -0.1941f },
        { "degree_major_5_min", -0.1713f },
        { "degree_major_5_dim", -1.0328f },
        { "degree_major_5_dom", -0.3688f },
        { "degree_major_6_maj", -0.2963f },
        { "degree_major_6_min", -0.2263f },
        { "degree_major_6_dim", 0.7642f },
        { "degree_major_6_dom", 0.1341f },
        { "degree_major_7_maj", 0.2180f },
        { "degree_major_7_min", 0.0442f },
        { "degree_major_7_dim", -1.4779f },
        { "degree_major_7_dom", 0.8679f },
        { "degree_major_8_maj", -0.4306f },
        { "degree_major_8_min", -0.4470f },
        { "degree_major_8_dim", 0.3878f },
        { "degree_major_8_dom", -2.4952f },
        { "degree_major_9_maj", -0.0619f },
        { "degree_major_9_min", 0.1682f },
        { "degree_major_9_dim", -0.1936f },
        { "degree_major_9_dom", 0.5018f },
        { "degree_major_10_maj", -0.2802f },
        { "degree_major_10_min", 0.1037f },
        { "degree_major_10_dim", 0.3917f },
        { "degree_major_10_dom", -1.0970f },
        { "degree_major_11_maj", -0.2250f },
        { "degree_major_11_min", 0.1051f },
        { "degree_major_11_dim", 0.4783f },
        { "degree_major_11_dom", 0.1571f },
        { "degree_minor_0_maj", 0.2716f },
        { "degree_minor_0_min", 0.6697f },
        { "degree_minor_0_dim", -0.5030f },
        { "degree_minor_0_dom", 0.0420f },
        { "degree_minor_1_maj", 0.0045f },
        { "degree_minor_1_min", -0.4393f },
        { "degree_minor_1_dim", 0.0840f },
        { "degree_minor_1_dom", -1.1566f },
        { "degree_minor_2_maj", 0.1586f },
        { "degree_minor_2_min", 0.3343f },
        { "degree_minor_2_dim", 0.4381f },
        { "degree_minor_2_dom", 0.4618f },
        { "degree_minor_3_maj", 0.3333f },
        { "degree_minor_3_min", -0.1659f },
        { "degree_minor_3_dim", 0.0080f },
        { "degree_minor_3_dom", 0.5726f },
        { "degree_minor_4_maj", -0.1482f },
        { "degree_minor_4_min", -0.2696f },
        { "degree_minor_4_dim", 0.8428f },
        { "degree_minor_4_dom", 0.2754f },
        { "degree_minor_5_maj", 0.0626f },
        { "degree_minor_5_min", 0.1194f },
        { "degree_minor_5_dim", -1.2332f },
        { "degree_minor_5_dom", 0.4950f },
        { "degree_minor_6_maj", -0.0740f },
        { "degree_minor_6_min", 0.0281f },
        { "degree_minor_6_dim", 1.2675f },
        { "degree_minor_6_dom", -1.0600f },
        { "degree_minor_7_maj", 0.4201f },
        { "degree_minor_7_min", 0.2975f },
        { "degree_minor_7_dim", -0.2903f },
        { "degree_minor_7_dom", 0.6602f },
        { "degree_minor_8_maj", -0.1836f },
        { "degree_minor_8_min", -0.3566f },
        { "degree_minor_8_dim", -1.0039f },
        { "degree_minor_8_dom", -2.1975f },
        { "degree_minor_9_maj", -0.5744f },
        { "degree_minor_9_min", 0.2921f },
        { "degree_minor_9_dim", 0.5219f },
        { "degree_minor_9_dom", -0.1134f },
        { "degree_minor_10_maj", 0.2925f },
        { "degree_minor_10_min", 0.3024f },
        { "degree_minor_10_dim", 0.0355f },
        { "degree_minor_10_dom", 0.5494f },
        { "degree_minor_11_maj", -0.8429f },
        { "degree_minor_11_min", -0.1745f },
        { "degree_minor_11_dim", 0.9060f },
        { "degree_minor_11_dom", 0.0866f },
        { "span_beat", -1.5803f },
        { "span_half_bar", -1.1621f },
        { "span_longer", -1.6105f },
        { "span_bar", -1.4401f },
        { "chord_on_silence", 3.8879f },
        { "chord_on_one_tone", -0.7463f },
        { "no_chord", -2.3885f },
        { "no_chord_sounding", -1.0780f },
        { "held_over_bar_line", 0.6069f },
        { "repeated_in_bar", -4.9114f },
        { "change_on_downbeat", 0.3931f },
        { "change_on_strong_beat", 1.3095f },
        { "change_on_beat", 0.7015f },
        { "change_off_beat", 0.1076f },
        { "motion_0", 0.0581f },
        { "motion_1", 0.6016f },
        { "motion_2", 0.2071f },
        { "motion_3", -0.1210f },
        { "motion_4", -0.1268f },
        { "motion_5", 0.9293f },
        { "motion_6", 0.3760f },
        { "motion_7", 0.1657f },
        { "motion_8", 0.2037f },
        { "motion_9", 0.2793f },
        { "motion_10", -0.0155f },
        { "motion_11", 0.0256f },
        { "dominant_resolves", 0.0127f },
        { "cadence", -0.0019f },
        { "into_no_chord", -1.9720f },
        { "out_of_no_chord", -2.0995f },
        { "same_root_change", 0.0581f },
        { "change_with_bass", 0.1480f },
        { "change_with_strike", 0.6756f },
        { "opening_tones", -0.1620f },
        { "opening_foreign", -0.3144f },
        { "opening_root", 0.2364f },
        { "change_with_bass_leap", -0.4191f },
        { "bass_maj_root", -0.2815f },
        { "bass_maj_third", -0.1378f },
        { "bass_maj_fifth", -0.0140f },
        { "bass_maj_seventh", 0.0000f },
        { "bass_maj_other", 0.4387f },
        { "bass_min_root", -0.4766f },
        { "bass_min_third", -0.2726f },
        { "bass_min_fifth", -0.1694f },
        { "bass_min_seventh", 0.0000f },
        { "bass_min_other", 0.1960f },
        { "bass_dim_root", -0.5337f },
        { "bass_dim_third", 0.2358f },
        { "bass_dim_fifth", 0.1057f },
        { "bass_dim_seventh", 0.0000f },
        { "bass_dim_other", 0.7587f },
        { "bass_aug_root", -0.4024f },
        { "bass_aug_third", -0.3361f },
        { "bass_aug_fifth", 0.0819f },
        { "bass_aug_seventh", 0.0000f },
        { "bass_aug_other", 0.3982f },
        { "bass_7_root", 0.1687f },
        { "bass_7_third", -0.1372f },
        { "bass_7_fifth", 0.1935f },
        { "bass_7_seventh", -0.2584f },
        { "bass_7_other", 0.8367f },
        { "bass_maj7_root", 0.5081f },
        { "bass_maj7_third", -0.2243f },
        { "bass_maj7_fifth", -0.1509f },
        { "bass_maj7_seventh", 0.4960f },
        { "bass_maj7_other", -1.6975f },
        { "bass_min7_root", 0.5181f },
        { "bass_min7_third", 0.4974f },
        { "bass_min7_fifth", 0.3711f },
        { "bass_min7_seventh", -0.9214f },
        { "bass_min7_other", -1.4717f },
        { "bass_m7b5_root", -0.4037f },
        { "bass_m7b5_third", -0.2603f },
        { "bass_m7b5_fifth", -0.0487f },
        { "bass_m7b5_seventh", -0.0688f },
        { "bass_m7b5_other", 0.2613f },
        { "bass_dim7_root", -0.5028f },
        { "bass_dim7_third", -0.1681f },
        { "bass_dim7_fifth", 0.2508f },
        { "bass_dim7_seventh", 0.0436f },
        { "bass_dim7_other", 0.9733f },
        { "bass_sus4_root", -0.3129f },
        { "bass_sus4_third", 0.0000f },
        { "bass_sus4_fifth", -0.3773f },
        { "bass_sus4_seventh", 0.0000f },
        { "bass_sus4_other", -0.4768f },
        { "bass_6_root", 0.3729f },
        { "bass_6_third", -0.3579f },
        { "bass_6_fifth", -1.2035f },
        { "bass_6_seventh", 0.2005f },
        { "bass_6_other", -0.6908f },
        { "bass_7sus4_root", 0.2009f },
        { "bass_7sus4_third", 0.0000f },
        { "bass_7sus4_fifth", -0.5717f },
        { "bass_7sus4_seventh", -0.8806f },
        { "bass_7sus4_other", -1.5914f },
        { "change_same_upper", -0.4847f },
        { "missing_maj_root", -0.1063f },
        { "missing_maj_third", -0.3501f },
        { "missing_maj_fifth", -0.4298f },
        { "missing_maj_seventh", 0.0000f },
        { "missing_min_root", -0.1416f },
        { "missing_min_third", -0.1857f },
        { "missing_min_fifth", -0.4777f },
        { "missing_min_seventh", 0.0000f },
        { "missing_dim_root", -0.4565f },
        { "missing_dim_third", 0.1009f },
        { "missing_dim_fifth", -0.5855f },
        { "missing_dim_seventh", 0.0000f },
        { "missing_aug_root", -0.0089f },
        { "missing_aug_third", -0.6260f },
        { "missing_aug_fifth", 0.3249f },
        { "missing_aug_seventh", 0.0000f },
        { "missing_7_root", -0.0526f },
        { "missing_7_third", -0.2906f },
        { "missing_7_fifth", 0.3794f },
        { "missing_7_seventh", -0.6508f },
        { "missing_maj7_root", 0.5501f },
        { "missing_maj7_third", -0.0431f },
        { "missing_maj7_fifth", 0.0726f },
        { "missing_maj7_seventh", -0.1127f },
        { "missing_min7_root", -0.7268f },
        { "missing_min7_third", 0.3723f },
        { "missing_min7_fifth", 0.0538f },
        { "missing_min7_seventh", -0.0555f },
        { "missing_m7b5_root", -0.2848f },
        { "missing_m7b5_third", 0.1820f },
        { "missing_m7b5_fifth", -0.2942f },
        { "missing_m7b5_seventh", 0.6548f },
        { "missing_dim7_root", -0.3537f },
        { "missing_dim7_third", 0.1737f },
        { "missing_dim7_fifth", -0.3368f },
        { "missing_dim7_seventh", 0.0488f },
        { "missing_sus4_root", 0.4075f },
        { "missing_sus4_third", 0.0000f },
        { "missing_sus4_fifth", 0.2529f },
        { "missing_sus4_seventh", 0.0000f },
        { "missing_6_root", 0.3200f },
        { "missing_6_third", 0.1392f },
        { "missing_6_fifth", -0.2026f },
        { "missing_6_seventh", 0.2965f },
        { "missing_7sus4_root", -0.1486f },
        { "missing_7sus4_third", 0.0000f },
        { "missing_7sus4_fifth", 0.9746f },
        { "missing_7sus4_seventh", -0.8090f },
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
