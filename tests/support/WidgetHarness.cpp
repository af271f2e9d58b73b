/*
 * Drives widgets in tests without a window. It pumps the framework's message queue on the calling
 * thread, paints components into cleared software images, runs timer callbacks by hand and counts
 * pixels that differ between two images. ChangeRecorder registers itself with its broadcaster when
 * built and unregisters when destroyed. Change callbacks only reach it while messages are pumped,
 * so deliver pumps first and then hands back what arrived. MouseDriver keeps the last press's
 * position, time, buttons and click count, so that the drag, up and double-click events it builds
 * carry that press.
 */
#include "WidgetHarness.h"

namespace juce
{
    // The framework's own step of its message loop on Linux (the loop itself is only offered
    // with modal loops, which are off): dispatches one pending message, false when none waits.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

void WidgetHarness::pumpMessages()
{
    // The loop stops at the first empty queue or after 10000 dispatches, so a message that keeps
    // posting new messages cannot hold the pump forever.
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

juce::Image WidgetHarness::paint (juce::Component& component)
{
    // jmax keeps a zero-sized component from asking for an empty image: a 0×20 component paints
    // into a cleared 1×20 image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()),
                       juce::jmax (1, component.getHeight()), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Passing true ignores the component's own alpha level, so a faded component still paints at
    // full opacity.
    component.paintEntireComponent (g, true);
    return image;
}

bool WidgetHarness::fireTimer (juce::Timer& timer)
{
    if (! timer.isTimerRunning())
        return false;

    // The callback runs on the calling thread. The timer is left running, so a test can fire it
    // again.
    timer.timerCallback();
    return true;
}

int WidgetHarness::countDifferences (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // When the sizes differ, the result is the larger pixel count and never less than 1: 10×10
    // against 10×12 gives 120, and 0×0 against 0×1 gives 1.
    if (a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight(), 1);

    int differences = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // The comparison is strict: with tolerance 2, a channel at 100 against 102 matches,
            // while 100 against 103 counts the pixel.
            const auto far = [tolerance] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v) > tolerance; };
            if (far (p.getAlpha(), q.getAlpha()) || far (p.getRed(), q.getRed())
                 || far (p.getGreen(), q.getGreen()) || far (p.getBlue(), q.getBlue()))
                ++differences;
        }

    return differences;
}

//==============================================================================
ChangeRecorder::ChangeRecorder (juce::ChangeBroadcaster& s, std::function<int()> read)
    : source (s), readCode (std::move (read))
{
    source.addChangeListener (this);
}

ChangeRecorder::~ChangeRecorder()
{
    source.removeChangeListener (this);
}

std::vector<int> ChangeRecorder::deliver()
{
    WidgetHarness::pumpMessages();
    // A moved-from vector is left valid but unspecified, so the clear below is needed to start the
    // next round empty.
    auto delivered = std::move (codes);
    codes.clear();
    return delivered;
}

void ChangeRecorder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The code is read when the callback runs, not when the change was sent. Changes sent before
    // one delivery may merge into a single callback and then leave one entry.
    codes.push_back (readCode ? readCode() : 0);
}

//==============================================================================
juce::MouseEvent MouseDriver::makeEvent (juce::Point<float> pos, juce::ModifierKeys mods, int clicks, bool dragged) const
{
    // The target component serves as both the event component and the originator, with the
    // desktop's main mouse source and the framework's default pressure, orientation, rotation and
    // tilt.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component,
                             juce::Time::getCurrentTime(), downPosition, downTime, clicks, dragged);
}

void MouseDriver::down (int x, int y, juce::ModifierKeys mods, int clicks)
{
    // The press state is saved before the handler runs, so events the handler may trigger already
    // see this press.
    downPosition = { (float) x, (float) y };
    downTime = juce::Time::getCurrentTime();
    buttons = mods;
    clickCount = clicks;

    component.mouseDown (makeEvent (downPosition, mods, clicks, false));
}

void MouseDriver::drag (int x, int y)
{
    // The drag reuses the buttons and click count of the last down and is always marked as
    // dragged.
    component.mouseDrag (makeEvent ({ (float) x, (float) y }, buttons, clickCount, true));
}

void MouseDriver::up (int x, int y)
{
    const juce::Point<float> pos ((float) x, (float) y);
    // As the framework does, the mouse-up event still carries the button that went up.
    const auto event = makeEvent (pos, buttons, clickCount, pos != downPosition);
    component.mouseUp (event);

    // The framework reports a double click after the mouse up of the second press.
    if (clickCount >= 2)
        component.mouseDoubleClick (event);

    // Only the mouse buttons are cleared; keyboard modifiers such as shift stay for later events.
    buttons = buttons.withoutMouseButtons();
}

void MouseDriver::click (int x, int y, juce::ModifierKeys mods)
{
    down (x, y, mods);
    up (x, y);
}

void MouseDriver::doubleClick (int x, int y)
{
    click (x, y);
    // The first click has a count of 1. This second press has a count of 2, so its up also calls
    // mouseDoubleClick.
    down (x, y, juce::ModifierKeys::leftButtonModifier, 2);
    up (x, y);
}

void MouseDriver::wheel (float deltaY)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    // The wheel event sits at the origin with no buttons and a click count of 0.
    component.mouseWheelMove (makeEvent ({}, {}, 0, false), details);
}

void MouseDriver::enter (int x, int y)
{
    // Enter and exit carry no buttons, so a test can move the pointer without a press.
    component.mouseEnter (makeEvent ({ (float) x, (float) y }, {}, 0, false));
}

void MouseDriver::exit (int x, int y)
{
    component.mouseExit (makeEvent ({ (float) x, (float) y }, {}, 0, false));
}
