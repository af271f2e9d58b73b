#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "AboutPanel.h"
#include "AdvCont.h"
#include "AppBar.h"
#include "AutoBank.h"
#include "BankComp.h"
#include "EditorPanel.h"
#include "FileMan.h"
#include "KeyBrd.h"
#include "KorbixVariant.h"
#include "MIDI_Setup.h"
#include "MIDI_scan.h"
#include "MenuRunner.h"
#include "MsgCont.h"
#include "PanelReplyWatch.h"
#include "MidiCntrState.h"
#include "ProgramClipboard.h"
#include "ProgBar.h"
#include "UpdHostCont.h"
#include "WriteSnd.h"

/** The editor's content: the tool bar, the front panel or the advanced panel, the keyboard strip
    and the dialogs, laid out on a design of 1505 x 739 pixels scaled by the width.

    It is the hub's only listener and the owner that every widget reports to: the hub's events
    move the controls, the widgets' change codes become edits for the host and the synthesizer,
    and the tool bar's timer steps the bulk transfers. Everything that must outlive the editor
    (transfer state, first-start flags, note velocity) lives in the hub, so the host may close
    the editor at any moment, with a dialog, a transfer or a file dialog still open.
*/
class MainComp : public juce::Component,
                 public juce::ChangeListener,
                 public MidiCntrStateListener,
                 public juce::AsyncUpdater
{
public:
    explicit MainComp (MidiCntrState& hub, KorbixVariant variant = KorbixVariant::main);
    ~MainComp() override;

    /** What showPanel shows or hides (PanelId). */
    enum PanelId
    {
        writeDialogPanel    = 100,
        aboutPanel          = 102,
        bankManagerPanel    = 103,
        midiSetupPanel      = 104,
        keyboardPanel       = 105,
        advancedPanel       = 106,
        hostSlotPanel       = 107
    };

    static constexpr int designWidth = 1505, designHeight = 739;
    static constexpr int panelTop = 23, panelHeight = 444;
    static constexpr int bankManagerWidth = 500;
    static constexpr int firstAboutCloseMs = 1500;
    static constexpr const char* versionText = "3.0.2";

    //==============================================================================
    // Panels and layout.

    void resized() override;

    /** Places the panels for the current size: the front panel and the keyboard strip scaled by
        the width (the width beside the bank manager while it is shown), everything else at
        design size. */
    void updateLayout();

    /** Shows or hides a panel or dialog; arg is the About box's close delay (102) or the host
        program shown in the host program slot dialog (107). */
    void showPanel (int panelId, bool show, int arg);

    void showMidiSetup (bool show);
    void showScanPanel (bool show);

    /** Opens the message box above everything with a title and a text; an open one is replaced.
        It runs no modal loop; its OK closes it, and it closes with the editor. With
        linkToHelp it also links to the help page on connecting the synthesizer. */
    void showMessage (const juce::String& title, const juce::String& text, bool linkToHelp = false);
    void closeMessage();

    /** A bank transfer or the automation send is refused while no output port is open: it has
        nothing of its own to keep and would only run its course for nothing. The message box
        says why. True when the output is open. */
    bool checkOutputFor (const juce::String& action);

    /** Called after an action that exists to send to the synthesizer has done its own part in
        the plug-in: with no output port open the message box says what was kept (kept, may be
        empty) and what the synthesizer missed (missed, "The synthesizer did not get it" when
        empty). It is a message, not a refusal. True when it was shown. */
    bool tellIfNotSent (const juce::String& kept, const juce::String& missed = {});

    /** What tellIfNotSent says was kept when a program went into a bank slot: done ("Stored in",
        "Pasted into") and the slot, with the warning that a bank the bank-data file does not
        hold keeps it only until the plug-in closes. */
    static juce::String keptInSlotText (const juce::String& done, int bank, int program);

    /** Tells the musician, once per plug-in instance, that its settings, bank-data and port-name
        files could not be written and in which folder: at the first failed write while an editor
        is open, or when the next editor opens. A message already in view is not replaced: the
        notice follows once it is closed, and comes back after a message that took its place
        before it was closed. The hub notes the failures; nothing else is done about them here. */
    void tellIfFilesNotSaved();

    /** Every overlay is shown through here: the dialogs and boxes that cover the editor (host
        program slot, write, rename, MIDI set-up, progress, About, message, scan). The overlay
        is added as a child if it has no parent yet, or else must lie inside this component
        (the rename box inside the write dialog); it and every ancestor up to this component
        are kept above their siblings and brought to the front, and it is made visible.

        Overlays are the only children kept always on top: the panels and the keyboard strip
        are stacked among themselves below them (stackPanels), so no layout or panel switch can
        lift a panel above an open overlay. A newer overlay lies above an older one. */
    void showOverlay (juce::Component& overlay);

    /** Closes the host program slot dialog; a slot of 0 or more first stores the edit buffer
        as that host program. */
    void closeHostUpdate (int slot);

    /** The host changed its program while the host program slot dialog is open: the dialog
        shows the hub's current host program. Nothing happens when the dialog is closed. */
    void showHostProgramChange();

    //==============================================================================
    // Events from the hub.

    void midiCntrStateChanged (MidiCntrState*) override;
    void handleAsyncUpdate() override;

    /** A channel or state event (below 0x800000). */
    void handleStateEvent (MidiCntrEventCode code);

    /** A host MIDI event (0x800000 and above). */
    void handleMidiEvent (MidiCntrEventCode code);

    /** Every display element shows the hub's edit buffer. */
    void refreshAll();

    /** Commits a value with its text to a control; envelope values also move the advanced
        panel's envelope handles. */
    void showParameter (JuxCont* control, int value);

    //==============================================================================
    // Widget changes.

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** A front-panel control or keyboard switch (host parameters) or an advanced-panel
        setting changed, by its change code. */
    void handleParameterControl (JuxCont* control);
    void handleAdvancedControl (JuxCont* control);

    /** A value chosen for a control, from a gesture or a value menu: the front-panel road
        (commit and report to the host) or the advanced road (commit, store, send the edit
        buffer). */
    void commitParameterValue (JuxCont& control, int value);
    void commitAdvancedValue (JuxCont& control, int value);

    /** The velocity of the notes played on the on-screen piano. */
    void commitNoteVelocity (int value);

    void handleEnvelope (Envel* envelope);

    /** The bank manager's grid: a slot clicked, double-clicked or right-clicked. */
    void handleGridChange (JuxGrid* grid);
    void handleValueField (JuxCont* field);
    void handleToolButton (int id);
    void handleMidiSetupCommand (int code, int value);
    void playPianoPad();

    /** Ends, at the synthesizer and in the host, the notes of the keys the piano holds down. */
    void endPianoNotes();
    void sendModWheel();
    void sendPitchWheel();

    /** The edit buffer goes to the synthesizer as a panel dump. */
    void sendEditProgram();

    /** The host's current program becomes the edit program and goes to the synthesizer. */
    void sendHostProgram();

    /** RECV: asks the synthesizer for its edit program; the answer loads into the edit buffer.
        No answer within about a second of the ports' clock is told, with what to check. */
    void requestEditProgram();

    /** The bank manager's grid takes a fresh copy of the hub's banks and lists a bank (view
        mode 0) or a category (view mode 1). Nothing happens without a bank manager. */
    void refreshBankGrid (int viewMode, int viewValue);

    //==============================================================================
    // Bulk transfers, program sends and files.

    /** Transfer modes of requestPrograms. */
    enum TransferMode
    {
        noTransfer          = -1,
        receiveOneBank      = 0,
        receiveAllBanks     = 50,
        transmitOneBank     = 100,
        transmitAllBanks    = 150
    };

    /** What a tick of the tool bar's timer does (the hub's transmitState). */
    enum TransmitState
    {
        transmitting        = MidiCntrState::transmittingBank,
        transmitOutputLost  = MidiCntrState::transmitOutputLost,
        transmitBankChanged = MidiCntrState::transmitBankChanged,
        sendingAutomation   = 199
    };

    static constexpr int transmitTickMs = 100;
    static constexpr int automationTickMs = 50;

    /** Starts receiving (0, 50) or transmitting (100, 150) a bank or all banks, with a progress box. */
    void requestPrograms (int mode, int bank);

    /** One tick of a transmit or of the automation send. */
    void stepTransfer();

    void transmitProgram (int bank, int program);

    /** Ends any request: the synthesizer goes back where the musician last put it (unless a
        choice of theirs already took it somewhere), the flags clear, the progress box closes and
        the timer stops. */
    void finishRequest();

    /** Reports every front-panel and keyboard-switch value to the host, one by one. */
    void startParameterSend();

    /** Stores a program in a bank slot and sends it as a program dump (toBank), or makes it the
        edit buffer and sends it as a panel dump. With no output open only the storing happens.
        False when the slot does not exist: then nothing is stored or sent. */
    bool sendProgramTo (bool toBank, int bank, int program, const AutoBank::ValueArray& values, bool refresh);

    /** The write dialog's OK: the edit buffer, renamed and categorised, goes into a bank slot. */
    void writeProgram (const juce::String& name, int category, int bank, int program);

    void saveProgramFile (const juce::MemoryBlock& bytes, const juce::String& name);
    void saveBankFile (int bank);

    /** A save dialog of the type; the bytes are written only when the user confirms a file, and a
        write that fails is told in the message box. */
    void saveFile (const juce::MemoryBlock& bytes, int fileDialogType, const juce::String& name);
    void tellNotSaved (const juce::String& what, bool oldFileKept);

    //==============================================================================
    // Pop-up menus and the file actions behind them (MainCompMenus.cpp). Menus open without
    // blocking: a show function returns at once and the choice is carried out when the menu
    // closes, only while this editor exists; a dismissed menu does nothing.

    /** Where the category menu's choice goes (CategoryMenuContext). */
    enum CategoryMenuContext
    {
        categoryForBankGrid     = 86,   ///< the bank grid lists the category
        categoryForEditProgram  = 87,   ///< the edit program's category
        categoryForSlot         = 88,   ///< a bank slot's stored category
        categoryForWriteDisplay = 89,   ///< the write dialog's program display
        categoryForWriteGrid    = 90    ///< the write dialog's grid lists the category
    };

    /** The velocity menu (10 to 127); chosen receives the value. */
    void showValueMenu (std::function<void (int value)> chosen);

    /** Every value from minimum to maximum with its text of that kind; chosen receives the value. */
    void showValueList (int textKind, int minimum, int maximum, std::function<void (int value)> chosen);

    /** MIDI channel 1 to 16, at the tool bar's channel label. */
    void showChannelMenu();

    /** Banks A to G and the current bank's programs: the choice is selected and loaded. */
    void showProgramChooser();

    /** The 32 categories; the choice goes where the context says. */
    void showCategoryMenu (int context, int bank, int program);

    /** Copy the edit program to the clipboard, or paste the clipboard into it (at "EDIT"). */
    void showCopyMenu();

    /** Copy, paste, save, load or initialise one program of a bank. */
    void showSlotMenu (int bank, int program);

    /** Send the edit program, the current host program or the automation values (at "SEND"). */
    void showPresetMenu();

    /** The clipboard's program becomes the edit program and is sent; nothing while it is empty. */
    void sendClipboardProgram();

    /** Factory banks into the current bank, or a bank initialised; not in category view. */
    void showBankMenu();

    /** Receive or transmit one bank or all banks. */
    void showTransferMenu();

    /** Load or save a bank file, or close the bank manager. */
    void showBankFileMenu();

    /** Load a program file into the edit program, or save the edit program (at "FILE"). */
    void showProgramFileMenu();

    /** A file dialog for a bank file; only 128 panel dumps (19072 bytes) replace the bank. */
    void loadBankFile (int bank);

    /** Replaces how menus are shown; null restores the framework's menus. */
    void setMenuRunner (std::unique_ptr<MenuRunner> runner);

    /** A new file manager whose dialogs go through this runner. */
    void setFileDialogRunner (std::unique_ptr<FileDialogRunner> runner);

    /** "A" to "H": how the editor names a bank in its menus and messages. */
    static juce::String bankLetter (int bank);

    const ProgramClipboard& getClipboard() const noexcept  { return clipboard; }
    BankComp& getBankManager() const noexcept               { return *bankManager; }

    //==============================================================================
    MidiCntrState& getHub() const noexcept              { return hub; }
    KorbixVariant getVariant() const noexcept           { return variant; }
    AppBar& getToolBar() const noexcept                 { return *toolBar; }
    EditorPanel& getFrontPanel() const noexcept         { return *frontPanel; }
    AdvCont& getAdvancedPanel() const noexcept          { return *advanced; }
    KeyBrd& getKeyboard() const noexcept                { return *keyboard; }
    FileMan& getFileManager() const noexcept            { return *fileManager; }
    MIDI_Setup* getMidiSetup() const noexcept           { return midiSetup.get(); }
    MIDI_scan* getScanDialog() const noexcept           { return scanDialog.get(); }
    AboutPanel* getAboutBox() const noexcept            { return aboutBox.get(); }
    WriteSnd* getWriteDialog() const noexcept           { return writeDialog.get(); }
    ProgBar* getProgressBox() const noexcept            { return progressBox.get(); }
    UpdHostCont* getHostSlotDialog() const noexcept     { return hostSlotDialog.get(); }
    MsgCont* getMessageBox() const noexcept             { return messageBox.get(); }
    PanelReplyWatch& getReplyWatch() noexcept           { return replyWatch; }

    float getScale() const noexcept                     { return scale; }
    bool isBankManagerShown() const noexcept            { return bankManagerShown; }
    bool isAdvancedShown() const noexcept               { return advancedShown; }
    bool isKeyboardShown() const noexcept               { return keyboardShown; }
    bool isMidiSetupShown() const noexcept              { return midiSetup != nullptr; }
    bool isWriteDialogShown() const noexcept            { return writeDialog != nullptr; }
    bool isAboutShown() const noexcept                  { return aboutBox != nullptr; }
    bool isUsingLoadedData() const noexcept             { return useLoadedData; }

private:
    void createChildren();

    /** The panel layer's order, always below every overlay: the front panel and bank manager,
        above them the keyboard strip, and above that the advanced panel while it is shown. */
    void stackPanels();
    void runMenu (const juce::PopupMenu& menu, juce::Component* attachTo, std::function<void (int)> onChosen);
    JuxBut* findToolButton (int id) const;
    void connectChildren();
    void setStatusText (const juce::String& text);
    void handleController (int controller, int value);
    void handleHostController (int controller, int value);
    void showTouchValue (int axis, int value, bool fromParameter);
    void stepAutomationSend();
    void openProgressBox (bool cancellable);
    void closeProgressBox();
    void receiveStopped (MidiCntrEventCode code);
    void tellNoAnswer();
    int editCategory() const;
    int bankCount() const noexcept                      { return MidiCntrState::numBanks; }

    /** Takes a closing dialog out of the tree and deletes it on the next message: it may be
        the very broadcaster whose change message is being delivered. */
    void retire (std::unique_ptr<juce::Component> component);

    template <typename Dialog>
    void retire (std::unique_ptr<Dialog>& dialog)
    {
        if (dialog != nullptr)
            retire (std::unique_ptr<juce::Component> (dialog.release()));
    }

    MidiCntrState& hub;
    const KorbixVariant variant;

    std::unique_ptr<BankComp> bankManager;
    bool bankManagerShown = false;
    std::unique_ptr<EditorPanel> frontPanel;
    std::unique_ptr<AdvCont> advanced;
    bool advancedShown = false;
    std::unique_ptr<MIDI_Setup> midiSetup;
    std::unique_ptr<MIDI_scan> scanDialog;
    std::unique_ptr<AppBar> toolBar;
    std::unique_ptr<AboutPanel> aboutBox;
    std::unique_ptr<FileMan> fileManager;
    std::unique_ptr<WriteSnd> writeDialog;
    std::unique_ptr<ProgBar> progressBox;
    std::unique_ptr<KeyBrd> keyboard;
    bool keyboardShown = true;
    std::unique_ptr<UpdHostCont> hostSlotDialog;
    std::unique_ptr<MsgCont> messageBox;

    // The files notice is owed: it waits for the message in view to be closed.
    static constexpr const char* filesNotSavedTitle = "FILES NOT SAVED!";
    bool filesNoticeWaiting = false;
    PanelReplyWatch replyWatch { hub, [this] { tellNoAnswer(); } };
    bool aboutClosedItself = false;     // the first About's own time ran out: a scan goes on
    ProgramClipboard clipboard;
    bool useLoadedData = false;
    float scale = 1.0f;
    juce::Array<int> automationParameters, automationValues;

    std::unique_ptr<MenuRunner> menuRunner = MenuRunner::createNative();
    juce::Array<MidiCntrEventCode> takenEvents;
    std::vector<std::unique_ptr<juce::Component>> retired;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComp)
};
