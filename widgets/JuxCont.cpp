/*
 * Shows one synthesizer control (a knob, switch, step button, value field or value box) by picking
 * a frame from a filmstrip image and drawing value text over it. The owner sets the kind and
 * range, then pushes committed values with setValue(), which moves the shown frame. The mouse
 * never changes the shown value itself: it stores a clamped requestedValue and a change code, then
 * broadcasts, and the owner commits the value. A knob press reports grabbed, and each mouse up
 * except on a value field is followed by a timed released report. Placement keeps an unscaled
 * design rectangle that setScale() scales.
 */
#include "JuxCont.h"
#include "WidgetChangeCode.h"
#include "WidgetScale.h"
#include <cmath>

namespace
{
    // Pairs a ControlKind with the filmstrip it draws from.
    struct KindImage { int kind; WidgetImage::Id strip; };

    // The strip each kind draws; kind 100 draws the field and the arrow instead.
    const KindImage kindImages[] = {
        { ControlKind::largeKnob,        WidgetImage::knobStrip },
        { ControlKind::smallKnob,        WidgetImage::knobStrip },
        { ControlKind::steppedKnob,      WidgetImage::steppedKnobStrip },
        { ControlKind::filterModeSwitch, WidgetImage::filterModeSwitch },
        { ControlKind::verticalSwitch,   WidgetImage::verticalSwitch },
        { ControlKind::horizontalSwitch, WidgetImage::horizontalSwitch },
        { ControlKind::plateSwitch,      WidgetImage::plateSwitch },
        { ControlKind::stepButton,       WidgetImage::smallPushButton },
    };

    // A linear search; a kind with no row, such as valueField or valueBox, gets null and loads no
    // strip.
    const KindImage* findKindImage (int kind) noexcept
    {
        for (const auto& k : kindImages)
            if (k.kind == kind)
                return &k;
        return nullptr;
    }

    // A stepped knob of eight values (the wheel, pedal and octave selectors, whose record values
    // run 0 to 7) has a dot for each value; the six-dot strip would have to show two values alike.
    bool isEightStepSelector (int kind, int minValue, int maxValue) noexcept
    {
        return kind == ControlKind::steppedKnob
            && maxValue - minValue + 1 == WidgetImage::recipe (WidgetImage::selectorKnobStrip).frames;
    }

    /** The nearest integer, ties to even. */
    int nearest (double a) noexcept
    {
        return (int) std::nearbyint (a);
    }

    const juce::Colour fieldTextColour { 0xfff59b58 };
    const juce::Colour plateColour     { 0xff191a1c };
    const juce::Colour boxOutline      { 0xff6d6d6d };
}

JuxCont::JuxCont() = default;

JuxCont::~JuxCont()
{
    // Stops any release report that is still pending.
    stopTimer();
}

//==============================================================================
void JuxCont::setup (int newIndex, const juce::String& newName, int newKind, int newTextKind)
{
    index = newIndex;
    name = newName;
    kind = newKind;
    textKind = newTextKind;
    // A new kind starts at frame 0 and value 0 without calling updateFrame; any text from an
    // earlier setValue is kept.
    frameIndex = 0;
    shownValue = 0;
    // Placed at the design rectangle already stored, at unscaled size; setScale places it again at
    // its scale.
    setBounds ((int) designRectangle.getX(), (int) designRectangle.getY(),
               (int) designRectangle.getWidth(), (int) designRectangle.getHeight());

    // Images from a previous kind are dropped first, so a kind without a strip draws none.
    stripImage = fieldImage = arrowImage = juce::Image();

    if (findKindImage (kind) != nullptr)
        stripImage = WidgetImage::get (stripId());

    if (kind == ControlKind::valueField)
    {
        fieldImage = WidgetImage::get (WidgetImage::valueField);
        arrowImage = WidgetImage::get (WidgetImage::dropDownArrow);
    }
}

void JuxCont::setRange (int newMin, int newMax)
{
    // The strip is reloaded only when the new range moves the control into or out of the
    // eight-step selector strip. frameIndex is not recomputed here.
    const auto previousStrip = stripId();
    minValue = newMin;
    maxValue = newMax;

    if (findKindImage (kind) != nullptr && stripId() != previousStrip)
        stripImage = WidgetImage::get (stripId());
}

// The eight-step test comes first, so a stepped knob with eight values uses the selector strip
// instead of its table row. Kinds without a row fall back to knobStrip, though setup loads no
// image for them.
WidgetImage::Id JuxCont::stripId() const noexcept
{
    if (isEightStepSelector (kind, minValue, maxValue))
        return WidgetImage::selectorKnobStrip;

    if (auto* k = findKindImage (kind))
        return k->strip;

    return WidgetImage::knobStrip;
}

void JuxCont::setDesignBounds (int x, int y, int w, int h)
{
    // The given y is moved up 16 pixels before it is stored: y 100 is kept as 84.
    setDesignBoundsAsGiven (x, y - 16, w, h);
}

void JuxCont::setDesignBoundsAsGiven (int x, int y, int w, int h)
{
    designRectangle = { (float) x, (float) y, (float) w, (float) h };
    // These keep the unscaled size, which paint converts with px().
    designWidth = w;
    designHeight = h;
    setBounds (x, y, w, h);
}

void JuxCont::setScale (float s)
{
    // Zero, negative, NaN and infinite scales are ignored; NaN fails the s > 0 test.
    if (! (s > 0.0f) || ! std::isfinite (s))
        return;

    scale = s;
    // The control is placed again from the stored design rectangle each time, so repeated scaling
    // does not compound.
    placeAt (designRectangle);
}

void JuxCont::placeAt (juce::Rectangle<float> r)
{
    setBounds (WidgetScale::apply (r, scale));
}

//==============================================================================
void JuxCont::setValue (int value, const juce::String& text)
{
    // The value is clamped to the range first. A value equal to the one shown returns early, which
    // leaves valueText as it was even if text differs.
    value = juce::jmax (juce::jmin (value, maxValue), minValue);

    if (value == shownValue)
        return;

    shownValue = value;
    updateFrame();
    valueText = text;
    repaint();
}

void JuxCont::updateFrame()
{
    // Position in the travel, 0 at the minimum and 320 at the maximum. A range of one value
    // stands at its end rather than dividing by zero.
    const auto range = maxValue - minValue;
    // For a range of 0 to 127 and value 64: f = 320 - 63 * 320 / 127 = 161.26, and a knob takes
    // 161.26 / 5.35 = 30.14, so frame 30. Value 127 gives 320 / 5.35 = 59.8, held to 59.
    const auto f = range > 0 ? 320.0 - (double) (maxValue - shownValue) * (320.0 / (double) range)
                             : 320.0;

    switch (kind)
    {
        case ControlKind::largeKnob:
        case ControlKind::smallKnob:
            frameIndex = nearest (juce::jmin (59.0, juce::jmax (0.0, f / 5.35)));
            break;

        // A general stepped knob of 0 to 5 at value 2 gives f 128, and 128 / 60.35 = 2.12, so
        // frame 2. The eight-step selector uses the offset from minValue directly.
        case ControlKind::steppedKnob:
            // A knob of 0 to 3 uses frames 1 to 4. Value 0 gives 1. Value 2 gives f 213.3, and
            // 213.3 / 120.35 + 1 = 2.77, so frame 3. Value 3 gives 3.66, so frame 4.
            if (maxValue == 3)
                frameIndex = nearest (juce::jmax (0.0, juce::jmin (3.0, f / 120.35)) + 1.0);
            else if (isEightStepSelector (kind, minValue, maxValue))
                frameIndex = shownValue - minValue;
            else
                frameIndex = nearest (juce::jmax (0.0, juce::jmin ((double) maxValue, f / 60.35)));
            break;

        case ControlKind::filterModeSwitch:
        case ControlKind::verticalSwitch:
        case ControlKind::horizontalSwitch:
        case ControlKind::plateSwitch:
        case ControlKind::stepButton:
        case ControlKind::valueBox:
            // For switches, step buttons and value boxes the value itself is the frame, so a
            // two-way switch shows frame 0 or 1.
            frameIndex = shownValue;
            break;

        default:
            // Other kinds, the value field included, keep frameIndex unchanged and skip the clamp
            // below.
            return;
    }

    // A range wider than the strip shows its last frame beyond the strip's end.
    if (findKindImage (kind) != nullptr)
        frameIndex = juce::jlimit (0, WidgetImage::recipe (stripId()).frames - 1, frameIndex);
}

void JuxCont::request (int value, int code)
{
    // requestedValue is stored even when no message follows. A request equal to the shown value,
    // as when dragging past a limit, sends nothing.
    requestedValue = juce::jmax (juce::jmin (value, maxValue), minValue);

    if (requestedValue == shownValue)
        return;

    changeCode = code;
    sendChangeMessage();
}

void JuxCont::requestValue (int value)  { request (value, WidgetChangeCode::valueRequested); }
void JuxCont::requestStep (int value)   { request (value, WidgetChangeCode::stepRequested); }

void JuxCont::requestToggle()
{
    // Any nonzero shown value asks for 0, and 0 asks for 1. Unlike request(), this always reports,
    // even if the owner already holds that value.
    requestedValue = shownValue == 0 ? 1 : 0;
    changeCode = WidgetChangeCode::toggleRequested;
    sendChangeMessage();
}

void JuxCont::sendGrabbed()
{
    changeCode = WidgetChangeCode::grabbed;
    sendChangeMessage();
}

void JuxCont::sendReleased()
{
    changeCode = WidgetChangeCode::released;
    sendChangeMessage();
}

//==============================================================================
void JuxCont::mouseDown (const juce::MouseEvent& e)
{
    dragStartX = e.x;
    dragStartY = e.y;
    // Each press starts unpressed; only the value field's top strip and step buttons set it.
    pressed = false;

    if (ControlKind::isKnob (kind))
    {
        // The drag counts from this value, and armed lets mouseDrag act only after a press that
        // began on a knob.
        dragStartValue = shownValue;
        armed = true;
        sendGrabbed();
    }
    else if (kind == ControlKind::valueField)
    {
        // Only a press within the top 18 pixels, the drawn field's height, can open the menu on
        // mouse up.
        pressed = e.y < 18;
    }
    else if (ControlKind::isSwitch (kind))
    {
        requestToggle();
    }
    else if (kind == ControlKind::stepButton)
    {
        // Steps up by one and wraps from maxValue back to minValue; pressed shows frame 1 until
        // mouse up.
        requestValue (shownValue == maxValue ? minValue : shownValue + 1);
        pressed = true;
        repaint();
    }
}

void JuxCont::mouseDrag (const juce::MouseEvent& e)
{
    if (! armed || ! ControlKind::isKnob (kind))
        return;

    // Right and up increase; a small range needs 15 pixels a step. Counted from the value shown
    // at the mouse down, so the pointer and the value stay tied together during the drag.
    const auto step = maxValue < 15 ? 15 : 1;
    // With maxValue 7, moving 32 pixels right and 10 up gives 32 / 15 - (-10) / 15 = 2 - 0 = 2
    // steps. Integer division truncates toward zero, so less than 15 pixels in one direction moves
    // nothing.
    requestValue (dragStartValue + (e.x - dragStartX) / step - (e.y - dragStartY) / step);
}

void JuxCont::mouseUp (const juce::MouseEvent& e)
{
    // The menu is asked for only when both the press and the release fall within the top 18
    // pixels.
    if (kind == ControlKind::valueField && pressed && e.y < 18)
    {
        changeCode = WidgetChangeCode::valueMenuRequested;
        sendChangeMessage();
    }
    else if (kind == ControlKind::stepButton)
    {
        pressed = false;
        repaint();
    }

    armed = false;
    pressed = false;

    // Knobs, switches and step buttons report released after releaseDelayMs. Starting the timer
    // again before it fires restarts the count, so quick clicks give a single release.
    if (kind != ControlKind::valueField)
        startTimer (releaseDelayMs);
}

void JuxCont::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Notches can arrive faster than change messages are delivered. The owner takes the step
    // still waiting first, so that this one counts from the value it committed instead of
    // asking for that same value again: every notch moves the control.
    dispatchPendingMessages();

    // An up notch raises the value by one and a down notch lowers it; a purely horizontal wheel
    // does nothing, and request() clamps at the limits.
    if (wheel.deltaY > 0.0f)
        requestStep (shownValue + 1);
    else if (wheel.deltaY < 0.0f)
        requestStep (shownValue - 1);
}

void JuxCont::timerCallback()
{
    // Stopping first makes the timer fire only once per mouse up.
    stopTimer();
    sendReleased();
}

//==============================================================================
int JuxCont::px (float designValue) const noexcept
{
    // Converts a design length into pixels at the current scale through WidgetScale.
    return WidgetScale::apply (designValue, scale);
}

juce::Font JuxCont::arial (float designHeight) const
{
    // Text heights are design sizes multiplied by scale, with no rounding.
    return juce::Font ("Arial", designHeight * scale, juce::Font::plain);
}

void JuxCont::drawText (juce::Graphics& g, const juce::String& text, float designTextHeight,
                        juce::Rectangle<int> area, juce::Justification justification, juce::Colour colour) const
{
    g.setColour (colour);
    g.setFont (arial (designTextHeight));
    g.drawText (text, area, justification, true);
}

void JuxCont::drawFrame (juce::Graphics& g, WidgetImage::Id id, int frame, juce::Rectangle<int> dest) const
{
    // Always draws from stripImage; the id is passed along to WidgetImage::drawFrame with it.
    WidgetImage::drawFrame (g, id, stripImage, frame, dest);
}

void JuxCont::paint (juce::Graphics& g)
{
    const auto w = (float) designWidth, h = (float) designHeight;
    const juce::Rectangle<int> whole (0, 0, px (w), px (h));
    // The left edge that centres a 50 design pixel switch: a design width of 80 gives (80 - 50) /
    // 2 = 15, then scaled by px. The integer division drops the half pixel for odd widths.
    const auto switchX = px ((float) ((designWidth - 50) / 2));

    switch (kind)
    {
        case ControlKind::largeKnob:
            drawFrame (g, WidgetImage::knobStrip, frameIndex, { 0, 0, px (66), px (66) });
            // The knob fills the control: the text sits on the bottom edge, inside the bounds,
            // or its lower half is clipped away; a pixel is left for the glyphs' overshoot.
            drawText (g, valueText, 11, { 0, px (30), px (w), px (h) - px (30) - 1 }, juce::Justification::centredBottom);
            break;

        case ControlKind::smallKnob:
            drawFrame (g, WidgetImage::knobStrip, frameIndex, { 0, 0, px (44), px (44) });
            drawText (g, valueText, 11, { 0, px (22), px (w), px (h) }, juce::Justification::centred);
            break;

        case ControlKind::steppedKnob:
            // Uses stripId(), so the eight-step selector strip is drawn at the same 60 pixel size.
            drawFrame (g, stripId(), frameIndex, { 0, 0, px (60), px (60) });
            break;

        case ControlKind::valueField:
            if (fieldImage.isValid())
                g.drawImage (fieldImage, 0, 0, px (200), px (18), 0, 0, fieldImage.getWidth(), fieldImage.getHeight());
            if (arrowImage.isValid())
                g.drawImage (arrowImage, px (w - 14), 0, px (14), px (18), 0, 0, arrowImage.getWidth(), arrowImage.getHeight());
            drawText (g, valueText, 13, { px (8), 0, px (w), px (h) }, juce::Justification::left, fieldTextColour);
            break;

        case ControlKind::filterModeSwitch:
        {
            drawFrame (g, WidgetImage::filterModeSwitch, frameIndex, { switchX, 0, px (50), px (25) });
            const auto line = [&] (const juce::String& text, float y)
            {
                drawText (g, text, 10, { 0, px (y), px (w), px (15) }, juce::Justification::centredTop);
            };

            // Only the controls at index 65 and 66 get captions; a filter mode switch at any other
            // index shows only the switch.
            if (index == 65)
            {
                // The second line ends at the control's bottom edge, where it would be cut.
                line (shownValue != 0 ? "HIGHPASS/" : "DUAL", 24);
                drawText (g, "LOWPASS", 10, { 0, px (34), px (w), px (h) - px (34) - 1 }, juce::Justification::centredBottom);
            }
            else if (index == 66)
            {
                line (valueText, 25);
            }
            break;
        }

        case ControlKind::verticalSwitch:
            drawFrame (g, WidgetImage::verticalSwitch, frameIndex, { 0, 0, px (25), px (50) });
            // The text sits at the top right when the switch is on and at the bottom right when it
            // is off.
            drawText (g, valueText, 10, whole,
                      shownValue != 0 ? juce::Justification::topRight : juce::Justification::bottomRight);
            break;

        case ControlKind::horizontalSwitch:
            drawFrame (g, WidgetImage::horizontalSwitch, frameIndex, { 0, 0, px (50), px (25) });
            drawText (g, valueText, 10, { 0, px (12), px (w), px (h) },
                      shownValue != 0 ? juce::Justification::right : juce::Justification::left);
            break;

        case ControlKind::plateSwitch:
            // The plate colour fills the whole control behind the centred switch.
            g.fillAll (plateColour);
            drawFrame (g, WidgetImage::plateSwitch, frameIndex, { switchX, 0, px (50), px (25) });
            drawText (g, valueText, 10, { 0, px (12), px (w), px (h) }, juce::Justification::centred);
            break;

        case ControlKind::stepButton:
            // The frame follows pressed, not the value; the value shows only as text.
            drawFrame (g, WidgetImage::smallPushButton, pressed ? 1 : 0, { 0, 0, px (60), px (16) });
            drawText (g, valueText, 11, whole, juce::Justification::centred);
            break;

        case ControlKind::valueBox:
            g.fillAll (juce::Colours::black);
            // The outline keeps to the design size: it is one pixel at every scale.
            g.setColour (boxOutline);
            g.drawRect (0, 0, designWidth, designHeight, 1);
            drawText (g, valueText, 11, whole, juce::Justification::centred);
            break;

        default:
            break;
    }
}
