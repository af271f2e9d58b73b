/*
 * Maps each image Id to a recipe row, finds that image's embedded PNG bytes by file name, decodes
 * them through the image cache and cuts frames out of strips. recipe() picks the row, data() looks
 * up the bytes and get() decodes them. drawFrame() uses frameSource() to turn a frame number into
 * a clipped source rectangle, which it stretches into place. When no binary data is built in,
 * every image comes back null and drawFrame() draws nothing.
 */
#include "WidgetImage.h"

#if KORBIX_HAS_BINARY_DATA
 #include "KorbixBinaryData.h"
#endif

namespace
{
    // file, width, height, frames, frame width, frame height, step, alpha
    const WidgetImageRecipe recipes[WidgetImage::numImages] =
    {
        { "knob_strip.png",            3419,  56, 60,  56,  56,  57, true  },
        { "stepped_knob_strip.png",     370,  60,  6,  60,  60,  62, true  },
        { "value_field.png",            200,  18,  1, 200,  18, 200, true  },
        { "dropdown_arrow.png",          14,  18,  1,  14,  18,  14, true  },
        { "filter_mode_switch.png",     200,  50,  2, 100,  50, 100, true  },
        { "vertical_switch.png",        100, 100,  2,  50, 100,  50, true  },
        { "horizontal_switch.png",      200,  50,  2, 100,  50, 100, true  },
        { "plate_switch.png",           200,  50,  2, 100,  50, 100, true  },
        { "small_push_button.png",      121,  16,  2,  60,  16,  61, true  },
        { "tab_button.png",             142,  24,  2,  71,  24,  72, true  },
        { "pin_toggle.png",              28,   9,  2,  14,   9,  15, true  },
        { "check_box_off.png",           15,  11,  1,  15,  11,  15, true  },
        { "check_box_on.png",            15,  11,  1,  15,  11,  15, true  },
        { "envelope_background.png",    288, 107,  1, 288, 107, 288, true  },
        { "envelope_overlay.png",       210,  66,  1, 210,  66, 210, true  },
        { "grid_row_separator.png",     280,   3,  1, 280,   3, 280, true  },
        { "grid_scroll_track.png",       36, 325,  1,  36, 325,  36, true  },
        { "grid_scroll_thumb.png",       25,  43,  1,  25,  43,  25, true  },
        { "lcd_background.png",         123,  68,  1, 123,  68, 123, true  },
        { "check_but_on.png",            20,  11,  1,  20,  11,  20, true  },
        { "check_but_off.png",           20,  11,  1,  20,  11,  20, true  },
        { "check_but_pressed.png",       20,  11,  1,  20,  11,  20, true  },
        { "rate_slider_bar.png",        200,  18,  1, 200,  18, 200, true  },
        { "rate_slider_pressed.png",    200,  18,  1, 200,  18, 200, true  },
        { "white_key_up.png",            40, 240,  1,  40, 240,  40, true  },
        { "white_key_down.png",          40, 240,  1,  40, 240,  40, true  },
        { "black_key_up.png",            26, 156,  1,  26, 156,  26, true  },
        { "black_key_down.png",          26, 156,  1,  26, 156,  26, true  },
        { "key_shadow_left.png",          8, 246,  1,   8, 246,   8, true  },
        { "key_shadow_right.png",         8, 246,  1,   8, 246,   8, true  },
        { "wheel_strip.png",           1084, 112, 35,  31, 112,  31, true  },
        { "octave_keyboard.png",        269,  18,  1, 269,  18, 269, false },
        { "front_panel.png",           3010, 888,  1, 3010, 888, 3010, false },
        { "front_panel_left.png",        25, 887,  1,  25, 887,  25, false },
        { "front_panel_right.png",       25, 887,  1,  25, 887,  25, false },
        { "tool_bar.png",              1539,  23,  1, 1539,  23, 1539, false },
        { "advanced_panel.png",        1000, 444,  1, 1000, 444, 1000, true  },
        { "keyboard_strip.png",        1506, 272,  1, 1506, 272, 1506, true  },
        { "wheel_well.png",             168, 291,  1, 168, 291, 168, true  },
        { "keyboard_shadow.png",       1440,  78,  1, 1440,  78, 1440, true  },
        { "write_dialog_background.png", 500, 444,  1, 500, 444, 500, true  },
        { "about_synth_picture.png",    627, 241,  1, 627, 241, 627, true  },
        { "about_maker_logo.png",       389, 162,  1, 389, 162, 389, true  },
        { "about_synth_name_logo.png",  632, 131,  1, 632, 131, 632, true  },
        { "bank_manager_background.png", 500, 444, 1, 500, 444, 500, true  },
        { "selector_knob_strip.png",    494,  60,  8,  60,  60,  62, true  },
    };
}

const WidgetImageRecipe& WidgetImage::recipe (Id id) noexcept
{
    // Rows are found by position, so the table must keep the Id enum's order; an id outside
    // 0..numImages-1 is clamped to the nearest end instead of reading past the array.
    return recipes[juce::jlimit (0, (int) numImages - 1, (int) id)];
}

const void* WidgetImage::data (Id id, int& size) noexcept
{
    // Cleared first so that every path that finds nothing reports a size of 0.
    size = 0;
   #if KORBIX_HAS_BINARY_DATA
    // The resource name is the file name with dots turned into underscores, so knob_strip.png is
    // looked up as knob_strip_png.
    const auto resourceName = juce::String (recipe (id).fileName).replaceCharacter ('.', '_');
    return KorbixData::getNamedResource (resourceName.toRawUTF8(), size);
   #else
    juce::ignoreUnused (id);
    return nullptr;
   #endif
}

juce::Image WidgetImage::get (Id id)
{
    int size = 0;
    // A null pointer and a zero size both count as not embedded.
    if (auto* bytes = data (id, size); bytes != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (bytes, size);

    // A null image, which drawFrame() skips.
    return {};
}

juce::Rectangle<int> WidgetImage::frameSource (Id id, int frame) noexcept
{
    const auto& s = recipe (id);
    // Clamped example: the wheel strip has 35 frames with step 31 in a 1084-pixel image, so frame
    // 40 becomes 34. That gives x 34 × 31 = 1054 and a right edge of 1085, and the intersection
    // trims the width to 30.
    const auto n = juce::jlimit (0, s.frames - 1, frame);
    return juce::Rectangle<int> (n * s.step, 0, s.frameWidth, s.frameHeight)
               .getIntersection ({ 0, 0, s.width, s.height });
}

void WidgetImage::drawFrame (juce::Graphics& g, Id id, const juce::Image& image, int frame,
                             juce::Rectangle<int> dest)
{
    // Nothing is drawn when the image was not embedded or the destination has no area.
    if (! image.isValid() || dest.isEmpty())
        return;

    const auto source = frameSource (id, frame);
    // The frame is stretched to dest, so callers pass a scaled destination with an unscaled
    // source.
    g.drawImage (image, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(),
                 source.getX(), source.getY(), source.getWidth(), source.getHeight());
}
