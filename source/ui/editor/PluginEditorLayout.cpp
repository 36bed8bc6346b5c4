// The editor's geometry: zoom, panel layout, the program's window, and MIDI
// files dragged onto the window.

#include "ui/editor/PluginEditor.h"

#include "ui/look/EmbeddedWindowLimits.h"
#include "ui/look/NativeWindowRounding.h"
#include "ui/look/Theme.h"

namespace sorvane
{
namespace
{
constexpr ColourPair kDropVeil { 0x8c22242e, 0x99ffffff };
constexpr ColourPair kDropOutline { 0xe692f271, 0xe65b3b99 };
constexpr float kDropInset = 8.0f;
constexpr float kDropCorner = 12.0f;
constexpr float kDropOutlineThickness = 3.0f;
constexpr float kDropTextHeight = 20.0f;
} // namespace

bool (*SorvaneAudioProcessorEditor::hostKeepsOpeningSizeAsSmallest) (juce::AudioProcessor::WrapperType) =
    [] (juce::AudioProcessor::WrapperType wrapper)
{
    return wrapper == juce::AudioProcessor::wrapperType_VST3 && juce::PluginHostType().isArdour();
};

bool SorvaneAudioProcessorEditor::isStandalone() const noexcept
{
    return ! processorRef.isPlugin();
}

juce::Point<int> SorvaneAudioProcessorEditor::smallestLogicalSize()
{
    const int column = EditorLayout::kSplitterHeight * 2 + progressionPanel.minimumHeightFor (true)
                       + EditorLayout::kMinSuggestionsHeight + EditorLayout::kMinPickerHeight;
    return { juce::jmax (toolbar.minimumWidth(), EditorLayout::kMinColumnWidth + SidebarComponent::kDefaultWidth),
             EditorLayout::kToolbarHeight + column };
}

juce::Rectangle<int> SorvaneAudioProcessorEditor::displayAreaOfWindow()
{
    if (displayArea != nullptr)
        return displayArea();

    // The program's window is sized before it shows; its wrapper then puts it
    // on the display its bounds lie on.
    auto* top = getTopLevelComponent();
    const bool programWindow = isStandalone() && dynamic_cast<juce::DocumentWindow*> (top) != nullptr;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (top->isOnDesktop() || programWindow)
    {
        if (const auto* display = displays.getDisplayForRect (top->getScreenBounds()))
            return display->userArea;
        return {};
    }

    // A plug-in's editor is sized before its host makes the window, which
    // opens on the display the pointer is on (where the musician asked for
    // it), else on the main one; once shown it is checked against its own.
    // No display known (no X server): the pointer is not asked for either.
    if (isStandalone() || displays.displays.isEmpty())
        return {};
    if (const auto* display = displays.getDisplayForPoint (juce::Desktop::getMousePosition()))
        return display->userArea;
    if (const auto* display = displays.getPrimaryDisplay())
        return display->userArea;
    return {};
}

juce::Rectangle<int> SorvaneAudioProcessorEditor::areaForEditor()
{
    auto area = displayAreaOfWindow();
    if (area.isEmpty())
        return {};

    // What the window adds around the editor: its border, for the program;
    // the host's bar and the window manager's frame, for the plug-in.
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent()))
    {
        const auto border = window->getContentComponentBorder();
        area = area.withTrimmedRight (border.getLeftAndRight()).withTrimmedBottom (border.getTopAndBottom());
    }
    else if (! isStandalone())
    {
        area = area.withTrimmedRight (EditorLayout::kHostFrameWidth).withTrimmedBottom (EditorLayout::kHostFrameHeight);
    }
    return area;
}

void SorvaneAudioProcessorEditor::setWindowSizeForZoom (juce::Point<int> keptLogicalSize)
{
    // A plug-in's size kept in the host's project is the one the musician
    // gave its window there: it opens so again, at the zoom it had. A new
    // instance fits the display.
    const bool keptSize = keptLogicalSize.x > 0 && keptLogicalSize.y > 0;
    const auto available = keptSize && ! isStandalone() ? juce::Rectangle<int>() : areaForEditor();
    if (! isStandalone() && getPeer() == nullptr)
        displayFittedBeforeShown = keptSize ? juce::Rectangle<int>() : available;
    const auto smallest = smallestLogicalSize();
    scale = EditorLayout::zoomThatFits (wantedScale, available, smallest, EditorLayout::kMinZoom);

    // The smallest window keeps every control reachable at any zoom.
    const auto zoomSize = EditorLayout::windowSizeFor (scale, available);
    const juce::Point<int> minSize { juce::roundToInt (smallest.x * scale), juce::roundToInt (smallest.y * scale) };
    const juce::Point<int> maxSize { juce::jmax (EditorLayout::kMaxWindowWidth, minSize.x, zoomSize.x),
                                     juce::jmax (EditorLayout::kMaxWindowHeight, minSize.y, zoomSize.y) };
    auto size = keptSize
                    ? EditorLayout::keptWindowSize (keptLogicalSize, scale, minSize, maxSize)
                    : zoomSize;

    // Until the window is on screen, such a host sees the smallest size.
    if (! isStandalone() && getPeer() == nullptr && hostKeepsOpeningSizeAsSmallest (processorRef.wrapperType))
    {
        sizeOnceShown = size;
        size = minSize;
    }

    const juce::Point<int> before { getWidth(), getHeight() };
    setSize (size.x, size.y);
    setResizeLimits (minSize.x, minSize.y, maxSize.x, maxSize.y);

    // A new zoom at the same window size still scales the content.
    if (juce::Point<int> { getWidth(), getHeight() } == before)
        resized();

    placeWindowInsideDisplay();
    tellHostTheSizeLimits();
}

void SorvaneAudioProcessorEditor::tellHostTheSizeLimits()
{
    // The program's window has its own frame, which JUCE gives the limits.
    if (isStandalone())
        return;
    auto* top = getTopLevelComponent();
    auto* peer = top->getPeer();
    const auto* limits = getConstrainer();
    if (peer == nullptr || limits == nullptr || dynamic_cast<juce::ResizableWindow*> (top) != nullptr)
        return;

    // In the host's window's pixels: the wrapper may scale the editor.
    const auto inWindow = [this, top] (int width, int height)
    {
        const auto area = top->getLocalArea (this, juce::Rectangle<float> ((float) width, (float) height));
        return juce::Point<int> { juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()) };
    };
    EmbeddedWindowLimits::set (*peer, inWindow (limits->getMinimumWidth(), limits->getMinimumHeight()),
                               inWindow (limits->getMaximumWidth(), limits->getMaximumHeight()));
}

void SorvaneAudioProcessorEditor::placeWindowInsideDisplay()
{
    if (! isStandalone())
        return;
    auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent());
    const auto area = window != nullptr ? displayAreaOfWindow() : juce::Rectangle<int>();
    if (! area.isEmpty() && ! area.contains (window->getBounds()))
        window->setBounds (window->getBounds().constrainedWithin (area));
}

void SorvaneAudioProcessorEditor::resized()
{
    if (adjustingWindow)
        return;

    const int logicalWidth = juce::roundToInt (getWidth() / scale);
    const int newLogicalHeight = juce::roundToInt (getHeight() / scale);

    // The first size ever given redistributes nothing; later height changes
    // are shared among the open panels, always from the same base, so that
    // a window made smaller and larger again returns to the same shares.
    if (logicalHeight > 0 && newLogicalHeight != logicalHeight)
    {
        if (shareBaseHeight <= 0)
        {
            shareBase = { progressionHeight, pickerHeight, pickerHeightSaved };
            shareBaseHeight = logicalHeight;
        }
        const auto shared = EditorLayout::shareHeightChange (shareBase, { suggestionsCollapsed, pickerCollapsed },
                                                             newLogicalHeight - shareBaseHeight);
        progressionHeight = shared.progression;
        pickerHeight = shared.picker;
        pickerHeightSaved = shared.pickerSaved;
    }
    logicalHeight = newLogicalHeight;

    content.setSize (logicalWidth, newLogicalHeight);
    content.setTransform (juce::AffineTransform::scale (scale));
    toolbar.uiScale = scale;
    toolbar.askedScale = wantedScale;

    layoutContent();

    // The tour follows the window: its outline finds the control again.
    if (tourOverlay != nullptr)
    {
        tourOverlay->setBounds (getLocalBounds());
        showTourStep (tourStepIndex);
    }

    // A plug-in wrapper sizing its window to the editor writes the window's
    // size hints afresh, without the limits.
    tellHostTheSizeLimits();
}

void SorvaneAudioProcessorEditor::layoutContent()
{
    // In a narrow window a wide sidebar gives way to the column, down to its
    // smallest width; it takes its width back when the window grows.
    const int sidebarWidth = sidebar.collapsed ? SidebarComponent::kCollapsedWidth
                                               : juce::jmax (SidebarComponent::kMinWidth,
                                                             juce::jmin (sidebar.expandedWidth,
                                                                         content.getWidth() - EditorLayout::kMinColumnWidth));
    const int minProgression = progressionPanel.minimumHeight();
    const auto placed = EditorLayout::place (content.getWidth(), content.getHeight(), sidebarWidth,
                                             { progressionHeight, pickerHeight, pickerHeightSaved },
                                             { suggestionsCollapsed, pickerCollapsed }, minProgression);

    toolbar.setBounds (placed.toolbar);
    sidebar.setBounds (placed.sidebar);
    progressionPanel.setBounds (placed.progression);
    suggestionsSplitter.setBounds (placed.suggestionsSplitter);
    chordPicker.setBounds (placed.picker);
    pickerSplitter.setBounds (placed.pickerSplitter);
    suggestionsPanel.setBounds (placed.suggestions);

    // While the suggestions panel is folded the strip and the picker fill
    // the column; their wanted heights stay for when it opens again. A strip
    // raised to the bar ruler's room keeps the height it had without it, to
    // return to once the meter goes.
    if (! suggestionsCollapsed)
    {
        const int shown = placed.progressionHeight;
        progressionHeight = juce::jmax (shown == minProgression ? juce::jmin (progressionHeight, shown) : shown,
                                        progressionPanel.minimumHeightFor (false));
        if (! pickerCollapsed)
            pickerHeight = placed.pickerHeight;
    }

    toastOverlay.setBounds (content.getLocalBounds());

    if (uiStateReady)
        storeInterfaceState();
}

//==============================================================================
void SorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (! isStandalone())
    {
        // JUCE's X11 window writes its size hints afresh when it makes the
        // image of its first paint, just before painting.
        if (auto* peer = getPeer(); peer != nullptr && peer != peerToldLimitsAtPaint)
        {
            peerToldLimitsAtPaint = peer;
            tellHostTheSizeLimits();

            // The host has shown its window at the smallest size: the editor
            // now asks for its own, outside the paint. A new instance whose
            // window opened on another display than the one it was fitted to
            // is fitted to its own.
            if (! sizeOnceShown.isOrigin() || ! displayFittedBeforeShown.isEmpty())
                juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SorvaneAudioProcessorEditor> (this)]
                {
                    if (safe == nullptr)
                        return;
                    const auto fitted = std::exchange (safe->displayFittedBeforeShown, juce::Rectangle<int>());
                    if (! fitted.isEmpty() && safe->areaForEditor() != fitted)
                    {
                        safe->sizeOnceShown = {};
                        safe->setWindowSizeForZoom();
                        return;
                    }
                    const auto size = std::exchange (safe->sizeOnceShown, juce::Point<int>());
                    if (! size.isOrigin())
                        safe->setSize (size.x, size.y);
                });
        }
        g.fillAll (Theme::panelBackground);
        return;
    }

    if (! windowStyled)
    {
        if (auto* peer = getTopLevelComponent()->getPeer())
        {
            windowStyled = true;
            NativeWindowRounding::apply (*peer);
        }
    }

    g.setColour (Theme::panelBackground);
    if (NativeWindowRounding::isAvailable())
        g.fillRoundedRectangle (getLocalBounds().toFloat(), NativeWindowRounding::kCornerRadius);
    else
        g.fillAll();
}

void SorvaneAudioProcessorEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();

    // A host's wrapper has just put the editor in a native window of its own.
    if (! isStandalone())
    {
        tellHostTheSizeLimits();
        return;
    }

    // The program's window only: until the editor sits in it, the next
    // hierarchy change tries again.
    if (! windowFrameAdjusted)
    {
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()))
            adjustStandaloneWindow (*window);
        return;
    }

    // Its wrapper gives the window its resizable border only after that, so
    // the window is fitted to the display once more when it first shows.
    if (! windowFittedOnScreen && getTopLevelComponent()->isOnDesktop())
    {
        windowFittedOnScreen = true;
        setWindowSizeForZoom();
    }
}

void SorvaneAudioProcessorEditor::adjustStandaloneWindow (juce::DocumentWindow& window)
{
    // The window may not have its size yet, so removing its title bar can
    // squeeze the content for a moment: the editor ignores sizes it passes
    // through meanwhile, which would otherwise reshare the panel heights.
    {
        const juce::ScopedValueSetter<bool> adjusting (adjustingWindow, true);

        // The toolbar is the title bar: the window's own goes, and the window
        // is sized to hold the content without it.
        window.setTitleBarHeight (0);

        // Now that the window's frame is known, the zoom and the size are
        // those that fit the display.
        setWindowSizeForZoom();
        if (auto* holder = window.getContentComponent(); holder != nullptr && holder != this)
            holder->setSize (getWidth(), getHeight());
        const auto contentSize = window.getContentComponent() != nullptr ? window.getContentComponent()->getBounds() : juce::Rectangle<int>();
        if (! contentSize.isEmpty())
        {
            const auto border = window.getContentComponentBorder();
            window.setBounds (window.getX(), window.getY(), contentSize.getWidth() + border.getLeftAndRight(),
                              contentSize.getHeight() + border.getTopAndBottom());
        }

        // Rounded corners need a transparent window, which X11 without a
        // compositor cannot show: elsewhere the window stays opaque and square.
        if (NativeWindowRounding::isAvailable())
        {
            window.setOpaque (false);
            window.setBackgroundColour (juce::Colours::transparentBlack);
        }
        else
        {
            window.setBackgroundColour (Theme::panelBackground);
        }
        window.repaint();

        if (window.isUsingNativeTitleBar())
            window.setUsingNativeTitleBar (false);
    }

    windowFrameAdjusted = true;
    resized();
    placeWindowInsideDisplay();
}

void SorvaneAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    if (! dragActive)
        return;

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (kDropVeil);
    g.fillRect (bounds);

    g.setColour (kDropOutline);
    g.drawRoundedRectangle (kDropInset, kDropInset, juce::jmax (bounds.getWidth() - 2 * kDropInset, 0.0f),
                            juce::jmax (bounds.getHeight() - 2 * kDropInset, 0.0f), kDropCorner, kDropOutlineThickness);

    g.setColour (Theme::overlayAccent);
    g.setFont (Theme::sans (kDropTextHeight, juce::Font::bold));
    g.drawText ("Drop MIDI to import", getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
bool SorvaneAudioProcessorEditor::isRecordingMidi()
{
    const auto& p = processorRef;
    return hostCapture.isRunning() || patternWorkflow.recorder().isRunning() || p.capturing.load()
           || p.syncCaptureArmed.load() || p.syncCaptureRecording.load();
}

bool SorvaneAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // While MIDI is being captured or recorded a file would cut across it.
    return ! isRecordingMidi() && ImportWorkflow::isInterestedInFileDrag (files);
}

void SorvaneAudioProcessorEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    dragActive = true;
    repaint();
}

void SorvaneAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    dragActive = false;
    repaint();
}

void SorvaneAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    dragActive = false;
    repaint();

    if (isRecordingMidi())
        return;

    if (const auto file = ImportWorkflow::firstMidiFileOf (files))
        importMidiFile (*file);
}

} // namespace sorvane
