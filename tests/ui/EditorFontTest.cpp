// The kit's embedded "Arial" is the plug-in's own: its editors install it as the process-wide
// default while any of them is open, however many instances open and close in whatever order,
// and give the previous default back when the last one closes.

#include <gtest/gtest.h>
#include "JuxLookAndFeel.h"
#include "KorbixAudioProcessor.h"
#include "TempHome.h"
#include "WidgetHarness.h"

namespace
{
    juce::Typeface* boldArial()
    {
        return juce::Font ("Arial", 13.0f, juce::Font::bold).getTypefacePtr().get();
    }

    juce::Typeface* plainArial()
    {
        return juce::Font ("Arial", 13.0f, juce::Font::plain).getTypefacePtr().get();
    }

    /** A host (or another plug-in in the same process) with a default of its own. */
    struct HostDefault
    {
        HostDefault()   { juce::LookAndFeel::setDefaultLookAndFeel (&look); juce::Typeface::clearTypefaceCache(); }
        ~HostDefault()  { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); juce::Typeface::clearTypefaceCache(); }

        juce::LookAndFeel_V4 look;
    };

    class EditorFontTest : public ::testing::Test
    {
    protected:
        EditorFontTest()
        {
            TempHome::clear();
            first = std::make_unique<KorbixAudioProcessor> (KorbixVariant::main);
            second = std::make_unique<KorbixAudioProcessor> (KorbixVariant::main);
        }

        ~EditorFontTest() override
        {
            first.reset();
            second.reset();
            WidgetHarness::pumpMessages();
        }

        static std::unique_ptr<juce::AudioProcessorEditor> open (KorbixAudioProcessor& p)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
            WidgetHarness::pumpMessages();
            return editor;
        }

        static void close (std::unique_ptr<juce::AudioProcessorEditor>& editor)
        {
            editor.reset();
            WidgetHarness::pumpMessages();
        }

        void expectKitFont()
        {
            EXPECT_EQ (boldArial(), JuxLookAndFeel::getArialTypeface (true).get());
            EXPECT_EQ (plainArial(), JuxLookAndFeel::getArialTypeface (false).get());
            EXPECT_NE (dynamic_cast<JuxLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
        }

        void expectHostDefault()
        {
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &host.look);
            EXPECT_NE (boldArial(), JuxLookAndFeel::getArialTypeface (true).get());
            EXPECT_EQ (JuxLookAndFeel::SharedDefault::getHoldCount(), 0);
        }

        HostDefault host;
        std::unique_ptr<KorbixAudioProcessor> first, second;
    };
}

TEST_F (EditorFontTest, AnOpenEditorMakesBoldArialTheEmbeddedBoldFace)
{
    ASSERT_NE (JuxLookAndFeel::getArialTypeface (true), nullptr);
    expectHostDefault();

    auto editor = open (*first);
    expectKitFont();

    // The bold text of the panels comes out bold: wider than the plain text.
    const juce::String text ("A:001 Init Program");
    EXPECT_GT (juce::Font ("Arial", 13.0f, juce::Font::bold).getStringWidthFloat (text),
               juce::Font ("Arial", 13.0f, juce::Font::plain).getStringWidthFloat (text) + 2.0f);

    close (editor);
    expectHostDefault();

    // The next editor of the same instance installs it again.
    editor = open (*first);
    expectKitFont();
    close (editor);
    expectHostDefault();
}

TEST_F (EditorFontTest, TwoInstancesOpenAndCloseInEitherOrder)
{
    for (const bool firstClosesFirst : { true, false })
    {
        SCOPED_TRACE (firstClosesFirst ? "first closes first" : "second closes first");

        auto a = open (*first);
        auto b = open (*second);
        expectKitFont();
        EXPECT_EQ (JuxLookAndFeel::SharedDefault::getHoldCount(), 2);

        close (firstClosesFirst ? a : b);
        expectKitFont();
        // The remaining editor still paints with the kit's face.
        auto& remaining = firstClosesFirst ? *b : *a;
        remaining.setSize (978, 480);
        EXPECT_FALSE (WidgetHarness::paint (remaining).isNull());

        close (firstClosesFirst ? b : a);
        expectHostDefault();
    }

    // Interleaved: one closes while another opens.
    auto a = open (*first);
    auto b = open (*second);
    close (a);
    a = open (*first);
    close (b);
    expectKitFont();
    close (a);
    expectHostDefault();
}
