/*
 * Draws and drives a button with several looks. setup() copies a style's colours and images from a
 * table, and for styles that ButtonStyle::hasInnerButton accepts it creates a framework TextButton
 * child that fills the button. For the other styles a mouse press sets down and may flip toggled,
 * and the button draws itself from those flags. For the wrapped styles the inner button takes the
 * clicks, and its click is passed on as this button's own change message. paint() draws the
 * self-drawn styles, and paintOverChildren() lays captions and check marks over the inner button.
 */
#include "JuxBut.h"
#include "WidgetChangeCode.h"
#include "WidgetImage.h"

namespace
{
    // One row of styleLooks; the colours are ARGB words as juce::Colour takes them.
    struct StyleLook
    {
        int style;
        juce::uint32 text, textDown, face, faceDown, upperEdge, lowerEdge;
        float fontHeight;
        juce::uint32 inner, innerOn;   // colours of the framework button, 0 for none
    };

    // What setup() gives each style; a zero colour keeps the member's value.
    const StyleLook styleLooks[] = {
        { ButtonStyle::checkBox,     0xffffffff, 0xfff0f0f0, 0xff202d31, 0xff040405, 0xff000000, 0xff000000, 13, 0, 0 },
        { ButtonStyle::darkBevelled, 0xffffffff, 0xffffffff, 0xff202d31, 0xff040405, 0xff000000, 0xff000000, 13, 0, 0 },
        { ButtonStyle::smallPush,    0,          0,          0,          0,          0,          0,          12, 0, 0 },
        { ButtonStyle::tab,          0xffffffff, 0,          0,          0,          0,          0,          12, 0, 0 },
        { ButtonStyle::outlinedBox,  0xffffffff, 0,          0,          0,          0,          0,          0,  0, 0 },
        { ButtonStyle::orangeText,   0xff000000, 0xffffffff, 0,          0,          0,          0,          12, 0xffc87003, 0xff8b4916 },
        { ButtonStyle::orangeCheck,  0xff000000, 0xffffffff, 0,          0,          0,          0,          12, 0xffc87003, 0xff8b4916 },
        { ButtonStyle::dialog,       0xff000000, 0xffffffff, 0,          0,          0,          0,          13, 0xffffffff, 0xff505050 },
    };

    const juce::Colour boxOutline { 0xff9f9f9f };

    // Writes value into member unless it is 0, so a row can leave a colour at the member's default
    // or at a value an owner set earlier; a 0 can therefore never ask for fully transparent black.
    void apply (juce::Colour& member, juce::uint32 value)
    {
        if (value != 0)
            member = juce::Colour (value);
    }
}

JuxBut::JuxBut (const juce::String& caption, int buttonId, int buttonStyle)
    : text (caption), id (buttonId), style (buttonStyle)
{
}

JuxBut::~JuxBut()
{
    if (innerButton != nullptr)
        innerButton->removeListener (this);
}

void JuxBut::setup (int x, int y, int w, int h)
{
    // Every row whose style matches is applied in table order, so if a style were listed twice,
    // the later row's non-zero entries would win.
    for (const auto& look : styleLooks)
    {
        if (look.style != style)
            continue;

        apply (textColour, look.text);
        apply (textDownColour, look.textDown);
        apply (faceColour, look.face);
        apply (faceDownColour, look.faceDown);
        apply (upperEdgeColour, look.upperEdge);
        apply (lowerEdgeColour, look.lowerEdge);
        // A zero height, as in the outlinedBox row, keeps the current fontHeight; paint draws that
        // style at a fixed 12 anyway.
        if (look.fontHeight > 0.0f)
            fontHeight = look.fontHeight;
    }

    // Only the styles named here load images. For check styles imageB and imageC are the two marks
    // that drawCheck chooses between by toggled; the pin strip sits in imageB and is framed by
    // toggled.
    switch (style)
    {
        case ButtonStyle::checkBox:
        case ButtonStyle::orangeCheck:
            imageB = WidgetImage::get (WidgetImage::checkBoxOff);
            imageC = WidgetImage::get (WidgetImage::checkBoxOn);
            break;
        case ButtonStyle::smallPush:  imageA = WidgetImage::get (WidgetImage::smallPushButton); break;
        case ButtonStyle::tab:        imageA = WidgetImage::get (WidgetImage::tabButton); break;
        case ButtonStyle::pinToggle:  imageB = WidgetImage::get (WidgetImage::pinToggle); break;
        default: break;
    }

    setBounds (x, y, w, h);

    // The inner button is created only once, so a second setup() call just moves it. Its colours
    // come from the style's row, and unlike apply() a 0 entry is used as it stands, giving a fully
    // transparent colour.
    if (ButtonStyle::hasInnerButton (style) && innerButton == nullptr)
    {
        innerButton = std::make_unique<juce::TextButton> (juce::String());
        addAndMakeVisible (*innerButton);
        // Connecting both side edges makes the TextButton draw square sides instead of rounded
        // ones.
        innerButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        innerButton->addListener (this);

        for (const auto& look : styleLooks)
            if (look.style == style)
            {
                innerButton->setColour (juce::TextButton::buttonColourId, juce::Colour (look.inner));
                innerButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (look.innerOn));
            }
    }

    // The inner button covers the whole area from the origin, so it takes the clicks over all of
    // it; mouseDown ignores the wrapped styles for that reason.
    if (innerButton != nullptr)
        innerButton->setBounds (0, 0, w, h);
}

void JuxBut::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

//==============================================================================
void JuxBut::mouseEnter (const juce::MouseEvent&)
{
    // Only the button whose id equals WidgetChangeCode::hoverButtonId reports hovering; other
    // buttons leave changeCode at whatever it last held.
    if (id != WidgetChangeCode::hoverButtonId)
        return;

    changeCode = WidgetChangeCode::pointerEntered;
    sendChangeMessage();
}

void JuxBut::mouseExit (const juce::MouseEvent&)
{
    if (id != WidgetChangeCode::hoverButtonId)
        return;

    changeCode = WidgetChangeCode::pointerLeft;
    sendChangeMessage();
}

void JuxBut::press()
{
    // down stays true until mouseUp, and while it is set paint shows frame 1 of the strip or a
    // caption shifted by one pixel.
    down = true;
    sendChangeMessage();
    repaint();
}

void JuxBut::mouseDown (const juce::MouseEvent& e)
{
    switch (style)
    {
        case ButtonStyle::checkBox:
            // Only the box and its margin take the press. The mark changes with the press, before
            // the message, so that the owner reads the new state.
            if (e.x <= 25)
            {
                toggled = ! toggled;
                press();
            }
            break;

        case ButtonStyle::pinToggle:
            // A pin flips wherever it is pressed, with no 25 pixel limit as for checkBox. It is
            // reported through sendChangeMessage here and again through press().
            toggled = ! toggled;
            sendChangeMessage();
            press();
            break;

        case ButtonStyle::orangeText:
        case ButtonStyle::orangeCheck:
        case ButtonStyle::dialog:
            break;   // the inner button takes the clicks

        default:
            press();
            break;
    }
}

void JuxBut::mouseUp (const juce::MouseEvent&)
{
    // The wrapped styles never set down, so there is nothing to clear.
    if (ButtonStyle::hasInnerButton (style))
        return;

    // down clears wherever the button is released, even outside it; no message is sent on release.
    down = false;
    repaint();
}

void JuxBut::buttonClicked (juce::Button* button)
{
    // Clicks from any other button this listens to are ignored. The inner button's click becomes
    // this button's change message, and toggled is left unchanged.
    if (button == innerButton.get())
        sendChangeMessage();
}

//==============================================================================
void JuxBut::drawCaption (juce::Graphics& g, juce::Colour colour, float height, juce::Rectangle<int> area,
                          juce::Justification justification, bool ellipsis) const
{
    // An empty caption draws nothing, so the colour and font are not even set.
    if (text.isEmpty())
        return;

    g.setColour (colour);
    g.setFont (juce::Font ("Arial", height, juce::Font::plain));
    g.drawText (text, area, justification, ellipsis);
}

void JuxBut::drawCheck (juce::Graphics& g, int x, int y) const
{
    // The mark is stretched from the whole image into a 15 by 11 box; a style that loaded no marks
    // draws nothing here.
    const auto& image = toggled ? imageC : imageB;
    if (image.isValid())
        g.drawImage (image, x, y, 15, 11, 0, 0, image.getWidth(), image.getHeight());
}

bool JuxBut::isBevelled() const noexcept
{
    // True for darkBevelled, and for any other style up to lastBevelled except the five that paint
    // draws in their own cases.
    return style == ButtonStyle::darkBevelled
        || (style <= ButtonStyle::lastBevelled && style != ButtonStyle::checkBox && style != ButtonStyle::smallPush
             && style != ButtonStyle::tab && style != ButtonStyle::pinToggle && style != ButtonStyle::outlinedBox);
}

void JuxBut::drawBevelled (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    // Draws one-pixel edges on the four sides, each starting one pixel in, so the four corner
    // pixels are left to the face.
    const auto lines = [&] (juce::Colour topLeft, juce::Colour bottomRight)
    {
        g.setColour (topLeft);
        g.fillRect (1, 0, w - 2, 1);          // (1, 0)-(w - 1, 0)
        g.fillRect (0, 1, 1, h - 2);          // (0, 1)-(0, h - 1)
        g.setColour (bottomRight);
        g.fillRect (1, h - 1, w - 2, 1);      // (1, h - 1)-(w - 1, h - 1)
        g.fillRect (w - 1, 1, 1, h - 2);      // (w - 1, 1)-(w - 1, h - 1)
    };

    // The pressed or toggled look swaps the edge colours, fills the face over the whole rectangle
    // with 4 pixel corners, and moves the caption one pixel right and down.
    if (down || toggled)
    {
        g.setColour (faceDownColour);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
        lines (lowerEdgeColour, upperEdgeColour);
        drawCaption (g, textDownColour, fontHeight, { 1, 1, w, h }, juce::Justification::centred);
    }
    else
    {
        // In the raised look the face is inset by one pixel and the edges are drawn last, over the
        // caption, so a caption that reaches the border cannot cover them.
        g.setColour (faceColour);
        g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 1.0f);
        drawCaption (g, textColour, fontHeight, { 0, 0, w, h }, juce::Justification::centred);
        lines (upperEdgeColour, lowerEdgeColour);
    }
}

void JuxBut::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    // Push and tab captions move one pixel right and down while down is set, together with frame 1
    // of their strips.
    const auto shift = down ? 1 : 0;

    switch (style)
    {
        case ButtonStyle::checkBox:
            drawCheck (g, 2, 5);
            drawCaption (g, textColour, fontHeight, { 25, 1, w, h }, juce::Justification::left);
            break;

        case ButtonStyle::smallPush:
            WidgetImage::drawFrame (g, WidgetImage::smallPushButton, imageA, down ? 1 : 0, { 0, 0, w, h });
            drawCaption (g, juce::Colours::white, fontHeight, { shift, shift, w, h }, juce::Justification::centred);
            break;

        case ButtonStyle::tab:
            WidgetImage::drawFrame (g, WidgetImage::tabButton, imageA, down ? 1 : 0, { 0, 0, w, h });
            drawCaption (g, textColour, fontHeight, { shift, shift, w, h }, juce::Justification::centred);
            break;

        case ButtonStyle::pinToggle:
        {
            // The 9 pixel high pin is centred on the height: with h 20, y is 5, and the caption
            // box runs from 0 to 18 around it.
            const auto y = (h - 9) / 2;
            WidgetImage::drawFrame (g, WidgetImage::pinToggle, imageB, toggled ? 1 : 0, { 0, y, 14, 9 });
            drawCaption (g, textColour, fontHeight, { 22, y - 5, 140, 18 }, juce::Justification::centredLeft);
            break;
        }

        case ButtonStyle::outlinedBox:
            g.fillAll (juce::Colours::black);
            g.setColour (boxOutline);
            g.drawRect (0, 0, w, h, 1);
            // This style ignores fontHeight and always draws at 12.
            drawCaption (g, textColour, 12.0f, { 0, 0, w, h }, juce::Justification::centred);
            break;

        // Styles that are not bevelled, the wrapped ones included, paint nothing here; their child
        // draws itself.
        default:
            if (isBevelled())
                drawBevelled (g);
            break;
    }
}

void JuxBut::paintOverChildren (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    // This runs after the inner button has painted, so these captions and the check mark land on
    // top of it.
    switch (style)
    {
        case ButtonStyle::orangeText:
        case ButtonStyle::dialog:
            drawCaption (g, textColour, fontHeight, { 0, 0, w, h }, juce::Justification::centred);
            break;

        case ButtonStyle::orangeCheck:
            // The mark is centred on the height: h 21 gives y (21 - 11) / 2 = 5.
            drawCheck (g, 4, (h - 11) / 2);
            drawCaption (g, textColour, fontHeight, { 25, 0, w, h }, juce::Justification::left);
            break;

        default:
            break;
    }
}
