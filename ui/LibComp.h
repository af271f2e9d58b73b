#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "JuxBut.h"
#include "JuxGridLib.h"
#include "SwitchLED.h"

/** The library browser: a panel of the bank manager's size with the same top row of buttons,
    a column of slot buttons, a "Use Loaded Data" switch and a grid of its own.

    The bank manager keeps it as a hidden child and nothing in the editor shows it. Like the bank
    manager it decides nothing: its top-row buttons and the switch store a code and broadcast a
    change; the slot buttons, the grid, the library and the close button change nothing.
*/
class LibComp : public juce::Component,
                public juce::ChangeListener,
                public juce::ChangeBroadcaster
{
public:
    LibComp();
    ~LibComp() override;

    /** Codes of the broadcasts: the same as the bank manager's buttons. */
    static constexpr int presetsCode = 201;
    static constexpr int useLoadedDataCode = 206;
    static constexpr int fileCode = 890;
    static constexpr int midiCode = 891;

    static constexpr int numSlotButtons = 32;
    static constexpr int designWidth = 500, designHeight = 444;

    int viewMode = 0;     ///< never changed
    int viewValue = 0;    ///< never changed
    int changeCode = 0;   ///< the code of the last broadcast

    JuxBut& getSlotButton (int index) noexcept   { return *slotButtons[juce::jlimit (0, numSlotButtons - 1, index)]; }
    JuxBut& getFileButton() noexcept             { return fileButton; }
    JuxBut& getMidiButton() noexcept             { return midiButton; }
    JuxBut& getPresetsButton() noexcept          { return presetsButton; }
    JuxBut& getLibraryButton() noexcept          { return libraryButton; }
    JuxBut& getCloseButton() noexcept            { return closeButton; }
    SwitchLED& getUseLoadedDataSwitch() noexcept { return useLoadedDataSwitch; }
    JuxGridLib& getGrid() noexcept               { return grid; }

    void paint (juce::Graphics&) override;
    void resized() override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::OwnedArray<JuxBut> slotButtons;
    JuxBut fileButton { "FILE", 6, ButtonStyle::tab };
    JuxBut midiButton { "MIDI", 6, ButtonStyle::tab };
    JuxBut presetsButton { "PRESETS", 6, ButtonStyle::tab };
    JuxBut libraryButton { "LIBRARY", 6, ButtonStyle::tab };
    SwitchLED useLoadedDataSwitch { "Use Loaded Data", 10.0f };
    JuxGridLib grid;
    JuxBut closeButton { "OK", 1111, ButtonStyle::dialog };
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibComp)
};
