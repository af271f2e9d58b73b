#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small program display: where the program lives (bank letter and three-digit number),
    its name on two lines of 12 characters and its category. A click reports which of the three
    bands was hit (changeCode 1 location, 2 name, 3 category); the owner decides what follows.
*/
class LCD_Comp : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    LCD_Comp();
    ~LCD_Comp() override;

    void setLocation (int bank, int slot);
    void setNameText (const juce::String& text);
    void setCategory (int category, const juce::String& categoryName);

    /** Everything at once, with one repaint. */
    void setProgram (int bank, int slot, int category, const juce::String& name, const juce::String& categoryName);

    /** Places the display at x, y (final pixels) with its design size times the scale. */
    void setScale (int x, int y, float newScale);

    /** The location text for a bank (0 = A) and a 0-based slot, such as A:001. */
    static juce::String makeLocationText (int bank, int slot);

    /** WidgetChangeCode of the last click: 1, 2 or 3; never reset. */
    int changeCode = 0;

    const juce::String& getFullName() const noexcept     { return fullName; }
    const juce::String& getLocationText() const noexcept { return locationText; }
    const juce::String& getNameLine1() const noexcept    { return nameLine1; }
    const juce::String& getNameLine2() const noexcept    { return nameLine2; }
    const juce::String& getCategoryText() const noexcept { return categoryText; }
    int getSlot() const noexcept                          { return slot; }
    int getBank() const noexcept                          { return bank; }
    int getCategory() const noexcept                      { return category; }
    float getScale() const noexcept                       { return scale; }

    static constexpr int designWidth = 123, designHeight = 68;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void keepName (const juce::String& text);

    float scale = 1.0f;
    juce::String fullName, locationText, nameLine1, nameLine2, categoryText;
    int slot = 0, bank = 0, category = 0;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LCD_Comp)
};
