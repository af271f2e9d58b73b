#include <gtest/gtest.h>
#include "../../tools/artwork/DialogArtwork.h"
#include "DialogImage.h"
#include "WidgetHarness.h"

// The embedded PNGs are the generator's output: drawing them again must give the same pixels.
// A failure here means the drawing changed without running tools/make_dialog_artwork.
TEST (DialogArtwork, EmbeddedImagesAreTheGeneratorsOutput)
{
    for (int i = 0; i < DialogImage::numImages; ++i)
    {
        const auto id = (DialogImage::Id) i;
        const auto& spec = DialogImage::spec (id);
        SCOPED_TRACE (spec.fileName);

        const auto embedded = DialogImage::get (id);
        ASSERT_TRUE (embedded.isValid());
        EXPECT_EQ (embedded.getWidth(), spec.width);
        EXPECT_EQ (embedded.getHeight(), spec.height);

        const auto png = DialogArtwork::renderPng (id);
        const auto redrawn = juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
        EXPECT_EQ (WidgetHarness::countDifferences (embedded, redrawn), 0);
    }
}
