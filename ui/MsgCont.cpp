/*
 * Lays out and paints the message box, and shortens long names and paths until they fit its text
 * area. layOut is the only text layout: paint draws it at the centred box through layOutText, and
 * showsWhole runs it at the design box's origin and compares the glyphs with the candidate.
 * fitName and fitPath try shorter strings until showsWhole accepts one, so the fitting stays true
 * only while both use the same font, area and line limit as paint.
 */
#include "MsgCont.h"

namespace
{
    juce::GlyphArrangement layOut (const juce::String& text, juce::Rectangle<int> box)
    {
        // At most three lines fit above the OK button; a longer text loses its end to "...".
        const auto area = box.reduced (16, 10);
        juce::GlyphArrangement glyphs;
        // The text starts 30 pixels below the inner top, under the title, and gets 60 pixels of
        // height; a minimum horizontal scale of 1.0 means the font is never squeezed to fit.
        glyphs.addFittedText (juce::Font ("Arial", 15.0f, juce::Font::plain), text, (float) area.getX(), (float) (area.getY() + 30),
                              (float) area.getWidth(), 60.0f, juce::Justification::topLeft, 3, 1.0f);
        return glyphs;
    }

    juce::String withoutSpaces (const juce::String& text)
    {
        juce::String letters;
        for (auto c : text)
            if (! juce::CharacterFunctions::isWhitespace (c))
                letters += c;
        return letters;
    }
}

MsgCont::MsgCont (const juce::String& titleText, const juce::String& bodyText, int width, int height)
    : title (titleText), text (bodyText)
{
    addAndMakeVisible (okButton);
    okButton.setup (0, 0, 60, 24);
    linkButton.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xcc8ed3ff));
    linkButton.setJustificationType (juce::Justification::centredLeft);
    addChildComponent (linkButton);
    setBounds (0, 0, width, height);
}

MsgCont::~MsgCont() = default;

// With a 400-wide component, (400 - 460) / 2 is negative and clamps to 0, so the box starts at the
// left edge.
juce::Rectangle<int> MsgCont::getBoxBounds() const noexcept
{
    // Drawn at design size and kept whole inside a small editor.
    return { juce::jmax (0, (getWidth() - boxWidth) / 2), juce::jmax (0, (getHeight() - boxHeight) / 2), boxWidth, boxHeight };
}

juce::GlyphArrangement MsgCont::layOutText() const
{
    return layOut (text, getBoxBounds());
}

bool MsgCont::showsWhole (const juce::String& candidate)
{
    // The layout drops only the spaces where it breaks the lines; anything else missing was cut.
    auto glyphs = layOut (candidate, { 0, 0, boxWidth, boxHeight });
    juce::String shown;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        shown += glyphs.getGlyph (i).getCharacter();

    // Comparing without whitespace lets a text that only wrapped count as whole, while one that
    // ends in "..." differs and fails.
    return withoutSpaces (shown) == withoutSpaces (candidate);
}

juce::String MsgCont::fitName (const juce::String& before, const juce::String& name, const juce::String& after)
{
    // No name of a few hundred letters can show whole: the search starts below that.
    for (int kept = juce::jmin (name.length(), 240); kept > 1; --kept)
    {
        // For an 8-letter name "abcdefgh" and kept 5, the front keeps 3 letters and the back 2,
        // giving "abc...gh"; an odd count gives the extra letter to the front.
        const auto shown = kept == name.length() ? name
                                                 : name.substring (0, (kept + 1) / 2) + "..." + name.substring (name.length() - kept / 2);
        if (showsWhole (before + shown + after))
            return before + shown + after;
    }

    // Reached when not even one letter from each end fits beside before and after.
    return before + "..." + after;
}

juce::String MsgCont::fitPath (const juce::String& before, const juce::File& folder, const juce::String& after)
{
    const auto path = folder.getFullPathName();
    const auto separator = juce::File::getSeparatorString();

    if (showsWhole (before + path + after))
        return before + path + after;

    // The first part names the drive or the top folder, the last ones the folder itself.
    auto parts = juce::StringArray::fromTokens (path, separator, {});
    // When the first token is empty, as for a path that begins with the separator, first takes the
    // next token too; those tokens then leave parts.
    const auto first = parts[0] + separator + (parts[0].isEmpty() ? parts[1] + separator : juce::String());
    parts.removeRange (0, parts[0].isEmpty() ? 2 : 1);

    // Folders drop from the front one at a time, always keeping the last; for parts a, b, c it
    // tries ".../b/c", then ".../c".
    while (parts.size() > 1)
    {
        parts.remove (0);
        const auto shown = before + first + "..." + separator + parts.joinIntoString (separator) + after;
        if (showsWhole (shown))
            return shown;
    }

    // When no shortened path fits, the first part goes too and fitName cuts into the middle of the
    // remaining tail.
    return fitName (before, "..." + separator + parts.joinIntoString (separator), after);
}

void MsgCont::showLink (const juce::String& linkText, std::function<void()> open)
{
    linkButton.setButtonText (linkText);
    linkButton.onClick = std::move (open);
    linkButton.setVisible (true);
}

void MsgCont::resized()
{
    const auto box = getBoxBounds();
    okButton.setBounds (box.getRight() - 80, box.getBottom() - 36, 60, 24);
    linkButton.setBounds (box.getX() + 12, box.getBottom() - 36, box.getWidth() - 120, 24);
}

void MsgCont::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x55000000));

    const auto box = getBoxBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colour (0xee15222a));
    g.fillRoundedRectangle (box, 10.0f);
    g.setColour (juce::Colour (0xddffffff));
    g.drawRoundedRectangle (box, 10.0f, 3.0f);

    const auto area = getBoxBounds().reduced (16, 10);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Arial", 17.0f, juce::Font::bold));
    g.drawSingleLineText (title, area.getX(), area.getY() + 20);

    layOutText().draw (g);
}
