/*
 * Shows a check box from three pictures and toggles it on each press. Before setup() the box
 * paints its own caption inside itself; setup() moves the caption out, so that the owner paints it
 * with paintCaption() in its own coordinates. setState() changes the picture without sending a
 * message.
 */
#include "Check_But.h"
#include "WidgetImage.h"

Check_But::Check_But()
    : onPicture (WidgetImage::get (WidgetImage::checkButOn)),
      offPicture (WidgetImage::get (WidgetImage::checkButOff)),
      pressedPicture (WidgetImage::get (WidgetImage::checkButPressed))
{
    setSize (30, 30);
}

Check_But::~Check_But() = default;

void Check_But::setup (const juce::String& captionText, float height)
{
    fontHeight = height;
    textColour = juce::Colour (0xffffffff);
    caption = captionText;
    captionInBox = false;
    // Also moves the box to 20, 200 at 100 x 15, replacing the constructor's 30 x 30.
    setBounds (20, 200, 100, 15);
}

void Check_But::setState (bool newState)
{
    on = newState;
    repaint();
}

void Check_But::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    // Toggling on the press sends the message before mouseUp, so listeners read the new state at
    // once.
    on = ! on;
    repaint();
    sendChangeMessage();
}

void Check_But::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

void Check_But::resized()
{
}

void Check_But::paint (juce::Graphics& g)
{
    if (captionInBox)
    {
        g.setColour (textColour);
        g.setFont (juce::Font ("Arial", fontHeight, juce::Font::plain));
        g.drawText (caption, 30, 0, 300, 15, juce::Justification::centredLeft, true);
    }

    // The pressed picture wins over the state until the release.
    const auto& picture = pressed ? pressedPicture : (on ? onPicture : offPicture);

    if (picture.isValid())
        g.drawImage (picture, 2, 2, 20, 11, 0, 0, picture.getWidth(), picture.getHeight());
}

void Check_But::paintCaption (juce::Graphics& g) const
{
    if (captionInBox)
        return;

    g.setColour (textColour);
    g.setFont (juce::Font ("Arial", fontHeight, juce::Font::plain));
    // The caption is placed 30 pixels right of the box's own position, so these are the owner's
    // coordinates.
    g.drawText (caption, getX() + 30, getY(), 300, 15, juce::Justification::centredLeft, true);
}
