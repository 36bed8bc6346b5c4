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
        { "foreign_tones", -0.0571f },
        { "foreign_voiced", -0.5638f },
        { "stepwise_tones", -0.1293f },
        { "leaning_tones", 0.3631f },
        { "early_tones", 0.1504f },
        { "pedal_tones", -0.0759f },
        { "tension_tones", 0.2095f },
        { "altered_tones", -0.2679f },
        { "root_sounding", -0.2839f },
        { "third_sounding", 0.0432f },
        { "seventh_sounding", -0.2029f },
        { "bass_on_root", 0.1591f },
        { "bass_on_chord_tone", -0.1647f },
        { "bass_root_on_beats", 0.3187f },
        { "bass_tone_on_beats", -0.3728f },
        { "bass_foreign_on_beats", 0.0881f },
        { "bass_aloof_on_beats", -1.0519f },
        { "bass_root_on_weak_beats", -0.2915f },
        { "bass_tone_on_weak_beats", -0.2822f },
        { "bass_foreign_on_weak_beats", -0.4348f },
        { "root_missing", -0.9955f },
        { "third_missing", -0.5146f },
        { "fifth_missing", -0.2629f },
        { "seventh_missing", -0.6215f },
        { "bass_root", -1.1298f },
        { "bass_third", -1.1333f },
        { "bass_fifth", -1.4545f },
        { "bass_seventh", -1.2772f },
        { "bass_other", -2.0166f },
        { "root_in_key", 0.2149f },
        { "chord_in_key", 0.0859f },
        { "tonic_chord", 0.2655f },
        { "dominant_chord", 0.0841f },
        { "quality_maj", 1.3257f },
        { "quality_min", 1.1117f },
        { "quality_dim", 0.4774f },
        { "quality_aug", 0.3508f },
        { "quality_7", 0.3987f },
        { "quality_maj7", -1.0841f },
        { "quality_min7", -0.8030f },
        { "quality_m7b5", -0.0588f },
        { "quality_dim7", 0.5917f },
        { "quality_sus4", -1.1246f },
        { "quality_6", -1.6642f },
        { "quality_7sus4", -2.7204f },
        { "degree_major_0_maj", 0.0755f },
        { "degree_major_0_min", 0.1389f },
        { "degree_major_0_dim", -0.4698f },
        { "degree_major_0_dom", 0.0735f },
        { "degree_major_1_maj", -0.3832f },
        { "degree_major_1_min", -0.0256f },
        { "degree_major_1_dim", 0.6181f },
        { "degree_major_1_dom", -0.0045f },
        { "degree_major_2_maj", -0.0628f },
        { "degree_major_2_min", 0.6062f },
        { "degree_major_2_dim", -0.5254f },
        { "degree_major_2_dom", 0.4891f },
        { "degree_major_3_maj", -0.1431f },
        { "degree_major_3_min", -0.6897f },
        { "degree_major_3_dim", 0.7559f },
        { "degree_major_3_dom", 0.2332f },
        { "degree_major_4_maj", -0.1751f },
        { "degree_major_4_min", 0.0200f },
        { "degree_major_4_dim", 0.1273f },
        { "degree_major_4_dom", 0.4257f },
        { "degree_major_5_maj", -0.1990f },
        { "degree_major_5_min", -0.1788f },
        { "degree_major_5_dim", -0.9649f },
        { "degree_major_5_dom", -0.3722f },
        { "degree_major_6_maj", -0.2170f },
        { "degree_major_6_min", -0.1446f },
        { "degree_major_6_dim", 0.7022f },
        { "degree_major_6_dom", 0.1281f },
        { "degree_major_7_maj", 0.2537f },
        { "degree_major_7_min", 0.0772f },
        { "degree_major_7_dim", -1.3761f },
        { "degree_major_7_dom", 0.8838f },
        { "degree_major_8_maj", -0.4100f },
        { "degree_major_8_min", -0.3901f },
        { "degree_major_8_dim", 0.3578f },
        { "degree_major_8_dom", -2.4079f },
        { "degree_major_9_maj", -0.0747f },
        { "degree_major_9_min", 0.1689f },
        { "degree_major_9_dim", -0.2192f },
        { "degree_major_9_dom", 0.4685f },
        { "degree_major_10_maj", -0.1961f },
        { "degree_major_10_min", 0.1544f },
        { "degree_major_10_dim", 0.3990f },
        { "degree_major_10_dom", -1.0169f },
        { "degree_major_11_maj", -0.2112f },
        { "degree_major_11_min", 0.0828f },
        { "degree_major_11_dim", 0.4663f },
        { "degree_major_11_dom", 0.0738f },
        { "degree_minor_0_maj", 0.2418f },
        { "degree_minor_0_min", 0.6108f },
        { "degree_minor_0_dim", -0.4719f },
        { "degree_minor_0_dom", 0.0735f },
        { "degree_minor_1_maj", 0.0214f },
        { "degree_minor_1_min", -0.4601f },
        { "degree_minor_1_dim", 0.1003f },
        { "degree_minor_1_dom", -1.0777f },
        { "degree_minor_2_maj", 0.1653f },
        { "degree_minor_2_min", 0.3300f },
        { "degree_minor_2_dim", 0.3979f },
        { "degree_minor_2_dom", 0.4966f },
        { "degree_minor_3_maj", 0.2741f },
        { "degree_minor_3_min", -0.1608f },
        { "degree_minor_3_dim", -0.0222f },
        { "degree_minor_3_dom", 0.4967f },
        { "degree_minor_4_maj", -0.1931f },
        { "degree_minor_4_min", -0.2935f },
        { "degree_minor_4_dim", 0.8156f },
        { "degree_minor_4_dom", 0.2291f },
        { "degree_minor_5_maj", 0.0508f },
        { "degree_minor_5_min", 0.1086f },
        { "degree_minor_5_dim", -1.1504f },
        { "degree_minor_5_dom", 0.4576f },
        { "degree_minor_6_maj", -0.1288f },
        { "degree_minor_6_min", -0.0009f },
        { "degree_minor_6_dim", 1.2129f },
        { "degree_minor_6_dom", -1.0612f },
        { "degree_minor_7_maj", 0.4426f },
        { "degree_minor_7_min", 0.2672f },
        { "degree_minor_7_dim", -0.2164f },
        { "degree_minor_7_dom", 0.7117f },
        { "degree_minor_8_maj", -0.1940f },
        { "degree_minor_8_min", -0.3391f },
        { "degree_minor_8_dim", -0.8902f },
        { "degree_minor_8_dom", -2.0386f },
        { "degree_minor_9_maj", -0.5102f },
        { "degree_minor_9_min", 0.3171f },
        { "degree_minor_9_dim", 0.5020f },
        { "degree_minor_9_dom", -0.2069f },
        { "degree_minor_10_maj", 0.2725f },
        { "degree_minor_10_min", 0.3051f },
        { "degree_minor_10_dim", -0.0221f },
        { "degree_minor_10_dom", 0.5107f },
        { "degree_minor_11_maj", -0.8959f },
        { "degree_minor_11_min", -0.1956f },
        { "degree_minor_11_dim", 0.8836f },
        { "degree_minor_11_dom", 0.1126f },
        { "span_beat", -1.5424f },
        { "span_half_bar", -1.1402f },
        { "span_longer", -1.5531f },
        { "span_bar", -1.3717f },
        { "chord_on_silence", 3.8125f },
        { "chord_on_one_tone", -0.7609f },
        { "no_chord", -2.4084f },
        { "no_chord_sounding", -1.1918f },
        { "held_over_bar_line", 0.6031f },
        { "repeated_in_bar", -4.7795f },
        { "change_on_downbeat", 0.3969f },
        { "change_on_strong_beat", 1.3337f },
        { "change_on_beat", 0.7124f },
        { "change_off_beat", 0.1256f },
        { "motion_0", 0.0586f },
        { "motion_1", 0.5978f },
        { "motion_2", 0.2299f },
        { "motion_3", -0.1164f },
        { "motion_4", -0.1185f },
        { "motion_5", 0.9142f },
        { "motion_6", 0.3728f },
        { "motion_7", 0.1660f },
        { "motion_8", 0.1892f },
        { "motion_9", 0.2874f },
        { "motion_10", -0.0138f },
        { "motion_11", 0.0314f },
        { "dominant_resolves", 0.0069f },
        { "cadence", 0.0090f },
        { "into_no_chord", -1.9284f },
        { "out_of_no_chord", -2.1014f },
        { "same_root_change", 0.0586f },
        { "change_with_bass", 0.1650f },
        { "change_with_strike", 0.6563f },
        { "opening_tones", -0.1602f },
        { "opening_foreign", -0.3049f },
        { "opening_root", 0.2388f },
        { "change_with_bass_leap", -0.4191f },
        { "bass_maj_root", -0.2593f },
        { "bass_maj_third", -0.1558f },
        { "bass_maj_fifth", -0.0306f },
        { "bass_maj_seventh", 0.0000f },
        { "bass_maj_other", 0.4478f },
        { "bass_min_root", -0.4978f },
        { "bass_min_third", -0.3082f },
        { "bass_min_fifth", -0.2458f },
        { "bass_min_seventh", 0.0000f },
        { "bass_min_other", 0.1755f },
        { "bass_dim_root", -0.4900f },
        { "bass_dim_third", 0.2316f },
        { "bass_dim_fifth", 0.0731f },
        { "bass_dim_seventh", 0.0000f },
        { "bass_dim_other", 0.7511f },
        { "bass_aug_root", -0.3901f },
        { "bass_aug_third", -0.3115f },
        { "bass_aug_fifth", 0.0341f },
        { "bass_aug_seventh", 0.0000f },
        { "bass_aug_other", 0.4151f },
        { "bass_7_root", 0.2200f },
        { "bass_7_third", -0.0957f },
        { "bass_7_fifth", 0.2105f },
        { "bass_7_seventh", -0.2818f },
        { "bass_7_other", 0.8546f },
        { "bass_maj7_root", 0.4803f },
        { "bass_maj7_third", -0.2154f },
        { "bass_maj7_fifth", -0.1010f },
        { "bass_maj7_seventh", 0.5925f },
        { "bass_maj7_other", -1.7832f },
        { "bass_min7_root", 0.4943f },
        { "bass_min7_third", 0.4744f },
        { "bass_min7_fifth", 0.3056f },
        { "bass_min7_seventh", -0.9278f },
        { "bass_min7_other", -1.3272f },
        { "bass_m7b5_root", -0.3760f },
        { "bass_m7b5_third", -0.2472f },
        { "bass_m7b5_fifth", -0.0909f },
        { "bass_m7b5_seventh", -0.0378f },
        { "bass_m7b5_other", 0.2904f },
        { "bass_dim7_root", -0.4522f },
        { "bass_dim7_third", -0.1385f },
        { "bass_dim7_fifth", 0.2445f },
        { "bass_dim7_seventh", -0.0082f },
        { "bass_dim7_other", 0.9745f },
        { "bass_sus4_root", -0.3871f },
        { "bass_sus4_third", 0.0000f },
        { "bass_sus4_fifth", -0.2660f },
        { "bass_sus4_seventh", 0.0000f },
        { "bass_sus4_other", -0.4716f },
        { "bass_6_root", 0.3912f },
        { "bass_6_third", -0.3669f },
        { "bass_6_fifth", -1.0747f },
        { "bass_6_seventh", 0.1245f },
        { "bass_6_other", -0.7382f },
        { "bass_7sus4_root", 0.1369f },
        { "bass_7sus4_third", 0.0000f },
        { "bass_7sus4_fifth", -0.5132f },
        { "bass_7sus4_seventh", -0.7387f },
        { "bass_7sus4_other", -1.6054f },
        { "change_same_upper", -0.4946f },
        { "missing_maj_root", -0.0793f },
        { "missing_maj_third", -0.3401f },
        { "missing_maj_fifth", -0.4079f },
        { "missing_maj_seventh", 0.0000f },
        { "missing_min_root", -0.1398f },
        { "missing_min_third", -0.1884f },
        { "missing_min_fifth", -0.4443f },
        { "missing_min_seventh", 0.0000f },
        { "missing_dim_root", -0.4254f },
        { "missing_dim_third", 0.1219f },
        { "missing_dim_fifth", -0.5836f },
        { "missing_dim_seventh", 0.0000f },
        { "missing_aug_root", 0.0781f },
        { "missing_aug_third", -0.6271f },
        { "missing_aug_fifth", 0.2942f },
        { "missing_aug_seventh", 0.0000f },
        { "missing_7_root", -0.0133f },
        { "missing_7_third", -0.2842f },
        { "missing_7_fifth", 0.4117f },
        { "missing_7_seventh", -0.6274f },
        { "missing_maj7_root", 0.4064f },
        { "missing_maj7_third", -0.0845f },
        { "missing_maj7_fifth", 0.0583f },
        { "missing_maj7_seventh", -0.1310f },
        { "missing_min7_root", -0.7887f },
        { "missing_min7_third", 0.3815f },
        { "missing_min7_fifth", 0.1111f },
        { "missing_min7_seventh", -0.0462f },
        { "missing_m7b5_root", -0.2513f },
        { "missing_m7b5_third", 0.2064f },
        { "missing_m7b5_fifth", -0.3366f },
        { "missing_m7b5_seventh", 0.6606f },
        { "missing_dim7_root", -0.3254f },
        { "missing_dim7_third", 0.1732f },
        { "missing_dim7_fifth", -0.3086f },
        { "missing_dim7_seventh", 0.0298f },
        { "missing_sus4_root", 0.3887f },
        { "missing_sus4_third", 0.0000f },
        { "missing_sus4_fifth", 0.2289f },
        { "missing_sus4_seventh", 0.0000f },
        { "missing_6_root", 0.2970f },
        { "missing_6_third", 0.1265f },
        { "missing_6_fifth", -0.1823f },
        { "missing_6_seventh", 0.2940f },
        { "missing_7sus4_root", -0.1426f },
        { "missing_7sus4_third", 0.0000f },
        { "missing_7sus4_fifth", 0.8962f },
        { "missing_7sus4_seventh", -0.8014f },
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
