/*
 * Paints the about box over a darkened editor and turns a click or the end of the auto-close time
 * into a change message; the owner then calls close(). The constructor loads the three images and
 * measures how many transparent rows sit above the name logo's letters. getPlacement turns fixed
 * design offsets into rectangles for the current height, and paint draws every piece at those
 * rectangles. The timerRunning flag follows the timer, so close() and timerCallback() leave it
 * matching, and closedItself records whether the timer rather than a click ended it.
 */
#include "AboutPanel.h"
#include "WidgetImage.h"

const char* const AboutPanel::noticeText = "Stelvar is a trademark of Zarn. All rights reserved.";

namespace
{
    // Scans rows from the top and returns the index of the first row holding any pixel with
    // non-zero alpha. For example, a logo whose first 12 rows are fully transparent gives 12; an
    // invalid or wholly transparent image gives 0.
    int clearRowsAtTop (const juce::Image& image)
    {
        if (! image.isValid())
            return 0;

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (pixels.getPixelColour (x, y).getAlpha() != 0)
                    return y;

        return 0;
    }
}

// Members are initialised in declaration order, so synthNameLogo is already loaded when
// nameLogoRim measures it.
AboutPanel::AboutPanel (const juce::String& version, int autoCloseMs)
    : synthPicture (WidgetImage::get (WidgetImage::synthPicture)),
      versionText (version),
      makerLogo (WidgetImage::get (WidgetImage::makerLogo)),
      synthNameLogo (WidgetImage::get (WidgetImage::synthNameLogo)),
      nameLogoRim (clearRowsAtTop (synthNameLogo))
{
    // A value of 0 or below starts no timer, and the box then stays until clicked.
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
    // Stops the timer and clears the flag when either says it is running, so the two cannot
    // disagree after closing.
    if (timerRunning || isTimerRunning())
    {
        timerRunning = false;
        stopTimer();
    }

    setVisible (false);
    // The modal result is 0 however the box ended; hasClosedItself() tells the two cases apart.
    exitModalState (0);
}

void AboutPanel::mouseDown (const juce::MouseEvent&)
{
    // Only notifies the owner; hiding and ending the modal state wait for the owner's call to
    // close().
    sendChangeMessage();
}

// Fires once: it stops itself and sets closedItself before notifying, so a listener already sees
// the flag.
void AboutPanel::timerCallback()
{
    timerRunning = false;
    closedItself = true;
    stopTimer();
    sendChangeMessage();
}

AboutPanel::Placement AboutPanel::getPlacement() const
{
    const int x0 = originX;
    // In a box shorter than 516 below originY, the origin rises so the notice ends at the bottom.
    // With height 500, y0 = min(85, -16) = -16, and the notice ends at -16 + 516 = 500.
    const int y0 = juce::jmin (originY, getHeight() - artworkBottom);

    Placement p;
    p.origin = { x0, y0 };
    // The logo follows the origin up by 40 but never above -nameLogoRim. With y0 = -16 and a rim
    // of 12, it lands at max(-56, -12) = -12, keeping its first letter row at 0.
    p.nameLogo = { x0 - 300, juce::jmax (y0 - 40, -nameLogoRim), 632, 131 };
    p.picture = { x0, y0 + 135, 627, 241 };
    p.title = { x0 + 35, y0 + 385, 200, 30 };
    p.version = { x0 + 40, y0 + 405, 200, 30 };
    p.notice = { x0, y0 + 486, 627, 30 };
    p.makerLogo = { x0 + 355, y0 + 397, 272, 113 };
    p.developedBy = { x0 + 366, y0 + 384, 200, 30 };
    return p;
}

void AboutPanel::paint (juce::Graphics& g)
{
    const auto p = getPlacement();

    // A translucent black over the whole editor darkens it behind the artwork.
    g.fillAll (juce::Colour (0x66000000));
    g.drawImageAt (synthNameLogo, p.nameLogo.getX(), p.nameLogo.getY());

    g.setColour (juce::Colours::black);
    g.drawImageAt (synthPicture, p.picture.getX(), p.picture.getY());

    const juce::Colour lightBlue (0xff64ccea);
    g.setColour (lightBlue);
    g.setFont (juce::Font ("Arial", 22.0f, juce::Font::bold));
    g.drawText ("Stelvar Korbix ", p.title, juce::Justification::centredLeft, true);

    g.setFont (juce::Font ("Arial", 16.0f, juce::Font::plain));
    g.drawText ("Version " + versionText, p.version, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xfffbfbfb));
    g.setFont (juce::Font ("Arial", 15.0f, juce::Font::plain));
    g.drawText (noticeText, p.notice, juce::Justification::centredLeft, true);

    // The maker logo is stretched into its 272 by 113 box, and only if it loaded.
    if (makerLogo.isValid())
        g.drawImage (makerLogo, p.makerLogo.getX(), p.makerLogo.getY(), p.makerLogo.getWidth(), p.makerLogo.getHeight(),
                     0, 0, makerLogo.getWidth(), makerLogo.getHeight());

    g.setColour (juce::Colours::white);
    g.drawText ("Developed by:", p.developedBy, juce::Justification::centredLeft, true);
}
