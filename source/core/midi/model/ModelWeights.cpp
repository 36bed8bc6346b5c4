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
        { "foreign_tones", -0.1961f },
        { "stepwise_tones", -0.1367f },
        { "leaning_tones", 0.2583f },
        { "early_tones", 0.1440f },
        { "pedal_tones", 0.0587f },
        { "tension_tones", -0.0016f },
        { "root_sounding", 0.1431f },
        { "third_sounding", 0.0342f },
        { "seventh_sounding", -0.2473f },
        { "bass_on_root", 0.1033f },
        { "bass_on_chord_tone", -0.0612f },
        { "bass_root_on_beats", 0.0f },
        { "bass_tone_on_beats", 0.0f },
        { "bass_foreign_on_beats", 0.0f },
        { "root_missing", -0.7346f },
        { "third_missing", -0.5169f },
        { "fifth_missing", -0.4064f },
        { "seventh_missing", -0.4314f },
        { "bass_root", -0.6860f },
        { "bass_third", -0.5780f },
        { "bass_fifth", -0.6533f },
        { "bass_seventh", -0.5277f },
        { "bass_other", -0.6100f },
        { "root_in_key", 0.2295f },
        { "chord_in_key", 0.0243f },
        { "tonic_chord", 0.2101f },
        { "dominant_chord", 0.6296f },
        { "quality_maj", 0.4934f },
        { "quality_min", 0.2685f },
        { "quality_dim", -0.0753f },
        { "quality_aug", -0.2903f },
        { "quality_7", -0.3151f },
        { "quality_maj7", -1.0303f },
        { "quality_min7", -0.5308f },
        { "quality_m7b5", -0.4324f },
        { "quality_dim7", 0.1998f },
        { "quality_sus4", -1.7009f },
        { "quality_6", -2.0f },
        { "quality_7sus4", -2.0f },
        { "degree_major_0_maj", 0.2592f },
        { "degree_major_0_min", 0.2344f },
        { "degree_major_0_dim", -0.4370f },
        { "degree_major_0_dom", 0.5243f },
        { "degree_major_1_maj", -0.3958f },
        { "degree_major_1_min", -0.1147f },
        { "degree_major_1_dim", 0.5383f },
        { "degree_major_1_dom", -0.2711f },
        { "degree_major_2_maj", -0.1799f },
        { "degree_major_2_min", 0.3326f },
        { "degree_major_2_dim", -0.1511f },
        { "degree_major_2_dom", 0.7209f },
        { "degree_major_3_maj", -0.1746f },
        { "degree_major_3_min", -0.7303f },
        { "degree_major_3_dim", 0.4573f },
        { "degree_major_3_dom", -0.0668f },
        { "degree_major_4_maj", -0.2012f },
        { "degree_major_4_min", 0.0343f },
        { "degree_major_4_dim", -0.1090f },
        { "degree_major_4_dom", 0.2718f },
        { "degree_major_5_maj", -0.1569f },
        { "degree_major_5_min", -0.2698f },
        { "degree_major_5_dim", -1.0653f },
        { "degree_major_5_dom", -0.3032f },
        { "degree_major_6_maj", -0.6829f },
        { "degree_major_6_min", -0.2693f },
        { "degree_major_6_dim", 0.6468f },
        { "degree_major_6_dom", -0.0157f },
        { "degree_major_7_maj", 0.0560f },
        { "degree_major_7_min", 0.2265f },
        { "degree_major_7_dim", -1.1578f },
        { "degree_major_7_dom", 0.9587f },
        { "degree_major_8_maj", -0.2457f },
        { "degree_major_8_min", -0.4692f },
        { "degree_major_8_dim", 0.2408f },
        { "degree_major_8_dom", -1.6491f },
        { "degree_major_9_maj", -0.1950f },
        { "degree_major_9_min", 0.1973f },
        { "degree_major_9_dim", -0.3862f },
        { "degree_major_9_dom", 0.3111f },
        { "degree_major_10_maj", -0.2056f },
        { "degree_major_10_min", -0.2447f },
        { "degree_major_10_dim", 0.1627f },
        { "degree_major_10_dom", -0.4163f },
        { "degree_major_11_maj", -0.4160f },
        { "degree_major_11_min", -0.1357f },
        { "degree_major_11_dim", 0.2963f },
        { "degree_major_11_dom", -0.2535f },
        { "degree_minor_0_maj", 0.1866f },
        { "degree_minor_0_min", 0.4450f },
        { "degree_minor_0_dim", -0.5960f },
        { "degree_minor_0_dom", 0.4482f },
        { "degree_minor_1_maj", 0.0106f },
        { "degree_minor_1_min", -0.2288f },
        { "degree_minor_1_dim", 0.0685f },
        { "degree_minor_1_dom", -0.2307f },
        { "degree_minor_2_maj", 0.1111f },
        { "degree_minor_2_min", 0.3256f },
        { "degree_minor_2_dim", 0.3636f },
        { "degree_minor_2_dom", 0.7119f },
        { "degree_minor_3_maj", 0.3750f },
        { "degree_minor_3_min", -0.3264f },
        { "degree_minor_3_dim", -0.1523f },
        { "degree_minor_3_dom", 0.5779f },
        { "degree_minor_4_maj", -0.1141f },
        { "degree_minor_4_min", -0.1112f },
        { "degree_minor_4_dim", 0.7647f },
        { "degree_minor_4_dom", -0.0232f },
        { "degree_minor_5_maj", 0.0809f },
        { "degree_minor_5_min", 0.1756f },
        { "degree_minor_5_dim", -0.9548f },
        { "degree_minor_5_dom", 0.3317f },
        { "degree_minor_6_maj", -0.2103f },
        { "degree_minor_6_min", -0.1816f },
        { "degree_minor_6_dim", 0.9769f },
        { "degree_minor_6_dom", -0.9482f },
        { "degree_minor_7_maj", 0.0979f },
        { "degree_minor_7_min", 0.4528f },
        { "degree_minor_7_dim", -0.0343f },
        { "degree_minor_7_dom", 0.7590f },
        { "degree_minor_8_maj", -0.0100f },
        { "degree_minor_8_min", -0.1275f },
        { "degree_minor_8_dim", -0.9653f },
        { "degree_minor_8_dom", -1.8169f },
        { "degree_minor_9_maj", -0.3301f },
        { "degree_minor_9_min", 0.4788f },
        { "degree_minor_9_dim", 0.3528f },
        { "degree_minor_9_dom", -0.0111f },
        { "degree_minor_10_maj", 0.3140f },
        { "degree_minor_10_min", 0.1007f },
        { "degree_minor_10_dim", 0.0394f },
        { "degree_minor_10_dom", 0.7313f },
        { "degree_minor_11_maj", -0.5015f },
        { "degree_minor_11_min", -0.0567f },
        { "degree_minor_11_dim", 0.7934f },
        { "degree_minor_11_dom", -0.6563f },
        { "span_beat", -0.9220f },
        { "span_half_bar", -0.7464f },
        { "span_longer", -0.8993f },
        { "span_bar", -0.6296f },
        { "chord_on_silence", -0.3584f },
        { "chord_on_one_tone", -0.3936f },
        { "no_chord", 0.2160f },
        { "no_chord_sounding", -1.1266f },
        { "held_over_bar_line", 0.5149f },
        { "repeated_in_bar", -2.0404f },
        { "change_on_downbeat", 0.4851f },
        { "change_on_strong_beat", 0.9378f },
        { "change_on_beat", 0.7538f },
        { "change_off_beat", 0.1515f },
        { "motion_0", -0.1285f },
        { "motion_1", 0.1891f },
        { "motion_2", -0.1232f },
        { "motion_3", -0.2887f },
        { "motion_4", -0.3197f },
        { "motion_5", 0.1814f },
        { "motion_6", 0.0978f },
        { "motion_7", -0.1496f },
        { "motion_8", -0.1320f },
        { "motion_9", 0.0259f },
        { "motion_10", -0.2681f },
        { "motion_11", -0.2195f },
        { "dominant_resolves", 0.2513f },
        { "cadence", -0.3458f },
        { "into_no_chord", -0.7357f },
        { "out_of_no_chord", 0.1992f },
        { "same_root_change", 0.0f },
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
