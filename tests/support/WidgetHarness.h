#pragma once

// Test harness for the widget kit: paint a component into an image without a window, send it
// mouse events, record what its owner receives once the message loop has delivered the change
// messages, and drive its timers by hand.

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

namespace WidgetHarness
{
    /** Delivers every message waiting on this (the message) thread: change notifications,
        asynchronous updates, posted command messages. */
    void pumpMessages();

    /** The component painted with its children into an ARGB image of its own size. */
    juce::Image paint (juce::Component& component);

    /** Runs a timer's callback as the framework would when it fires; false (and nothing runs)
        when the timer is not running. */
    bool fireTimer (juce::Timer& timer);

    /** Counts the pixels that differ by more than tolerance in any channel. Images of different
        sizes differ everywhere. */
    int countDifferences (const juce::Image& a, const juce::Image& b, int tolerance = 0);
}

/** Listens to one broadcaster as its owner would, and records at each delivered callback the
    code that the owner would read then. */
class ChangeRecorder : private juce::ChangeListener
{
public:
    ChangeRecorder (juce::ChangeBroadcaster& source, std::function<int()> readCode = {});
    ~ChangeRecorder() override;

    std::vector<int> codes;       ///< one entry per callback (0 when there is no code to read)
    int callbacks() const noexcept { return (int) codes.size(); }
    void clear() { codes.clear(); }

    /** Delivers pending messages, then returns and forgets what arrived. */
    std::vector<int> deliver();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::ChangeBroadcaster& source;
    std::function<int()> readCode;
};

/** Sends mouse events straight to a component's handlers, in the component's coordinates. */
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& target) : component (target) {}

    void down (int x, int y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1);
    void drag (int x, int y);
    void up (int x, int y);
    void click (int x, int y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

    /** Two presses; as in the framework, mouseDoubleClick follows the second mouse up. */
    void doubleClick (int x, int y);
    void wheel (float deltaY);
    void enter (int x, int y);
    void exit (int x, int y);

private:
    juce::MouseEvent makeEvent (juce::Point<float> pos, juce::ModifierKeys mods, int clicks, bool dragged) const;

    juce::Component& component;
    juce::Point<float> downPosition;
    juce::ModifierKeys buttons;
    int clickCount = 1;
    juce::Time downTime;
};
