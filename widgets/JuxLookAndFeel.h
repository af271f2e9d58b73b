#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The widget kit's look-and-feel. All text of the kit is drawn in "Arial"; the framework on
    Linux matches typeface names exactly and never resolves that name, so this look-and-feel
    answers "Arial" (and the default sans-serif name) with an embedded metric-compatible font,
    regular and bold. Text then lays out the same on every platform.

    The framework asks the default look-and-feel for typefaces, so whoever shows the kit's
    components holds a SharedDefault for as long as they exist: the plug-in's editor does.
*/
class JuxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    JuxLookAndFeel();
    ~JuxLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    /** The embedded face that stands for "Arial" (bold or regular); null if not embedded. */
    static juce::Typeface::Ptr getArialTypeface (bool bold);

    /** A counted hold on the process-wide default (see below). */
    class SharedDefault;

private:
    juce::Typeface::Ptr regular, bold;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuxLookAndFeel)
};

/** A counted hold on one JuxLookAndFeel shared as the process-wide default.

    The default look-and-feel belongs to the whole process (one per copy of the framework), and
    several editors of the plug-in may be open at once and closed in any order. The first hold
    creates the shared look-and-feel and makes it the default; the last one restores the default
    that was there before (the framework's own if that one has gone meanwhile) and deletes it.
    If someone else made another default meanwhile, that one is left in place. Both times the
    framework's typeface cache is emptied, so that no face looked up under the other
    look-and-feel survives. Message thread only.
*/
class JuxLookAndFeel::SharedDefault
{
public:
    SharedDefault();
    ~SharedDefault();

    JuxLookAndFeel& get() const noexcept;

    /** How many holds exist now. */
    static int getHoldCount() noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedDefault)
};
