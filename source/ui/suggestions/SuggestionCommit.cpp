// What clicking a suggestion does to the progression: replace mode first,
// then a pivot card's own commit, then by the kind of suggestion. Two cases
// ask first; their answers arrive later and never touch the card.

#include "ui/suggestions/SuggestionCard.h"

#include "ui/controls/SorvaneDialogOverlay.h"

namespace sorvane
{

namespace
{
enum Answer
{
    cancelAnswer = 0,
    addAnswer = 1,
    replaceAnswer = 2
};

std::vector<SorvaneDialogOverlay::ButtonDef> addOrReplaceButtons()
{
    return { { "Cancel", false, false }, { "Add", false, false }, { "Replace", true, false } };
}

/** Replaces the chord at `index` by `chord`, which keeps the replaced chord's
    length and melody note as well as its id and tie. */
void replaceKeepingTime (AppState& state, int index, Chord chord)
{
    if (index < 0 || index >= (int) state.progression.size())
        return;

    const auto& replaced = state.progression[(size_t) index];
    chord.duration = replaced.duration;
    chord.melodyNote = replaced.melodyNote;
    state.updateChord (replaced.id, chord);
}
} // namespace

SuggestionCard::DocumentWatch SuggestionCard::watchDocument()
{
    // The holder (the panel) keeps the document for as long as it exists.
    // The card never counts: a rebuild of the list deletes it while the
    // question waits.
    DocumentWatch watch;
    if (auto* holder = findParentComponentOfClass<DocumentHolder>())
    {
        watch.panel = dynamic_cast<juce::Component*> (holder);
        watch.inPanel = true;
    }
    return watch;
}

void SuggestionCard::commit (const ChordSuggestion& s)
{
    auto chord = buildChord (s);
    const int n = (int) appState.progression.size();

    if (appState.replaceIndex.has_value())
    {
        const int target = *appState.replaceIndex;
        if (s.insertBefore)
        {
            appState.insertChord (target, chord);
            appState.setReplaceIndex (std::nullopt);
        }
        else if (target >= 0 && target < n && appState.progression[(size_t) target].isRest())
        {
            // A rest holds nothing worth asking about.
            replaceKeepingTime (appState, target, chord);
            appState.setReplaceIndex (std::nullopt);
        }
        else
        {
            promptReplaceOrAdd (chord, target);
        }
        return;
    }

    if (onCommitOverride)
    {
        onCommitOverride (chord);
        return;
    }

    if (s.category == "tritone_sub")
    {
        promptReplaceOrInterpolate (chord);
    }
    else if (s.category == "polychord")
    {
        // The polychord stacks on the chord it was built from and takes its place.
        if (n > 0)
            replaceKeepingTime (appState, n - 1, chord);
    }
    else if (s.insertBefore)
    {
        appState.insertChord (juce::jmax (n - 1, 0), chord);
    }
    else
    {
        appState.addChord (chord);
    }
}

void SuggestionCard::promptReplaceOrAdd (Chord chord, int index)
{
    auto& state = appState;

    SorvaneDialogOverlay::show (this, "Replace Existing Chord?", "Replace the selected chord with this one, or add it after?",
                                addOrReplaceButtons(), [watch = watchDocument(), &state, chord, index] (int answer) {
                                    if (watch.isGone())
                                        return;

                                    if (answer == addAnswer)
                                    {
                                        state.insertChord (index + 1, chord);
                                    }
                                    else if (answer == replaceAnswer)
                                    {
                                        replaceKeepingTime (state, index, chord);
                                        state.setReplaceIndex (std::nullopt);
                                    }
                                    // Cancel and dismissal leave replace mode on.
                                });
}

void SuggestionCard::promptReplaceOrInterpolate (Chord chord)
{
    auto& state = appState;

    SorvaneDialogOverlay::show (this, "Tritone Substitution", "Add the substitution after the current chord, or replace it?",
                                addOrReplaceButtons(), [watch = watchDocument(), &state, chord] (int answer) {
                                    if (watch.isGone())
                                        return;

                                    if (answer == addAnswer)
                                        state.addChord (chord);
                                    else if (answer == replaceAnswer && ! state.progression.empty())
                                        replaceKeepingTime (state, (int) state.progression.size() - 1, chord);
                                });
}

} // namespace sorvane
