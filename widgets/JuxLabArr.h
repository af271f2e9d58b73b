#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A row of short read-outs in equal columns, each a fixed prefix and a value. The row shows
    for 500 ms after each setValue() and then vanishes; while hidden it paints nothing, so the
    owner's background shows through. A click inside the row sends a plain change message.
*/
class JuxLabArr : public juce::Component,
                  public juce::ChangeBroadcaster,
                  public juce::Timer
{
public:
    JuxLabArr();
    ~JuxLabArr() override;

    /** Places the row under the touch surface at the given scale. The font height stays the
        one given to setup(). */
    void setScale (float newScale);

    /** Four empty columns drawn in the typeface at the font height (design pixels), in white. */
    void setup (const juce::String& typefaceName, float fontHeight);

    /** Sets a column's prefix. */
    void setPrefix (int index, const juce::String& prefix);

    /** Shows column `index` as its prefix and the value, and keeps the row visible for another
        500 ms. An index beyond the columns appends the text at the end; a negative one changes
        no text. */
    void setValue (int value, int index);

    /** Column 0 shows the text as it is, without the prefix; neither shows the row nor
        restarts its time. */
    void setText (const juce::String& text);

    /** Hides the row. */
    void timerCallback() override;

    bool isShown() const noexcept                   { return shown != 0; }
    int getItemCount() const noexcept               { return itemCount; }
    const juce::StringArray& getTexts() const noexcept { return texts; }
    float getScale() const noexcept                 { return scale; }

    /** How long the row stays visible after the last value. */
    static constexpr int showTimeMs = 500;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    int itemCount = 0;
    float fontHeight = 12.0f;
    juce::Colour textColour { 0xffffffff };
    juce::String typefaceName;
    juce::StringArray texts, prefixes;
    float scale = 1.0f;
    int shown = 0;
    int rowWidth = 0, rowHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuxLabArr)
};
