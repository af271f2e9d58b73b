#pragma once

// Small helpers shared by the dialog tests.

#include <juce_gui_basics/juce_gui_basics.h>
#include "JuxBut.h"
#include "WidgetHarness.h"

namespace DialogTest
{
    /** Clicks a dialog button (style 140 wraps a framework button) and delivers what follows. */
    inline void clickButton (JuxBut& button)
    {
        if (auto* inner = button.getInnerButton())
            inner->triggerClick();

        WidgetHarness::pumpMessages();
        WidgetHarness::pumpMessages();
    }

    /** Paints a component over a mid-grey backdrop, as it would sit over the editor, and saves it
        as PNG into the folder named by KORBIX_DIALOG_SNAPSHOTS when that is set (to look at it). */
    inline juce::Image paintOverBackdrop (juce::Component& component, const juce::String& name)
    {
        const auto painted = WidgetHarness::paint (component);
        juce::Image image (juce::Image::ARGB, painted.getWidth(), painted.getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff707478));
            g.drawImageAt (painted, 0, 0);
        }

        const auto folder = juce::SystemStats::getEnvironmentVariable ("KORBIX_DIALOG_SNAPSHOTS", {});
        if (folder.isNotEmpty())
        {
            juce::File file (juce::File (folder).getChildFile (name + ".png"));
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }

        return image;
    }

    /** True when more than `minimum` pixels of the area are not the backdrop's grey. */
    inline bool hasDrawing (const juce::Image& image, juce::Rectangle<int> area, int minimum = 20)
    {
        int drawn = 0;
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getARGB() != 0xff707478)
                    ++drawn;

        return drawn > minimum;
    }
}
