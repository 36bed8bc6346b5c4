// The toolbar's small widgets: the title, the undo and redo arrows, the dot
// of MIDI Listen, the SVG glyph buttons and the three-dot menu button.

#include "ui/toolbar/ToolbarComponent.h"

#include "ui/look/Theme.h"

#include <cmath>

namespace sorvane
{

namespace
{
//== Glyphs: black SVG texts, re-tinted when drawn ============================

// Four rounded corner brackets and a plus: "capture what is in the frame".
const char* const kCaptureSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
    R"(<g fill="none" stroke="#000000" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<path d="M9 3 L6.5 3 A3.5 3.5 0 0 0 3 6.5 L3 9"/>)"
    R"(<path d="M15 3 L17.5 3 A3.5 3.5 0 0 1 21 6.5 L21 9"/>)"
    R"(<path d="M9 21 L6.5 21 A3.5 3.5 0 0 1 3 17.5 L3 15"/>)"
    R"(<path d="M15 21 L17.5 21 A3.5 3.5 0 0 0 21 17.5 L21 15"/>)"
    R"(<path d="M12 8.25 L12 15.75 M8.25 12 L15.75 12"/>)"
    R"(</g></svg>)";

// Nine rings on a 3 x 3 grid, 18 units apart: a pattern of notes.
const char* const kPatternSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 56 56"><path fill="#000000" fill-rule="evenodd" d=")"
    R"(M18 10 A8 8 0 1 0 2 10 A8 8 0 1 0 18 10 Z M14.6 10 A4.6 4.6 0 1 0 5.4 10 A4.6 4.6 0 1 0 14.6 10 Z )"
    R"(M36 10 A8 8 0 1 0 20 10 A8 8 0 1 0 36 10 Z M32.6 10 A4.6 4.6 0 1 0 23.4 10 A4.6 4.6 0 1 0 32.6 10 Z )"
    R"(M54 10 A8 8 0 1 0 38 10 A8 8 0 1 0 54 10 Z M50.6 10 A4.6 4.6 0 1 0 41.4 10 A4.6 4.6 0 1 0 50.6 10 Z )"
    R"(M18 28 A8 8 0 1 0 2 28 A8 8 0 1 0 18 28 Z M14.6 28 A4.6 4.6 0 1 0 5.4 28 A4.6 4.6 0 1 0 14.6 28 Z )"
    R"(M36 28 A8 8 0 1 0 20 28 A8 8 0 1 0 36 28 Z M32.6 28 A4.6 4.6 0 1 0 23.4 28 A4.6 4.6 0 1 0 32.6 28 Z )"
    R"(M54 28 A8 8 0 1 0 38 28 A8 8 0 1 0 54 28 Z M50.6 28 A4.6 4.6 0 1 0 41.4 28 A4.6 4.6 0 1 0 50.6 28 Z )"
    R"(M18 46 A8 8 0 1 0 2 46 A8 8 0 1 0 18 46 Z M14.6 46 A4.6 4.6 0 1 0 5.4 46 A4.6 4.6 0 1 0 14.6 46 Z )"
    R"(M36 46 A8 8 0 1 0 20 46 A8 8 0 1 0 36 46 Z M32.6 46 A4.6 4.6 0 1 0 23.4 46 A4.6 4.6 0 1 0 32.6 46 Z )"
    R"(M54 46 A8 8 0 1 0 38 46 A8 8 0 1 0 54 46 Z M50.6 46 A4.6 4.6 0 1 0 41.4 46 A4.6 4.6 0 1 0 50.6 46 Z"/></svg>)";

// A piano keyboard: a rounded frame, four white keys parted by three bars,
// and a black key over each bar.
const char* const kKeyboardSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 314.043 314.043">)"
    R"(<path fill="#000000" fill-rule="evenodd" d="M37 57 L277 57 Q297 57 297 77 L297 237 Q297 257 277 257 L37 257 Q17 257 17 237 L17 77 Q17 57 37 57 Z M33 73 L281 73 L281 241 L33 241 Z"/>)"
    R"(<path fill="#000000" d="M81 73 L93 73 L93 241 L81 241 Z M151 73 L163 73 L163 241 L151 241 Z M221 73 L233 73 L233 241 L221 241 Z"/>)"
    R"(<path fill="#000000" d="M65 73 L109 73 L109 172 Q109 178 103 178 L71 178 Q65 178 65 172 Z M135 73 L179 73 L179 172 Q179 178 173 178 L141 178 Q135 178 135 172 Z M205 73 L249 73 L249 172 Q249 178 243 178 L211 178 Q205 178 205 172 Z"/>)"
    R"(</svg>)";

// Two interlocking chain links on the diagonal.
const char* const kLinkSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256"><g transform="rotate(-45 128 128)">)svg"
    R"(<path fill="#000000" fill-rule="evenodd" d="M52 96 L112 96 A32 32 0 0 1 112 160 L52 160 A32 32 0 0 1 52 96 Z M52 114 L112 114 A14 14 0 0 1 112 142 L52 142 A14 14 0 0 1 52 114 Z"/>)"
    R"(<path fill="#000000" fill-rule="evenodd" d="M144 96 L204 96 A32 32 0 0 1 204 160 L144 160 A32 32 0 0 1 144 96 Z M144 114 L204 114 A14 14 0 0 1 204 142 L144 142 A14 14 0 0 1 144 114 Z"/>)"
    R"(</g></svg>)";

// A speaker and three sound waves.
const char* const kSpeakerSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 75 75">)"
    R"(<path fill="#000000" stroke="#000000" stroke-width="5" stroke-linejoin="round" d="M39.389 13.769 L22.235 28.606 L6 28.606 L6 47.699 L21.989 47.699 L39.389 62.75 Z"/>)"
    R"(<g fill="none" stroke="#000000" stroke-width="5" stroke-linecap="round">)"
    R"(<path d="M48 27.6 A19.5 19.5 0 0 1 48 49"/>)"
    R"(<path d="M55.1 20.5 A30 30 0 0 1 55.1 56.1"/>)"
    R"(<path d="M61.6 14 A38.8 38.8 0 0 1 61.6 62.6"/>)"
    R"(</g></svg>)";

// Angles below follow the convention of juce::Path::addCentredArc: radians clockwise from twelve
// o'clock, which is why the arrowhead's end point further down uses sin for x and minus cos for y.
constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kArrowHalf = 4.5f;          // half the arrowhead's length and width
constexpr float kArrowHeadTurn = 0.5f;      // the head leans this far into the arc's turn (radians)
constexpr float kArrowRotation = 2.0f;      // the whole arrow turned so its gap lies to the side (radians)
constexpr float kArcGapTrim = 0.06f * kPi;  // the arc's start pulled back from the gap
constexpr float kArcStroke = 1.5f;
// Alpha of the muted text colour on a disabled arrow: 0x40 is 64 of 255, about a quarter opacity.
constexpr juce::uint8 kDisabledArrowAlpha = 0x40;

constexpr juce::uint32 kRecordRed = 0xffe70000;     // juce::Colours::red darkened by 0.1
constexpr juce::uint32 kRecordRedHalo = 0x26e70000; // the inactive dot's fill
// The record dot's diameter as a share of the button's smaller side; a 28 px high button gets a
// dot of 0.36 × 28 ≈ 10 px.
constexpr float kRecordDotFraction = 0.36f;
constexpr float kRecordDotOutline = 1.5f;

// Centre-to-centre spacing of 7 px on 5 px dots leaves a 2 px gap between the three kebab dots, 19
// px tall in all.
constexpr float kDotDiameter = 5.0f;
constexpr float kDotSpacing = 7.0f;

constexpr float kMutedOpacity = 0.4f;
constexpr juce::uint8 kStrikeAlpha = 0xd9;
constexpr float kStrikeInset = 0.06f;  // of the glyph square
constexpr float kStrikeThickness = 0.09f;
// Below a glyph of about 16.7 px, 0.09 of its side would be thinner than this, so the strike is
// held at 1.5 px.
constexpr float kMinStrikeThickness = 1.5f;

// A press that moved before release is a drag, not a click, so it does not fire onClick.
bool wasClick (const juce::MouseEvent& e)
{
    return ! e.mouseWasDraggedSinceMouseDown();
}

// Square glyphs and dots are sized from the shorter side so they fit buttons that are wider than
// tall, or the reverse.
float smallerSide (const juce::Component& c)
{
    return static_cast<float> (juce::jmin (c.getWidth(), c.getHeight()));
}
} // namespace

//== TitleLabel ===============================================================

void ToolbarComponent::TitleLabel::mouseUp (const juce::MouseEvent& e)
{
    if (wasClick (e) && onClick != nullptr)
        onClick();
}

//== IconButton ===============================================================

ToolbarComponent::IconButton::IconButton (bool redo) : isRedo (redo)
{
    // Focus is wanted so that keyPressed can take Return.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false); // as the arrows never showed a focus before
    // Ringed from the start: a greyed arrow is no Tab stop when the window
    // gives its controls their rings, and becomes one later.
    setHasFocusOutline (true);
}

// Only Return is taken; other keys return false and go on to the parent. A disabled arrow still
// consumes Return, doing nothing.
bool ToolbarComponent::IconButton::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::returnKey))
        return false;
    if (enabled && onClick != nullptr)
        onClick();
    return true;
}

// The hover flag feeds glyphColour(), so each change needs a repaint.
void ToolbarComponent::IconButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ToolbarComponent::IconButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ToolbarComponent::IconButton::mouseUp (const juce::MouseEvent& e)
{
    if (wasClick (e) && enabled && onClick != nullptr)
        onClick();
}

// A greyed arrow shows the plain cursor, signalling that a click does nothing.
juce::MouseCursor ToolbarComponent::IconButton::getMouseCursor()
{
    return enabled ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
}

// Three looks: disabled is faint muted, hovered is primary, otherwise secondary.
juce::Colour ToolbarComponent::IconButton::glyphColour() const
{
    if (! enabled)
        return Theme::textMuted.get().withAlpha (kDisabledArrowAlpha);
    return hovered ? Theme::textPrimary.get() : Theme::textSecondary.get();
}

void ToolbarComponent::IconButton::paint (juce::Graphics& g)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    const float r = kArcRadius;

    // Undo runs anticlockwise into its head at two o'clock; redo is its mirror image.
    const float from = isRedo ? kPi / 6.0f + kArcGapTrim : 11.0f * kPi / 6.0f - kArcGapTrim;
    const float to = isRedo ? 5.0f * kPi / 3.0f : kPi / 3.0f;

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, from, to, true);

    // The arc's last point, in the same angle convention as the arc itself, so the head sits on
    // the arc's end.
    const juce::Point<float> end { centre.x + r * std::sin (to), centre.y - r * std::cos (to) };
    // The head's direction is tilted kArrowHeadTurn off the angle at the end, to lean into the
    // turn of the arc.
    const float a = isRedo ? to - kArrowHeadTurn : to + kArrowHeadTurn;
    // For undo the tip, at end − v, points anticlockwise along the travel; for redo v is negated
    // so the tip points clockwise.
    const juce::Point<float> v = isRedo ? juce::Point<float> { -std::cos (a), -std::sin (a) }
                                        : juce::Point<float> { std::cos (a), std::sin (a) };
    // n is v turned a quarter turn; the base corners lie at ± n × 4.5 from a point 4.5 behind the
    // end, giving a head 9 px long and 9 px wide.
    const juce::Point<float> n { -v.y, v.x };

    juce::Path head;
    head.addTriangle (end - v * kArrowHalf, end + v * kArrowHalf + n * kArrowHalf, end + v * kArrowHalf - n * kArrowHalf);

    // Restores the graphics context after the rotation below, so the transform does not leak into
    // later painting.
    const juce::Graphics::ScopedSaveState saved (g);
    // Opposite rotations keep the two arrows mirror images of each other after the gap is turned
    // to the side.
    g.addTransform (juce::AffineTransform::rotation (isRedo ? kArrowRotation : -kArrowRotation, centre.x, centre.y));
    g.setColour (glyphColour());
    g.strokePath (arc, juce::PathStrokeType (kArcStroke, juce::PathStrokeType::curved));
    g.fillPath (head);
}

//== RecordButton =============================================================

void ToolbarComponent::RecordButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The look-and-feel draws the rounded background; only its colour changes with the active
    // state.
    const auto background = active ? juce::Colour (kRecordRed) : Theme::buttonFill.get();
    getLookAndFeel().drawButtonBackground (g, *this, background, highlighted, down);

    const float d = kRecordDotFraction * smallerSide (*this);
    const auto dot = juce::Rectangle<float> (d, d).withCentre (getLocalBounds().toFloat().getCentre());
    // Active: a solid white dot on the red fill, and nothing more is drawn.
    if (active)
    {
        g.setColour (juce::Colours::white);
        g.fillEllipse (dot);
        return;
    }
    // Inactive: a faint red disc with a full red outline over the neutral fill.
    g.setColour (juce::Colour (kRecordRedHalo));
    g.fillEllipse (dot);
    g.setColour (juce::Colour (kRecordRed));
    g.drawEllipse (dot, kRecordDotOutline);
}

//== Glyph buttons ============================================================

ToolbarComponent::GlyphButton::GlyphButton (const char* svg, float glyphInset, float glyphFactor)
    : icon (svg), inset (glyphInset), factor (glyphFactor)
{
}

// The glyph square is the smaller side minus the inset, scaled by the factor and clamped at zero;
// on a 28 px high button with inset 10 and factor 0.85 it is (28 − 10) × 0.85 = 15.3 px, centred.
juce::Rectangle<float> ToolbarComponent::GlyphButton::glyphArea() const
{
    const float s = juce::jmax (0.0f, (smallerSide (*this) - inset) * factor);
    return juce::Rectangle<float> (s, s).withCentre (getLocalBounds().toFloat().getCentre());
}

// The background comes from the button's colour id; the glyph goes through paintGlyph so
// VolumeButton can draw its muted form around it.
void ToolbarComponent::GlyphButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);
    paintGlyph (g);
}

void ToolbarComponent::GlyphButton::paintGlyph (juce::Graphics& g)
{
    // Painted into the centred square in whatever colour glyphColour() gives for this button.
    icon.paint (g, glyphArea(), glyphColour());
}

// Inset 8 and factor 1: a 28 px high button gives a 20 px capture frame.
ToolbarComponent::CaptureButton::CaptureButton() : GlyphButton (kCaptureSvg, 8.0f, 1.0f) {}

juce::Colour ToolbarComponent::CaptureButton::glyphColour() const
{
    return Theme::textSecondary;
}

// White while the button's mode is on, the secondary text colour while it is off.
juce::Colour ToolbarComponent::ActiveGlyphButton::glyphColour() const
{
    return active ? juce::Colours::white : Theme::textSecondary.get();
}

// Each glyph gets its own inset and scale so the three drawings, on different viewBoxes, come out
// at matching sizes.
ToolbarComponent::PatternButton::PatternButton() : ActiveGlyphButton (kPatternSvg, 10.0f, 0.85f) {}
ToolbarComponent::KbdTriggerButton::KbdTriggerButton() : ActiveGlyphButton (kKeyboardSvg, 10.0f, 0.9f) {}
ToolbarComponent::SyncButton::SyncButton() : ActiveGlyphButton (kLinkSvg, 10.0f, 0.85f) {}

ToolbarComponent::VolumeButton::VolumeButton() : GlyphButton (kSpeakerSvg, 10.0f, 0.85f) {}

juce::Colour ToolbarComponent::VolumeButton::glyphColour() const
{
    return Theme::textSecondary;
}

void ToolbarComponent::VolumeButton::paintGlyph (juce::Graphics& g)
{
    // Unmuted, the speaker is drawn as any other glyph.
    if (! muted)
    {
        GlyphButton::paintGlyph (g);
        return;
    }

    const auto area = glyphArea();
    // The layer fades the speaker as a whole, so overlapping strokes and fills blend once at 40%
    // instead of darkening where they overlap.
    g.beginTransparencyLayer (kMutedOpacity);
    GlyphButton::paintGlyph (g);
    g.endTransparencyLayer();

    // The strike's inset and thickness scale with the glyph square: at 15.3 px the inset is about
    // 0.92 px and the thickness max(1.38, 1.5) = 1.5 px.
    const float s = area.getWidth();
    const float inset = kStrikeInset * s;
    g.setColour (Theme::textSecondary.get().withAlpha (kStrikeAlpha));
    // The strike runs from bottom left to top right, drawn at full strength over the faded
    // speaker.
    g.drawLine (area.getX() + inset, area.getBottom() - inset, area.getRight() - inset, area.getY() + inset,
                juce::jmax (kStrikeThickness * s, kMinStrikeThickness));
}

// The same SVG text, made reachable through the class for code outside this file.
const char* const ToolbarComponent::VolumeButton::speakerSvg = kSpeakerSvg;

//== KebabButton ==============================================================

ToolbarComponent::KebabButton::KebabButton()
{
    // Focusable for Return, but a mouse click leaves focus where it was, as with the arrows.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

// Like the arrows' Return handling, without an enabled state: Return always fires when a callback
// is set.
bool ToolbarComponent::KebabButton::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::returnKey))
        return false;
    if (onClick != nullptr)
        onClick();
    return true;
}

// paint reads isMouseOver(), so entering and leaving only need a repaint.
void ToolbarComponent::KebabButton::mouseEnter (const juce::MouseEvent&) { repaint(); }
void ToolbarComponent::KebabButton::mouseExit (const juce::MouseEvent&) { repaint(); }

void ToolbarComponent::KebabButton::mouseUp (const juce::MouseEvent& e)
{
    if (wasClick (e) && onClick != nullptr)
        onClick();
}

juce::MouseCursor ToolbarComponent::KebabButton::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void ToolbarComponent::KebabButton::paint (juce::Graphics& g)
{
    g.setColour (isMouseOver() ? Theme::textPrimary : Theme::textSecondary);
    const auto cx = static_cast<float> (getWidth()) / 2.0f;
    const auto cy = static_cast<float> (getHeight()) / 2.0f;
    // Three dots stacked vertically at the centre, at −7, 0 and +7 px, drawn primary while
    // hovered.
    for (int i = -1; i <= 1; ++i)
        g.fillEllipse (juce::Rectangle<float> (kDotDiameter, kDotDiameter).withCentre ({ cx, cy + kDotSpacing * static_cast<float> (i) }));
}

} // namespace sorvane
