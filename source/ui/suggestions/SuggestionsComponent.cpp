// The suggestions panel's frame: header texts, the category and strength
// tabs with the view switch, the legend, the pivot view after a key change
// behind the last chord, and the refresh that decides all of it. The list,
// the cards and the chord-tone filter live in their own files.

#include "ui/suggestions/SuggestionsComponent.h"

#include "core/midi/ImportComputations.h"
#include "ui/look/TextWidth.h"
#include "ui/look/Theme.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{

namespace
{
// The working area sits inside these margins.
constexpr int kSideMargin = 28;
// The top margin takes 20 of the 24 vertical pixels that `resized` subtracts, so the working area
// stops 4 px above the panel's bottom edge.
constexpr int kTopMargin = 20;
constexpr int kVerticalMargins = 24;

constexpr int kHeaderHeight = 36;
constexpr int kGroupTabsWidth = 156;
constexpr int kGroupTabsHeight = 30;
constexpr int kGapAfterGroupTabs = 12;
constexpr int kTitlePadding = 14;
constexpr int kContextPadding = 6;
constexpr int kContextDrop = 8;          // the context texts sit lower than the title, near its baseline
constexpr int kGapBeforeChordTones = 10;
constexpr int kRowGap = 12;
constexpr int kTabRowHeight = 32;
constexpr int kTypeTabsWidth = 620;
constexpr int kStrengthTabsWidth = 300;
constexpr int kLegendWidth = 220;
constexpr int kListWidthBeforeLayout = 600; // a width to fill against before the panel has one

constexpr float kTabCorner = 8.0f;
constexpr float kSegmentCorner = 6.0f;
constexpr juce::uint32 kSegmentShadow = 0x143c2814; // both themes
constexpr int kSegmentShadowRadius = 2;

constexpr float kLegendDot = 8.0f;
constexpr int kLegendDotToText = 13;
constexpr int kLegendEntryGap = 25;      // from one entry's dot back to the previous entry's text end

// The separator that the pivot subtitle puts between the two key names. It is built once and then
// returned by reference on every call.
const juce::String& arrow()
{
    static const juce::String text (juce::CharPointer_UTF8 (" \xe2\x86\x92 "));
    return text;
}

// Measures the label's current text in its current font, rounded up. The header can then size each
// label to its text without clipping the last glyph.
int textWidth (const juce::Label& label)
{
    return roundedUpWidth (label.getFont(), label.getText());
}

// Two keys count as equal when their root and mode match; any other KeyInfo fields are ignored.
bool sameKey (const KeyInfo& a, const KeyInfo& b)
{
    return a.root == b.root && a.mode == b.mode;
}

/** Everything of a chord that the suggestions, the category tests, the key
    and the header read; voicings, durations and melody notes are not shown. */
bool sameShownChord (const Chord& a, const Chord& b)
{
    return a.id == b.id && a.inversion == b.inversion && a.root == b.root && a.quality == b.quality
        && a.display == b.display && a.type == b.type && a.numeral == b.numeral
        && a.bass == b.bass && a.upperRoot == b.upperRoot && a.upperQuality == b.upperQuality
        && a.extensions == b.extensions && a.pitchClasses == b.pitchClasses;
}

// Takes the chords by value and removes the rests with erase–remove. The caller's vector is never
// changed.
std::vector<Chord> withoutRests (std::vector<Chord> chords)
{
    chords.erase (std::remove_if (chords.begin(), chords.end(), [] (const Chord& c) { return c.isRest(); }), chords.end());
    return chords;
}
} // namespace

//==============================================================================
// One segment of a tab group.
class FilterSegment : public juce::Component
{
public:
    // The segment stores only its label. `selected` is set from outside by the group, and
    // `hovered` follows the pointer.
    explicit FilterSegment (juce::String text) : label (std::move (text)) {}
    ~FilterSegment() override = default;

    void mouseEnter (const juce::MouseEvent&) override
    {
        hovered = true;
        repaint();
    }

    void mouseExit (const juce::MouseEvent&) override
    {
        hovered = false;
        repaint();
    }

    // The click fires only if the release lands inside the segment, so pressing and dragging off
    // the segment cancels it.
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (getLocalBounds().contains (e.getPosition()) && onClick)
            onClick();
    }

    void paint (juce::Graphics& g) override
    {
        const auto bounds = getLocalBounds().toFloat();
        // Only the selected segment gets a raised, shadowed face. The others show the group's
        // fill, which `FilterTabGroup::paint` draws behind them.
        if (selected)
        {
            juce::Path shape;
            shape.addRoundedRectangle (bounds, kSegmentCorner);
            juce::DropShadow (juce::Colour (kSegmentShadow), kSegmentShadowRadius, { 0, 1 }).drawForPath (g, shape);
            g.setColour (Theme::raisedFill);
            g.fillPath (shape);
        }

        g.setColour (selected || hovered ? Theme::textPrimary : Theme::textSecondary);
        g.setFont (Theme::sans (14.0f, selected ? juce::Font::bold : juce::Font::plain));
        g.drawText (label, getLocalBounds(), juce::Justification::centred, true);
    }

    std::function<void()> onClick;
    juce::String label;
    bool selected = false;
    bool hovered = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterSegment)
};

//==============================================================================
SuggestionsComponent::FilterTabGroup::FilterTabGroup (std::initializer_list<std::pair<juce::String, juce::String>> labelsAndIds)
{
    // `segments` and `ids` are filled in step, so index i of one always belongs to index i of the
    // other. Every lookup by id depends on this.
    for (const auto& [label, id] : labelsAndIds)
    {
        auto* segment = segments.add (new FilterSegment (label));
        ids.add (id);
        // The init-capture copies the id string, because the initializer list's elements no longer
        // exist once the constructor returns.
        segment->onClick = [this, id = id] {
            // The group marks its own selection before it reports the change, so the new selection
            // shows even if the handler does nothing.
            selectId (id);
            if (onChange)
                onChange (id);
        };
        addAndMakeVisible (segment);
    }
}

SuggestionsComponent::FilterTabGroup::~FilterTabGroup() = default;

void SuggestionsComponent::FilterTabGroup::setSegmentVisible (const juce::String& id, bool visible)
{
    const int index = ids.indexOf (id);
    // An unknown id, or a segment already in the wanted state, changes nothing. This also avoids a
    // needless relayout.
    if (index < 0 || segments[index]->isVisible() == visible)
        return;

    segments[index]->setVisible (visible);
    // Laying out again spreads the full inner width over whichever segments are now visible.
    resized();
}

void SuggestionsComponent::FilterTabGroup::selectId (const juce::String& id)
{
    // Exactly the segments whose id matches become selected. An id no segment has leaves every
    // segment unselected.
    for (int i = 0; i < segments.size(); ++i)
    {
        segments[i]->selected = ids[i] == id;
        segments[i]->repaint();
    }
}

juce::Component* SuggestionsComponent::FilterTabGroup::getSegment (const juce::String& id) const
{
    // `indexOf` gives -1 for an unknown id, and `OwnedArray::operator[]` returns nullptr when the
    // index is out of range. Callers must therefore handle null, as the two checks below do.
    return segments[ids.indexOf (id)];
}

bool SuggestionsComponent::FilterTabGroup::isSelected (const juce::String& id) const
{
    const auto* segment = segments[ids.indexOf (id)];
    return segment != nullptr && segment->selected;
}

bool SuggestionsComponent::FilterTabGroup::isSegmentVisible (const juce::String& id) const
{
    const auto* segment = segments[ids.indexOf (id)];
    return segment != nullptr && segment->isVisible();
}

void SuggestionsComponent::FilterTabGroup::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (Theme::buttonFill);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, kTabCorner);
    g.setColour (Theme::border);
    // The stroke sits half a pixel in so the 1 px border lands on whole pixels. `jmax` keeps the
    // size from going negative in a group with no size.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), kTabCorner, 1.0f);
}

void SuggestionsComponent::FilterTabGroup::resized()
{
    // Two pixels of the group's own face show around the segments.
    constexpr int kInset = 2;
    const int innerWidth = juce::jmax (0, getWidth() - 2 * kInset);
    const int innerHeight = juce::jmax (0, getHeight() - 2 * kInset);

    int visibleCount = 0;
    for (auto* segment : segments)
        visibleCount += segment->isVisible() ? 1 : 0;
    // With no visible segment there is nothing to place, and the division below would divide by
    // zero.
    if (visibleCount == 0)
        return;

    // The pixels that do not divide evenly go one each to the first segments.
    const int base = innerWidth / visibleCount;
    // Example: the 620 px type tabs have 616 px inside. With 5 segments visible, base is 123 and
    // extra is 1, so the first segment is 124 px wide and the other four are 123.
    const int extra = innerWidth % visibleCount;
    int x = kInset, placed = 0;
    for (auto* segment : segments)
    {
        if (! segment->isVisible())
            continue;
        const int width = base + (placed < extra ? 1 : 0);
        segment->setBounds (x, kInset, width, innerHeight);
        x += width;
        ++placed;
    }
}

//==============================================================================
SuggestionsComponent::SuggestionsComponent (AppState& s,
                                            std::function<void (const Chord&)> previewCallback,
                                            std::function<void (const ChordSuggestion&)> editCallback)
    : state (s), onPreview (std::move (previewCallback)), onEdit (std::move (editCallback))
{
    // This registration is paired with the removal in the destructor. Every change the document
    // broadcasts reaches `changeListenerCallback`.
    state.addChangeListener (this);

    titleLabel.setText ("What could come next", juce::dontSendNotification);
    // A BorderSize is given as top, left, bottom, right. The subtitle gets 5 px on its left and
    // the suffix 5 px on its right, while the chord name gets no side padding, so it touches both
    // neighbours.
    subtitleLabel.setBorderSize ({ 1, 5, 1, 0 });
    chordLabel.setBorderSize ({ 1, 0, 1, 0 });
    suffixLabel.setBorderSize ({ 1, 0, 1, 5 });
    applyLabelLook();
    for (auto* label : { &titleLabel, &subtitleLabel, &chordLabel, &suffixLabel })
        addAndMakeVisible (label);

    chordTonesButton = std::make_unique<ChordTonesButton>();
    chordTonesButton->setTooltip ("Filter by Chord Tones");
    chordTonesButton->onClick = [this] { showChordTonesDialog(); };
    addAndMakeVisible (*chordTonesButton);

    typeTabs.reset (new FilterTabGroup ({ { "Diatonic", "diatonic" },
                                          { "Secondary", "secondary" },
                                          { "Modal", "modal" },
                                          { "Chromatic", "chromatic" },
                                          { "Tritone Sub", "tritone" },
                                          { "Deceptive", "deceptive" },
                                          { "Polychords", "polychord" },
                                          { "Pivot", "pivot" } }));
    typeTabs->onChange = [this] (const juce::String& id) { state.setFilter (id); };
    // The conditional categories start hidden. `refresh` shows each one only when it applies after
    // the chord being written.
    for (const auto* id : { "tritone", "deceptive", "polychord", "pivot" })
        typeTabs->setSegmentVisible (id, false);
    addAndMakeVisible (*typeTabs);

    strengthTabs.reset (new FilterTabGroup ({ { "Classic", "strong" }, { "Color", "medium" }, { "Explore", "distant" } }));
    strengthTabs->onChange = [this] (const juce::String& id) { state.setFilter (id); };
    addAndMakeVisible (*strengthTabs);

    groupTabs.reset (new FilterTabGroup ({ { "Type", "type" }, { "Strength", "strength" } }));
    groupTabs->onChange = [this] (const juce::String& id) { switchView (id); };
    addAndMakeVisible (*groupTabs);

    list = std::make_unique<List>();
    viewport = std::make_unique<juce::Viewport>();
    viewport->setViewedComponent (list.get(), false);
    viewport->setScrollBarsShown (true, false, true, false);
    addAndMakeVisible (*viewport);

    // `shown` is still empty, so this first call always runs a full refresh.
    changeListenerCallback (nullptr);
}

SuggestionsComponent::~SuggestionsComponent()
{
    state.removeChangeListener (this);
}

void SuggestionsComponent::applyLabelLook()
{
    titleLabel.setFont (Theme::serif (26.0f));
    titleLabel.setColour (juce::Label::textColourId, Theme::textPrimary);
    subtitleLabel.setFont (Theme::sans (13.0f));
    subtitleLabel.setColour (juce::Label::textColourId, Theme::textMuted);
    chordLabel.setFont (Theme::sans (13.0f));
    chordLabel.setColour (juce::Label::textColourId, Theme::textSecondary);
    suffixLabel.setFont (Theme::sans (13.0f));
    suffixLabel.setColour (juce::Label::textColourId, Theme::textSecondary);
}

void SuggestionsComponent::applyTheme()
{
    applyLabelLook();
    resized();
    // Clearing the snapshot forces the refresh below. Without it, an unchanged revision and theme
    // flag would make the callback skip the rebuild.
    shown.reset(); // fonts and colours of every card and header change
    changeListenerCallback (nullptr);
    repaint(); // the panel's own face too
}

void SuggestionsComponent::switchView (const juce::String& newViewMode)
{
    // Picking the view that is already shown keeps the current filter and posts nothing.
    if (state.viewMode == newViewMode)
        return;

    state.viewMode = newViewMode;
    // A view switch always starts on the first tab of the new group. The single change message
    // then drives the refresh.
    state.filter = newViewMode == "strength" ? "strong" : "diatonic";
    state.sendChangeMessage();
}

//==============================================================================
SuggestionsComponent::ShownInputs SuggestionsComponent::ShownInputs::of (const AppState& s)
{
    // A snapshot of every input that `refresh` reads, plus the theme flag and the document
    // revision. `matches` compares against it.
    return { s.progression, s.keyChanges, s.keyOverride, s.filter, s.viewMode, s.chordToneFilter, s.replaceIndex,
             Theme::darkMode, s.getRevision() };
}

bool SuggestionsComponent::ShownInputs::matches (const AppState& s) const
{
    // Held notes post without a new revision, several times a second.
    if (revision == s.getRevision() && darkMode == Theme::darkMode)
        return true;

    // Checks the cheap scalar fields and the list sizes first. Only when they all agree are the
    // keys and chords compared one by one.
    if (filter != s.filter || viewMode != s.viewMode || replaceIndex != s.replaceIndex || darkMode != Theme::darkMode
        || chordToneFilter != s.chordToneFilter || chords.size() != s.progression.size()
        || keyChanges.size() != s.keyChanges.size() || keyOverride.has_value() != s.keyOverride.has_value())
        return false;

    if (keyOverride.has_value() && ! sameKey (*keyOverride, *s.keyOverride))
        return false;

    // Key changes are compared in order, by anchor chord id and key. The same changes in a
    // different order count as a change.
    for (size_t i = 0; i < keyChanges.size(); ++i)
        if (keyChanges[i].afterChordId != s.keyChanges[i].afterChordId || ! sameKey (keyChanges[i].key, s.keyChanges[i].key))
            return false;

    for (size_t i = 0; i < chords.size(); ++i)
        if (! sameShownChord (chords[i], s.progression[i]))
            return false;

    return true;
}

void SuggestionsComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Nothing that is shown differs. Storing the new revision lets the next message take the fast
    // path in `matches` instead of comparing every chord again.
    if (shown.has_value() && shown->matches (state))
    {
        shown->revision = state.getRevision();
        return;
    }

    refresh();
    // Taken after the refresh, so a withdrawn category's fallback is part of
    // what was shown and the message it posts finds nothing new.
    shown = ShownInputs::of (state);
}

void SuggestionsComponent::refresh()
{
    const auto& progression = state.progression;
    const int n = (int) progression.size();

    // A key change placed behind the last chord offers the chords that lead into the new key.
    std::vector<MusicTheory::PivotCategory> pivots;
    KeyInfo pivotFrom, pivotTo;
    if (n > 0)
    {
        // The pivot view applies only when a key change is anchored after the very last chord.
        // Only the first such change is used.
        const auto lastId = progression.back().id.toString();
        for (const auto& change : state.keyChanges)
        {
            if (change.afterChordId != lastId)
                continue;
            // The key being left is the one in effect after the next-to-last chord. For a
            // one-chord progression the index is -1, the same argument used below when there are
            // no chords.
            pivotFrom = state.effectiveKeyAfterIndex (n - 2);
            pivotTo = change.key;
            pivots = MusicTheory::pivotCategories (pivotFrom, pivotTo);
            break;
        }
    }

    typeTabs->setSegmentVisible ("pivot", ! pivots.empty());
    // If the pivot tab disappears while it is selected, the filter falls back to the diatonic tab.
    if (pivots.empty() && state.filter == "pivot")
        state.setFilter ("diatonic");

    const bool pivotView = ! pivots.empty() && state.filter == "pivot";

    // Header texts. The suggestions follow the last chord before the end
    // (or the chord replaced): rests and placeholders are passed over.
    const auto& replace = state.replaceIndex;
    // A replace index outside the progression is treated as no replace at all.
    const bool validTarget = replace.has_value() && *replace >= 0 && *replace < n;
    const auto lastChordBefore = [&progression] (int end) -> const Chord*
    {
        for (int i = end - 1; i >= 0; --i)
            if (! progression[(size_t) i].isRest())
                return &progression[(size_t) i];
        return nullptr;
    };
    juce::String subtitle, chordText, suffix;
    // Example: replacing index 2 of [C, rest, G]. The search passes over the rest and finds C, so
    // the header reads "from " C " (replacing G)". With no chord before the target it reads
    // "replacing " followed by the target's name.
    if (validTarget)
    {
        const auto& target = progression[(size_t) *replace];
        const auto name = isPlaceholder (target) ? juce::String ("placeholder")
                        : target.isRest()        ? juce::String ("rest")
                                                 : target.display;
        if (const auto* before = lastChordBefore (*replace))
        {
            subtitle = "from ";
            chordText = before->display;
            suffix = " (replacing " + name + ")";
        }
        else
        {
            subtitle = "replacing ";
            suffix = name;
        }
    }
    else if (pivotView)
    {
        subtitle = pivotFrom.displayName() + arrow() + pivotTo.displayName();
    }
    else if (const auto* last = lastChordBefore (n))
    {
        subtitle = "from ";
        suffix = last->display;
    }
    else
    {
        subtitle = "add a chord to get started";
    }
    subtitleLabel.setText (subtitle, juce::dontSendNotification);
    chordLabel.setText (chordText, juce::dontSendNotification);
    suffixLabel.setText (suffix, juce::dontSendNotification);

    chordTonesButton->setActive (! state.chordToneFilter.isEmpty());

    // Which of the conditional categories apply after the chord being written
    // (with no chords, in the progression's own key).
    const auto key = state.effectiveKeyAfterIndex (n - 1);
    bool tritone = false, deceptive = false, polychord = false;
    if (validTarget)
    {
        const int r = *replace;
        // The slice includes the target: for r = 2 it holds three chords. Tritone and polychord
        // availability are judged as if the target were the last chord.
        const std::vector<Chord> throughTarget (progression.begin(), progression.begin() + r + 1);
        const auto targetKey = state.effectiveKeyAfterIndex (r);
        tritone = MusicTheory::tritoneCategoryAvailable (throughTarget, targetKey);
        polychord = MusicTheory::polychordCategoryAvailable (throughTarget, targetKey);

        // The deceptive test looks only at the chords before the target, with rests removed, in
        // the key in effect just before it. With no chord there, the category is unavailable.
        const auto beforeTarget = withoutRests ({ progression.begin(), progression.begin() + r });
        deceptive = ! beforeTarget.empty()
                 && MusicTheory::deceptiveCategoryAvailable (beforeTarget, state.effectiveKeyAfterIndex (r - 1));
    }
    else
    {
        tritone = MusicTheory::tritoneCategoryAvailable (progression, key);
        deceptive = MusicTheory::deceptiveCategoryAvailable (progression, key);
        polychord = MusicTheory::polychordCategoryAvailable (progression, key);
    }

    typeTabs->setSegmentVisible ("tritone", tritone);
    typeTabs->setSegmentVisible ("deceptive", deceptive);
    typeTabs->setSegmentVisible ("polychord", polychord);

    // Each withdrawn category that is currently selected falls back to the diatonic tab, the same
    // way the pivot tab did above.
    if (! tritone && state.filter == "tritone")
        state.setFilter ("diatonic");
    if (! deceptive && state.filter == "deceptive")
        state.setFilter ("diatonic");
    if (! polychord && state.filter == "polychord")
        state.setFilter ("diatonic");

    const bool strength = state.viewMode == "strength";
    typeTabs->setVisible (! strength);
    strengthTabs->setVisible (strength);
    (strength ? strengthTabs : typeTabs)->selectId (state.filter);
    groupTabs->selectId (state.viewMode);

    // The legend's old area is kept so that, after the relayout, both the old and the new place
    // can be repainted.
    const auto legendBefore = legendArea;
    resized();

    const int viewportWidth = viewport->getWidth();
    // The list needs a width before it is filled. Before the first layout the viewport is 0 px
    // wide, so 600 stands in. The height of 1 is only a starting value.
    list->setBounds (list->getX(), list->getY(), viewportWidth < 1 ? kListWidthBeforeLayout : viewportWidth, 1);

    if (pivotView)
    {
        list->clear();
        // Outside replace mode (see the card's commit), a pivot card appends its chord to the end
        // of the progression instead of taking the normal commit.
        const auto appendChord = [&document = state] (const Chord& chord) { document.addChord (chord); };
        for (const auto& category : pivots)
            if (! category.items.empty())
                list->addSection (state, category.title, category.items, onPreview, onEdit, appendChord);
        // Sections are added one at a time, so the list lays itself out once after the last one.
        list->resized();
    }
    else
    {
        list->rebuild (state, onPreview, onEdit);
    }
    ++rebuilds;

    // The list and the chord-tone button change; labels and tabs repaint
    // themselves as they change or move. The panel's own face changes only
    // where the legend moved: repainting all of it would repaint the header too.
    viewport->repaint();
    chordTonesButton->repaint();
    // The panel's own face changes only where the legend was or now is. Repainting just those two
    // rectangles leaves the header alone.
    if (legendArea != legendBefore)
    {
        repaint (legendBefore);
        repaint (legendArea);
    }
}

//==============================================================================
void SuggestionsComponent::resized()
{
    // Both sizes are clamped at zero, so a panel smaller than its margins gets an empty area
    // instead of a negative one.
    const int w = juce::jmax (0, getWidth() - 2 * kSideMargin);
    const int h = juce::jmax (0, getHeight() - kVerticalMargins);
    juce::Rectangle<int> area (kSideMargin, kTopMargin, w, h);

    const int headerHeight = juce::jmin (h, kHeaderHeight);
    auto row = area.removeFromTop (headerHeight);

    const auto groupSlice = row.removeFromRight (juce::jmin (w, kGroupTabsWidth));
    // The group tabs keep their 156 px width and are centred in their slice. In a panel narrower
    // than that, the offset goes negative: a 100 px slice puts them 28 px to its left.
    groupTabs->setBounds (groupSlice.getX() + (groupSlice.getWidth() - kGroupTabsWidth) / 2,
                          kTopMargin + (headerHeight - kGroupTabsHeight) / 2, kGroupTabsWidth, kGroupTabsHeight);
    row.removeFromRight (juce::jmin (row.getWidth(), kGapAfterGroupTabs));

    // The title takes its text width plus padding, but never more than what remains of the header
    // row.
    const int titleWidth = juce::jmin (row.getWidth(), textWidth (titleLabel) + kTitlePadding);
    titleLabel.setBounds (kSideMargin, kTopMargin, titleWidth, headerHeight);
    row.removeFromLeft (titleWidth);

    // The context texts follow the title and each other; an empty one takes no room.
    for (auto* label : { &subtitleLabel, &chordLabel, &suffixLabel })
    {
        if (label->getText().isEmpty())
        {
            label->setBounds ({});
            continue;
        }
        const int width = juce::jmin (row.getWidth(), textWidth (*label) + kContextPadding);
        // The context labels start 8 px lower than the title and are 8 px shorter, so their
        // bottoms line up with the title's.
        label->setBounds (row.getX(), row.getY() + kContextDrop, width, juce::jmax (0, headerHeight - kContextDrop));
        row.removeFromLeft (width);
    }

    row.removeFromLeft (juce::jmin (row.getWidth(), kGapBeforeChordTones));
    const auto buttonSlice = row.removeFromLeft (juce::jmin (row.getWidth(), kChordTonesButtonWidth));
    // The chord-tones button has a fixed size and is centred in the slice left after the context
    // texts. It follows those texts instead of sitting in a fixed place.
    chordTonesButton->setBounds (buttonSlice.getX() + (buttonSlice.getWidth() - kChordTonesButtonWidth) / 2,
                                 kTopMargin + (headerHeight - kChordTonesButtonHeight) / 2,
                                 kChordTonesButtonWidth, kChordTonesButtonHeight);

    area.removeFromTop (juce::jmin (area.getHeight(), kRowGap));
    const auto tabRow = area.removeFromTop (juce::jmin (area.getHeight(), kTabRowHeight));

    // The legend goes where the type tabs would cover it.
    const int legendWidth = juce::jmin (w, kLegendWidth);
    // Example: the legend (220 px) shows in the type view only when w is at least 840, so it never
    // overlaps the 620 px type tabs. In the strength view the area is empty.
    legendArea = state.viewMode != "strength" && w - legendWidth >= kTypeTabsWidth
                   ? juce::Rectangle<int> (kSideMargin + w - legendWidth, tabRow.getY(), legendWidth, tabRow.getHeight())
                   : juce::Rectangle<int>();

    // The tab rows keep their widths even in a narrow panel.
    typeTabs->setBounds (kSideMargin, tabRow.getY(), kTypeTabsWidth, tabRow.getHeight());
    strengthTabs->setBounds (kSideMargin, tabRow.getY(), kStrengthTabsWidth, tabRow.getHeight());

    area.removeFromTop (juce::jmin (area.getHeight(), kRowGap));
    viewport->setBounds (kSideMargin, area.getY(), w, area.getHeight());

    // No width is kept for the vertical bar: it shows over the list's right margin.
    list->setBounds (list->getX(), list->getY(), w, list->getHeight());
}

void SuggestionsComponent::paint (juce::Graphics& g)
{
    // A 1 px border line runs across the top edge, above the panel's fill.
    g.fillAll (Theme::panelBackground);
    g.setColour (Theme::border);
    g.fillRect (0, 0, getWidth(), 1);

    if (legendArea.getWidth() >= 1 && legendArea.getHeight() >= 1)
        paintLegend (g);
}

void SuggestionsComponent::paintLegend (juce::Graphics& g) const
{
    struct Entry
    {
        const char* text;
        double score; // a score inside the entry's band
    };
    // Right to left: each entry ends where the next one's dot begins.
    static constexpr Entry entries[] { { "Explore", 0.0 }, { "Color", 0.6 }, { "Classic", 1.0 } };

    const auto font = Theme::sans (12.0f);
    g.setFont (font);

    int dotX = 0;
    bool first = true;
    for (const auto& entry : entries)
    {
        const int t = roundedUpWidth (font, entry.text);
        // Example: with the right edge at 1000 and "Explore" 40 px wide, its dot sits at 947 and
        // its text spans 960–1000. A 30 px "Color" then gets its dot at 892 and its text at
        // 905–935, leaving 12 px before the next dot.
        dotX = first ? legendArea.getRight() - t - kLegendDotToText : dotX - t - kLegendEntryGap;
        first = false;

        g.setColour (Item::bandColoursFor (entry.score).accent);
        g.fillEllipse ((float) dotX, (float) legendArea.getY() + ((float) legendArea.getHeight() - kLegendDot) / 2.0f,
                       kLegendDot, kLegendDot);
        g.setColour (Theme::textSecondary);
        // The text box is 2 px wider than the measured width, so rounding cannot cut off the last
        // letter.
        g.drawText (entry.text, dotX + kLegendDotToText, legendArea.getY(), t + 2, legendArea.getHeight(),
                    juce::Justification::centredLeft, true);
    }
}

} // namespace sorvane
