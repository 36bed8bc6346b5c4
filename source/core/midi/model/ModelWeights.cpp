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
        { "foreign_tones", -0.1810f },
        { "stepwise_tones", -0.0955f },
        { "leaning_tones", 0.3612f },
        { "early_tones", 0.1713f },
        { "pedal_tones", 0.0470f },
        { "tension_tones", 0.1736f },
        { "root_sounding", -0.0917f },
        { "third_sounding", 0.0862f },
        { "seventh_sounding", -0.1131f },
        { "bass_on_root", 0.1082f },
        { "bass_on_chord_tone", -0.1184f },
        { "bass_root_on_beats", 0.4647f },
        { "bass_tone_on_beats", -0.0332f },
        { "bass_foreign_on_beats", -0.2909f },
        { "root_missing", -0.9787f },
        { "third_missing", -0.4697f },
        { "fifth_missing", -0.3182f },
        { "seventh_missing", -0.4646f },
        { "bass_root", -0.6176f },
        { "bass_third", -0.6152f },
        { "bass_fifth", -0.7403f },
        { "bass_seventh", -0.8273f },
        { "bass_other", -0.8374f },
        { "root_in_key", 0.2036f },
        { "chord_in_key", 0.0482f },
        { "tonic_chord", 0.2539f },
        { "dominant_chord", 0.3474f },
        { "quality_maj", 0.8330f },
        { "quality_min", 0.5513f },
        { "quality_dim", 0.2424f },
        { "quality_aug", 0.1493f },
        { "quality_7", 0.1364f },
        { "quality_maj7", -0.6617f },
        { "quality_min7", -0.0364f },
        { "quality_m7b5", -0.2297f },
        { "quality_dim7", 0.5095f },
        { "quality_sus4", -1.2851f },
        { "quality_6", -1.5851f },
        { "quality_7sus4", -2.6862f },
        { "degree_major_0_maj", 0.2401f },
        { "degree_major_0_min", 0.2610f },
        { "degree_major_0_dim", -0.4459f },
        { "degree_major_0_dom", 0.3672f },
        { "degree_major_1_maj", -0.3509f },
        { "degree_major_1_min", -0.0015f },
        { "degree_major_1_dim", 0.6423f },
        { "degree_major_1_dom", -0.2536f },
        { "degree_major_2_maj", -0.1595f },
        { "degree_major_2_min", 0.5106f },
        { "degree_major_2_dim", -0.3281f },
        { "degree_major_2_dom", 0.5149f },
        { "degree_major_3_maj", -0.2885f },
        { "degree_major_3_min", -0.7180f },
        { "degree_major_3_dim", 0.5673f },
        { "degree_major_3_dom", 0.0319f },
        { "degree_major_4_maj", -0.1975f },
        { "degree_major_4_min", 0.0142f },
        { "degree_major_4_dim", -0.0279f },
        { "degree_major_4_dom", 0.0114f },
        { "degree_major_5_maj", -0.1657f },
        { "degree_major_5_min", -0.0406f },
        { "degree_major_5_dim", -0.9200f },
        { "degree_major_5_dom", -0.4630f },
        { "degree_major_6_maj", -0.6138f },
        { "degree_major_6_min", -0.1915f },
        { "degree_major_6_dim", 0.7126f },
        { "degree_major_6_dom", -0.1058f },
        { "degree_major_7_maj", 0.2380f },
        { "degree_major_7_min", 0.2575f },
        { "degree_major_7_dim", -1.1136f },
        { "degree_major_7_dom", 1.0185f },
        { "degree_major_8_maj", -0.2616f },
        { "degree_major_8_min", -0.4548f },
        { "degree_major_8_dim", 0.2099f },
        { "degree_major_8_dom", -1.5444f },
        { "degree_major_9_maj", -0.1323f },
        { "degree_major_9_min", 0.1821f },
        { "degree_major_9_dim", -0.3641f },
        { "degree_major_9_dom", 0.1724f },
        { "degree_major_10_maj", -0.2487f },
        { "degree_major_10_min", 0.0165f },
        { "degree_major_10_dim", 0.3064f },
        { "degree_major_10_dom", -0.6175f },
        { "degree_major_11_maj", -0.3936f },
        { "degree_major_11_min", -0.0420f },
        { "degree_major_11_dim", 0.3655f },
        { "degree_major_11_dom", -0.4340f },
        { "degree_minor_0_maj", 0.1266f },
        { "degree_minor_0_min", 0.5099f },
        { "degree_minor_0_dim", -0.4467f },
        { "degree_minor_0_dom", 0.1862f },
        { "degree_minor_1_maj", 0.0362f },
        { "degree_minor_1_min", -0.4276f },
        { "degree_minor_1_dim", 0.1150f },
        { "degree_minor_1_dom", -0.5047f },
        { "degree_minor_2_maj", 0.0524f },
        { "degree_minor_2_min", 0.2966f },
        { "degree_minor_2_dim", 0.4500f },
        { "degree_minor_2_dom", 0.6048f },
        { "degree_minor_3_maj", 0.3039f },
        { "degree_minor_3_min", -0.1218f },
        { "degree_minor_3_dim", -0.0764f },
        { "degree_minor_3_dom", 0.3742f },
        { "degree_minor_4_maj", -0.1015f },
        { "degree_minor_4_min", -0.2120f },
        { "degree_minor_4_dim", 0.8028f },
        { "degree_minor_4_dom", -0.1496f },
        { "degree_minor_5_maj", 0.0534f },
        { "degree_minor_5_min", 0.1872f },
        { "degree_minor_5_dim", -1.1380f },
        { "degree_minor_5_dom", 0.1628f },
        { "degree_minor_6_maj", -0.2266f },
        { "degree_minor_6_min", -0.2461f },
        { "degree_minor_6_dim", 1.0089f },
        { "degree_minor_6_dom", -1.2913f },
        { "degree_minor_7_maj", 0.3659f },
        { "degree_minor_7_min", 0.3609f },
        { "degree_minor_7_dim", -0.1132f },
        { "degree_minor_7_dom", 0.7538f },
        { "degree_minor_8_maj", -0.0672f },
        { "degree_minor_8_min", -0.0690f },
        { "degree_minor_8_dim", -0.7431f },
        { "degree_minor_8_dom", -1.4097f },
        { "degree_minor_9_maj", -0.4537f },
        { "degree_minor_9_min", 0.4323f },
        { "degree_minor_9_dim", 0.2795f },
        { "degree_minor_9_dom", -0.1639f },
        { "degree_minor_10_maj", 0.2784f },
        { "degree_minor_10_min", 0.0982f },
        { "degree_minor_10_dim", -0.0591f },
        { "degree_minor_10_dom", 0.6699f },
        { "degree_minor_11_maj", -0.5835f },
        { "degree_minor_11_min", -0.0872f },
        { "degree_minor_11_dim", 0.8383f },
        { "degree_minor_11_dom", -0.4802f },
        { "span_beat", -1.0245f },
        { "span_half_bar", -0.8832f },
        { "span_longer", -1.1380f },
        { "span_bar", -0.7242f },
        { "chord_on_silence", -0.4244f },
        { "chord_on_one_tone", -0.6137f },
        { "no_chord", 0.2924f },
        { "no_chord_sounding", -1.4765f },
        { "held_over_bar_line", 0.4933f },
        { "repeated_in_bar", -2.0004f },
        { "change_on_downbeat", 0.0067f },
        { "change_on_strong_beat", 0.2497f },
        { "change_on_beat", -0.0471f },
        { "change_off_beat", -0.4720f },
        { "motion_0", -0.0586f },
        { "motion_1", 0.1233f },
        { "motion_2", -0.2676f },
        { "motion_3", -0.3302f },
        { "motion_4", -0.4085f },
        { "motion_5", 0.2874f },
        { "motion_6", -0.0201f },
        { "motion_7", -0.2505f },
        { "motion_8", -0.2238f },
        { "motion_9", -0.0758f },
        { "motion_10", -0.3873f },
        { "motion_11", -0.3067f },
        { "dominant_resolves", 0.1329f },
        { "cadence", -0.3027f },
        { "into_no_chord", -0.6271f },
        { "out_of_no_chord", 0.2829f },
        { "same_root_change", -0.0586f },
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
