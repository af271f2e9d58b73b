/*
 * Runs the MIDI port dialog. The editor fills the lists with showPorts, or with fillPortLists and
 * showPort, places the box with layout and may start lamp polling with followPorts. A click on a
 * port zone opens a menu through menuLauncher, and portChosen stores the choice and broadcasts it.
 * The OK button and the clock switch broadcast through changeListenerCallback. Each choice is a
 * position in its list, or -1 when the shown name is missing from the list; in that case the box
 * falls back to inputGone or outputGone.
 */
#include "MIDI_Setup.h"
#include "MenuLook.h"

namespace
{
    const juce::Colour labelColour (0xfff3f3f3);
    const juce::Colour lampOff (0xff432d24);

    // code is what a click in the zone reports; top is the zone's offset below the box's top.
    struct PortZone { int code, top; };

    // The clickable port boxes, 24 pixels high below the box's top; the third zone draws nothing.
    const PortZone portZones[] = { { MIDI_Setup::inputCode, 60 }, { MIDI_Setup::outputCode, 110 }, { MIDI_Setup::thirdCode, 160 } };
}

// Only the main variant creates the clock switch and the clock-mode field, so every other use of
// them checks for null or runs in the main branch only.
MIDI_Setup::MIDI_Setup (KorbixVariant v)
    : variant (v)
{
    applyMenuColours (menuLook);

    if (variant == KorbixVariant::control)
        boxHeight = controlBoxHeight;

    addAndMakeVisible (okButton);
    okButton.setup (326, 195, 50, 18);
    okButton.addChangeListener (this);

    statusLabel.setup ("------", "Arial", 13.0f);
    statusLabel.setBounds (0, 2, 400, 14);
    addAndMakeVisible (statusLabel);

    if (variant == KorbixVariant::main)
    {
        clockSwitch = std::make_unique<Check_But>();
        clockSwitch->setup ("Clock ON/OFF", 14.0f);
        addAndMakeVisible (*clockSwitch);
        clockSwitch->addChangeListener (this);

        clockModeField = std::make_unique<JuxCont>();
        addAndMakeVisible (*clockModeField);
        clockModeField->addChangeListener (this);
    }

    setSize (400, 200);
}

// The clock controls are unregistered only when this variant created them.
MIDI_Setup::~MIDI_Setup()
{
    // A port menu still open would otherwise outlive the look it was shown with.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();

    okButton.removeChangeListener (this);
    if (clockSwitch != nullptr)
        clockSwitch->removeChangeListener (this);
    if (clockModeField != nullptr)
        clockModeField->removeChangeListener (this);
}

// "NONE" always takes position 0 and shifts the system names by one: inputs {"A", "B"} become
// {"NONE", "A", "B"}. Positions chosen earlier are not adjusted, so showPort should follow a
// refill.
void MIDI_Setup::fillPortLists (const juce::StringArray& inputNames, const juce::StringArray& outputNames)
{
    inputList = juce::StringArray ("NONE");
    inputList.addArray (inputNames);
    outputList = juce::StringArray ("NONE");
    outputList.addArray (outputNames);
}

// indexOf gives -1 for a name the list lacks, and getShownName then shows the stored name.
// Example: "X" is missing, so inputChoice becomes -1, inputGone becomes "X" and the box reads "X".
// thirdCode matches neither branch and only repaints.
void MIDI_Setup::showPort (int code, const juce::String& name, bool lamp)
{
    const auto position = listFor (code).indexOf (name);

    if (code == inputCode)
    {
        inputChoice = position;
        inputGone = name;
        inputLamp = lamp;
    }
    else if (code == outputCode)
    {
        outputChoice = position;
        outputGone = name;
        outputLamp = lamp;
    }

    repaint();
}

void MIDI_Setup::showPorts (MIDI_PORTS_Control& ports, const juce::StringArray& remembered)
{
    ports.refreshInputNames();
    ports.refreshOutputNames();
    fillPortLists (ports.getInputNames(), ports.getOutputNames());

    // By name, never by the ports' own index: their list is brought up to date only when a port
    // is chosen, and may count a device that has gone since, or miss one that came.
    for (const auto code : { inputCode, outputCode })
    {
        // The lamp lights only for a device that is open and still offered. remembered[0] is the
        // input and remembered[1] the output; a short array yields an empty name.
        const auto open = ports.getOpenPort (code == inputCode);
        showPort (code, open.isOpen ? open.name : remembered[code == inputCode ? 0 : 1], open.isOpen && open.isOffered);
    }
}

void MIDI_Setup::followPorts (const MIDI_PORTS_Control& ports)
{
    // The ports are held by pointer, and the timer calls showLamps every 500 ms until the
    // component is destroyed.
    followed = &ports;
    startTimer (lampIntervalMs);
}

void MIDI_Setup::showLamps()
{
    if (followed == nullptr)
        return;

    auto changed = false;

    // Every lamp is updated, but the dialog repaints only when one changed, so an idle dialog does
    // not redraw twice a second.
    for (auto* lamp : { &inputLamp, &outputLamp })
    {
        const auto port = followed->getOpenPort (lamp == &inputLamp);
        const auto lit = port.isOpen && port.isOffered;
        changed = changed || lit != *lamp;
        *lamp = lit;
    }

    if (changed)
        repaint();
}

juce::String MIDI_Setup::getShownName (int code) const
{
    // Any code other than outputCode reads the input choice.
    const auto choice = code == outputCode ? outputChoice : inputChoice;

    if (juce::isPositiveAndBelow (choice, listFor (code).size()))
        return listFor (code)[choice];

    return code == outputCode ? outputGone : inputGone;
}

void MIDI_Setup::layout (int width, int height)
{
    boxWidth = 400;
    // Centres the 400-pixel box. For an editor 1505 pixels wide, boxX is 552.
    boxX = (width - boxWidth) / 2;
    boxHeight = variant == KorbixVariant::main ? mainBoxHeight : controlBoxHeight;

    // The dialog lies 23 pixels down in the editor: in a low editor the box moves up so that
    // its bottom, with the OK button, stays on screen.
    boxY = juce::jmax (0, juce::jmin (120, height - 23 - boxHeight));

    if (variant == KorbixVariant::main)
    {
        // This branch runs only for the main variant, whose constructor created both clock
        // controls.
        clockSwitch->setBounds (boxX + 28, boxY + 225, 300, 18);
        statusLabel.setBounds (boxX, boxY + 10, 400, 14);
        clockModeField->setBounds (boxX + 150, boxY + 198, 150, 32);
        // The OK button keeps 30 pixels above the box's bottom: y 320 in the 350-pixel box.
        okButton.setBounds (boxX + 326, boxY + boxHeight - 30, 50, 18);

        // Made once: a later layout only moves it, so the edits and the editor's registration
        // as its listener survive.
        if (latencyPanel == nullptr)
        {
            latencyPanel = std::make_unique<MIDI_Sync>();
            addAndMakeVisible (*latencyPanel);
        }

        // The panel fills the box's lower 100 pixels, minus a 20-pixel bottom margin, and is 320
        // wide.
        latencyPanel->setBounds (boxX, boxY + boxHeight - 100, boxWidth - 80, 80);
        latencyPanel->setPanelSize (320, 80);
    }
    else
    {
        statusLabel.setBounds (boxX, boxY + 10, 400, 14);
        okButton.setBounds (boxX + 326, boxY + 240, 50, 18);
    }

    // The 23-pixel offset matches the one assumed in the boxY clamp above.
    setBounds (0, 23, width, height);
    setVisible (true);
    repaint();
}

int MIDI_Setup::portZoneAt (juce::Point<int> p) const noexcept
{
    // The bounds are strict, so only the inside of the painted 290-pixel box counts: x from boxX +
    // 21 to boxX + 309.
    if (! (p.x > boxX + 20 && p.x < boxX + 310))
        return 0;

    // Example: the zone with top 60 takes y from boxY + 61 to boxY + 83. The zones do not overlap,
    // so at most one matches.
    for (const auto& zone : portZones)
        if (p.y > boxY + zone.top && p.y < boxY + zone.top + 24)
            return zone.code;

    return 0;
}

void MIDI_Setup::mouseDown (const juce::MouseEvent& e)
{
    if (const auto code = portZoneAt (e.getPosition()); code != 0)
        showPortMenu (code);
}

const juce::StringArray& MIDI_Setup::listFor (int code) const noexcept
{
    // Every code other than outputCode, thirdCode included, uses the input list.
    return code == outputCode ? outputList : inputList;
}

juce::PopupMenu MIDI_Setup::buildPortMenu (int code) const
{
    juce::PopupMenu menu;
    const auto& list = listFor (code);

    // A list holding only "NONE" yields an empty menu, which showPortMenu then declines to show.
    // Ids start at 1 because a menu result of 0 means it was dismissed.
    if (list.size() > 1)
        for (int i = 0; i < list.size(); ++i)
            menu.addItem (i + 1, list[i]);

    return menu;
}

void MIDI_Setup::showPortMenu (int code)
{
    auto menu = buildPortMenu (code);
    if (menu.getNumItems() == 0)
        return;

    menu.setLookAndFeel (&menuLook);
    // menuOpen lets the destructor close a menu that is still showing.
    menuOpen = true;

    // The menu's callback comes later; the SafePointer drops it if the dialog was deleted in the
    // meantime.
    juce::Component::SafePointer<MIDI_Setup> safeThis (this);
    menuLauncher (menu, [safeThis, code] (int chosenId)
    {
        if (safeThis != nullptr)
        {
            safeThis->menuOpen = false;
            safeThis->portChosen (code, chosenId);
        }
    });
}

void MIDI_Setup::portChosen (int code, int menuId)
{
    // A dismissal (id 0) gives -1, which fails the range check. Example: id 3 on the input menu
    // gives inputChoice 2, changeCode 300 and changeValue 2.
    const auto position = menuId - 1;
    if (! juce::isPositiveAndBelow (position, listFor (code).size()))
        return;

    switch (code)
    {
        case inputCode:   inputChoice = position; break;
        case thirdCode:   thirdChoice = position; break;
        case outputCode:  outputChoice = position; break;
        default:          return;
    }

    changeCode = code;
    changeValue = position;
    repaint();
    sendChangeMessage();
}

void MIDI_Setup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &okButton)
    {
        // OK leaves changeValue as the previous broadcast left it.
        changeCode = okCode;
    }
    else if (clockSwitch != nullptr && source == clockSwitch.get())
    {
        changeValue = clockSwitch->on ? 1 : 0;
        changeCode = clockCode;
    }
    else
    {
        return;   // the clock-mode field has no kind and asks for nothing
    }

    sendChangeMessage();
}

void MIDI_Setup::paintPortBox (juce::Graphics& g, int top, const juce::String& name, bool lamp) const
{
    const juce::Rectangle<float> box ((float) (boxX + 20), (float) (boxY + top), 290.0f, 24.0f);
    g.setColour (juce::Colour (0xff282626));
    g.fillRect (box);
    g.setColour (juce::Colour (0xfffbffff));
    g.drawRect (box, 1.0f);

    g.setColour (juce::Colours::white);
    // A device's name may be longer than the box: it ends in "..." before the lamp.
    juce::GlyphArrangement shown;
    // The name starts 4 pixels inside the box and is cut to 262 pixels, which ends before the lamp
    // at boxX + 290.
    shown.addCurtailedLineOfText (juce::Font ("Arial", 14.0f, juce::Font::plain), name, (float) (boxX + 24), (float) (boxY + top + 16),
                                  (float) nameWidth, true);
    shown.draw (g);

    const juce::Rectangle<float> lampArea ((float) (boxX + 290), (float) (boxY + top + 8), 10.0f, 8.0f);
    g.setColour (lamp ? juce::Colour (0xffff0000) : lampOff);
    g.fillRect (lampArea);
    // A lit lamp gets the dark lamp colour as its outline, and an unlit one a black outline.
    g.setColour (lamp ? lampOff : juce::Colours::black);
    g.drawRoundedRectangle (lampArea, 2.0f, 1.0f);
}

void MIDI_Setup::paint (juce::Graphics& g)
{
    // A translucent shade over the whole editor area, with the box drawn on top of it.
    g.fillAll (juce::Colour (0x66000000));

    const auto box = getBox().toFloat();
    g.setColour (juce::Colour (0xdd15222a));
    g.fillRoundedRectangle (box, 10.0f);
    g.setColour (juce::Colour (0xdd457089));
    g.drawRoundedRectangle (box, 10.0f, 3.0f);

    g.setColour (labelColour);
    g.setFont (juce::Font ("Arial", 14.0f, juce::Font::plain));
    // Each caption's baseline is 6 pixels above its port box: 54 above 60, and 104 above 110.
    g.drawSingleLineText ("MIDI In Port", boxX + 20, boxY + 54);
    g.drawSingleLineText ("MIDI Out Port", boxX + 20, boxY + 104);

    if (clockSwitch != nullptr && clockSwitch->isVisible())
        clockSwitch->paintCaption (g);

    paintPortBox (g, 60, getShownName (inputCode), inputLamp);
    paintPortBox (g, 110, getShownName (outputCode), outputLamp);
}
