/*
 * Maps each embedded picture id to its file name and size, finds the bytes among the embedded
 * resources and decodes them through the image cache.
 */
#include "DialogImage.h"

#if KORBIX_HAS_BINARY_DATA
 #include "KorbixBinaryData.h"
#endif

namespace
{
    const DialogImage::Spec specs[DialogImage::numImages] =
    {
        { "write_dialog_background.png", 500, 444 },
        { "about_synth_picture.png",     627, 241 },
        { "about_maker_logo.png",        389, 162 },
        { "about_synth_name_logo.png",   632, 131 },
        { "bank_manager_background.png", 500, 444 },
    };
}

const DialogImage::Spec& DialogImage::spec (Id id) noexcept
{
    // Out-of-range ids are clamped, so numImages yields the last spec.
    return specs[juce::jlimit (0, (int) numImages - 1, (int) id)];
}

const void* DialogImage::data (Id id, int& size) noexcept
{
    // Zeroed first so a failed lookup leaves size 0.
    size = 0;
   #if KORBIX_HAS_BINARY_DATA
    // For example, "about_maker_logo.png" becomes "about_maker_logo_png".
    const auto resourceName = juce::String (spec (id).fileName).replaceCharacter ('.', '_');
    return KorbixData::getNamedResource (resourceName.toRawUTF8(), size);
   #else
    juce::ignoreUnused (id);
    return nullptr;
   #endif
}

juce::Image DialogImage::get (Id id)
{
    int size = 0;
    if (auto* bytes = data (id, size); bytes != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (bytes, size);

    return {};
}
