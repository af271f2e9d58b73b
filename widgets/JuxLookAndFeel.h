#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The widget kit's look-and-feel. All text of the kit is drawn in "Arial"; the framework on
    Linux matches typeface names exactly and never resolves that name, so this look-and-feel
    answers "Arial" (and the default sans-serif name) with an embedded metric-compatible font,
    regular and bold. Text then lays out the same on every platform.

    The framework asks the default look-and-feel for typefaces, so the owner of the editor
    installs one with ScopedDefault for as long as the kit's components exist.
*/
class JuxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    JuxLookAndFeel();
    ~JuxLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    /** The embedded face that stands for "Arial" (bold or regular); null if not embedded. */
    static juce::Typeface::Ptr getArialTypeface (bool bold);

    /** Makes a JuxLookAndFeel the default for its lifetime (see below). */
    class ScopedDefault;

private:
    juce::Typeface::Ptr regular, bold;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuxLookAndFeel)
};

/** Makes a JuxLookAndFeel the default for its lifetime and restores the previous default
    afterwards; both times it empties the framework's typeface cache, so that no face looked
    up under the other look-and-feel survives. */
class JuxLookAndFeel::ScopedDefault
{
public:
    ScopedDefault();
    ~ScopedDefault();

    JuxLookAndFeel& get() noexcept { return lookAndFeel; }

private:
    JuxLookAndFeel lookAndFeel;
    juce::WeakReference<juce::LookAndFeel> previous;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopedDefault)
};
