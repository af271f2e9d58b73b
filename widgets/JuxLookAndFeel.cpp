#include "JuxLookAndFeel.h"

#if KORBIX_HAS_BINARY_DATA
 #include "KorbixBinaryData.h"
#endif

namespace
{
    juce::Typeface::Ptr loadEmbeddedFace (const char* resourceName)
    {
       #if KORBIX_HAS_BINARY_DATA
        int size = 0;
        if (auto* data = KorbixData::getNamedResource (resourceName, size); data != nullptr && size > 0)
            return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
       #else
        juce::ignoreUnused (resourceName);
       #endif
        return {};
    }
}

JuxLookAndFeel::JuxLookAndFeel()
    : regular (getArialTypeface (false)),
      bold (getArialTypeface (true))
{
}

JuxLookAndFeel::~JuxLookAndFeel() = default;

juce::Typeface::Ptr JuxLookAndFeel::getArialTypeface (bool wantBold)
{
    // Loaded once per process: every look-and-feel instance and every widget share the faces.
    static const juce::Typeface::Ptr faces[2] { loadEmbeddedFace ("LiberationSansRegular_ttf"),
                                                loadEmbeddedFace ("LiberationSansBold_ttf") };
    return faces[wantBold ? 1 : 0];
}

juce::Typeface::Ptr JuxLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto& name = font.getTypefaceName();

    if (name.equalsIgnoreCase ("Arial") || name == juce::Font::getDefaultSansSerifFontName())
    {
        const auto wantBold = font.isBold() || font.getTypefaceStyle().containsIgnoreCase ("Bold");

        if (auto face = wantBold ? bold : regular)
            return face;
    }

    return LookAndFeel_V4::getTypefaceForFont (font);
}

JuxLookAndFeel::ScopedDefault::ScopedDefault()
    : previous (&juce::LookAndFeel::getDefaultLookAndFeel())
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();
}

JuxLookAndFeel::ScopedDefault::~ScopedDefault()
{
    // A previous default that has gone meanwhile leaves the framework's own default in place.
    juce::LookAndFeel::setDefaultLookAndFeel (previous.get());
    juce::Typeface::clearTypefaceCache();
}
