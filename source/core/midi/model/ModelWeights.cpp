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
        { "foreign_tones", -0.0663f },
        { "foreign_voiced", -0.4979f },
        { "stepwise_tones", -0.1368f },
        { "leaning_tones", 0.3380f },
        { "early_tones", 0.1423f },
        { "pedal_tones", -0.0752f },
        { "tension_tones", 0.3281f },
        { "altered_tones", -0.2165f },
        { "root_sounding", -0.3161f },
        { "third_sounding", 0.0186f },
        { "seventh_sounding", -0.0709f },
        { "bass_on_root", 0.3738f },
        { "bass_on_chord_tone", -0.0653f },
        { "bass_root_on_beats", 0.2934f },
        { "bass_tone_on_beats", -0.1458f },
        { "bass_foreign_on_beats", -0.0144f },
        { "bass_aloof_on_beats", -0.8870f },
        { "bass_root_on_weak_beats", -0.3074f },
        { "bass_tone_on_weak_beats", 0.0002f },
        { "bass_foreign_on_weak_beats", -0.0609f },
        { "root_missing", -1.2013f },
        { "third_missing", -0.6266f },
        { "fifth_missing", -0.3745f },
        { "seventh_missing", -0.6310f },
        { "bass_root", -1.0043f },
        { "bass_third", -0.9418f },
        { "bass_fifth", -1.1754f },
        { "bass_seventh", -1.3643f },
        { "bass_other", -1.3763f },
        { "root_in_key", 0.2610f },
        { "chord_in_key", 0.0541f },
        { "tonic_chord", 0.4087f },
        { "dominant_chord", 0.3975f },
        { "quality_maj", 1.0764f },
        { "quality_min", 0.7900f },
        { "quality_dim", 0.4363f },
        { "quality_aug", 0.4217f },
        { "quality_7", 0.5427f },
        { "quality_maj7", -1.1124f },
        { "quality_min7", 0.0558f },
        { "quality_m7b5", -0.1211f },
        { "quality_dim7", 0.7594f },
        { "quality_sus4", -1.4359f },
        { "quality_6", -1.5527f },
        { "quality_7sus4", -3.4696f },
        { "degree_major_0_maj", 0.2320f },
        { "degree_major_0_min", 0.3616f },
        { "degree_major_0_dim", -0.2480f },
        { "degree_major_0_dom", -0.0706f },
        { "degree_major_1_maj", -0.5989f },
        { "degree_major_1_min", -0.0178f },
        { "degree_major_1_dim", 0.7088f },
        { "degree_major_1_dom", 0.0270f },
        { "degree_major_2_maj", -0.1058f },
        { "degree_major_2_min", 0.7155f },
        { "degree_major_2_dim", -0.7048f },
        { "degree_major_2_dom", 0.4227f },
        { "degree_major_3_maj", -0.2754f },
        { "degree_major_3_min", -0.6939f },
        { "degree_major_3_dim", 0.6771f },
        { "degree_major_3_dom", -0.0064f },
        { "degree_major_4_maj", -0.1802f },
        { "degree_major_4_min", 0.1266f },
        { "degree_major_4_dim", -0.0671f },
        { "degree_major_4_dom", 0.4465f },
        { "degree_major_5_maj", -0.2151f },
        { "degree_major_5_min", -0.1177f },
        { "degree_major_5_dim", -0.9133f },
        { "degree_major_5_dom", -0.9919f },
        { "degree_major_6_maj", -0.4447f },
        { "degree_major_6_min", -0.1252f },
        { "degree_major_6_dim", 0.8092f },
        { "degree_major_6_dom", 0.1329f },
        { "degree_major_7_maj", 0.3463f },
        { "degree_major_7_min", 0.2632f },
        { "degree_major_7_dim", -1.0110f },
        { "degree_major_7_dom", 0.9881f },
        { "degree_major_8_maj", -0.4339f },
        { "degree_major_8_min", -0.5311f },
        { "degree_major_8_dim", 0.2394f },
        { "degree_major_8_dom", -1.5262f },
        { "degree_major_9_maj", -0.0589f },
        { "degree_major_9_min", 0.2412f },
        { "degree_major_9_dim", -0.2828f },
        { "degree_major_9_dom", 0.4688f },
        { "degree_major_10_maj", -0.2748f },
        { "degree_major_10_min", 0.0904f },
        { "degree_major_10_dim", 0.2834f },
        { "degree_major_10_dom", -1.2473f },
        { "degree_major_11_maj", -0.3386f },
        { "degree_major_11_min", 0.1547f },
        { "degree_major_11_dim", 0.5346f },
        { "degree_major_11_dom", 0.0461f },
        { "degree_minor_0_maj", 0.1277f },
        { "degree_minor_0_min", 0.4983f },
        { "degree_minor_0_dim", -0.5284f },
        { "degree_minor_0_dom", -0.1359f },
        { "degree_minor_1_maj", -0.0230f },
        { "degree_minor_1_min", -0.4324f },
        { "degree_minor_1_dim", 0.0016f },
        { "degree_minor_1_dom", -0.5833f },
        { "degree_minor_2_maj", 0.0294f },
        { "degree_minor_2_min", 0.3360f },
        { "degree_minor_2_dim", 0.5000f },
        { "degree_minor_2_dom", 0.5311f },
        { "degree_minor_3_maj", 0.3204f },
        { "degree_minor_3_min", -0.1953f },
        { "degree_minor_3_dim", -0.0113f },
        { "degree_minor_3_dom", 0.1671f },
        { "degree_minor_4_maj", -0.1123f },
        { "degree_minor_4_min", -0.3835f },
        { "degree_minor_4_dim", 0.7551f },
        { "degree_minor_4_dom", 0.0981f },
        { "degree_minor_5_maj", -0.0326f },
        { "degree_minor_5_min", 0.0865f },
        { "degree_minor_5_dim", -1.1202f },
        { "degree_minor_5_dom", 0.0945f },
        { "degree_minor_6_maj", -0.2256f },
        { "degree_minor_6_min", -0.3211f },
        { "degree_minor_6_dim", 1.1733f },
        { "degree_minor_6_dom", -0.7597f },
        { "degree_minor_7_maj", 0.4623f },
        { "degree_minor_7_min", 0.3339f },
        { "degree_minor_7_dim", -0.1657f },
        { "degree_minor_7_dom", 0.8115f },
        { "degree_minor_8_maj", -0.0519f },
        { "degree_minor_8_min", -0.1288f },
        { "degree_minor_8_dim", -0.8705f },
        { "degree_minor_8_dom", -1.6969f },
        { "degree_minor_9_maj", -0.4795f },
        { "degree_minor_9_min", 0.4864f },
        { "degree_minor_9_dim", 0.4614f },
        { "degree_minor_9_dom", -0.3184f },
        { "degree_minor_10_maj", 0.2829f },
        { "degree_minor_10_min", 0.0347f },
        { "degree_minor_10_dim", -0.1332f },
        { "degree_minor_10_dom", 0.3212f },
        { "degree_minor_11_maj", -0.5524f },
        { "degree_minor_11_min", 0.0636f },
        { "degree_minor_11_dim", 0.9872f },
        { "degree_minor_11_dom", -0.1458f },
        { "span_beat", -1.4963f },
        { "span_half_bar", -1.0306f },
        { "span_longer", -1.3508f },
        { "span_bar", -1.0256f },
        { "chord_on_silence", 2.2530f },
        { "chord_on_one_tone", -0.7669f },
        { "no_chord", -1.2940f },
        { "no_chord_sounding", -1.3139f },
        { "held_over_bar_line", 0.9036f },
        { "repeated_in_bar", -3.3676f },
        { "change_on_downbeat", 0.5964f },
        { "change_on_strong_beat", 1.4955f },
        { "change_on_beat", 1.0196f },
        { "change_off_beat", 0.4493f },
        { "motion_0", -0.1011f },
        { "motion_1", 0.3655f },
        { "motion_2", -0.1721f },
        { "motion_3", -0.3368f },
        { "motion_4", -0.4082f },
        { "motion_5", 0.6692f },
        { "motion_6", 0.1790f },
        { "motion_7", -0.1338f },
        { "motion_8", -0.1116f },
        { "motion_9", 0.0283f },
        { "motion_10", -0.3134f },
        { "motion_11", -0.1711f },
        { "dominant_resolves", 0.1160f },
        { "cadence", -0.3283f },
        { "into_no_chord", -0.9472f },
        { "out_of_no_chord", -0.9859f },
        { "same_root_change", -0.1011f },
        { "change_with_bass", 0.1704f },
        { "change_with_strike", 0.6133f },
        { "opening_tones", -0.2243f },
        { "opening_foreign", -0.3818f },
        { "opening_root", 0.3285f },
        { "change_with_bass_leap", -0.4303f },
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
