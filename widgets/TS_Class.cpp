#include "TS_Class.h"
#include "WidgetScale.h"

namespace
{
    // Design rectangle of the pad on the front panel, and the dot area's size.
    constexpr float padX = 647.0f, padY = 234.0f, padW = 241.0f, padH = 172.0f;
    constexpr float designMargin = 20.0f;
    constexpr int axisMaximum = 127;
    constexpr float axisSteps = 128.0f;

    const juce::Colour dotColour { 0xff8d7d0e };

    int axisValue (float v) noexcept
    {
        return (int) juce::jlimit (0.0f, (float) axisMaximum, v);
    }
}

TS_Class::TS_Class()
    : xControl (std::make_unique<JuxCont>()),
      yControl (std::make_unique<JuxCont>())
{
    for (auto* control : { xControl.get(), yControl.get() })
    {
        control->setRange (0, axisMaximum);
        addChildComponent (control);
    }

    setSize (10, 10);
}

TS_Class::~TS_Class()
{
    stopTimer();
}

void TS_Class::setScale (float newScale)
{
    scale = newScale;
    shown = false;
    margin = designMargin * scale;
    width = padW * scale;
    height = padH * scale;
    setBounds (WidgetScale::apply (juce::Rectangle<float> (padX, padY, padW, padH), scale));
    updateDot();
    repaint();
}

void TS_Class::updateDot()
{
    dotX = (float) xValue * (width - margin) / axisSteps;
    dotY = (float) (axisMaximum - yValue) * (height - margin) / axisSteps;
}

void TS_Class::setXY (int x, int y)
{
    if (x >= 0) xValue = x;
    if (y >= 0) yValue = y;

    if (x < 0 && y < 0)
        return;

    // While the user holds the pad the dot stays until the release.
    if (! held)
        startTimer (showTimeMs);

    updateDot();
    repaint();
}

void TS_Class::timerCallback()
{
    shown = false;
    stopTimer();
    repaint();
}

//==============================================================================
void TS_Class::mouseDown (const juce::MouseEvent&)
{
    // An incoming value's timer must not hide the dot in the middle of the user's own gesture:
    // every drag of this press would then request nothing.
    stopTimer();

    shown = true;
    held = true;

    xControl->sendGrabbed();

    setMouseCursor (juce::MouseCursor::NoCursor);
}

void TS_Class::mouseDrag (const juce::MouseEvent& e)
{
    // Before setScale() the pad has no size to measure a position against.
    if (! shown || width <= 0.0f || height <= 0.0f)
        return;

    xControl->requestValue (axisValue ((float) e.x / (width / axisSteps)));
    yControl->requestValue (axisValue ((float) axisMaximum - (float) e.y / (height / axisSteps)));
}

void TS_Class::springBack (JuxCont& control, int& value)
{
    if (control.requestedValue == centreValue)
        return;

    control.requestValue (centreValue);
    value = centreValue;
    startTimer (showTimeMs);
    updateDot();
    repaint();
}

void TS_Class::mouseUp (const juce::MouseEvent&)
{
    held = false;

    if (shown)
    {
        springBack (*xControl, xValue);
        springBack (*yControl, yValue);
    }

    shown = false;

    // The X holder's last request (the centring one, or the last drag position) goes to the
    // owner before the release code takes its place: a coalesced message would carry only 66,
    // and the owner would never pass the X centre on.
    xControl->dispatchPendingMessages();

    xControl->sendReleased();
    repaint();

    setMouseCursor (juce::MouseCursor::NormalCursor);
}

//==============================================================================
void TS_Class::paint (juce::Graphics& g)
{
    if (! shown)
        return;

    const auto a = margin / 2.0f;

    g.setColour (dotColour);
    g.fillEllipse (dotX + a / 2.0f, dotY + a / 2.0f, a, a);

    g.drawLine (0.0f, dotY + a, dotX, dotY + a, 1.0f);
    g.drawLine (dotX + margin, dotY + a, width, dotY + a, 1.0f);
    g.drawLine (dotX + a, 0.0f, dotX + a, dotY, 1.0f);
    g.drawLine (dotX + a, dotY + margin, dotX + a, height, 1.0f);
}
