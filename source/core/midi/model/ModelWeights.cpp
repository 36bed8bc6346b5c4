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
        { "foreign_tones", -0.0989f },
        { "foreign_voiced", -0.6367f },
        { "stepwise_tones", -0.2187f },
        { "leaning_tones", 0.2889f },
        { "early_tones", 0.1180f },
        { "pedal_tones", -0.0298f },
        { "tension_tones", 0.2961f },
        { "altered_tones", -0.2584f },
        { "root_sounding", -0.2242f },
        { "third_sounding", 0.0282f },
        { "seventh_sounding", -0.0691f },
        { "bass_on_root", 0.4416f },
        { "bass_on_chord_tone", -0.0228f },
        { "bass_root_on_beats", 0.3706f },
        { "bass_tone_on_beats", -0.1812f },
        { "bass_foreign_on_beats", -0.0017f },
        { "bass_aloof_on_beats", -0.7987f },
        { "bass_root_on_weak_beats", -0.3520f },
        { "bass_tone_on_weak_beats", -0.0059f },
        { "bass_foreign_on_weak_beats", -0.0268f },
        { "root_missing", -1.2405f },
        { "third_missing", -0.5477f },
        { "fifth_missing", -0.2839f },
        { "seventh_missing", -0.5396f },
        { "bass_root", -0.6448f },
        { "bass_third", -0.7748f },
        { "bass_fifth", -0.9229f },
        { "bass_seventh", -1.1402f },
        { "bass_other", -1.0421f },
        { "root_in_key", 0.2863f },
        { "chord_in_key", 0.0630f },
        { "tonic_chord", 0.3272f },
        { "dominant_chord", 0.2750f },
        { "quality_maj", 0.9679f },
        { "quality_min", 0.6524f },
        { "quality_dim", 0.3170f },
        { "quality_aug", 0.2880f },
        { "quality_7", 0.3275f },
        { "quality_maj7", -1.1231f },
        { "quality_min7", 0.0039f },
        { "quality_m7b5", -0.1924f },
        { "quality_dim7", 0.5857f },
        { "quality_sus4", -1.5757f },
        { "quality_6", -1.7471f },
        { "quality_7sus4", -3.5509f },
        { "degree_major_0_maj", 0.2469f },
        { "degree_major_0_min", 0.3350f },
        { "degree_major_0_dim", -0.4398f },
        { "degree_major_0_dom", 0.1857f },
        { "degree_major_1_maj", -0.9069f },
        { "degree_major_1_min", 0.0335f },
        { "degree_major_1_dim", 0.7912f },
        { "degree_major_1_dom", 0.0134f },
        { "degree_major_2_maj", -0.1721f },
        { "degree_major_2_min", 0.7029f },
        { "degree_major_2_dim", -0.7753f },
        { "degree_major_2_dom", 0.3999f },
        { "degree_major_3_maj", -0.2243f },
        { "degree_major_3_min", -0.8581f },
        { "degree_major_3_dim", 0.6645f },
        { "degree_major_3_dom", -0.1989f },
        { "degree_major_4_maj", -0.0754f },
        { "degree_major_4_min", 0.1745f },
        { "degree_major_4_dim", -0.0291f },
        { "degree_major_4_dom", 0.4718f },
        { "degree_major_5_maj", -0.2437f },
        { "degree_major_5_min", -0.1117f },
        { "degree_major_5_dim", -1.1492f },
        { "degree_major_5_dom", -1.0498f },
        { "degree_major_6_maj", -0.7538f },
        { "degree_major_6_min", -0.2728f },
        { "degree_major_6_dim", 0.7850f },
        { "degree_major_6_dom", 0.3408f },
        { "degree_major_7_maj", 0.3469f },
        { "degree_major_7_min", 0.1882f },
        { "degree_major_7_dim", -1.3204f },
        { "degree_major_7_dom", 1.0638f },
        { "degree_major_8_maj", -0.3266f },
        { "degree_major_8_min", -0.5552f },
        { "degree_major_8_dim", 0.3194f },
        { "degree_major_8_dom", -1.6720f },
        { "degree_major_9_maj", -0.1167f },
        { "degree_major_9_min", 0.2570f },
        { "degree_major_9_dim", -0.3763f },
        { "degree_major_9_dom", 0.4702f },
        { "degree_major_10_maj", -0.3701f },
        { "degree_major_10_min", 0.1384f },
        { "degree_major_10_dim", 0.4213f },
        { "degree_major_10_dom", -1.4843f },
        { "degree_major_11_maj", -0.3669f },
        { "degree_major_11_min", 0.1779f },
        { "degree_major_11_dim", 0.4601f },
        { "degree_major_11_dom", 0.1563f },
        { "degree_minor_0_maj", 0.1484f },
        { "degree_minor_0_min", 0.6293f },
        { "degree_minor_0_dim", -0.5845f },
        { "degree_minor_0_dom", 0.0266f },
        { "degree_minor_1_maj", 0.1683f },
        { "degree_minor_1_min", -0.4911f },
        { "degree_minor_1_dim", 0.1510f },
        { "degree_minor_1_dom", -1.0037f },
        { "degree_minor_2_maj", 0.0851f },
        { "degree_minor_2_min", 0.3786f },
        { "degree_minor_2_dim", 0.5291f },
        { "degree_minor_2_dom", 0.5807f },
        { "degree_minor_3_maj", 0.2516f },
        { "degree_minor_3_min", -0.2092f },
        { "degree_minor_3_dim", -0.0020f },
        { "degree_minor_3_dom", 0.1484f },
        { "degree_minor_4_maj", -0.1135f },
        { "degree_minor_4_min", -0.2237f },
        { "degree_minor_4_dim", 0.9198f },
        { "degree_minor_4_dom", -0.0455f },
        { "degree_minor_5_maj", -0.0049f },
        { "degree_minor_5_min", 0.0552f },
        { "degree_minor_5_dim", -1.2432f },
        { "degree_minor_5_dom", 0.1167f },
        { "degree_minor_6_maj", -0.2707f },
        { "degree_minor_6_min", -0.6429f },
        { "degree_minor_6_dim", 1.2556f },
        { "degree_minor_6_dom", -0.8729f },
        { "degree_minor_7_maj", 0.4938f },
        { "degree_minor_7_min", 0.3422f },
        { "degree_minor_7_dim", -0.1620f },
        { "degree_minor_7_dom", 0.9221f },
        { "degree_minor_8_maj", -0.0313f },
        { "degree_minor_8_min", -0.0052f },
        { "degree_minor_8_dim", -0.7908f },
        { "degree_minor_8_dom", -1.7228f },
        { "degree_minor_9_maj", -0.6323f },
        { "degree_minor_9_min", 0.5497f },
        { "degree_minor_9_dim", 0.4198f },
        { "degree_minor_9_dom", -0.3855f },
        { "degree_minor_10_maj", 0.2499f },
        { "degree_minor_10_min", 0.1065f },
        { "degree_minor_10_dim", -0.1261f },
        { "degree_minor_10_dom", 0.3739f },
        { "degree_minor_11_maj", -0.5719f },
        { "degree_minor_11_min", -0.0428f },
        { "degree_minor_11_dim", 0.9925f },
        { "degree_minor_11_dom", -0.0582f },
        { "span_beat", -1.2333f },
        { "span_half_bar", -1.0402f },
        { "span_longer", -1.5042f },
        { "span_bar", -0.8722f },
        { "chord_on_silence", -0.5221f },
        { "chord_on_one_tone", -0.6549f },
        { "no_chord", 0.3969f },
        { "no_chord_sounding", -1.0973f },
        { "held_over_bar_line", 0.6290f },
        { "repeated_in_bar", -2.2114f },
        { "change_on_downbeat", 0.3710f },
        { "change_on_strong_beat", 0.6081f },
        { "change_on_beat", 0.2133f },
        { "change_off_beat", -0.2598f },
        { "motion_0", -0.0533f },
        { "motion_1", 0.1065f },
        { "motion_2", -0.4036f },
        { "motion_3", -0.4699f },
        { "motion_4", -0.6507f },
        { "motion_5", 0.4474f },
        { "motion_6", -0.0418f },
        { "motion_7", -0.3787f },
        { "motion_8", -0.2788f },
        { "motion_9", -0.1526f },
        { "motion_10", -0.5673f },
        { "motion_11", -0.4122f },
        { "dominant_resolves", 0.1149f },
        { "cadence", -0.3838f },
        { "into_no_chord", -0.4997f },
        { "out_of_no_chord", 0.2872f },
        { "same_root_change", -0.0533f },
        { "change_with_bass", -0.2490f },
        { "change_with_strike", 0.3372f },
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
