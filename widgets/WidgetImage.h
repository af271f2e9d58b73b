#pragma once

#include <juce_graphics/juce_graphics.h>

/** How one embedded PNG image of the widget kit is built: its file in resources/, its size and
    how the widgets cut it into frames. The artwork generator draws from the same table, so a
    change of size here changes the drawing, the embedded file and the widgets together.
*/
struct WidgetImageRecipe
{
    const char* fileName;   ///< file in resources/, embedded as fileName with '.' turned into '_'
    int width, height;
    int frames;             ///< 1 for a whole image
    int frameWidth, frameHeight;
    int step;               ///< distance between frame origins, left to right
    bool hasAlpha;          ///< false for an opaque RGB picture
};

/** The plug-in's embedded images (the widget kit's, the panels' and the dialogs'): decoded once through the framework's image cache (keyed by the
    embedded data block), shared by every widget that draws them.
*/
namespace WidgetImage
{
    enum Id
    {
        knobStrip, steppedKnobStrip, valueField, dropDownArrow,
        filterModeSwitch, verticalSwitch, horizontalSwitch, plateSwitch,
        smallPushButton, tabButton, pinToggle, checkBoxOff, checkBoxOn,
        envelopeBackground, envelopeOverlay,
        gridRowSeparator, gridScrollTrack, gridScrollThumb,
        lcdBackground,
        checkButOn, checkButOff, checkButPressed,
        rateSliderBar, rateSliderPressed,
        whiteKeyUp, whiteKeyDown, blackKeyUp, blackKeyDown, keyShadowLeft, keyShadowRight,
        wheelStrip, octaveKeyboard,
        // The panels' own artwork: front panel with its end cheeks, tool bar, advanced panel,
        // keyboard strip with its wheel well and key shadow.
        frontPanelBackground, frontPanelLeftEdge, frontPanelRightEdge,
        toolBarBackground, advancedBackground,
        keyboardBackground, wheelWell, keyboardShadow,
        // The dialogs' pictures: the write dialog's box, the About panel's artwork, and the bank
        // manager's and library browser's panel.
        writeBackground, synthPicture, makerLogo, synthNameLogo, bankBackground,
        // The stepped knob of the eight-value selectors (wheel and pedal sources and
        // destinations, oscillator octaves): a dot for every value the program can hold.
        selectorKnobStrip,
        numImages
    };

    /** The row of the image table that builds image id. */
    const WidgetImageRecipe& recipe (Id id) noexcept;

    /** The embedded PNG data of an image, or nullptr (and size 0) when it is not embedded. */
    const void* data (Id id, int& size) noexcept;

    /** The decoded image (null when the data is missing). */
    juce::Image get (Id id);

    /** Frame n's source rectangle: n is taken into the strip's frame range first, and the
        rectangle is clipped to the image, since a few strips end a pixel before their last
        frame does. */
    juce::Rectangle<int> frameSource (Id id, int frame) noexcept;

    /** Frame n of the image drawn stretched into dest. */
    void drawFrame (juce::Graphics& g, Id id, const juce::Image& image, int frame,
                    juce::Rectangle<int> dest);
}
