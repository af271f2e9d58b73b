#include "AboutPanel.h"
#include "WidgetImage.h"

const char* const AboutPanel::noticeText = "Stelvar is a trademark of Zarn. All rights reserved.";

AboutPanel::AboutPanel (const juce::String& version, int autoCloseMs)
    : synthPicture (WidgetImage::get (WidgetImage::synthPicture)),
      versionText (version),
      makerLogo (WidgetImage::get (WidgetImage::makerLogo)),
      synthNameLogo (WidgetImage::get (WidgetImage::synthNameLogo))
{
    if (autoCloseMs > 0)
    {
        timerRunning = true;
        startTimer (juce::jmax (1, autoCloseMs));
    }
}

AboutPanel::~AboutPanel()
{
    stopTimer();
}

void AboutPanel::close()
{
    if (timerRunning || isTimerRunning())
    {
        timerRunning = false;
        stopTimer();
    }

    setVisible (false);
    exitModalState (0);
}

void AboutPanel::mouseDown (const juce::MouseEvent&)
{
    sendChangeMessage();
}

void AboutPanel::timerCallback()
{
    timerRunning = false;
    closedItself = true;
    stopTimer();
    sendChangeMessage();
}

void AboutPanel::paint (juce::Graphics& g)
{
    const int x0 = originX, y0 = originY;

    g.fillAll (juce::Colour (0x66000000));

    g.drawImageAt (synthNameLogo, x0 - 300, y0 - 40);

    g.setColour (juce::Colours::black);
    g.drawImageAt (synthPicture, x0, y0 + 135);

    const juce::Colour lightBlue (0xff64ccea);
    g.setColour (lightBlue);
    g.setFont (juce::Font ("Arial", 22.0f, juce::Font::bold));
    g.drawText ("Stelvar Korbix ", x0 + 35, y0 + 385, 200, 30, juce::Justification::centredLeft, true);

    g.setFont (juce::Font ("Arial", 16.0f, juce::Font::plain));
    g.drawText ("Version " + versionText, x0 + 40, y0 + 405, 200, 30, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xfffbfbfb));
    g.setFont (juce::Font ("Arial", 15.0f, juce::Font::plain));
    g.drawText (noticeText, x0, y0 + 486, 627, 30, juce::Justification::centredLeft, true);

    if (makerLogo.isValid())
        g.drawImage (makerLogo, x0 + 355, y0 + 397, 272, 113, 0, 0, makerLogo.getWidth(), makerLogo.getHeight());

    g.setColour (juce::Colours::white);
    g.drawText ("Developed by:", x0 + 366, y0 + 384, 200, 30, juce::Justification::centredLeft, true);
}
