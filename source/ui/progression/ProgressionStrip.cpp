/*
 * Lays out the progression as rows of chord cards, each with a note-value indicator above it and
 * an arrow connector after it, plus bar segments in a meter band, a dashed ghost card after the
 * last chord and drop marks for drags. The three child lists are parallel: entry i of indicators,
 * cards and connectors all belong to chord i of the AppState's progression. rebuild compares a
 * snapshot of the inputs and the cards' chords with the state, and then either only marks the
 * playing card or lets updateChildren reuse children matched by chord id or make them all again.
 * resized wraps the cards into rows and must place them before layoutMeterSegments, which reads
 * card positions to cut bars into per-row segments. Drops, reorders and the pop-ups all change the
 * document through AppState or StripEdits.
 */
#include "ui/progression/ProgressionStrip.h"

#include "core/document/KeyChangeAnchors.h"
#include "core/midi/MeterGroupings.h"
#include "ui/controls/KeyChangePopup.h"
#include "ui/progression/ProgressionCard.h"
#include "ui/progression/ProgressionConnectors.h"
#include "ui/progression/ProgressionDurations.h"
#include "ui/progression/ProgressionStripEdits.h"
#include "ui/controls/ScaledPopupWrapper.h"
#include "ui/look/Theme.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace sorvane
{

namespace
{
// Sets how many cards fit in a row: perRow = (W - kCardWidth) / 131 + 1, so a width of kCardWidth
// + 262 holds 3 cards.
constexpr int kColumn = 131;             // a card and the usual gap after it
constexpr int kRowBelowCards = 7;        // rows are the band, indicator and card plus this
constexpr int kConnectorInsetAbove = 8;  // the connector starts this far above its card
constexpr int kConnectorGapPad = 9;      // the connector's left edge from the end of its card, less 56
constexpr int kConnectorKeyChangePad = 49;
// A connector's left edge is the card's right edge + pad - 56: 47 px left of the card's end
// without a key change, 7 px left of it with one.
constexpr int kHalfConnector = 56;
constexpr int kMinEmptyWidth = 90;       // an empty strip is at least 89 wide
constexpr int kGhostExtra = 12;          // room right of the ghost card when the row scrolls
constexpr int kLastRowTrim = 3;          // the strip ends 4 px below the last cards
constexpr int kReorderMarkOffset = 9;    // the reorder mark sits in the middle of the 18 px gap
constexpr int kSuggestionMarkOffset = 10;
// Every comparison of beat counts allows this much rounding error from summed durations.
constexpr double kBeatTolerance = 0.0001;
constexpr float kGhostCorner = 12.0f;

// Also compares confidence, so a card or connector storing this key is updated whenever any part
// of the detection changes.
bool sameKey (const KeyInfo& a, const KeyInfo& b)
{
    return a.root == b.root && a.mode == b.mode && a.confidence == b.confidence;
}

/** Keys that give every chord the same numeral: the detection's confidence
    enters no numeral, yet changes with almost every edit. */
bool sameKeyName (const KeyInfo& a, const KeyInfo& b)
{
    return a.root == b.root && a.mode == b.mode;
}

/** Everything a card, its indicator and its connector show of a chord, and
    what they hand on to auditions and the chord picker. */
bool sameChord (const Chord& a, const Chord& b)
{
    // cardsShowProgression and updateChildren both use this, so a field missing here would leave a
    // card showing stale data.
    return a.id == b.id && a.inversion == b.inversion && a.octave == b.octave && a.duration == b.duration
        && a.tied == b.tied && a.voicing == b.voicing && a.pitchClasses == b.pitchClasses
        && a.root == b.root && a.quality == b.quality && a.extensions == b.extensions
        && a.display == b.display && a.type == b.type && a.numeral == b.numeral
        && a.bass == b.bass && a.upperRoot == b.upperRoot
        && a.upperQuality == b.upperQuality && a.melodyNote == b.melodyNote;
}

/** v written as an integer when it is one, else with one decimal. */
juce::String beatCountText (double v)
{
    // For example 2.00004 gives "2" and 1.5 gives "1.5".
    const auto rounded = std::round (v); // half away from zero
    if (std::abs (v - rounded) < kBeatTolerance)
        return juce::String ((juce::int64) rounded);
    return juce::String (v, 1);
}

void strokeDashedRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness)
{
    juce::Path outline;
    outline.addRoundedRectangle (area, corner);
    const float dashes[] = { 5.0f, 3.0f };
    juce::Path dashed;
    // The dashed stroke is built as an outline path, so it is filled rather than stroked: 5 px
    // dashes with 3 px gaps.
    juce::PathStrokeType (thickness).createDashedStroke (dashed, outline, dashes, 2);
    g.fillPath (dashed);
}
} // namespace

using Strip = ProgressionStrip;
using Card = ProgressionCard;

//==============================================================================
bool Strip::Inputs::matches (const AppState& state) const
{
    // Compared in place, without copying the document: this runs on every
    // change message. Texts copied from the document share its storage, and
    // juce::String compares that first, so the usual case reads no characters.
    const auto sameChange = [] (const KeyChange& a, const KeyChange& b)
    {
        // Two key changes match when they hang after the same chord id and name the same key,
        // confidence included.
        return a.afterChordId == b.afterChordId && sameKey (a.key, b.key);
    };
    // The overrides match when both are empty, or both are set to the same key.
    const bool sameOverride = keyOverride.has_value() == state.keyOverride.has_value()
                           && (! keyOverride.has_value() || sameKey (*keyOverride, *state.keyOverride));

    // The four-iterator std::equal also requires the same number of key changes, in the same
    // order.
    return meterNum == state.meterNum && meterDen == state.meterDen && replaceIndex == state.replaceIndex
        && voiceLeading == state.voiceLeading && openVoicing == state.openVoicingEnabled && sameOverride
        && std::equal (keyChanges.begin(), keyChanges.end(), state.keyChanges.begin(), state.keyChanges.end(), sameChange);
}

//==============================================================================
ProgressionStrip::ProgressionStrip (AppState& s,
                                    std::function<void (const Chord&)> chordClicked,
                                    std::function<void (const Chord&)> chordSelected)
    : state (s),
      onChordClicked (std::move (chordClicked)),
      onChordSelected (std::move (chordSelected))
{
}

ProgressionStrip::~ProgressionStrip() = default;

// Must copy exactly the fields that matches compares, or rebuild would skip or repeat work.
Strip::Inputs Strip::currentInputs() const
{
    Inputs inputs;
    inputs.keyChanges = state.keyChanges;
    inputs.keyOverride = state.keyOverride;
    inputs.meterNum = state.meterNum;
    inputs.meterDen = state.meterDen;
    inputs.replaceIndex = state.replaceIndex;
    inputs.voiceLeading = state.voiceLeading;
    inputs.openVoicing = state.openVoicingEnabled;
    return inputs;
}

// True only when there are as many cards as chords and each card shows its chord, in order.
bool Strip::cardsShowProgression() const
{
    const auto& chords = state.progression;
    if ((int) chords.size() != cards.size())
        return false;

    for (int i = 0; i < cards.size(); ++i)
        if (! sameChord (cards.getUnchecked (i)->getChord(), chords[(size_t) i]))
            return false;
    return true;
}

// Returns true when children were updated, false when only the playing mark may have changed.
bool Strip::rebuild()
{
    // Held notes of a MIDI keyboard post change messages many times a
    // second: those must not touch a card.
    if (builtFrom.has_value() && builtFrom->matches (state) && cardsShowProgression())
    {
        // The playing index is neither in Inputs nor in sameChord, so it is refreshed on its own
        // here.
        setPlayingIndex (state.playingIndex);
        return false;
    }

    // Voice leading and open voicing change what every card offers and
    // sounds: nothing is worth keeping.
    const bool everything = ! builtFrom.has_value() || builtFrom->voiceLeading != state.voiceLeading
                         || builtFrom->openVoicing != state.openVoicingEnabled;
    // The snapshot is taken before the update; updateChildren itself reads the state directly.
    builtFrom = currentInputs();
    updateChildren (everything);
    return true;
}

void Strip::updateChildren (bool everything)
{
    const auto& chords = state.progression;
    const int n = (int) chords.size();
    const int before = cards.size();
    // anchored holds, per chord, the key change after it or null; keys holds the key in force at
    // each chord and is dereferenced without a check, so every entry must be non-null.
    const auto anchored = keyChangesAnchored (chords, state.keyChanges);
    startingKey = state.effectiveKeyAfterIndex (-1);
    const auto keys = keysFromAnchored (startingKey, anchored);

    // Each chord takes over the children of the first card not yet taken
    // that showed a chord with its id; its card stays if neither the chord
    // nor the key in force changed.
    std::vector<int> from ((size_t) n, -1);
    std::vector<bool> cardStays ((size_t) n, false);
    int staying = 0;
    if (! everything)
    {
        std::unordered_map<juce::Uuid, int, RandomIdHash> firstWithId;
        std::vector<int> nextWithId ((size_t) before, -1);
        // Walking backwards leaves firstWithId pointing at the lowest card with each id and
        // nextWithId chaining to the next one: for old ids A, B, A the chain for A is 0 then 2.
        for (int j = before; --j >= 0;)
        {
            const auto [entry, added] = firstWithId.try_emplace (cards.getUnchecked (j)->getChord().id, j);
            if (! added)
            {
                nextWithId[(size_t) j] = entry->second;
                entry->second = j;
            }
        }

        for (int i = 0; i < n; ++i)
        {
            const auto entry = firstWithId.find (chords[(size_t) i].id);
            if (entry == firstWithId.end() || entry->second < 0)
                continue;

            const int j = entry->second;
            // Taking the head of the chain moves it on, so duplicate ids pair up in order: two old
            // cards with id A serve the first two chords with id A, and a third gets new children.
            entry->second = nextWithId[(size_t) j];
            from[(size_t) i] = j;

            const auto* card = cards.getUnchecked (j);
            // The key is compared by name only, so a change of confidence alone keeps the card and
            // is applied by setKey below.
            if (sameChord (card->getChord(), chords[(size_t) i]) && sameKeyName (card->getKey(), *keys[(size_t) i]))
            {
                cardStays[(size_t) i] = true;
                ++staying;
            }
        }
    }

    // When most cards change, detaching and inserting them one by one costs
    // more than making them all again.
    if (everything || staying * 2 < n)
    {
        recreateChildren (keys, anchored);
        return;
    }

    // clearQuick(false) empties the owning lists without deleting; these raw copies are the only
    // handles left, and each child either goes back into a list or into discarded.
    std::vector<Card*> oldCards (cards.begin(), cards.end());
    std::vector<NoteValueIndicator*> oldIndicators (indicators.begin(), indicators.end());
    std::vector<ArrowConnector*> oldConnectors (connectors.begin(), connectors.end());
    cards.clearQuick (false);
    indicators.clearQuick (false);
    connectors.clearQuick (false);

    std::vector<bool> taken ((size_t) before, false);
    std::vector<std::unique_ptr<juce::Component>> discarded;
    std::vector<juce::Component*> addedBelow, addedAbove; // below or above the connectors

    for (int i = 0; i < n; ++i)
    {
        const auto& chord = chords[(size_t) i];
        const int j = from[(size_t) i];
        const bool kept = j >= 0;
        if (kept)
            taken[(size_t) j] = true;

        // An indicator and a connector are reused whenever their chord id matched, even when the
        // card itself is made anew.
        auto* indicator = kept ? oldIndicators[(size_t) j] : makeIndicator (chord);
        if (kept && (indicator->beats != chord.duration || indicator->text != chord.melodyNote))
        {
            indicator->beats = chord.duration;
            indicator->text = chord.melodyNote;
            indicator->repaint();
        }
        if (! kept)
            addedBelow.push_back (indicator);
        indicators.add (indicator);

        Card* card = nullptr;
        if (cardStays[(size_t) i])
        {
            card = oldCards[(size_t) j];
            // Moving to or away from index 0 under voice leading changes what the card draws,
            // hence the repaint.
            if (card->getIndex() != i)
            {
                // With voice leading only the first card offers voicing controls.
                if (state.voiceLeading && (card->getIndex() == 0 || i == 0))
                    card->repaint();
                card->setIndex (i);
            }
            // Only the confidence can differ here, since a staying card already matched by key
            // name.
            if (! sameKey (card->getKey(), *keys[(size_t) i]))
                card->setKey (*keys[(size_t) i]);

            // markCard reports whether the playing or selected flag changed, so a card repaints
            // only when needed.
            if (markCard (*card, i))
                card->repaint();
        }
        else
        {
            // The old card is replaced while its indicator and connector stay with the chord.
            if (kept)
                discarded.emplace_back (oldCards[(size_t) j]);
            card = makeCard (i, chord, *keys[(size_t) i]);
            addedBelow.push_back (card);
        }
        cards.add (card);

        auto* connector = kept ? oldConnectors[(size_t) j] : makeConnector (chord);
        // New connectors paint when they are added; only a reused one needs a repaint when its
        // binding changed.
        if (bindConnector (*connector, i, *keys[(size_t) i], anchored[(size_t) i]) && kept)
            connector->repaint();
        if (! kept)
            addedAbove.push_back (connector);
        connectors.add (connector);
    }

    // Old children no chord took over are discarded as a whole triple.
    for (int j = 0; j < before; ++j)
    {
        if (taken[(size_t) j])
            continue;
        discarded.emplace_back (oldIndicators[(size_t) j]);
        discarded.emplace_back (oldCards[(size_t) j]);
        discarded.emplace_back (oldConnectors[(size_t) j]);
    }
    // discardChildren detaches them before its parameter deletes them on return.
    discardChildren (std::move (discarded));

    // Cards and indicators stay below every connector, whose zones reach
    // over the cards on either side: the connectors kept are the top of the
    // child list (a card being dragged rises above them until it is let go).
    int below = getNumChildComponents() - (connectors.size() - (int) addedAbove.size());
    for (auto* card : cards)
        if (card->isDragging() && card->getParentComponent() == this)
            --below;
    below = juce::jmax (0, below);
    for (auto* child : addedBelow)
        addAndMakeVisible (child, below++);
    for (auto* child : addedAbove)
        addAndMakeVisible (child);
}

// Indicators and cards are all added before any connector, which leaves the connectors on top.
void Strip::recreateChildren (const std::vector<const KeyInfo*>& keys, const std::vector<const KeyInfo*>& anchored)
{
    // Detached all at once: a child deleted while attached searches the
    // strip's child list for itself, which a long progression would feel.
    removeAllChildren();
    indicators.clear();
    cards.clear();
    connectors.clear();

    const auto& chords = state.progression;
    const int n = (int) chords.size();

    for (int i = 0; i < n; ++i)
    {
        const auto& chord = chords[(size_t) i];
        addAndMakeVisible (indicators.add (makeIndicator (chord)));
        addAndMakeVisible (cards.add (makeCard (i, chord, *keys[(size_t) i])));
    }

    for (int i = 0; i < n; ++i)
    {
        auto* connector = connectors.add (makeConnector (chords[(size_t) i]));
        bindConnector (*connector, i, *keys[(size_t) i], anchored[(size_t) i]);
        addAndMakeVisible (connector);
    }
}

void Strip::discardChildren (std::vector<std::unique_ptr<juce::Component>> children)
{
    if (children.empty())
        return;

    std::unordered_set<juce::Component*> going;
    going.reserve (children.size());
    for (const auto& child : children)
        going.insert (child.get());

    // From the back, so that each removal leaves the positions still to visit alone.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (going.count (getChildComponent (i)) > 0)
            removeChildComponent (i);
}

Strip::NoteValueIndicator* Strip::makeIndicator (const Chord& chord)
{
    // Returns an unowned object; the caller hands it to the indicators list.
    auto* indicator = new NoteValueIndicator();
    indicator->beats = chord.duration;
    indicator->text = chord.melodyNote;
    // The chord's index is looked up on a click: it moves with edits before it.
    indicator->onClick = [this, indicator] (float beats, juce::Component* anchor)
    {
        // An indicator no longer in the list gives -1 and opens nothing.
        const int index = indicators.indexOf (indicator);
        if (anchor != nullptr && index >= 0)
            showDurationPopup (index, beats, *anchor);
    };
    return indicator;
}

Card* Strip::makeCard (int index, const Chord& chord, const KeyInfo& key)
{
    // The numeral is computed from the chord in its key; the card's drag reports go to
    // cardDragged.
    auto* card = new Card (state, index, chord, MusicTheory::numeralFor (chord, key), key, onChordClicked,
                           [this] (int from, juce::Point<int> centre, bool released)
                           { cardDragged (from, centre, released); },
                           onChordSelected);
    markCard (*card, index);
    return card;
}

bool Strip::markCard (Card& card, int index) const
{
    const bool playing = state.playingIndex.has_value() && *state.playingIndex == index;
    const bool selected = state.replaceIndex.has_value() && *state.replaceIndex == index;
    if (card.isPlaying() == playing && card.isSelected() == selected)
        return false;
    card.setPlaying (playing);
    card.setSelected (selected);
    return true;
}

Strip::ArrowConnector* Strip::makeConnector (const Chord& chord)
{
    const auto chordId = chord.id.toString();
    auto* connector = new ArrowConnector();
    connector->afterChordId = chordId;
    // Uses the connector's bound key, so the popup starts from the key in force at that chord.
    connector->onKeyChange = [this] (ArrowConnector* c) { showKeyChangePopup (c->afterChordId, c->key, c); };
    connector->onInsert = [this] (ArrowConnector* c)
    {
        const int index = connectors.indexOf (c);
        if (index >= 0)
            showInsertPopup (index, *c);
    };
    // The chord id is captured at creation; a reused connector always stays with the same id, so
    // it remains valid.
    connector->onRemoveKeyChange = [this, chordId] { StripEdits::removeKeyChange (state, chordId); };
    return connector;
}

bool Strip::bindConnector (ArrowConnector& connector, int index, const KeyInfo& key, const KeyInfo* anchored)
{
    const auto& chords = state.progression;
    const auto& chord = chords[(size_t) index];
    // The last chord has no following chord, so its connector can neither offer nor show a tie.
    const bool hasNext = index + 1 < (int) chords.size();

    bool canTie = false;
    bool tied = false;
    if (hasNext)
    {
        const auto& next = chords[(size_t) index + 1];
        // A tie holds one sound over: only between chords that sound exactly alike.
        canTie = ! chord.isRest() && ! next.isRest() && next.sameVoicingAs (chord);
        // A tie stored on the next chord is shown only while the two still sound alike.
        tied = next.tied && canTie;
    }

    // The shown key change matches when both are absent, or both present with the same key.
    const bool changeShown = connector.existingChange.has_value() == (anchored != nullptr)
                          && (anchored == nullptr || sameKey (*connector.existingChange, *anchored));
    // The result counts the key-change mark and the tie flags; a change of connector.key alone
    // does not make it true.
    const bool changed = ! changeShown || connector.canTie != canTie || connector.tied != tied;

    if (! sameKey (connector.key, key))
        connector.key = key;
    if (! changeShown)
        connector.existingChange = anchored != nullptr ? std::optional<KeyInfo> (*anchored) : std::nullopt;
    connector.canTie = canTie;
    connector.tied = tied;

    // The callback is made once and then kept; it looks up its index when called, because edits
    // before it move the connector.
    if (! hasNext)
        connector.onTieToggled = nullptr;
    else if (connector.onTieToggled == nullptr)
        connector.onTieToggled = [this, c = &connector] (bool tie)
        {
            const int i = connectors.indexOf (c);
            if (i >= 0)
                StripEdits::setTie (state, i, tie);
        };
    return changed;
}

void Strip::setPlayingIndex (std::optional<int> index)
{
    for (int i = 0; i < cards.size(); ++i)
    {
        // Only cards whose flag actually changes repaint; an empty optional clears every card.
        const bool playing = index.has_value() && *index == i;
        if (cards[i]->isPlaying() != playing)
        {
            cards[i]->setPlaying (playing);
            cards[i]->repaint();
        }
    }
}

//== Layout ====================================================================

void Strip::parentSizeChanged()
{
    // The viewport's visible area changed (a scroll bar came or went).
    resized();
}

void Strip::resized()
{
    const auto* parent = getParentComponent();
    // The parent's size is the viewport's visible area; the strip itself may be wider or taller.
    const int W = parent != nullptr ? parent->getWidth() : getWidth();
    const int H = parent != nullptr ? parent->getHeight() : getHeight();

    const bool meterSet = state.meterNum >= 1 && state.meterDen >= 1;
    const int top = meterSet ? kMeterBand : 0;
    const int n = cards.size();

    if (n == 0)
    {
        meterSegments.clear();
        ghostPosition = { 0, top + kIndicatorHeight };
        // With no cards the strip is one band and indicator and card high, and at least 89 wide.
        setSize (W >= kMinEmptyWidth ? W : kMinEmptyWidth - 1, top + kIndicatorHeight + kCardHeight);
        return;
    }

    const int perRow = juce::jmax (0, (W - kCardWidth) / kColumn) + 1;
    const int rowH = top + kIndicatorHeight + kCardHeight + kRowBelowCards;
    // The last row needs no room below its cards.
    const int maxRows = juce::jmax (1, (H + kRowBelowCards) / rowH);
    // Rows are capped at what fits; cards beyond that go into the last row.
    const int rows = juce::jmin (maxRows, (n + perRow - 1) / perRow);

    const auto hasKeyChange = [this] (int i)
    {
        auto* connector = connectors[i];
        return connector != nullptr && connector->existingChange.has_value();
    };

    int maxRight = 0;
    int i = 0;
    for (int r = 0; r < rows; ++r)
    {
        const int rowTop = r * rowH;
        // The last row takes every card left, running on past the width.
        const int inRow = r < rows - 1 ? perRow : n - i;
        int x = 0;
        for (int k = 0; k < inRow; ++k, ++i)
        {
            if (k > 0)
                x += kCardWidth + (hasKeyChange (i - 1) ? kKeyChangeGap : kCardGap);
            indicators[i]->setBounds (x, rowTop + top, kCardWidth, kIndicatorHeight);
            cards[i]->setBounds (x, rowTop + top + kIndicatorHeight, kCardWidth, kCardHeight);
        }
        maxRight = juce::jmax (maxRight, cards[i - 1]->getRight());
    }

    const int connectorCount = juce::jmin (connectors.size(), n);
    for (int c = 0; c < connectorCount; ++c)
    {
        const auto* card = cards[c];
        // OwnedArray returns null past its end, so the last connector has no next card and is
        // still placed.
        const auto* next = cards[c + 1];
        // A connector at the end of a row would point at nothing: the next card wrapped.
        if (next != nullptr && next->getY() != card->getY())
        {
            connectors[c]->setVisible (false);
            continue;
        }
        const int pad = hasKeyChange (c) ? kConnectorKeyChangePad : kConnectorGapPad;
        connectors[c]->setBounds (card->getRight() + pad - kHalfConnector, card->getY() - kConnectorInsetAbove,
                                  kCardWidth, kConnectorHeight);
        connectors[c]->setVisible (true);
    }

    const auto* last = cards[n - 1];
    const int ghostGap = hasKeyChange (n - 1) ? kKeyChangeGap : kCardGap;
    // The ghost sits on the last card's row, after the gap that card's connector needs.
    ghostPosition = { last->getRight() + ghostGap, last->getY() };

    // When everything fits the strip takes W; otherwise it reaches past the farthest card or the
    // ghost plus 12 px.
    const int width = maxRight <= W ? W : juce::jmax (maxRight, ghostPosition.x + kCardWidth + kGhostExtra);
    // The 7 px below the cards is not needed after the last row; trimming 3 leaves 4.
    setSize (width, rows * rowH - kLastRowTrim);

    // Needs the card bounds just set.
    layoutMeterSegments (top);
}

// For example a sum of 5 with 4 beats per bar gives " (1 beat over)", and 2.5 gives " (1.5 beats
// missing)"; an exact bar gives an empty text.
juce::String Strip::meterLabel (double sum, double barBeats)
{
    const bool over = sum > barBeats + kBeatTolerance;
    if (std::abs (sum - barBeats) < kBeatTolerance)
        return {};

    const double v = over ? sum - barBeats : barBeats - sum;
    const auto unit = std::abs (v - 1.0) < kBeatTolerance ? " beat " : " beats ";
    return " (" + beatCountText (v) + unit + (over ? "over)" : "missing)");
}

void Strip::layoutMeterSegments (int top)
{
    meterSegments.clear();

    const auto& chords = state.progression;
    const int n = cards.size();
    // Only when the meter band is shown and every chord has a card, since positions come from the
    // cards.
    if (top != kMeterBand || n != (int) chords.size())
        return;

    const double barBeats = quarterNotesPerBar (state.meterNum, state.meterDen);
    // A zero or negative bar length would never let a bar be filled.
    if (barBeats <= 0.0)
        return;

    // A chord a band pushes starts an eighth before the bar line it runs
    // over: it belongs to the bar after, and the bar before is whole.
    constexpr double kPush = 0.5;
    // With 4 beats a bar and durations 1, 1, 1.5, 2: after 3.5 beats the 2-beat chord is pushed,
    // bar 1 ends whole at the third chord, and bar 2's target is 4.5.
    double pushedIn = 0.0; // beats of the bar's first chord before its bar line
    int bar = 1;
    for (int first = 0; first < n; ++bar)
    {
        // The bar ends with the chord that fills it, the chord before a push, or the last chord.
        const double target = barBeats + pushedIn;
        double sum = 0.0;
        int last = first;
        bool pushed = false;
        for (; last < n; ++last)
        {
            sum += chords[(size_t) last].duration;
            // A bar also ends at the last chord, however short.
            if (sum >= target - kBeatTolerance || last == n - 1)
                break;
            // A push needs exactly half a beat left and a next chord longer than half a beat.
            if (std::abs (sum - (target - kPush)) < kBeatTolerance && chords[(size_t) last + 1].duration > kPush + kBeatTolerance)
            {
                pushed = true;
                break;
            }
        }
        pushedIn = pushed ? kPush : 0.0;

        const bool over = sum > target + kBeatTolerance;
        const bool mismatch = ! pushed && std::abs (sum - target) >= kBeatTolerance;
        // The pushed-in half beat is taken off: in the example above the last bar's 2 beats give
        // 1.5 against 4, so " (2.5 beats missing)".
        const auto label = mismatch ? meterLabel (sum - (target - barBeats), barBeats) : juce::String();

        // One segment per row the bar touches.
        for (int runStart = first; runStart <= last;)
        {
            int runEnd = runStart;
            // A run is the cards of the bar that share a row; a bar that wraps gives several
            // segments.
            while (runEnd < last && cards[runEnd + 1]->getY() == cards[runStart]->getY())
                ++runEnd;

            MeterSegment segment;
            segment.bar = bar;
            segment.label = label;
            segment.mismatch = mismatch;
            segment.over = over;
            // Only the bar's first segment draws the tick and the number.
            segment.firstOfBar = runStart == first;
            segment.x = cards[runStart]->getX();
            // The segment's top is the top of the meter band above its indicator.
            segment.y = indicators[runStart]->getY() - top;
            segment.width = cards[runEnd]->getRight() - segment.x;
            segment.topInset = top;
            meterSegments.push_back (segment);

            runStart = runEnd + 1;
        }

        first = last + 1;
    }
}

//== Painting ==================================================================

void Strip::paint (juce::Graphics& g)
{
    // Children paint over all of this, so the drop mark is still under the cards.
    paintMeterSegments (g);
    paintGhostCard (g);
    paintDropMark (g);
}

void Strip::paintMeterSegments (juce::Graphics& g) const
{
    // Imported progressions bring hundreds of bars, most of them scrolled away.
    const auto clip = g.getClipBounds();
    for (const auto& segment : meterSegments)
    {
        // The 14 px extra and the band's height cover the label that may reach past the segment.
        if (! clip.intersects (juce::Rectangle<int> (segment.x, segment.y, segment.width + 14, segment.topInset)))
            continue;

        // The bar line runs 4 px above the bottom of the meter band.
        const auto lineY = (float) (segment.y + segment.topInset - 4);
        const auto x = (float) segment.x;
        const auto colour = segment.over ? Theme::accentOrange.get() : Theme::popupOutline.get();
        g.setColour (colour);

        if (segment.mismatch)
        {
            const float dashes[] = { 4.0f, 3.0f };
            g.drawDashedLine ({ x, lineY, x + (float) segment.width, lineY }, dashes, 2, 1.0f);
        }
        else
        {
            g.fillRect (x, lineY, (float) segment.width, 1.0f);
        }

        if (segment.firstOfBar)
        {
            g.fillRect (x, lineY, 1.5f, 6.0f);
            g.setColour (segment.over ? Theme::accentOrange : Theme::textMuted);
            g.setFont (Theme::mono (10.0f));
            g.drawText (juce::String (segment.bar) + segment.label, segment.x, segment.y, segment.width + 14,
                        segment.topInset - 6, juce::Justification::bottomLeft, true);
        }
    }
}

void Strip::paintGhostCard (juce::Graphics& g) const
{
    const auto ghost = getGhostBounds();
    g.setColour (Theme::popupOutline);
    strokeDashedRoundedRectangle (g, ghost.toFloat(), kGhostCorner, 1.0f);

    g.setColour (Theme::textMuted);
    g.setFont (Theme::serif (13.0f));
    // The hint wraps to at most two lines.
    g.drawFittedText ("tap a suggestion\nto add next", ghost, juce::Justification::centred, 2);
}

void Strip::paintDropMark (juce::Graphics& g) const
{
    if (! dropHover)
        return;

    g.setColour (juce::Colour (kDropMarkColour));
    // A drop at the end thickens the ghost's dashed outline; otherwise the bar is filled only when
    // it has an area.
    if (dropAtEnd)
        strokeDashedRoundedRectangle (g, getGhostBounds().toFloat(), kGhostCorner, 2.0f);
    else if (dropIndicator.getWidth() > 0 && dropIndicator.getHeight() > 0)
        g.fillRect (dropIndicator);
}

//== Insertion mark and drops ==================================================

int Strip::insertionIndexAt (juce::Point<int> p) const
{
    // Returns the first card the point is not past: not below its row and not in its right half on
    // its row. A point in the gap after card 2 on its row passes card 2's right half and returns
    // 3.
    for (int i = 0; i < cards.size(); ++i)
    {
        const auto card = cards[i]->getBounds();
        const bool belowRow = p.y >= card.getBottom();
        const bool rightHalf = p.y >= card.getY() && p.y < card.getBottom() && p.x >= card.getX() + card.getWidth() / 2;
        if (! belowRow && ! rightHalf)
            return i;
    }
    // A point past every card inserts at the end.
    return cards.size();
}

void Strip::showDropMark (juce::Rectangle<int> mark, bool atEnd)
{
    if (atEnd)
    {
        if (dropHover && dropAtEnd)
            return;
        dropHover = true;
        dropAtEnd = true; // the rectangle keeps its old value
        repaint();
        return;
    }

    // Skips the repaint while the mark stays where it is.
    if (dropHover && ! dropAtEnd && dropIndicator == mark)
        return;
    dropHover = true;
    dropAtEnd = false;
    dropIndicator = mark;
    repaint();
}

void Strip::clearDropMark()
{
    if (! dropHover)
        return;
    dropHover = false;
    dropAtEnd = false;
    dropIndicator = {};
    repaint();
}

void Strip::updateSuggestionDrop (juce::Point<int> position)
{
    const int index = insertionIndexAt (position);
    if (index >= cards.size())
    {
        // Passes the current rectangle so that it stays untouched.
        showDropMark (dropIndicator, true);
        return;
    }

    const auto card = cards[index]->getBounds();
    // A 2 px bar 10 px left of the card, clamped at 0: a card at x 5 gives a bar at 0.
    showDropMark ({ juce::jmax (card.getX(), kSuggestionMarkOffset) - kSuggestionMarkOffset, card.getY(), 2, card.getHeight() },
                  false);
}

bool Strip::isInterestedInDragSource (const SourceDetails& details)
{
    return StripEdits::isSuggestionDrag (details.description);
}

void Strip::itemDragEnter (const SourceDetails& details)
{
    updateSuggestionDrop (details.localPosition);
}

void Strip::itemDragMove (const SourceDetails& details)
{
    updateSuggestionDrop (details.localPosition);
}

void Strip::itemDragExit (const SourceDetails&)
{
    clearDropMark();
}

void Strip::itemDropped (const SourceDetails& details)
{
    const int index = insertionIndexAt (details.localPosition);
    // The index is taken before the mark is cleared; clearing does not move cards.
    clearDropMark();

    const auto chord = StripEdits::chordFromSuggestionDrag (details.description);
    if (! chord.has_value())
        return;

    // Clamped because the cards and the progression can differ in count.
    state.insertChord (juce::jlimit (0, (int) state.progression.size(), index), *chord);
}

//== Reordering ================================================================

void Strip::cardDragged (int from, juce::Point<int> centre, bool released)
{
    const Card* nearest = nullptr;
    juce::int64 nearestDistance = 0;
    for (int i = 0; i < cards.size(); ++i)
    {
        if (i == from)
            continue;
        const auto offset = cards[i]->getBounds().getCentre() - centre;
        // Squared distances in 64 bits cannot overflow for any int offsets.
        const auto distance = (juce::int64) offset.x * offset.x + (juce::int64) offset.y * offset.y;
        if (nearest == nullptr || distance < nearestDistance) // on a tie the earlier card wins
        {
            nearest = cards[i];
            nearestDistance = distance;
        }
    }
    // The dragged card goes after the nearest one when its centre is right of that card's centre.
    const bool after = nearest != nullptr && nearest->getBounds().getCentreX() < centre.x;

    if (! released)
    {
        juce::Rectangle<int> mark;
        if (nearest != nullptr)
        {
            const int x = after ? nearest->getRight() + kReorderMarkOffset : nearest->getX() - kReorderMarkOffset;
            // The 2 px mark is centred on x, clamped at 0 when x is under 2.
            mark = { x >= 2 ? x - 1 : 0, nearest->getY(), 2, nearest->getHeight() };
        }
        showDropMark (mark, false);
        return;
    }

    clearDropMark();

    // The card rose to the front for the drag: back below the connectors,
    // where a strip built afresh has it.
    if (auto* dragged = cards[from])
    {
        for (auto* child : getChildren())
        {
            if (child != dragged && dynamic_cast<ArrowConnector*> (child) != nullptr)
            {
                dragged->toBehind (child);
                break;
            }
        }
    }

    const int n = (int) state.progression.size();
    // With fewer than two chords or no other card there is no move, and resized puts the card
    // back.
    if (n < 2 || nearest == nullptr)
    {
        resized(); // the card snaps back
        return;
    }

    // Removing the card first shifts later indices down: from 1 to after index 3 gives 4, then 3.
    int target = juce::jlimit (0, n, nearest->getIndex() + (after ? 1 : 0));
    if (target > from)
        --target;

    // When nothing moves, resized puts the dragged card back in its slot.
    if (target == from || ! StripEdits::moveChord (state, from, target))
        resized();
}

//== Pop-ups ===================================================================

std::unique_ptr<Strip::NoteValuePopup> Strip::makeDurationPopup (int index, float beats)
{
    // The index and id go to StripEdits together; the SafePointer makes a choice do nothing once
    // the strip is gone.
    auto popup = std::make_unique<NoteValuePopup> (beats);
    const bool exists = index >= 0 && index < (int) state.progression.size();
    const auto id = exists ? state.progression[(size_t) index].id : juce::Uuid::null();

    popup->onChoose = [strip = juce::Component::SafePointer<Strip> (this), index, id] (float value)
    {
        if (strip != nullptr)
            StripEdits::setDuration (strip->state, index, id, value);
    };
    return popup;
}

std::unique_ptr<Strip::InsertChoicePopup> Strip::makeInsertPopup (int index)
{
    const bool exists = index >= 0 && index < (int) state.progression.size();
    const auto* chord = exists ? &state.progression[(size_t) index] : nullptr;
    const bool canDuplicate = chord != nullptr && ! chord->isRest();
    const auto id = chord != nullptr ? chord->id : juce::Uuid::null();

    // Duplicating is offered only for a chord that is not a rest; any choice other than 1 inserts
    // a rest.
    auto popup = std::make_unique<InsertChoicePopup> (canDuplicate ? chord->display : juce::String(), canDuplicate);
    popup->onChoice = [strip = juce::Component::SafePointer<Strip> (this), index, id] (int choice)
    {
        if (strip == nullptr)
            return;
        if (choice == 1)
            StripEdits::duplicateAfter (strip->state, index, id);
        else
            StripEdits::insertRestAfter (strip->state, index, id);
    };
    return popup;
}

std::unique_ptr<KeyChangePopup> Strip::makeKeyChangePopup (const juce::String& afterChordId, const KeyInfo& currentKey)
{
    auto popup = std::make_unique<KeyChangePopup> (currentKey, false);
    popup->onKeySelected = [strip = juce::Component::SafePointer<Strip> (this), afterChordId] (const KeyInfo& key)
    {
        if (strip != nullptr)
            StripEdits::applyKeyChange (strip->state, afterChordId, key);
    };
    return popup;
}

void Strip::showDurationPopup (int index, float beats, juce::Component& anchor)
{
    showScaledCallOut (makeDurationPopup (index, beats), anchor, CallOutAnchor::wholeBounds);
}

void Strip::showInsertPopup (int index, juce::Component& anchor)
{
    showScaledCallOut (makeInsertPopup (index), anchor, CallOutAnchor::wholeBounds);
}

void Strip::showKeyChangePopup (const juce::String& afterChordId, const KeyInfo& currentKey, juce::Component* anchor)
{
    // Without an anchor the strip itself anchors the call-out.
    showScaledCallOut (makeKeyChangePopup (afterChordId, currentKey), anchor != nullptr ? *anchor : *this,
                       CallOutAnchor::bottomEdge);
}

} // namespace sorvane
