/*
 * Draws and edits an envelope: attack, decay and release are times and sustain a level, held as
 * floats and turned into a closed five-point path by updatePath(). A press picks one of three
 * handles; a drag turns horizontal pointer movement into a time and vertical movement into the
 * sustain level, always counted from the values at the press, and each change posts
 * valueRequested. A press on a handle posts grabbed, and releaseDelayMs after a release a timer
 * posts released. changeCode tells listeners which of the three a message is.
 */
#include "Envel.h"
#include "WidgetChangeCode.h"
#include "WidgetImage.h"
#include "WidgetScale.h"

namespace
{
    // Multiplied by scale in findHandle, so the grab area grows with the widget.
    constexpr float handleTolerance = 7.0f;   // design pixels around a handle
    // With unitSize 62/255, the sustain segment is about 48.6 design pixels wide.
    constexpr float sustainWidth = 200.0f;    // value units: the sustain segment never changes width
    // nearestStep rounds: 15 pixels give 10 steps, 4 pixels give 3 (2.67 rounded).
    constexpr float pixelsPerStep = 1.5f;     // pointer movement for one value unit

    const juce::Colour gridDotColour   { 0xffff0a0a };
    const juce::Colour curveFillColour { 0xff5f4405 };
    const juce::Colour curveLineColour { 0xffc9910e };

    // Rows of the grid: dotted every 4 pixels on the main lines, every 16 on the rows between.
    constexpr int gridLeft = 23, gridRight = 263;
    constexpr int gridLines[] = { 21, 37, 53, 69, 85 };
    constexpr int gridRows[]  = { 25, 29, 33, 41, 45, 49, 57, 61, 65, 73, 77, 81 };

    int nearestStep (int distance) noexcept
    {
        return juce::roundToInt ((float) distance / pixelsPerStep);
    }

    // Drops the fraction, for the read-out text and to keep the values whole.
    int truncated (float v) noexcept { return (int) v; }
}

Envel::Envel()
    : backgroundImage (WidgetImage::get (WidgetImage::envelopeBackground)),
      overlayImage (WidgetImage::get (WidgetImage::envelopeOverlay))
{
    setBufferedToImage (true);
    setDefaults();
    updatePath();
}

Envel::~Envel()
{
    stopTimer();
}

void Envel::setDefaults()
{
    originX = 24.0f;
    topY = 23.0f;
    curveHeight = 62.0f;
    // 255 value units span the 62-pixel height, so sustain 255 reaches the top; the times use the
    // same scale.
    unitSize = 62.0f / 255.0f;
    attack = decay = sustain = release = 30.0f;
    sustainMaximum = timeMaximum = 255;
}

float& Envel::valueOf (int stage) noexcept
{
    // Any stage other than 0, 1 or 2 selects release; setStage() filters to 0..3 first.
    switch (stage)
    {
        case 0:  return attack;
        case 1:  return decay;
        case 2:  return sustain;
        default: return release;
    }
}

void Envel::setEnvelope (int attackTime, int decayTime, int sustainLevel, int releaseTime)
{
    attack  = (float) attackTime;
    decay   = (float) decayTime;
    sustain = (float) sustainLevel;
    release = (float) releaseTime;
    updatePath();
    repaint();
}

void Envel::setStage (int stage, int value)
{
    if (stage >= 0 && stage <= 3)
        valueOf (stage) = (float) value;

    // The path is rebuilt and repainted even when the stage is out of range.
    updatePath();
    repaint();
}

void Envel::updatePath()
{
    // With the defaults of 30: x = 24, 31.29, 38.59, 87.22, 94.51 and y = 85, 23, 77.71, 77.71,
    // 85.
    const auto k = unitSize;
    const auto bottom = topY + curveHeight;

    pointX[0] = originX;
    pointX[1] = pointX[0] + k * attack;
    pointX[2] = pointX[1] + k * decay;
    pointX[3] = pointX[2] + k * sustainWidth;
    pointX[4] = pointX[3] + k * release;

    pointY[0] = bottom;
    pointY[1] = topY;
    pointY[2] = pointY[3] = bottom - k * sustain;
    pointY[4] = bottom;

    curve.clear();
    // The corners stay in design units for findHandle and getCorner; only the path is scaled.
    curve.startNewSubPath (pointX[0] * scale, pointY[0] * scale);
    for (int i = 1; i < 5; ++i)
        curve.lineTo (pointX[i] * scale, pointY[i] * scale);
    curve.closeSubPath();
}

juce::Point<float> Envel::getCorner (int n) const noexcept
{
    // Out-of-range corner numbers are clamped to 0..4.
    const auto i = juce::jlimit (0, 4, n);
    return { pointX[i], pointY[i] };
}

int Envel::findHandle (float x, float y) const
{
    const auto s = scale;
    const auto t = handleTolerance;

    auto inside = [&] (float left, float right, float top, float bottom)
    {
        // x and y are component pixels, compared with the scaled design corners by strict
        // inequalities.
        return x > left * s && x < right * s && y > top * s && y < bottom * s;
    };

    // The attack peak wins where it overlaps the others; the release end comes before the
    // sustain segment.
    if (inside (pointX[1] - t, pointX[1] + t, pointY[1] - t, pointY[1] + t))
        return attackPeak;

    if (inside (pointX[4] - t, pointX[4] + t, pointY[4] - t, pointY[4] + t))
        return releaseEnd;

    // The sustain area spans from the decay corner to the sustain end, plus the tolerance on every
    // side.
    if (inside (pointX[2] - t, pointX[3] + t, pointY[2] - t, pointY[2] + t))
        return sustainSegment;

    return noHandle;
}

void Envel::sendGrabbed()
{
    changeCode = WidgetChangeCode::grabbed;
    sendChangeMessage();
}

void Envel::sendReleased()
{
    changeCode = WidgetChangeCode::released;
    sendChangeMessage();
}

void Envel::timerCallback()
{
    stopTimer();
    sendReleased();
}

void Envel::resized()
{
    updatePath();
}

//==============================================================================
void Envel::mouseMove (const juce::MouseEvent& e)
{
    // The crosshair shows exactly where a press would grab a handle.
    setMouseCursor (findHandle (e.position.x, e.position.y) != noHandle ? juce::MouseCursor::CrosshairCursor
                                                                        : juce::MouseCursor::NormalCursor);
}

void Envel::mouseDown (const juce::MouseEvent& e)
{
    // Any press hides the read-out; a press off every handle only repaints to clear it.
    readOutShown = false;
    handle = findHandle ((float) e.x, (float) e.y);

    if (handle == noHandle)
    {
        repaint();
        return;
    }

    // The drag works from these start values, not from the previous step, so clamping at a limit
    // never drifts.
    startX = lastX = e.x;
    startY = lastY = e.y;
    startAttack = attack;
    startDecay = decay;
    startSustain = sustain;
    startRelease = release;

    // The read-out follows the pointer from the press to the release with the value held.
    readOut = handle == sustainSegment ? juce::String (truncated (decay)) + " , " + juce::String (truncated (sustain))
                                       : juce::String (truncated (handle == attackPeak ? attack : release));
    readOutShown = true;
    repaint();
    sendGrabbed();
}

void Envel::mouseDrag (const juce::MouseEvent& e)
{
    if (handle == noHandle)
        return;

    juce::String text (" ");
    bool changed = false;

    // Horizontal movement changes a time; for the sustain handle that time is decay.
    if (e.x != lastX)
    {
        lastX = e.x;
        // Start decay 30 with the pointer 15 pixels right gives 10 steps, so 40, clamped to
        // 0..timeMaximum.
        const auto steps = (float) nearestStep (e.x - startX);
        auto& time = handle == attackPeak ? attack : handle == sustainSegment ? decay : release;
        const auto start = handle == attackPeak ? startAttack : handle == sustainSegment ? startDecay : startRelease;
        const auto newTime = juce::jlimit (0.0f, (float) timeMaximum, start + steps);

        if (newTime != time)
        {
            time = newTime;
            text = juce::String (truncated (newTime));
            changed = true;
        }
    }

    if (e.y != lastY)
    {
        lastY = e.y;

        if (handle == sustainSegment)
        {
            // Measured as startY minus y, so that moving up raises the level.
            const auto steps = (float) nearestStep (startY - e.y);
            const auto newSustain = juce::jlimit (0.0f, (float) sustainMaximum, startSustain + steps);

            if (newSustain != sustain)
            {
                sustain = newSustain;
                text << " , " << truncated (newSustain);
                changed = true;
            }
        }
    }

    // Nothing is repainted or posted when the clamped values are unchanged, e.g. when dragging
    // past 255.
    if (! changed)
        return;

    // Keeps all four values whole numbers before the path is rebuilt.
    attack  = (float) truncated (attack);
    decay   = (float) truncated (decay);
    sustain = (float) truncated (sustain);
    release = (float) truncated (release);

    readOut = text;
    readOutShown = true;
    updatePath();
    repaint();

    changeCode = WidgetChangeCode::valueRequested;
    sendChangeMessage();
}

void Envel::mouseUp (const juce::MouseEvent&)
{
    if (readOutShown)
    {
        readOutShown = false;
        repaint();
    }

    handle = noHandle;
    // Started on every release; a new release restarts the countdown, and timerCallback stops the
    // timer, so released is posted once.
    startTimer (releaseDelayMs);
}

//==============================================================================
void Envel::paint (juce::Graphics& g)
{
    const auto s = scale;
    auto px = [s] (float designValue) { return WidgetScale::apply (designValue, s); };

    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, 0, 0, px (288.0f), px (107.0f),
                     0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());

    // The grid stays at design coordinates: single pixels do not scale.
    g.setColour (gridDotColour);
    // The grid uses fixed pixel positions whatever the scale.
    for (auto y : gridLines)
        for (int x = gridLeft; x <= gridRight; x += 4)
            g.fillRect (x, y, 1, 1);

    for (auto y : gridRows)
        for (int x = gridLeft; x <= gridRight; x += 16)
            g.fillRect (x, y, 1, 1);

    g.setColour (curveFillColour);
    g.fillPath (curve);
    g.setColour (curveLineColour);
    g.strokePath (curve, juce::PathStrokeType (1.1f));

    if (readOutShown)
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font ("Arial", 11.0f, juce::Font::plain));
        // The read-out follows the last pointer position, kept at least 15 pixels down so that it
        // stays inside the widget.
        g.drawText (readOut, lastX + 5, juce::jmax (lastY, 15), px (200.0f), px (20.0f),
                    juce::Justification::left, false);
    }

    if (overlayImage.isValid())
    {
        g.setColour (juce::Colours::white.withAlpha (0.2f));
        // The colour's alpha draws the overlay at 20 percent opacity from its fixed 218 x 73
        // source area.
        g.drawImage (overlayImage, px (21.0f), px (19.0f), px (254.0f), px (80.0f), 0, 0, 218, 73);
    }
}
