/*
 * Holds one weight per row of evidence, each under a name, and lets the reading switch to other
 * weights while it runs. kTable gives each row its name and fitted value in Feature order, so a
 * row's index is at once its Feature number and its place in a Weights. fittedWeights always
 * answers the table's values. useWeights copies new values into a separate store and raises a
 * flag, after which activeWeights answers that store instead. parseWeights and formatWeights read
 * and write a text form with one name and value per line, matched to rows by name.
 */
#include "core/midi/model/ModelWeights.h"

#include <atomic>

namespace sorvane::chordmodel
{

namespace
{
    // One row of the table: the name used by the text form and by featureName, and the weight the
    // row starts with.
    struct Entry
    {
        // Row names are matched exactly by parseWeights, so two rows sharing a name would both
        // take the value of any line naming it.
        const char* name;
        float weight;
    };

    // The shipped weights, one per row of evidence in the order of Feature.
    // Fitted by scripts/chord-fit (an averaged perceptron over the same search
    // the program reads with) on the development material whose licence
    // allows it, with the script's defaults (sixteen epochs, each jazz take
    // visited sixteen times an epoch, half a correction where only splits or
    // qualities are wrong, a change cost keeping at most 1.25 chords per
    // analysed chord and 1.2 per chart chord on the charts). To fit again:
    // `scripts/chord-fit --out DIR`, then copy the values of DIR/all.weights
    // here, name by name (scripts/import-eval --all --folds DIR measures the
    // fit on pieces it was not fitted on).
    // Only the ratios matter: the table is scaled so that chord tones weigh 1.
    constexpr Entry kTable[] = {
        { "chord_tones", 1.0000f },
        { "foreign_tones", -0.0142f },
        { "foreign_voiced", -0.5538f },
        { "stepwise_tones", -0.0594f },
        { "leaning_tones", 0.3793f },
        { "early_tones", 0.0061f },
        { "pedal_tones", -0.0799f },
        { "tension_tones", 0.2300f },
        { "altered_tones", -0.2156f },
        { "root_sounding", -0.3029f },
        { "third_sounding", 0.0931f },
        { "seventh_sounding", -0.1189f },
        { "bass_on_root", 0.2450f },
        { "bass_on_chord_tone", -0.0900f },
        { "bass_root_on_beats", 0.1923f },
        { "bass_tone_on_beats", -0.3350f },
        { "bass_foreign_on_beats", 0.1468f },
        { "bass_aloof_on_beats", -1.0862f },
        { "bass_root_on_weak_beats", -0.3578f },
        { "bass_tone_on_weak_beats", -0.2531f },
        { "bass_foreign_on_weak_beats", -0.3219f },
        { "root_missing", -0.9713f },
        { "third_missing", -0.4342f },
        { "fifth_missing", -0.2258f },
        { "seventh_missing", -0.4955f },
        { "bass_root", -1.1051f },
        { "bass_third", -1.1107f },
        { "bass_fifth", -1.4482f },
        { "bass_seventh", -1.3115f },
        { "bass_other", -1.9588f },
        { "root_in_key", 0.2076f },
        { "chord_in_key", 0.0936f },
        { "tonic_chord", 0.2918f },
        { "dominant_chord", 0.1224f },
        { "quality_maj", 1.3012f },
        { "quality_min", 1.0932f },
        { "quality_dim", 0.4638f },
        { "quality_aug", 0.3896f },
        { "quality_7", 0.3506f },
        { "quality_maj7", -1.1032f },
        { "quality_min7", -0.7908f },
        { "quality_m7b5", -0.0686f },
        { "quality_dim7", 0.5640f },
        { "quality_sus4", -1.1151f },
        { "quality_6", -1.7310f },
        { "quality_7sus4", -2.6392f },
        { "degree_major_0_maj", 0.1338f },
        { "degree_major_0_min", 0.1406f },
        { "degree_major_0_dim", -0.4364f },
        { "degree_major_0_dom", 0.1037f },
        { "degree_major_1_maj", -0.3901f },
        { "degree_major_1_min", 0.0100f },
        { "degree_major_1_dim", 0.6003f },
        { "degree_major_1_dom", 0.0654f },
        { "degree_major_2_maj", -0.0136f },
        { "degree_major_2_min", 0.6552f },
        { "degree_major_2_dim", -0.4719f },
        { "degree_major_2_dom", 0.5484f },
        { "degree_major_3_maj", -0.1105f },
        { "degree_major_3_min", -0.6899f },
        { "degree_major_3_dim", 0.7950f },
        { "degree_major_3_dom", 0.2930f },
        { "degree_major_4_maj", -0.0870f },
        { "degree_major_4_min", 0.0810f },
        { "degree_major_4_dim", 0.1404f },
        { "degree_major_4_dom", 0.4651f },
        { "degree_major_5_maj", -0.1815f },
        { "degree_major_5_min", -0.1307f },
        { "degree_major_5_dim", -0.9798f },
        { "degree_major_5_dom", -0.3765f },
        { "degree_major_6_maj", -0.2518f },
        { "degree_major_6_min", -0.1868f },
        { "degree_major_6_dim", 0.7391f },
        { "degree_major_6_dom", 0.1687f },
        { "degree_major_7_maj", 0.2187f },
        { "degree_major_7_min", 0.1114f },
        { "degree_major_7_dim", -1.3691f },
        { "degree_major_7_dom", 0.8693f },
        { "degree_major_8_maj", -0.4157f },
        { "degree_major_8_min", -0.4257f },
        { "degree_major_8_dim", 0.3997f },
        { "degree_major_8_dom", -2.3851f },
        { "degree_major_9_maj", -0.0456f },
        { "degree_major_9_min", 0.1365f },
        { "degree_major_9_dim", -0.1373f },
        { "degree_major_9_dom", 0.4527f },
        { "degree_major_10_maj", -0.2399f },
        { "degree_major_10_min", 0.1877f },
        { "degree_major_10_dim", 0.3260f },
        { "degree_major_10_dom", -0.9203f },
        { "degree_major_11_maj", -0.1405f },
        { "degree_major_11_min", 0.1852f },
        { "degree_major_11_dim", 0.5189f },
        { "degree_major_11_dom", 0.1339f },
        { "degree_minor_0_maj", 0.2271f },
        { "degree_minor_0_min", 0.5848f },
        { "degree_minor_0_dim", -0.5055f },
        { "degree_minor_0_dom", 0.0042f },
        { "degree_minor_1_maj", -0.0567f },
        { "degree_minor_1_min", -0.5148f },
        { "degree_minor_1_dim", 0.1174f },
        { "degree_minor_1_dom", -1.0203f },
        { "degree_minor_2_maj", 0.1754f },
        { "degree_minor_2_min", 0.2747f },
        { "degree_minor_2_dim", 0.3810f },
        { "degree_minor_2_dom", 0.4554f },
        { "degree_minor_3_maj", 0.2638f },
        { "degree_minor_3_min", -0.2055f },
        { "degree_minor_3_dim", -0.0975f },
        { "degree_minor_3_dom", 0.4903f },
        { "degree_minor_4_maj", -0.1561f },
        { "degree_minor_4_min", -0.3351f },
        { "degree_minor_4_dim", 0.7934f },
        { "degree_minor_4_dom", 0.2622f },
        { "degree_minor_5_maj", -0.0081f },
        { "degree_minor_5_min", 0.1052f },
        { "degree_minor_5_dim", -1.2063f },
        { "degree_minor_5_dom", 0.4031f },
        { "degree_minor_6_maj", -0.1665f },
        { "degree_minor_6_min", -0.0373f },
        { "degree_minor_6_dim", 1.1505f },
        { "degree_minor_6_dom", -1.0744f },
        { "degree_minor_7_maj", 0.3582f },
        { "degree_minor_7_min", 0.2636f },
        { "degree_minor_7_dim", -0.2298f },
        { "degree_minor_7_dom", 0.6432f },
        { "degree_minor_8_maj", -0.2188f },
        { "degree_minor_8_min", -0.3093f },
        { "degree_minor_8_dim", -0.8511f },
        { "degree_minor_8_dom", -2.1423f },
        { "degree_minor_9_maj", -0.5180f },
        { "degree_minor_9_min", 0.3131f },
        { "degree_minor_9_dim", 0.4351f },
        { "degree_minor_9_dom", -0.2545f },
        { "degree_minor_10_maj", 0.2367f },
        { "degree_minor_10_min", 0.2769f },
        { "degree_minor_10_dim", 0.0098f },
        { "degree_minor_10_dom", 0.5086f },
        { "degree_minor_11_maj", -0.8719f },
        { "degree_minor_11_min", -0.1883f },
        { "degree_minor_11_dim", 0.8374f },
        { "degree_minor_11_dom", 0.0176f },
        { "span_beat", -1.4893f },
        { "span_half_bar", -1.1488f },
        { "span_longer", -1.4742f },
        { "span_bar", -1.4571f },
        { "chord_on_silence", 3.6488f },
        { "chord_on_one_tone", -0.8115f },
        { "no_chord", -2.2839f },
        { "no_chord_sounding", -1.2457f },
        { "held_over_bar_line", 0.6590f },
        { "repeated_in_bar", -4.6232f },
        { "change_on_downbeat", 0.3410f },
        { "change_on_strong_beat", 1.2153f },
        { "change_on_beat", 0.6688f },
        { "change_off_beat", 0.1704f },
        { "motion_0", 0.0397f },
        { "motion_1", 0.5636f },
        { "motion_2", 0.1325f },
        { "motion_3", -0.1045f },
        { "motion_4", -0.1193f },
        { "motion_5", 0.8584f },
        { "motion_6", 0.3584f },
        { "motion_7", 0.1292f },
        { "motion_8", 0.1492f },
        { "motion_9", 0.2298f },
        { "motion_10", 0.0212f },
        { "motion_11", 0.0316f },
        { "dominant_resolves", 0.0131f },
        { "cadence", 0.0166f },
        { "into_no_chord", -1.9076f },
        { "out_of_no_chord", -1.9867f },
        { "same_root_change", 0.0397f },
        { "change_with_bass", 0.2695f },
        { "change_with_strike", 0.7340f },
        { "opening_tones", -0.1549f },
        { "opening_foreign", -0.3127f },
        { "opening_root", 0.2393f },
        { "change_with_bass_leap", -0.4349f },
        { "bass_maj_root", -0.2306f },
        { "bass_maj_third", -0.1939f },
        { "bass_maj_fifth", -0.0017f },
        { "bass_maj_seventh", 0.0000f },
        { "bass_maj_other", 0.4537f },
        { "bass_min_root", -0.4087f },
        { "bass_min_third", -0.2850f },
        { "bass_min_fifth", -0.2189f },
        { "bass_min_seventh", 0.0000f },
        { "bass_min_other", 0.1071f },
        { "bass_dim_root", -0.4448f },
        { "bass_dim_third", 0.2282f },
        { "bass_dim_fifth", 0.0975f },
        { "bass_dim_seventh", 0.0000f },
        { "bass_dim_other", 0.7586f },
        { "bass_aug_root", -0.3330f },
        { "bass_aug_third", -0.3192f },
        { "bass_aug_fifth", 0.0460f },
        { "bass_aug_seventh", 0.0000f },
        { "bass_aug_other", 0.3823f },
        { "bass_7_root", 0.1831f },
        { "bass_7_third", -0.1255f },
        { "bass_7_fifth", 0.2182f },
        { "bass_7_seventh", -0.1626f },
        { "bass_7_other", 0.8634f },
        { "bass_maj7_root", 0.4600f },
        { "bass_maj7_third", -0.2011f },
        { "bass_maj7_fifth", -0.1161f },
        { "bass_maj7_seventh", 0.5320f },
        { "bass_maj7_other", -1.7639f },
        { "bass_min7_root", 0.5069f },
        { "bass_min7_third", 0.5361f },
        { "bass_min7_fifth", 0.2946f },
        { "bass_min7_seventh", -0.9435f },
        { "bass_min7_other", -1.4091f },
        { "bass_m7b5_root", -0.3839f },
        { "bass_m7b5_third", -0.2312f },
        { "bass_m7b5_fifth", -0.1257f },
        { "bass_m7b5_seventh", -0.0872f },
        { "bass_m7b5_other", 0.3426f },
        { "bass_dim7_root", -0.4702f },
        { "bass_dim7_third", -0.1554f },
        { "bass_dim7_fifth", 0.2113f },
        { "bass_dim7_seventh", 0.0045f },
        { "bass_dim7_other", 0.9338f },
        { "bass_sus4_root", -0.5375f },
        { "bass_sus4_third", 0.0000f },
        { "bass_sus4_fifth", -0.2328f },
        { "bass_sus4_seventh", 0.0000f },
        { "bass_sus4_other", -0.3426f },
        { "bass_6_root", 0.3363f },
        { "bass_6_third", -0.3634f },
        { "bass_6_fifth", -0.9739f },
        { "bass_6_seventh", 0.0062f },
        { "bass_6_other", -0.7362f },
        { "bass_7sus4_root", 0.2171f },
        { "bass_7sus4_third", 0.0000f },
        { "bass_7sus4_fifth", -0.6468f },
        { "bass_7sus4_seventh", -0.6610f },
        { "bass_7sus4_other", -1.5486f },
        { "change_same_upper", -0.4251f },
        { "missing_maj_root", -0.0643f },
        { "missing_maj_third", -0.3845f },
        { "missing_maj_fifth", -0.4089f },
        { "missing_maj_seventh", 0.0000f },
        { "missing_min_root", -0.1089f },
        { "missing_min_third", -0.1519f },
        { "missing_min_fifth", -0.4705f },
        { "missing_min_seventh", 0.0000f },
        { "missing_dim_root", -0.3977f },
        { "missing_dim_third", 0.1243f },
        { "missing_dim_fifth", -0.6036f },
        { "missing_dim_seventh", 0.0000f },
        { "missing_aug_root", 0.0318f },
        { "missing_aug_third", -0.5618f },
        { "missing_aug_fifth", 0.2076f },
        { "missing_aug_seventh", 0.0000f },
        { "missing_7_root", 0.0070f },
        { "missing_7_third", -0.2814f },
        { "missing_7_fifth", 0.3367f },
        { "missing_7_seventh", -0.5956f },
        { "missing_maj7_root", 0.4100f },
        { "missing_maj7_third", -0.0650f },
        { "missing_maj7_fifth", -0.0250f },
        { "missing_maj7_seventh", -0.1867f },
        { "missing_min7_root", -0.7803f },
        { "missing_min7_third", 0.3694f },
        { "missing_min7_fifth", 0.0190f },
        { "missing_min7_seventh", -0.1486f },
        { "missing_m7b5_root", -0.3222f },
        { "missing_m7b5_third", 0.1780f },
        { "missing_m7b5_fifth", -0.2722f },
        { "missing_m7b5_seventh", 0.6016f },
        { "missing_dim7_root", -0.3270f },
        { "missing_dim7_third", 0.1409f },
        { "missing_dim7_fifth", -0.3620f },
        { "missing_dim7_seventh", 0.0166f },
        { "missing_sus4_root", 0.3908f },
        { "missing_sus4_third", 0.0000f },
        { "missing_sus4_fifth", 0.5572f },
        { "missing_sus4_seventh", 0.0000f },
        { "missing_6_root", 0.3516f },
        { "missing_6_third", 0.1978f },
        { "missing_6_fifth", -0.1587f },
        { "missing_6_seventh", 0.3452f },
        { "missing_7sus4_root", -0.1623f },
        { "missing_7sus4_third", 0.0000f },
        { "missing_7sus4_fifth", 0.9547f },
        { "missing_7sus4_seventh", -0.5279f },
    };
    // Ties the table to the Feature enumeration: adding a row of evidence without a weight here,
    // or a weight without a row, stops the build. It checks only the count, so the rows must also
    // follow Feature's order for each weight to reach its row.
    static_assert (std::size (kTable) == kFeatures, "one weight per row of evidence");

    // Copies the weights out of the table by index, leaving the names behind in kTable.
    Weights tableWeights() noexcept
    {
        Weights w {};
        // Index i is at once the table row and the Feature number.
        for (size_t i = 0; i < w.size(); ++i)
            w[i] = kTable[i].weight;
        return w;
    }

    // The store that useWeights writes into, built from the table on its first use, so it starts
    // out equal to the fitted weights.
    Weights& loaded() noexcept
    {
        static Weights w = tableWeights();
        return w;
    }

    // Only useWeights sets it, and only to true, so once any weights are loaded, activeWeights
    // keeps answering the loaded store.
    std::atomic<bool> overridden { false };
} // namespace

// The table's values, built once and kept apart from the loaded store, so useWeights cannot change
// them and parseWeights always starts from them.
const Weights& fittedWeights() noexcept
{
    static const Weights w = tableWeights();
    return w;
}

const Weights& activeWeights() noexcept
{
    // Chooses between the two stores on each call. A caller that keeps the returned reference
    // keeps the store it got, and a later useWeights rewrites the loaded store's values in place.
    return overridden.load() ? loaded() : fittedWeights();
}

// Replaces every value of the loaded store at once; the fitted weights stay as they are and remain
// readable through fittedWeights.
void useWeights (const Weights& weights) noexcept
{
    // The values are copied in before the flag is raised, so activeWeights goes on answering the
    // table until this first copy has been made.
    loaded() = weights;
    overridden.store (true);
}

const char* featureName (int feature) noexcept
{
    // A number below zero or at kFeatures and past gives an empty name rather than a read outside
    // the table.
    return feature >= 0 && feature < kFeatures ? kTable[feature].name : "";
}

// Reads the text form back into a full set of weights.
Weights parseWeights (const juce::String& text)
{
    // Starts from the fitted weights, not the active ones, so a row the text does not name keeps
    // its table value even after other weights were loaded.
    auto weights = fittedWeights();
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        // The first token is taken as a row name and the second as its value, and any tokens after
        // the second are ignored.
        const auto words = juce::StringArray::fromTokens (line.trim(), " \t", "");
        // Lines with fewer than two tokens, such as blank lines or a bare name, are skipped.
        if (words.size() < 2)
            continue;
        // Compares the name with every row, case sensitively. An unknown name changes nothing, and
        // where a name appears on two lines, the later line's value stays.
        for (int f = 0; f < kFeatures; ++f)
            if (words[0] == kTable[f].name)
                weights[(size_t) f] = words[1].getFloatValue();
    }
    return weights;
}

// The inverse of parseWeights: every row is written, whether or not it differs from the table, so
// reading the text back restores the same weights.
juce::String formatWeights (const Weights& weights)
{
    juce::String text;
    // Writes each row as its name, a space and the value to five decimal places, one per line in
    // Feature order, so the chord tones row comes out as chord_tones 1.00000.
    for (int f = 0; f < kFeatures; ++f)
        text << kTable[f].name << " " << juce::String (weights[(size_t) f], 5) << "\n";
    return text;
}

} // namespace sorvane::chordmodel
