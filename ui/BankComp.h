#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "JuxBut.h"
#include "JuxGrid.h"
#include "LibComp.h"

/** The bank manager: a grid of the 128 slots of one bank (or of every program of one category),
    buttons that choose what the grid lists, buttons that open the bank menus, and the
    "Use Loaded Data" switch.

    The panel decides nothing: a click on one of its buttons stores a code (and, for the bank and
    category buttons, a view mode and value) and broadcasts a change, which the editor reads. The
    grid reports its clicks straight to the editor. The panel is never scaled.
*/
class BankComp : public juce::Component,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster
{
public:
    BankComp();
    ~BankComp() override;

    /** Codes of the broadcasts, read from changeCode. */
    static constexpr int showCode = 200;            ///< a bank button (view mode 0) or "Category" (view mode 1)
    static constexpr int presetsCode = 201;         ///< "PRESETS"
    static constexpr int useLoadedDataCode = 206;   ///< "Use Loaded Data" toggled
    static constexpr int fileCode = 890;            ///< "FILE"
    static constexpr int midiCode = 891;            ///< "MIDI"

    /** View modes: the slots of one bank, or every program of one category. */
    static constexpr int bankView = 0, categoryView = 1;

    static constexpr int numBankButtons = 8;
    static constexpr int designWidth = 500, designHeight = 444;

    int viewMode = bankView;   ///< what the grid lists; the editor writes it too
    int viewValue = 0;         ///< bank 0..7 in bank view, category 0..31 in category view
    int changeCode = 0;        ///< the code of the last broadcast

    JuxBut& getBankButton (int bank) noexcept     { return *bankButtons[(size_t) juce::jlimit (0, numBankButtons - 1, bank)]; }
    JuxBut& getCategoryButton() noexcept          { return categoryButton; }
    JuxBut& getFileButton() noexcept              { return fileButton; }
    JuxBut& getMidiButton() noexcept              { return midiButton; }
    JuxBut& getPresetsButton() noexcept           { return presetsButton; }
    JuxBut& getLibraryButton() noexcept           { return libraryButton; }
    JuxBut& getUseLoadedDataSwitch() noexcept     { return useLoadedDataSwitch; }
    JuxBut& getCloseButton() noexcept             { return closeButton; }
    JuxGrid& getGrid() noexcept                   { return grid; }
    LibComp& getLibrary() noexcept                { return library; }

    void paint (juce::Graphics&) override;
    void resized() override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void post (int code);

    std::array<std::unique_ptr<JuxBut>, numBankButtons> bankButtons;
    JuxBut fileButton { "FILE", 6, ButtonStyle::tab };
    JuxBut midiButton { "MIDI", 6, ButtonStyle::tab };
    JuxBut presetsButton { "PRESETS", 6, ButtonStyle::tab };
    JuxBut libraryButton { "LIBRARY", 6, ButtonStyle::tab };
    JuxBut categoryButton { "Category", 6, ButtonStyle::tab };
    JuxBut useLoadedDataSwitch { "Use Loaded Data", 99, ButtonStyle::pinToggle };
    JuxGrid grid;
    JuxBut closeButton { "OK", 1111, ButtonStyle::dialog };
    LibComp library;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankComp)
};
