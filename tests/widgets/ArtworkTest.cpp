#include <gtest/gtest.h>
#include "../../tools/artwork/KitArtwork.h"
#include "WidgetHarness.h"
#include "WidgetImage.h"

namespace
{
    juce::Image decode (const juce::MemoryBlock& png)
    {
        return juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
    }
}

// The embedded PNGs are the generator's output: drawing them again must give the same pixels.
// A failure here means the drawing changed without running tools/make_artwork (or the reverse).
TEST (Artwork, EmbeddedImagesAreTheGeneratorsOutput)
{
    for (int i = 0; i < WidgetImage::numImages; ++i)
    {
        const auto id = (WidgetImage::Id) i;
        const auto& recipe = WidgetImage::recipe (id);
        SCOPED_TRACE (recipe.fileName);

        int size = 0;
        const auto* data = WidgetImage::data (id, size);
        ASSERT_NE (data, nullptr);
        ASSERT_GT (size, 0);

        const auto embedded = WidgetImage::get (id);
        ASSERT_TRUE (embedded.isValid());
        EXPECT_EQ (embedded.getWidth(), recipe.width);
        EXPECT_EQ (embedded.getHeight(), recipe.height);

        const auto redrawn = decode (KitArtwork::renderPng (id));
        EXPECT_EQ (WidgetHarness::countDifferences (embedded, redrawn), 0);
    }
}

// Frames follow the table: every frame starts inside its image, and no strip is more than the
// one pixel short at its end that a few strips are by design.
TEST (Artwork, FramesLieInsideTheirStrips)
{
    for (int i = 0; i < WidgetImage::numImages; ++i)
    {
        const auto id = (WidgetImage::Id) i;
        const auto& recipe = WidgetImage::recipe (id);
        SCOPED_TRACE (recipe.fileName);

        EXPECT_GE (recipe.frames, 1);
        EXPECT_LE ((recipe.frames - 1) * recipe.step + recipe.frameWidth, recipe.width + 1);
        EXPECT_EQ (recipe.frameHeight, recipe.height);

        for (int f = -1; f <= recipe.frames; ++f)
        {
            const auto source = WidgetImage::frameSource (id, f);
            EXPECT_FALSE (source.isEmpty());
            EXPECT_TRUE (juce::Rectangle<int> (recipe.width, recipe.height).contains (source));
        }
    }
}

TEST (Artwork, ImagesAreSharedThroughTheCache)
{
    const auto a = WidgetImage::get (WidgetImage::knobStrip);
    const auto b = WidgetImage::get (WidgetImage::knobStrip);
    EXPECT_EQ (a.getPixelData(), b.getPixelData());
}

// Frames that stand for different states must be told apart at a glance: a sizeable share of
// their pixels differs clearly.
TEST (Artwork, StateFramesDifferVisibly)
{
    struct Case { WidgetImage::Id id; int frameA, frameB; };
    const Case cases[] = {
        { WidgetImage::knobStrip, 0, 59 },  { WidgetImage::knobStrip, 29, 30 },
        { WidgetImage::steppedKnobStrip, 0, 1 },
        { WidgetImage::filterModeSwitch, 0, 1 }, { WidgetImage::verticalSwitch, 0, 1 },
        { WidgetImage::horizontalSwitch, 0, 1 }, { WidgetImage::plateSwitch, 0, 1 },
        { WidgetImage::smallPushButton, 0, 1 }, { WidgetImage::tabButton, 0, 1 },
        { WidgetImage::pinToggle, 0, 1 }, { WidgetImage::wheelStrip, 0, 34 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (WidgetImage::recipe (c.id).fileName);
        const auto image = WidgetImage::get (c.id);
        const auto a = image.getClippedImage (WidgetImage::frameSource (c.id, c.frameA));
        const auto b = image.getClippedImage (WidgetImage::frameSource (c.id, c.frameB))
                           .rescaled (a.getWidth(), a.getHeight(), juce::Graphics::lowResamplingQuality);
        EXPECT_GT (WidgetHarness::countDifferences (a, b, 40), 8);
    }
}
