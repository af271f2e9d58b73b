#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "Check_But.h"
#include "DialogMenu.h"
#include "JuxBut.h"
#include "JuxCont.h"
#include "JuxLabel.h"
#include "JuxLookAndFeel.h"
#include "KorbixVariant.h"
#include "MIDI_PORTS_Control.h"
#include "MIDI_Sync.h"

/** The MIDI set-up dialog: the synthesizer's input and output ports with their lamps, the
    connection status, the MIDI clock switch and (main plug-in) the latency panel.

    It covers the editor below the tool bar but is not modal, and changes nothing outside itself:
    every choice is stored in changeCode and changeValue and broadcast, and the editor carries
    it out. The Control plug-in's dialog has no clock switch, clock-mode field or latency panel.
*/
class MIDI_Setup : public juce::Component,
                   public juce::ChangeListener,
                   public juce::ChangeBroadcaster,
                   private juce::Timer
{
public:
    explicit MIDI_Setup (KorbixVariant variant = KorbixVariant::main);
    ~MIDI_Setup() override;

    /** The lists become "NONE" followed by the system's input and output names. */
    void fillPortLists (const juce::StringArray& inputNames, const juce::StringArray& outputNames);

    /** Shows a port by its name: its place in the list, or the name itself when the list lacks
        it (a device gone since). The lamp is lit only when lamp is true.
    */
    void showPort (int code, const juce::String& name, bool lamp);

    /** Reads the system's devices into both lists and shows each direction's port by its name:
        the open device with its lamp lit while the system still offers it, else the name chosen
        last (remembered: input, output) with its lamp dark.
    */
    void showPorts (MIDI_PORTS_Control&, const juce::StringArray& remembered);

    /** Keeps the lamps following the ports while the dialog is open: a device unplugged goes dark,
        one that comes back lights again. The ports must outlive the dialog.
    */
    void followPorts (const MIDI_PORTS_Control&);

    /** Lights each lamp as the ports tell now: the direction's device open and offered by the
        system. Only the lamps change; the lists and the names shown stay as they are.
    */
    void showLamps();

    /** The name shown in the input (300) or output (302) box. */
    juce::String getShownName (int code) const;

    /** Places everything for an editor area of W x H below the tool bar and covers that area. */
    void layout (int width, int height);

    /** Offers the input list (300, 301) or the output list (302) at the mouse. */
    void showPortMenu (int code);

    /** The menu's item ids: position in the list + 1. An empty menu when the list holds "NONE" only. */
    juce::PopupMenu buildPortMenu (int code) const;

    /** A choice from a port menu: id - 1 becomes the list's choice and is reported with the
        code; 0 (dismissed) changes nothing. */
    void portChosen (int code, int menuId);

    /** The port zone under a point of the component: 300, 301, 302, or 0 for none. */
    int portZoneAt (juce::Point<int>) const noexcept;

    KorbixVariant getVariant() const noexcept       { return variant; }
    juce::Rectangle<int> getBox() const noexcept    { return { boxX, boxY, boxWidth, boxHeight }; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // Codes posted in changeCode, with changeValue.
    static constexpr int okCode = 203;
    static constexpr int clockCode = 206;
    static constexpr int inputCode = 300;
    static constexpr int thirdCode = 301;
    static constexpr int outputCode = 302;

    //==============================================================================
    int changeCode = 0;                       ///< what the last broadcast asks for
    int changeValue = 0;                      ///< the value that goes with it
    JuxLabel statusLabel;                     ///< the connection status, written by the editor
    std::unique_ptr<MIDI_Sync> latencyPanel;  ///< main plug-in only, created by the first layout
    bool inputLamp = false, outputLamp = false;
    juce::StringArray inputList { "NONE" }, outputList { "NONE" };
    int inputChoice = 0, thirdChoice = 0, outputChoice = 0;
    juce::String inputGone, outputGone;       ///< shown while the choice is -1: a name the list lacks
    std::unique_ptr<Check_But> clockSwitch;   ///< main plug-in only
    int boxX = 0, boxY = 120, boxWidth = 400, boxHeight = 350;
    std::unique_ptr<JuxCont> clockModeField;  ///< main plug-in only; never given a kind
    JuxBut okButton { "OK", 1111, ButtonStyle::dialog };

    /** Shows the port menus; tests replace it to choose an item. */
    DialogMenu::Launcher menuLauncher = DialogMenu::showAtMouse;

    static constexpr int mainBoxHeight = 350, controlBoxHeight = 270;

    /** The room for a port's name in its box, left of the lamp. */
    static constexpr int nameWidth = 262;

    /** How often the lamps look at the ports. */
    static constexpr int lampIntervalMs = 500;

private:
    void timerCallback() override  { showLamps(); }
    void paintPortBox (juce::Graphics&, int top, const juce::String& name, bool lamp) const;
    const juce::StringArray& listFor (int code) const noexcept;

    const KorbixVariant variant;
    const MIDI_PORTS_Control* followed = nullptr;
    JuxLookAndFeel menuLook;
    bool menuOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_Setup)
};
