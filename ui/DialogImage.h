#pragma once

#include <juce_graphics/juce_graphics.h>

/** The dialogs' embedded pictures: the write dialog's and the bank manager's backgrounds and the
    About panel's artwork.
    Drawn by tools/make_dialog_artwork from tools/artwork/DialogArtwork.h, embedded as PNGs and
    decoded once through the framework's image cache.
*/
namespace DialogImage
{
    enum Id
    {
        writeBackground,     ///< the write dialog's box, 500 x 444 with alpha
        synthPicture,        ///< the synthesizer, 627 x 241
        makerLogo,           ///< the plug-in maker's logo, 389 x 162
        synthNameLogo,       ///< the synthesizer's name, 632 x 131
        bankBackground,      ///< the bank manager's and the library browser's panel, 500 x 444, opaque
        numImages
    };

    struct Spec
    {
        const char* fileName;   ///< file in resources/, embedded with '.' turned into '_'
        int width, height;
    };

    const Spec& spec (Id id) noexcept;

    /** The embedded PNG data, or nullptr (and size 0) when it is not embedded. */
    const void* data (Id id, int& size) noexcept;

    /** The decoded image (null when the data is missing). */
    juce::Image get (Id id);
}
