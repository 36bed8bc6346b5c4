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
        { "foreign_tones", -0.1047f },
        { "foreign_voiced", -0.5592f },
        { "stepwise_tones", -0.1773f },
        { "leaning_tones", 0.3046f },
        { "early_tones", 0.1297f },
        { "pedal_tones", -0.0328f },
        { "tension_tones", 0.2558f },
        { "altered_tones", -0.2183f },
        { "root_sounding", -0.0819f },
        { "third_sounding", 0.0494f },
        { "seventh_sounding", -0.1226f },
        { "bass_on_root", 0.2931f },
        { "bass_on_chord_tone", -0.0764f },
        { "bass_root_on_beats", 0.1297f },
        { "bass_tone_on_beats", -0.1854f },
        { "bass_foreign_on_beats", 0.1416f },
        { "bass_aloof_on_beats", -0.7071f },
        { "bass_root_on_weak_beats", -0.3720f },
        { "bass_tone_on_weak_beats", -0.0984f },
        { "bass_foreign_on_weak_beats", -0.1474f },
        { "root_missing", -1.0582f },
        { "third_missing", -0.4971f },
        { "fifth_missing", -0.3428f },
        { "seventh_missing", -0.5203f },
        { "bass_root", -0.7958f },
        { "bass_third", -0.7641f },
        { "bass_fifth", -0.9060f },
        { "bass_seventh", -1.0002f },
        { "bass_other", -0.9851f },
        { "root_in_key", 0.3098f },
        { "chord_in_key", 0.0620f },
        { "tonic_chord", 0.2582f },
        { "dominant_chord", 0.3505f },
        { "quality_maj", 1.0514f },
        { "quality_min", 0.7133f },
        { "quality_dim", 0.3514f },
        { "quality_aug", 0.2700f },
        { "quality_7", 0.3468f },
        { "quality_maj7", -0.9453f },
        { "quality_min7", -0.1131f },
        { "quality_m7b5", -0.1370f },
        { "quality_dim7", 0.6172f },
        { "quality_sus4", -1.5691f },
        { "quality_6", -1.8040f },
        { "quality_7sus4", -3.7355f },
        { "degree_major_0_maj", 0.2918f },
        { "degree_major_0_min", 0.3088f },
        { "degree_major_0_dim", -0.5578f },
        { "degree_major_0_dom", 0.2949f },
        { "degree_major_1_maj", -0.7941f },
        { "degree_major_1_min", 0.0213f },
        { "degree_major_1_dim", 0.7822f },
        { "degree_major_1_dom", -0.0827f },
        { "degree_major_2_maj", -0.1883f },
        { "degree_major_2_min", 0.6053f },
        { "degree_major_2_dim", -0.5744f },
        { "degree_major_2_dom", 0.5298f },
        { "degree_major_3_maj", -0.2691f },
        { "degree_major_3_min", -0.7419f },
        { "degree_major_3_dim", 0.6194f },
        { "degree_major_3_dom", -0.0857f },
        { "degree_major_4_maj", -0.1242f },
        { "degree_major_4_min", 0.1566f },
        { "degree_major_4_dim", 0.0615f },
        { "degree_major_4_dom", 0.4544f },
        { "degree_major_5_maj", -0.2072f },
        { "degree_major_5_min", -0.1568f },
        { "degree_major_5_dim", -1.1973f },
        { "degree_major_5_dom", -0.9126f },
        { "degree_major_6_maj", -0.7536f },
        { "degree_major_6_min", -0.2152f },
        { "degree_major_6_dim", 0.8642f },
        { "degree_major_6_dom", 0.4016f },
        { "degree_major_7_maj", 0.3360f },
        { "degree_major_7_min", 0.2361f },
        { "degree_major_7_dim", -1.3029f },
        { "degree_major_7_dom", 1.0420f },
        { "degree_major_8_maj", -0.3184f },
        { "degree_major_8_min", -0.5987f },
        { "degree_major_8_dim", 0.3269f },
        { "degree_major_8_dom", -2.1599f },
        { "degree_major_9_maj", -0.1192f },
        { "degree_major_9_min", 0.2579f },
        { "degree_major_9_dim", -0.3570f },
        { "degree_major_9_dom", 0.3979f },
        { "degree_major_10_maj", -0.4511f },
        { "degree_major_10_min", -0.1760f },
        { "degree_major_10_dim", 0.3956f },
        { "degree_major_10_dom", -1.2776f },
        { "degree_major_11_maj", -0.3856f },
        { "degree_major_11_min", 0.1101f },
        { "degree_major_11_dim", 0.4441f },
        { "degree_major_11_dom", 0.1108f },
        { "degree_minor_0_maj", 0.1940f },
        { "degree_minor_0_min", 0.6012f },
        { "degree_minor_0_dim", -0.5764f },
        { "degree_minor_0_dom", 0.1678f },
        { "degree_minor_1_maj", 0.0951f },
        { "degree_minor_1_min", -0.4746f },
        { "degree_minor_1_dim", 0.2003f },
        { "degree_minor_1_dom", -0.7740f },
        { "degree_minor_2_maj", 0.1216f },
        { "degree_minor_2_min", 0.3751f },
        { "degree_minor_2_dim", 0.4947f },
        { "degree_minor_2_dom", 0.6598f },
        { "degree_minor_3_maj", 0.3155f },
        { "degree_minor_3_min", -0.1608f },
        { "degree_minor_3_dim", -0.0139f },
        { "degree_minor_3_dom", 0.2933f },
        { "degree_minor_4_maj", -0.0368f },
        { "degree_minor_4_min", -0.1842f },
        { "degree_minor_4_dim", 0.9079f },
        { "degree_minor_4_dom", -0.0909f },
        { "degree_minor_5_maj", 0.0379f },
        { "degree_minor_5_min", 0.1550f },
        { "degree_minor_5_dim", -1.2833f },
        { "degree_minor_5_dom", 0.1669f },
        { "degree_minor_6_maj", -0.1860f },
        { "degree_minor_6_min", -0.5731f },
        { "degree_minor_6_dim", 1.2287f },
        { "degree_minor_6_dom", -0.9203f },
        { "degree_minor_7_maj", 0.4214f },
        { "degree_minor_7_min", 0.4453f },
        { "degree_minor_7_dim", 0.0084f },
        { "degree_minor_7_dom", 0.9426f },
        { "degree_minor_8_maj", -0.0541f },
        { "degree_minor_8_min", -0.0288f },
        { "degree_minor_8_dim", -0.9297f },
        { "degree_minor_8_dom", -2.2415f },
        { "degree_minor_9_maj", -0.5498f },
        { "degree_minor_9_min", 0.5783f },
        { "degree_minor_9_dim", 0.4388f },
        { "degree_minor_9_dom", -0.4102f },
        { "degree_minor_10_maj", 0.2485f },
        { "degree_minor_10_min", 0.0715f },
        { "degree_minor_10_dim", -0.1119f },
        { "degree_minor_10_dom", 0.4354f },
        { "degree_minor_11_maj", -0.6214f },
        { "degree_minor_11_min", -0.0122f },
        { "degree_minor_11_dim", 0.9637f },
        { "degree_minor_11_dom", -0.3303f },
        { "span_beat", -1.1587f },
        { "span_half_bar", -1.0221f },
        { "span_longer", -1.3501f },
        { "span_bar", -0.8652f },
        { "chord_on_silence", -0.5026f },
        { "chord_on_one_tone", -0.5937f },
        { "no_chord", 0.5579f },
        { "no_chord_sounding", -1.1570f },
        { "held_over_bar_line", 0.5996f },
        { "repeated_in_bar", -2.2181f },
        { "change_on_downbeat", 0.1504f },
        { "change_on_strong_beat", 0.3936f },
        { "change_on_beat", 0.0820f },
        { "change_off_beat", -0.4035f },
        { "motion_0", -0.0746f },
        { "motion_1", 0.1452f },
        { "motion_2", -0.2919f },
        { "motion_3", -0.4207f },
        { "motion_4", -0.5235f },
        { "motion_5", 0.3250f },
        { "motion_6", 0.0022f },
        { "motion_7", -0.2816f },
        { "motion_8", -0.2189f },
        { "motion_9", -0.0759f },
        { "motion_10", -0.4326f },
        { "motion_11", -0.3666f },
        { "dominant_resolves", 0.1561f },
        { "cadence", -0.3547f },
        { "into_no_chord", -0.7935f },
        { "out_of_no_chord", 0.2300f },
        { "same_root_change", -0.0746f },
        { "change_with_bass", -0.1379f },
        { "change_with_strike", 0.2651f },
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
