/*
 * Builds the keyboard strip: the glide and release switches, the piano keys, the pitch and mod
 * wheels and a note-velocity field, each placed from a design rectangle inside the strip.
 * setPosition fixes the strip's unscaled rectangle, and setScale derives the strip's bounds from
 * it, so setPosition has to come first. Painting is layered: paint draws the background, wheel
 * wells and captions beneath the children, and paintOverChildren lays the key shadow over them.
 * The strip also listens to the piano for changes.
 */
#include "KeyBrd.h"
#include "ControlKind.h"
#include "WidgetImage.h"
#include "WidgetScale.h"

namespace
{
    struct Placement { float x, y, w, h; };

    // Design rectangles inside the strip.
    constexpr Placement glidePlace    {   96,  44,   70,  34 };
    constexpr Placement releasePlace  {   96,  82,   70,  34 };
    constexpr Placement pianoPlace    {  250,  32, 1040, 245 };
    constexpr Placement pitchPlace    {   82, 120,   31, 112 };
    constexpr Placement modPlace      {  140, 120,   31, 112 };
    constexpr Placement velocityPlace { 1400,  38,   50,  16 };

    // Texts painted on the strip: text, box, design font height.
    struct Caption { const char* text; Placement box; float height; juce::Justification justification; };
    // Captions 0 and 1 are painted before the wheel wells and captions 2 to 4 after them, so paint
    // picks them by position.
    const Caption captions[] = {
        { "GLIDE",          { 108,  65, 50, 16 },  8.0f, juce::Justification::centred },
        { "RELEASE",        { 108, 103, 50, 16 },  8.0f, juce::Justification::centred },
        { "PITCH",          {  84, 231, 30, 16 },  8.0f, juce::Justification::centred },
        { "MOD",            { 133, 231, 50, 16 },  8.0f, juce::Justification::centred },
        { "Note Velocity:", { 1330, 38, 75, 16 }, 12.0f, juce::Justification::left },
    };

    constexpr Placement wellPlaces[] = { { 54, 100, 94, 162 }, { 112, 100, 94, 162 } };
    constexpr Placement shadowPlace { 32, 32, 1440, 78 };

    // Both strip switches are two-position plate switches whose value-text kind is their own
    // index.
    void setupSwitch (JuxCont& control, int index, const char* name, Placement p)
    {
        control.setup (index, name, ControlKind::plateSwitch, index);
        control.setRange (0, 1);
        control.setDesignBoundsAsGiven ((int) p.x, (int) p.y, (int) p.w, (int) p.h);
    }
}

KeyBrd::KeyBrd()
{
    keyShadow = WidgetImage::get (WidgetImage::keyboardShadow);
    wheelWell = WidgetImage::get (WidgetImage::wheelWell);
    background = WidgetImage::get (WidgetImage::keyboardBackground);

    addChildComponent (releaseSwitch);
    addChildComponent (glideSwitch);
    setupSwitch (releaseSwitch, 67, "Release", releasePlace);
    setupSwitch (glideSwitch, 68, "Glide", glidePlace);
    releaseSwitch.setVisible (true);
    glideSwitch.setVisible (true);

    addChildComponent (piano);
    piano.setDesignBounds (pianoPlace.x, pianoPlace.y, pianoPlace.w, pianoPlace.h);
    piano.setScale (scale);
    piano.setVisible (true);
    piano.addChangeListener (this);

    pitchWheel.setDesignBounds (pitchPlace.x, pitchPlace.y, pitchPlace.w, pitchPlace.h);
    addAndMakeVisible (pitchWheel);
    modWheel.setDesignBounds (modPlace.x, modPlace.y, modPlace.w, modPlace.h);
    addAndMakeVisible (modWheel);

    addChildComponent (velocityField);
    // Velocity uses index 0 and the MIDI velocity range 0 to 127.
    velocityField.setup (0, {}, ControlKind::valueField, 0);
    velocityField.setRange (0, 127);
    velocityField.setDesignBoundsAsGiven ((int) velocityPlace.x, (int) velocityPlace.y,
                                          (int) velocityPlace.w, (int) velocityPlace.h);
    velocityField.setVisible (true);
}

KeyBrd::~KeyBrd()
{
    piano.removeChangeListener (this);
}

void KeyBrd::setPosition (int x)
{
    // Only x comes from the caller; y, width and height are the strip's design constants.
    designRectangle = { (float) x, (float) designY, (float) designWidth, (float) designHeight };
    setBounds (designRectangle.toNearestInt());
}

void KeyBrd::setScale (float s)
{
    // Rejects zero, negative, infinite and NaN scales, leaving the previous scale in place.
    if (! (s > 0.0f) || ! std::isfinite (s))
        return;

    scale = s;
    // Only the strip's own bounds are scaled here; each child is then scaled by its own setScale,
    // and its bounds are relative to the strip.
    setBounds (WidgetScale::apply (designRectangle.getX(), s), WidgetScale::apply (designRectangle.getY(), s),
               WidgetScale::apply (designRectangle.getWidth(), s), WidgetScale::apply (designRectangle.getHeight(), s));

    for (auto* control : { &glideSwitch, &releaseSwitch, &velocityField })
        control->setScale (s);

    pitchWheel.setScale (s);
    modWheel.setScale (s);
    piano.setScale (s);
    repaint();
}

void KeyBrd::paint (juce::Graphics& g)
{
    const auto px = [this] (float v) { return WidgetScale::apply (v, scale); };
    const auto drawWhole = [&] (const juce::Image& image, Placement p)
    {
        if (image.isValid())
            g.drawImage (image, px (p.x), px (p.y), px (p.w), px (p.h), 0, 0, image.getWidth(), image.getHeight());
    };
    const auto drawCaption = [&] (const Caption& c)
    {
        // The caption's font height is multiplied by the scale directly rather than passed through
        // WidgetScale::apply.
        g.setFont (juce::Font ("Arial", c.height * scale, juce::Font::plain));
        g.drawText (c.text, px (c.box.x), px (c.box.y), px (c.box.w), px (c.box.h), c.justification, false);
    };

    g.fillAll (juce::Colour (0xff111214));
    // The background is stretched over the strip's 1506 x 272 design area.
    drawWhole (background, { 0, 0, 1506, 272 });

    g.setColour (juce::Colours::white);
    drawCaption (captions[0]);
    drawCaption (captions[1]);

    // Image drawing takes its opacity from the current colour, so the wells are drawn at alpha 123
    // of 255, about 48%.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 123));
    for (auto& well : wellPlaces)
        drawWhole (wheelWell, well);

    // Back to opaque white for the captions that lie over the wells.
    g.setColour (juce::Colours::white);
    drawCaption (captions[2]);
    drawCaption (captions[3]);
    drawCaption (captions[4]);
}

void KeyBrd::paintOverChildren (juce::Graphics& g)
{
    // Without the shadow image nothing is drawn over the children.
    if (! keyShadow.isValid())
        return;

    const auto px = [this] (float v) { return WidgetScale::apply (v, scale); };
    // The shadow spans x 32 to 1472 and y 32 to 110, over the top of the piano keys at y 32, drawn
    // at 199 of 255 opacity.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 199));
    g.drawImage (keyShadow, px (shadowPlace.x), px (shadowPlace.y), px (shadowPlace.w), px (shadowPlace.h),
                 0, 0, keyShadow.getWidth(), keyShadow.getHeight());
}
