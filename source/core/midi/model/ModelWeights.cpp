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
    // visited sixteen times an epoch, a change cost keeping at most 1.25
    // chords per analysed chord). To fit again: `scripts/chord-fit --out
    // DIR`, then copy the values of DIR/all.weights here, name by name
    // (scripts/import-eval --all --folds DIR measures the fit on pieces it was
    // not fitted on).
    // Only the ratios matter: the table is scaled so that chord tones weigh 1.
    constexpr Entry kTable[] = {
        { "chord_tones", 1.0000f },
        { "foreign_tones", -0.1134f },
        { "foreign_voiced", -0.5522f },
        { "stepwise_tones", -0.1919f },
        { "leaning_tones", 0.3121f },
        { "early_tones", 0.1484f },
        { "pedal_tones", -0.1322f },
        { "tension_tones", 0.3199f },
        { "altered_tones", -0.2717f },
        { "root_sounding", -0.3097f },
        { "third_sounding", 0.0312f },
        { "seventh_sounding", -0.0723f },
        { "bass_on_root", 0.4041f },
        { "bass_on_chord_tone", -0.0522f },
        { "bass_root_on_beats", 0.3343f },
        { "bass_tone_on_beats", -0.1306f },
        { "bass_foreign_on_beats", -0.0021f },
        { "bass_aloof_on_beats", -0.8290f },
        { "bass_root_on_weak_beats", -0.3688f },
        { "bass_tone_on_weak_beats", -0.0447f },
        { "bass_foreign_on_weak_beats", -0.1078f },
        { "root_missing", -1.2851f },
        { "third_missing", -0.6489f },
        { "fifth_missing", -0.3988f },
        { "seventh_missing", -0.6214f },
        { "bass_root", -1.0300f },
        { "bass_third", -0.9645f },
        { "bass_fifth", -1.1782f },
        { "bass_seventh", -1.3907f },
        { "bass_other", -1.4802f },
        { "root_in_key", 0.2684f },
        { "chord_in_key", 0.0377f },
        { "tonic_chord", 0.4121f },
        { "dominant_chord", 0.4369f },
        { "quality_maj", 1.1182f },
        { "quality_min", 0.8227f },
        { "quality_dim", 0.4501f },
        { "quality_aug", 0.4534f },
        { "quality_7", 0.5403f },
        { "quality_maj7", -1.1529f },
        { "quality_min7", 0.0694f },
        { "quality_m7b5", -0.1357f },
        { "quality_dim7", 0.7761f },
        { "quality_sus4", -1.5940f },
        { "quality_6", -1.5904f },
        { "quality_7sus4", -3.4996f },
        { "degree_major_0_maj", 0.2345f },
        { "degree_major_0_min", 0.3207f },
        { "degree_major_0_dim", -0.2999f },
        { "degree_major_0_dom", -0.1343f },
        { "degree_major_1_maj", -0.6390f },
        { "degree_major_1_min", -0.1351f },
        { "degree_major_1_dim", 0.6995f },
        { "degree_major_1_dom", 0.0540f },
        { "degree_major_2_maj", -0.1361f },
        { "degree_major_2_min", 0.7633f },
        { "degree_major_2_dim", -0.7308f },
        { "degree_major_2_dom", 0.4399f },
        { "degree_major_3_maj", -0.3275f },
        { "degree_major_3_min", -0.7027f },
        { "degree_major_3_dim", 0.7097f },
        { "degree_major_3_dom", -0.0252f },
        { "degree_major_4_maj", -0.1415f },
        { "degree_major_4_min", 0.1570f },
        { "degree_major_4_dim", -0.1089f },
        { "degree_major_4_dom", 0.5214f },
        { "degree_major_5_maj", -0.2173f },
        { "degree_major_5_min", -0.1727f },
        { "degree_major_5_dim", -0.9672f },
        { "degree_major_5_dom", -1.1060f },
        { "degree_major_6_maj", -0.4610f },
        { "degree_major_6_min", -0.1158f },
        { "degree_major_6_dim", 0.8465f },
        { "degree_major_6_dom", 0.2932f },
        { "degree_major_7_maj", 0.3560f },
        { "degree_major_7_min", 0.2806f },
        { "degree_major_7_dim", -1.1701f },
        { "degree_major_7_dom", 1.0011f },
        { "degree_major_8_maj", -0.4034f },
        { "degree_major_8_min", -0.6364f },
        { "degree_major_8_dim", 0.2558f },
        { "degree_major_8_dom", -1.6440f },
        { "degree_major_9_maj", -0.1131f },
        { "degree_major_9_min", 0.2311f },
        { "degree_major_9_dim", -0.3165f },
        { "degree_major_9_dom", 0.4518f },
        { "degree_major_10_maj", -0.2079f },
        { "degree_major_10_min", 0.0715f },
        { "degree_major_10_dim", 0.2152f },
        { "degree_major_10_dom", -1.1805f },
        { "degree_major_11_maj", -0.3523f },
        { "degree_major_11_min", 0.1691f },
        { "degree_major_11_dim", 0.5259f },
        { "degree_major_11_dom", 0.1174f },
        { "degree_minor_0_maj", 0.2340f },
        { "degree_minor_0_min", 0.5871f },
        { "degree_minor_0_dim", -0.5426f },
        { "degree_minor_0_dom", -0.0961f },
        { "degree_minor_1_maj", -0.0382f },
        { "degree_minor_1_min", -0.3972f },
        { "degree_minor_1_dim", 0.0547f },
        { "degree_minor_1_dom", -0.6599f },
        { "degree_minor_2_maj", 0.0446f },
        { "degree_minor_2_min", 0.3322f },
        { "degree_minor_2_dim", 0.5355f },
        { "degree_minor_2_dom", 0.5653f },
        { "degree_minor_3_maj", 0.3876f },
        { "degree_minor_3_min", -0.1080f },
        { "degree_minor_3_dim", 0.0039f },
        { "degree_minor_3_dom", 0.2223f },
        { "degree_minor_4_maj", -0.2514f },
        { "degree_minor_4_min", -0.2836f },
        { "degree_minor_4_dim", 0.8811f },
        { "degree_minor_4_dom", 0.0787f },
        { "degree_minor_5_maj", -0.0073f },
        { "degree_minor_5_min", 0.1066f },
        { "degree_minor_5_dim", -1.2099f },
        { "degree_minor_5_dom", 0.1124f },
        { "degree_minor_6_maj", -0.2708f },
        { "degree_minor_6_min", -0.3957f },
        { "degree_minor_6_dim", 1.2491f },
        { "degree_minor_6_dom", -0.7823f },
        { "degree_minor_7_maj", 0.4451f },
        { "degree_minor_7_min", 0.3641f },
        { "degree_minor_7_dim", -0.1401f },
        { "degree_minor_7_dom", 0.7964f },
        { "degree_minor_8_maj", -0.0382f },
        { "degree_minor_8_min", -0.0901f },
        { "degree_minor_8_dim", -0.7889f },
        { "degree_minor_8_dom", -1.8853f },
        { "degree_minor_9_maj", -0.5640f },
        { "degree_minor_9_min", 0.4866f },
        { "degree_minor_9_dim", 0.4523f },
        { "degree_minor_9_dom", -0.2371f },
        { "degree_minor_10_maj", 0.3349f },
        { "degree_minor_10_min", 0.0844f },
        { "degree_minor_10_dim", -0.0698f },
        { "degree_minor_10_dom", 0.3933f },
        { "degree_minor_11_maj", -0.6336f },
        { "degree_minor_11_min", -0.0247f },
        { "degree_minor_11_dim", 1.0061f },
        { "degree_minor_11_dom", -0.2557f },
        { "span_beat", -1.5226f },
        { "span_half_bar", -1.0657f },
        { "span_longer", -1.4095f },
        { "span_bar", -1.0914f },
        { "chord_on_silence", 2.3011f },
        { "chord_on_one_tone", -0.7940f },
        { "no_chord", -1.3466f },
        { "no_chord_sounding", -1.0712f },
        { "held_over_bar_line", 0.9401f },
        { "repeated_in_bar", -3.4977f },
        { "change_on_downbeat", 0.5599f },
        { "change_on_strong_beat", 1.5218f },
        { "change_on_beat", 0.9831f },
        { "change_off_beat", 0.4036f },
        { "motion_0", -0.0847f },
        { "motion_1", 0.3740f },
        { "motion_2", -0.1796f },
        { "motion_3", -0.3483f },
        { "motion_4", -0.4504f },
        { "motion_5", 0.6905f },
        { "motion_6", 0.1670f },
        { "motion_7", -0.1618f },
        { "motion_8", -0.1007f },
        { "motion_9", 0.0033f },
        { "motion_10", -0.3159f },
        { "motion_11", -0.1638f },
        { "dominant_resolves", 0.1100f },
        { "cadence", -0.3615f },
        { "into_no_chord", -0.9550f },
        { "out_of_no_chord", -1.0061f },
        { "same_root_change", -0.0847f },
        { "change_with_bass", -0.0677f },
        { "change_with_strike", 0.6253f },
        { "opening_tones", -0.2549f },
        { "opening_foreign", -0.4073f },
        { "opening_root", 0.3601f },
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
