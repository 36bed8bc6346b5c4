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
        { "foreign_tones", -0.2026f },
        { "stepwise_tones", -0.1107f },
        { "leaning_tones", 0.3454f },
        { "early_tones", 0.2291f },
        { "pedal_tones", -0.0298f },
        { "tension_tones", 0.3061f },
        { "altered_tones", -0.0498f },
        { "root_sounding", -0.0653f },
        { "third_sounding", 0.0697f },
        { "seventh_sounding", -0.1151f },
        { "bass_on_root", 0.2518f },
        { "bass_on_chord_tone", -0.0828f },
        { "bass_root_on_beats", 0.1792f },
        { "bass_tone_on_beats", -0.1497f },
        { "bass_foreign_on_beats", 0.0802f },
        { "bass_aloof_on_beats", -0.5146f },
        { "bass_root_on_weak_beats", -0.2626f },
        { "bass_tone_on_weak_beats", -0.0340f },
        { "bass_foreign_on_weak_beats", -0.0263f },
        { "root_missing", -0.9700f },
        { "third_missing", -0.4786f },
        { "fifth_missing", -0.3245f },
        { "seventh_missing", -0.4891f },
        { "bass_root", -0.7003f },
        { "bass_third", -0.6951f },
        { "bass_fifth", -0.7773f },
        { "bass_seventh", -0.8606f },
        { "bass_other", -0.9062f },
        { "root_in_key", 0.2248f },
        { "chord_in_key", 0.0124f },
        { "tonic_chord", 0.2496f },
        { "dominant_chord", 0.4514f },
        { "quality_maj", 0.8999f },
        { "quality_min", 0.5827f },
        { "quality_dim", 0.2604f },
        { "quality_aug", 0.1974f },
        { "quality_7", 0.3230f },
        { "quality_maj7", -0.8280f },
        { "quality_min7", -0.1512f },
        { "quality_m7b5", -0.1860f },
        { "quality_dim7", 0.5209f },
        { "quality_sus4", -1.2802f },
        { "quality_6", -1.6371f },
        { "quality_7sus4", -3.0622f },
        { "degree_major_0_maj", 0.2797f },
        { "degree_major_0_min", 0.2579f },
        { "degree_major_0_dim", -0.4186f },
        { "degree_major_0_dom", 0.2326f },
        { "degree_major_1_maj", -0.4625f },
        { "degree_major_1_min", -0.0624f },
        { "degree_major_1_dim", 0.6197f },
        { "degree_major_1_dom", -0.1179f },
        { "degree_major_2_maj", -0.1646f },
        { "degree_major_2_min", 0.6323f },
        { "degree_major_2_dim", -0.4179f },
        { "degree_major_2_dom", 0.4235f },
        { "degree_major_3_maj", -0.1322f },
        { "degree_major_3_min", -0.7209f },
        { "degree_major_3_dim", 0.5576f },
        { "degree_major_3_dom", -0.0635f },
        { "degree_major_4_maj", -0.1171f },
        { "degree_major_4_min", 0.1844f },
        { "degree_major_4_dim", 0.0353f },
        { "degree_major_4_dom", 0.3792f },
        { "degree_major_5_maj", -0.1807f },
        { "degree_major_5_min", -0.2240f },
        { "degree_major_5_dim", -1.0645f },
        { "degree_major_5_dom", -0.7327f },
        { "degree_major_6_maj", -0.6302f },
        { "degree_major_6_min", -0.2142f },
        { "degree_major_6_dim", 0.7402f },
        { "degree_major_6_dom", 0.2325f },
        { "degree_major_7_maj", 0.1983f },
        { "degree_major_7_min", 0.2156f },
        { "degree_major_7_dim", -1.1271f },
        { "degree_major_7_dom", 0.8313f },
        { "degree_major_8_maj", -0.2888f },
        { "degree_major_8_min", -0.3901f },
        { "degree_major_8_dim", 0.2576f },
        { "degree_major_8_dom", -1.5928f },
        { "degree_major_9_maj", -0.1264f },
        { "degree_major_9_min", 0.2447f },
        { "degree_major_9_dim", -0.3362f },
        { "degree_major_9_dom", 0.4379f },
        { "degree_major_10_maj", -0.3118f },
        { "degree_major_10_min", -0.1416f },
        { "degree_major_10_dim", 0.2884f },
        { "degree_major_10_dom", -1.0009f },
        { "degree_major_11_maj", -0.3607f },
        { "degree_major_11_min", 0.0633f },
        { "degree_major_11_dim", 0.4048f },
        { "degree_major_11_dom", -0.0656f },
        { "degree_minor_0_maj", 0.1197f },
        { "degree_minor_0_min", 0.5455f },
        { "degree_minor_0_dim", -0.3966f },
        { "degree_minor_0_dom", 0.1250f },
        { "degree_minor_1_maj", -0.0059f },
        { "degree_minor_1_min", -0.4608f },
        { "degree_minor_1_dim", 0.0131f },
        { "degree_minor_1_dom", -0.5140f },
        { "degree_minor_2_maj", 0.0883f },
        { "degree_minor_2_min", 0.3092f },
        { "degree_minor_2_dim", 0.4386f },
        { "degree_minor_2_dom", 0.5527f },
        { "degree_minor_3_maj", 0.2692f },
        { "degree_minor_3_min", -0.2114f },
        { "degree_minor_3_dim", -0.0714f },
        { "degree_minor_3_dom", 0.2259f },
        { "degree_minor_4_maj", -0.0865f },
        { "degree_minor_4_min", -0.2965f },
        { "degree_minor_4_dim", 0.7179f },
        { "degree_minor_4_dom", 0.0491f },
        { "degree_minor_5_maj", 0.0130f },
        { "degree_minor_5_min", 0.1552f },
        { "degree_minor_5_dim", -1.0528f },
        { "degree_minor_5_dom", 0.0365f },
        { "degree_minor_6_maj", -0.3577f },
        { "degree_minor_6_min", -0.3130f },
        { "degree_minor_6_dim", 1.0148f },
        { "degree_minor_6_dom", -0.9379f },
        { "degree_minor_7_maj", 0.3332f },
        { "degree_minor_7_min", 0.4153f },
        { "degree_minor_7_dim", -0.0571f },
        { "degree_minor_7_dom", 0.6838f },
        { "degree_minor_8_maj", -0.0897f },
        { "degree_minor_8_min", -0.0864f },
        { "degree_minor_8_dim", -0.7091f },
        { "degree_minor_8_dom", -1.7010f },
        { "degree_minor_9_maj", -0.4157f },
        { "degree_minor_9_min", 0.4771f },
        { "degree_minor_9_dim", 0.2631f },
        { "degree_minor_9_dom", -0.2990f },
        { "degree_minor_10_maj", 0.2714f },
        { "degree_minor_10_min", 0.1181f },
        { "degree_minor_10_dim", 0.0182f },
        { "degree_minor_10_dom", 0.4206f },
        { "degree_minor_11_maj", -0.4906f },
        { "degree_minor_11_min", -0.0661f },
        { "degree_minor_11_dim", 0.8774f },
        { "degree_minor_11_dom", -0.3447f },
        { "span_beat", -1.0616f },
        { "span_half_bar", -0.9218f },
        { "span_longer", -1.2336f },
        { "span_bar", -0.8307f },
        { "chord_on_silence", -0.4209f },
        { "chord_on_one_tone", -0.5062f },
        { "no_chord", 0.3128f },
        { "no_chord_sounding", -1.4878f },
        { "held_over_bar_line", 0.5546f },
        { "repeated_in_bar", -2.0314f },
        { "change_on_downbeat", -0.0546f },
        { "change_on_strong_beat", 0.1833f },
        { "change_on_beat", -0.1094f },
        { "change_off_beat", -0.5901f },
        { "motion_0", -0.0831f },
        { "motion_1", 0.1148f },
        { "motion_2", -0.2592f },
        { "motion_3", -0.4144f },
        { "motion_4", -0.4729f },
        { "motion_5", 0.2867f },
        { "motion_6", -0.0235f },
        { "motion_7", -0.2968f },
        { "motion_8", -0.2387f },
        { "motion_9", -0.0715f },
        { "motion_10", -0.4351f },
        { "motion_11", -0.3432f },
        { "dominant_resolves", 0.1615f },
        { "cadence", -0.3266f },
        { "into_no_chord", -0.6097f },
        { "out_of_no_chord", 0.2758f },
        { "same_root_change", -0.0831f },
        { "change_with_bass", -0.1505f },
        { "change_with_strike", 0.3549f },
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
