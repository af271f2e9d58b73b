/*
 * Draws the program display from a background picture and four text boxes laid out in design
 * pixels, each multiplied by the scale that setScale stores. The setters store the location, name
 * and category texts and repaint; setProgram does all of them with one repaint. mouseDown maps the
 * click's y to one of three bands, stores the matching code in changeCode and then broadcasts, so
 * the owner reads changeCode when the message arrives.
 */
#include "LCD_Comp.h"
#include "WidgetChangeCode.h"
#include "WidgetImage.h"
#include "WidgetScale.h"

namespace
{
    constexpr int lineLength = 12;

    // Click bands in design rows: the location band above 18, the name lines above 48, the
    // category band below 50; the rows between are the face's edge and take no click.
    constexpr float locationBandEnd = 18.0f, nameBandEnd = 48.0f, categoryBandStart = 50.0f;

    // A text box in design pixels; paint scales its position, size and font height alike.
    struct TextBox
    {
        float x, y, w, h;
        float fontHeight;
        bool bold;
        juce::Colour colour;
        juce::Justification justification;
    };

    const TextBox nameLine1Box { 12.0f, 20.0f, 108.0f, 12.0f, 15.0f, true,  juce::Colour (0xff000000), juce::Justification::centredLeft };
    const TextBox nameLine2Box { 12.0f, 35.0f, 108.0f, 12.0f, 15.0f, true,  juce::Colour (0xff000000), juce::Justification::centredLeft };
    const TextBox locationBox  { 16.0f,  5.0f, 104.0f, 14.0f, 14.0f, true,  juce::Colour (0xffffffff), juce::Justification::centredLeft };
    const TextBox categoryBox  {  4.0f, 50.0f, 108.0f, 13.0f, 13.0f, false, juce::Colour (0xffffffff), juce::Justification::centred };
}

LCD_Comp::LCD_Comp()
    : background (WidgetImage::get (WidgetImage::lcdBackground))
{
    setSize (designWidth, designHeight);
}

LCD_Comp::~LCD_Comp() = default;

juce::String LCD_Comp::makeLocationText (int bankIndex, int slotIndex)
{
    // Bank 2 and slot 9 give "C:010"; slots from 999 up give four or more digits, since padding
    // only lengthens.
    const auto letter = (juce::juce_wchar) ('A' + bankIndex);
    return juce::String::charToString (letter) + ":" + juce::String (slotIndex + 1).paddedLeft ('0', 3);
}

void LCD_Comp::keepName (const juce::String& text)
{
    fullName = text;
    nameLine1 = text.substring (0, lineLength);
    nameLine2 = text.substring (lineLength, 2 * lineLength);
}

void LCD_Comp::setLocation (int newBank, int newSlot)
{
    bank = newBank;
    slot = newSlot;
    locationText = makeLocationText (bank, slot);
    repaint();
}

void LCD_Comp::setNameText (const juce::String& text)
{
    keepName (text);
    repaint();
}

void LCD_Comp::setCategory (int newCategory, const juce::String& categoryName)
{
    category = newCategory;
    categoryText = categoryName;
    repaint();
}

void LCD_Comp::setProgram (int newBank, int newSlot, int newCategory, const juce::String& name,
                           const juce::String& categoryName)
{
    slot = newSlot;
    bank = newBank;
    category = newCategory;
    locationText = makeLocationText (bank, slot);
    keepName (name);
    categoryText = categoryName;
    repaint();
}

void LCD_Comp::setScale (int x, int y, float newScale)
{
    setBounds (x, y, WidgetScale::apply ((float) designWidth, newScale), WidgetScale::apply ((float) designHeight, newScale));
    scale = newScale;
    repaint();
}

void LCD_Comp::resized()
{
}

void LCD_Comp::mouseDown (const juce::MouseEvent& e)
{
    const auto y = (float) e.y;

    // The bands scale with the component. At scale 2, y below 36 is the location band, below 96
    // the name, above 100 the category, and 96 to 100 sends nothing and leaves changeCode as it
    // was.
    if (y < locationBandEnd * scale)
        changeCode = WidgetChangeCode::displayZone1;
    else if (y < nameBandEnd * scale)
        changeCode = WidgetChangeCode::displayZone2;
    else if (y > categoryBandStart * scale)
        changeCode = WidgetChangeCode::displayZone3;
    else
        return;

    // Delivery is asynchronous, so the owner reads changeCode after this method has returned.
    sendChangeMessage();
}

void LCD_Comp::paint (juce::Graphics& g)
{
    auto px = [this] (float designValue) { return WidgetScale::apply (designValue, scale); };

    // The white underneath keeps the face drawn when the background picture is missing.
    g.fillAll (juce::Colour (0xffffffff));

    if (background.isValid())
        g.drawImage (background, 0, 0, px ((float) designWidth), px ((float) designHeight),
                     0, 0, background.getWidth(), background.getHeight());

    auto draw = [&] (const TextBox& box, const juce::String& text)
    {
        g.setColour (box.colour);
        // While JuxLookAndFeel is the default, it answers the family name Arial with its embedded
        // face. Text too long for its box is cut with an ellipsis.
        g.setFont (juce::Font ("Arial", (float) px (box.fontHeight), box.bold ? juce::Font::bold : juce::Font::plain));
        g.drawText (text, px (box.x), px (box.y), px (box.w), px (box.h), box.justification, true);
    };

    draw (nameLine1Box, nameLine1);
    draw (nameLine2Box, nameLine2);
    draw (locationBox, locationText);
    draw (categoryBox, categoryText);
}
