// Draws every image of the widget kit and writes the PNGs into a resources folder:
//     make_artwork <resources folder>
// The output is deterministic; commit it together with any change to the drawing.

#include <juce_gui_basics/juce_gui_basics.h>
#include "artwork/KitArtwork.h"
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: make_artwork <resources folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    int failures = 0;
    for (int i = 0; i < WidgetImage::numImages; ++i)
    {
        const auto id = (WidgetImage::Id) i;
        const auto png = KitArtwork::renderPng (id);
        const auto file = folder.getChildFile (WidgetImage::recipe (id).fileName);

        // Rewrite only what changed, so an unchanged image keeps its timestamp and the build
        // does not embed the resources again.
        juce::MemoryBlock existing;
        if (file.loadFileAsData (existing) && existing == png)
            continue;

        if (! file.replaceWithData (png.getData(), png.getSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            ++failures;
            continue;
        }

        std::cout << "wrote " << file.getFileName() << "\n";
    }

    return failures == 0 ? 0 : 1;
}
