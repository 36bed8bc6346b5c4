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
    // visited eighteen times an epoch, half a correction where only splits or
    // qualities are wrong, a change cost keeping at most 1.25 chords per
    // analysed chord and 1.2 per chart chord on the charts). To fit again:
    // `scripts/chord-fit --out DIR`, then copy the values of DIR/all.weights here, name by name
    // (scripts/import-eval --all --folds DIR measures the fit on pieces it was
    // not fitted on).
    // Only the ratios matter: the table is scaled so that chord tones weigh 1.
    constexpr Entry kTable[] = {
        { "chord_tones", 1.0000f },
        { "foreign_tones", 0.0171f },
        { "foreign_voiced", -0.6087f },
        { "stepwise_tones", -0.0592f },
        { "leaning_tones", 0.4049f },
        { "early_tones", 0.0361f },
        { "pedal_tones", 0.0125f },
        { "tension_tones", 0.2575f },
        { "altered_tones", -0.2148f },
        { "root_sounding", -0.2912f },
        { "third_sounding", 0.0805f },
        { "seventh_sounding", -0.0977f },
        { "bass_on_root", 0.2604f },
        { "bass_on_chord_tone", -0.0772f },
        { "bass_root_on_beats", 0.2318f },
        { "bass_tone_on_beats", -0.3007f },
        { "bass_foreign_on_beats", 0.1249f },
        { "bass_aloof_on_beats", -1.0703f },
        { "bass_root_on_weak_beats", -0.3942f },
        { "bass_tone_on_weak_beats", -0.2755f },
        { "bass_foreign_on_weak_beats", -0.3554f },
        { "root_missing", -1.1232f },
        { "third_missing", -0.5945f },
        { "fifth_missing", -0.3745f },
        { "seventh_missing", -0.6965f },
        { "bass_root", -1.0283f },
        { "bass_third", -1.0944f },
        { "bass_fifth", -1.4329f },
        { "bass_seventh", -1.2858f },
        { "bass_other", -1.8612f },
        { "root_in_key", 0.2305f },
        { "chord_in_key", 0.0534f },
        { "tonic_chord", 0.2603f },
        { "dominant_chord", 0.1313f },
        { "quality_maj", 1.1015f },
        { "quality_min", 1.0005f },
        { "quality_dim", 0.3564f },
        { "quality_aug", 0.4294f },
        { "quality_7", 0.4070f },
        { "quality_maj7", -1.0437f },
        { "quality_min7", -0.7166f },
        { "quality_m7b5", -0.0290f },
        { "quality_dim7", 0.5591f },
        { "quality_sus4", -1.0352f },
        { "quality_6", -1.6341f },
        { "quality_7sus4", -2.4884f },
        { "degree_major_0_maj", 0.2258f },
        { "degree_major_0_min", 0.1243f },
        { "degree_major_0_dim", -0.4052f },
        { "degree_major_0_dom", -0.0409f },
        { "degree_major_1_maj", -0.3541f },
        { "degree_major_1_min", -0.0192f },
        { "degree_major_1_dim", 0.5312f },
        { "degree_major_1_dom", 0.2662f },
        { "degree_major_2_maj", 0.0161f },
        { "degree_major_2_min", 0.6480f },
        { "degree_major_2_dim", -0.5732f },
        { "degree_major_2_dom", 0.5936f },
        { "degree_major_3_maj", -0.1440f },
        { "degree_major_3_min", -0.5704f },
        { "degree_major_3_dim", 0.7513f },
        { "degree_major_3_dom", 0.3598f },
        { "degree_major_4_maj", -0.0942f },
        { "degree_major_4_min", 0.0703f },
        { "degree_major_4_dim", 0.0824f },
        { "degree_major_4_dom", 0.5090f },
        { "degree_major_5_maj", -0.1714f },
        { "degree_major_5_min", -0.1276f },
        { "degree_major_5_dim", -0.8752f },
        { "degree_major_5_dom", -0.5652f },
        { "degree_major_6_maj", -0.2322f },
        { "degree_major_6_min", -0.0910f },
        { "degree_major_6_dim", 0.7581f },
        { "degree_major_6_dom", 0.3382f },
        { "degree_major_7_maj", 0.2694f },
        { "degree_major_7_min", 0.0303f },
        { "degree_major_7_dim", -1.2976f },
        { "degree_major_7_dom", 0.9116f },
        { "degree_major_8_maj", -0.3972f },
        { "degree_major_8_min", -0.4082f },
        { "degree_major_8_dim", 0.3912f },
        { "degree_major_8_dom", -2.4949f },
        { "degree_major_9_maj", -0.0627f },
        { "degree_major_9_min", 0.0954f },
        { "degree_major_9_dim", -0.2163f },
        { "degree_major_9_dom", 0.4871f },
        { "degree_major_10_maj", -0.1791f },
        { "degree_major_10_min", 0.1402f },
        { "degree_major_10_dim", 0.3540f },
        { "degree_major_10_dom", -1.1025f },
        { "degree_major_11_maj", -0.1507f },
        { "degree_major_11_min", 0.1715f },
        { "degree_major_11_dim", 0.5232f },
        { "degree_major_11_dom", 0.2050f },
        { "degree_minor_0_maj", 0.1238f },
        { "degree_minor_0_min", 0.5914f },
        { "degree_minor_0_dim", -0.5558f },
        { "degree_minor_0_dom", -0.1499f },
        { "degree_minor_1_maj", -0.0693f },
        { "degree_minor_1_min", -0.4359f },
        { "degree_minor_1_dim", 0.0643f },
        { "degree_minor_1_dom", -1.2716f },
        { "degree_minor_2_maj", 0.0702f },
        { "degree_minor_2_min", 0.2347f },
        { "degree_minor_2_dim", 0.4269f },
        { "degree_minor_2_dom", 0.5477f },
        { "degree_minor_3_maj", 0.2893f },
        { "degree_minor_3_min", -0.3074f },
        { "degree_minor_3_dim", -0.0566f },
        { "degree_minor_3_dom", 0.5528f },
        { "degree_minor_4_maj", -0.2558f },
        { "degree_minor_4_min", -0.3209f },
        { "degree_minor_4_dim", 0.6902f },
        { "degree_minor_4_dom", 0.3865f },
        { "degree_minor_5_maj", -0.0896f },
        { "degree_minor_5_min", 0.1250f },
        { "degree_minor_5_dim", -1.2121f },
        { "degree_minor_5_dom", 0.4377f },
        { "degree_minor_6_maj", -0.1137f },
        { "degree_minor_6_min", -0.0235f },
        { "degree_minor_6_dim", 1.1727f },
        { "degree_minor_6_dom", -0.9264f },
        { "degree_minor_7_maj", 0.3819f },
        { "degree_minor_7_min", 0.3288f },
        { "degree_minor_7_dim", -0.1946f },
        { "degree_minor_7_dom", 0.6648f },
        { "degree_minor_8_maj", -0.1808f },
        { "degree_minor_8_min", -0.2864f },
        { "degree_minor_8_dim", -0.7691f },
        { "degree_minor_8_dom", -2.3241f },
        { "degree_minor_9_maj", -0.5660f },
        { "degree_minor_9_min", 0.2082f },
        { "degree_minor_9_dim", 0.4180f },
        { "degree_minor_9_dom", -0.1779f },
        { "degree_minor_10_maj", 0.3098f },
        { "degree_minor_10_min", 0.2443f },
        { "degree_minor_10_dim", -0.0023f },
        { "degree_minor_10_dom", 0.5473f },
        { "degree_minor_11_maj", -0.8075f },
        { "degree_minor_11_min", -0.1379f },
        { "degree_minor_11_dim", 0.8808f },
        { "degree_minor_11_dom", 0.1644f },
        { "span_beat", -1.4967f },
        { "span_half_bar", -1.1281f },
        { "span_longer", -1.4563f },
        { "span_bar", -1.3814f },
        { "chord_on_silence", 3.6096f },
        { "chord_on_one_tone", -0.8808f },
        { "no_chord", -2.3693f },
        { "no_chord_sounding", -1.4545f },
        { "held_over_bar_line", 0.6697f },
        { "repeated_in_bar", -4.5261f },
        { "change_on_downbeat", 0.3303f },
        { "change_on_strong_beat", 1.2418f },
        { "change_on_beat", 0.6590f },
        { "change_off_beat", 0.1629f },
        { "motion_0", 0.0333f },
        { "motion_1", 0.5788f },
        { "motion_2", 0.1040f },
        { "motion_3", -0.0990f },
        { "motion_4", -0.1338f },
        { "motion_5", 0.9048f },
        { "motion_6", 0.3775f },
        { "motion_7", 0.1033f },
        { "motion_8", 0.1731f },
        { "motion_9", 0.2568f },
        { "motion_10", 0.0156f },
        { "motion_11", 0.0155f },
        { "dominant_resolves", -0.0050f },
        { "cadence", -0.0132f },
        { "into_no_chord", -1.8883f },
        { "out_of_no_chord", -2.0477f },
        { "same_root_change", 0.0333f },
        { "change_with_bass", 0.2991f },
        { "change_with_strike", 0.7458f },
        { "opening_tones", -0.1466f },
        { "opening_foreign", -0.3125f },
        { "opening_root", 0.2292f },
        { "change_with_bass_leap", -0.4854f },
        { "bass_maj_root", -0.2015f },
        { "bass_maj_third", -0.0386f },
        { "bass_maj_fifth", 0.1184f },
        { "bass_maj_seventh", 0.0000f },
        { "bass_maj_other", 0.4011f },
        { "bass_min_root", -0.4120f },
        { "bass_min_third", -0.2462f },
        { "bass_min_fifth", -0.0552f },
        { "bass_min_seventh", 0.0000f },
        { "bass_min_other", 0.0822f },
        { "bass_dim_root", -0.4513f },
        { "bass_dim_third", 0.1557f },
        { "bass_dim_fifth", 0.1651f },
        { "bass_dim_seventh", 0.0000f },
        { "bass_dim_other", 0.5457f },
        { "bass_aug_root", -0.3573f },
        { "bass_aug_third", -0.2696f },
        { "bass_aug_fifth", -0.1170f },
        { "bass_aug_seventh", 0.0000f },
        { "bass_aug_other", 0.4701f },
        { "bass_7_root", 0.1433f },
        { "bass_7_third", -0.1590f },
        { "bass_7_fifth", 0.0598f },
        { "bass_7_seventh", -0.2472f },
        { "bass_7_other", 0.7695f },
        { "bass_maj7_root", 0.4357f },
        { "bass_maj7_third", -0.1138f },
        { "bass_maj7_fifth", -0.0612f },
        { "bass_maj7_seventh", 0.5659f },
        { "bass_maj7_other", -1.8132f },
        { "bass_min7_root", 0.6073f },
        { "bass_min7_third", 0.4530f },
        { "bass_min7_fifth", 0.3219f },
        { "bass_min7_seventh", -0.8824f },
        { "bass_min7_other", -1.4054f },
        { "bass_m7b5_root", -0.3167f },
        { "bass_m7b5_third", -0.3504f },
        { "bass_m7b5_fifth", -0.2038f },
        { "bass_m7b5_seventh", -0.1542f },
        { "bass_m7b5_other", 0.4817f },
        { "bass_dim7_root", -0.4850f },
        { "bass_dim7_third", -0.2055f },
        { "bass_dim7_fifth", 0.2862f },
        { "bass_dim7_seventh", -0.0010f },
        { "bass_dim7_other", 0.9399f },
        { "bass_sus4_root", -0.4579f },
        { "bass_sus4_third", 0.0000f },
        { "bass_sus4_fifth", -0.4065f },
        { "bass_sus4_seventh", 0.0000f },
        { "bass_sus4_other", -0.1708f },
        { "bass_6_root", 0.2457f },
        { "bass_6_third", -0.3199f },
        { "bass_6_fifth", -0.9925f },
        { "bass_6_seventh", 0.0942f },
        { "bass_6_other", -0.6617f },
        { "bass_7sus4_root", 0.2214f },
        { "bass_7sus4_third", 0.0000f },
        { "bass_7sus4_fifth", -0.5483f },
        { "bass_7sus4_seventh", -0.6611f },
        { "bass_7sus4_other", -1.5005f },
        { "change_same_upper", -0.4494f },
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
