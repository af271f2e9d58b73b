/*
 * Loads an embedded regular face and an embedded bold face once per process. It hands them out
 * wherever a font asks for "Arial" or the default sans-serif name, and leaves every other font to
 * LookAndFeel_V4. SharedDefault keeps a hold count in one function-local state. The first hold
 * installs a single JuxLookAndFeel as the framework default and the last removes it; both empty
 * the typeface cache, so later lookups go through whichever default is current.
 */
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
        // A null from the resource lookup, or a zero size, falls through to an empty pointer, and
        // the caller then leaves the font to the base class.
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

        // An empty face, as in a build without embedded data, drops through to the base class
        // lookup.
        if (auto face = wantBold ? bold : regular)
            return face;
    }

    return LookAndFeel_V4::getTypefaceForFont (font);
}

namespace
{
    struct SharedDefaultState
    {
        int holds = 0;
        std::unique_ptr<JuxLookAndFeel> lookAndFeel;
        juce::WeakReference<juce::LookAndFeel> previous;
    };

    SharedDefaultState& sharedDefaultState()
    {
        static SharedDefaultState state;
        return state;
    }
}

JuxLookAndFeel::SharedDefault::SharedDefault()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& state = sharedDefaultState();

    // Post-increment: only the hold that finds the count at zero installs, and it records the
    // previous default before replacing it.
    if (state.holds++ == 0)
    {
        state.previous = &juce::LookAndFeel::getDefaultLookAndFeel();
        state.lookAndFeel = std::make_unique<JuxLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (state.lookAndFeel.get());
        juce::Typeface::clearTypefaceCache();
    }
}

JuxLookAndFeel::SharedDefault::~SharedDefault()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& state = sharedDefaultState();
    jassert (state.holds > 0);

    if (--state.holds == 0)
    {
        // If someone else set a default meanwhile, it is left alone. Otherwise the recorded
        // default comes back, or a null that the framework answers with its own default.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == state.lookAndFeel.get())
            juce::LookAndFeel::setDefaultLookAndFeel (state.previous.get());

        // Deleted only after the default no longer points at it.
        state.lookAndFeel.reset();
        state.previous = nullptr;
        juce::Typeface::clearTypefaceCache();
    }
}

JuxLookAndFeel& JuxLookAndFeel::SharedDefault::get() const noexcept
{
    // Valid only while a hold exists; with none, the pointer is null.
    return *sharedDefaultState().lookAndFeel;
}

int JuxLookAndFeel::SharedDefault::getHoldCount() noexcept
{
    return sharedDefaultState().holds;
}
