// The editor's pop-up menus: values, MIDI channel, programs, categories, the clipboard, bank
// slots, presets, the bank manager's bank menus and the file actions behind them.
//
// A plug-in has no modal loops, so every menu opens without blocking: each show function returns
// at once and the chosen item is carried out when the menu closes. The menu runner hands the
// choice back only while this editor still exists, and never a dismissed menu (id 0). Whatever a
// menu changes is looked up again when the choice arrives, because the editor may have changed
// in the meantime (a dialog closed, a bank reloaded).

#include "MainComp.h"
#include "CategoryNames.h"
#include "LCD_Comp.h"
#include "MIDI_PORTS_Control.h"
#include "ParDes.h"
#include "ZarnStelBanks.h"

namespace
{
    // Item ids of the bank submenus count up from a base by bank index, so only banks 0 to
    // numBanks - 2 get an item.
    constexpr int numOfferedBanks = MidiCntrState::numBanks - 1;   // A to G; H is never offered
    constexpr int programCount = AutoBank::numPrograms;
    // Index of the hub setting that stores the MIDI channel.
    constexpr int channelSetting = 41;

    // The tool bar's buttons that the menus open at.
    constexpr int fileToolId = 75, editToolId = 73, sendToolId = 701;

    juce::String bankItemText (int bank)
    {
        return "Bank " + MainComp::bankLetter (bank);
    }

    /** A submenu of one item per bank, "Bank A" ..., with ids firstId + bank. */
    juce::PopupMenu bankSubMenu (int numBanks, int firstId)
    {
        // For example, numBanks 7 with firstId 100 gives items 100 to 106, and subtracting the
        // base in the handler gives the bank again.
        juce::PopupMenu menu;
        for (int bank = 0; bank < numBanks; ++bank)
            menu.addItem (firstId + bank, bankItemText (bank));
        return menu;
    }

    /** The velocity menu: its ids are the values plus one. */
    constexpr int velocityValues[] = { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 127 };

    /** The factory submenus of the bank menu; submenu k (1..8) draws on factory table k - 1. */
    const char* const factoryTitles[] = { "Fernhollow ", "Quarrelle ", "Tamsonder ", "Ostryn ",
                                          "Viremont", "Dunlavel ", "Hesperine ", "Brackwater " };

    // Ids of the bank menus.
    constexpr int firstFactoryId = 100, lastFactoryId = 899, factoryIdStep = 100;
    // Init items start at 1000, above the highest factory id 899, so the two ranges in the bank
    // menu cannot meet.
    constexpr int firstInitId = 1000, lastInitId = 1099;
    // Within the transfer menu, receive items use 1 to 7 and transmit items use 100 to 106, apart
    // from 200 and 300. The load and save ids reuse 1 and 100, but only in a different menu.
    constexpr int receiveBankId = 1, receiveAllId = 200, transmitBankId = 100, transmitAllId = 300;
    constexpr int loadBankId = 1, saveBankId = 100, closeBankManagerId = 400;
    // Program items are 1000 + program and bank items are 100000 + bank. They stay apart while the
    // program count is below 99000.
    constexpr int chooserProgramId = 1000, chooserBankId = 100000;
}

//==============================================================================
void MainComp::setMenuRunner (std::unique_ptr<MenuRunner> runner)
{
    // A null runner falls back to the native one, so menuRunner is not left empty.
    menuRunner = runner != nullptr ? std::move (runner) : MenuRunner::createNative();
}

void MainComp::setFileDialogRunner (std::unique_ptr<FileDialogRunner> runner)
{
    // A dialog still open on the old file manager closes with it and reports nothing.
    if (fileManager != nullptr)
        removeChildComponent (fileManager.get());

    // The new file manager owns the runner. It is added hidden, 1 by 1 pixel at -100, -100, so it
    // is never seen.
    fileManager = std::make_unique<FileMan> (std::move (runner));
    addChildComponent (*fileManager);
    fileManager->setBounds (-100, -100, 1, 1);
}

void MainComp::runMenu (const juce::PopupMenu& menu, juce::Component* attachTo, std::function<void (int)> onChosen)
{
    // Created here when no runner was ever set.
    if (menuRunner == nullptr)
        menuRunner = MenuRunner::createNative();

    // The SafePointer turns a choice that arrives after the editor is gone into nothing. Id 0 and
    // an empty callback are filtered out too.
    juce::Component::SafePointer<MainComp> self (this);
    menuRunner->show (menu, *this, attachTo, [self, onChosen = std::move (onChosen)] (int chosenId)
    {
        // The host may have closed the editor while the menu was open.
        if (self != nullptr && chosenId != 0 && onChosen != nullptr)
            onChosen (chosenId);
    });
}

JuxBut* MainComp::findToolButton (int id) const
{
    // Returns null when no button has the id. runMenu then gets a null attachTo, as the other
    // menus pass.
    for (auto* button : toolBar->toolButtons)
        if (button->id == id)
            return button;

    return nullptr;
}

//==============================================================================
void MainComp::showValueMenu (std::function<void (int)> chosen)
{
    juce::PopupMenu menu;
    // For example, choosing "127" returns id 128, and the handler passes 127 back.
    for (auto value : velocityValues)
        menu.addItem (value + 1, juce::String (value));

    runMenu (menu, nullptr, [chosen = std::move (chosen)] (int id)
    {
        if (chosen != nullptr)
            chosen (id - 1);
    });
}

void MainComp::showValueList (int textKind, int minimum, int maximum, std::function<void (int)> chosen)
{
    // Item ids are the values plus one, and id 0 means "dismissed": no value below 0 can be offered.
    juce::PopupMenu menu;
    // For example, minimum -5 starts the list at 0. A maximum below the start gives an empty menu.
    for (int value = juce::jmax (0, minimum); value <= maximum; ++value)
        menu.addItem (value + 1, ParDes::getValueText (textKind, value));

    runMenu (menu, nullptr, [chosen = std::move (chosen)] (int id)
    {
        if (chosen != nullptr)
            chosen (id - 1);
    });
}

void MainComp::showChannelMenu()
{
    juce::PopupMenu menu;
    for (int channel = 1; channel <= 16; ++channel)
        menu.addItem (channel, "Channel " + juce::String (channel));

    runMenu (menu, &toolBar->channelLabel, [this] (int channel)
    {
        // This check passes 0, but runMenu never delivers id 0, so only channels 1 to 16 reach the
        // hub.
        if (! juce::isPositiveAndNotGreaterThan (channel, 16))
            return;

        // The channel is stored in the hub, saved as a setting and shown on the label, in that
        // order.
        hub.midiChannel = channel;
        hub.setSetting (channelSetting, juce::String (channel));
        toolBar->channelLabel.setText ("Chan: " + juce::String (channel));
    });
}

void MainComp::showProgramChooser()
{
    const auto shownBank = hub.currentBank.load();
    juce::PopupMenu menu;

    // Only banks the hub returns are listed, and the bank current at opening is ticked.
    for (int bank = 0; bank < numOfferedBanks; ++bank)
        if (auto* b = hub.getBank (bank))
            menu.addItem (chooserBankId + bank, b->getBankName(), true, bank == shownBank);

    menu.addSeparator();

    if (auto* shown = hub.getBank (shownBank))
        for (int program = 0; program < programCount; ++program)
            menu.addItem (chooserProgramId + program, shown->getProgramName (program));

    // A program item names a program of the bank listed, even if the host or the synthesizer
    // changed the current bank while the menu was open.
    runMenu (menu, nullptr, [this, shownBank] (int id)
    {
        // A program item keeps the bank listed when the menu opened. A bank item keeps the program
        // current when the choice arrives. For example, id 1005 gives program 5 of shownBank, and
        // id 100002 gives bank 2 with the current program.
        auto bank = shownBank;
        auto program = hub.currentProgram.load();

        if (id < chooserBankId)
            program = id - chooserProgramId;
        else
            bank = id - chooserBankId;

        // Loads the program into the edit buffer and selects it on the synthesizer and in the host.
        hub.selectProgram (bank, program, true, true);
    });
}

void MainComp::showCategoryMenu (int context, int bank, int program)
{
    juce::PopupMenu menu;
    for (int category = 0; category < CategoryNames::numCategories; ++category)
        menu.addItem (category + 1, getCategoryName (category));

    runMenu (menu, nullptr, [this, context, bank, program] (int id)
    {
        // Ids are categories plus one. An id outside the category count is ignored.
        const auto category = id - 1;
        if (! juce::isPositiveAndBelow (category, CategoryNames::numCategories))
            return;

        switch (context)
        {
            case categoryForBankGrid:
                // The grid then lists the programs of that category.
                refreshBankGrid (BankComp::categoryView, category);
                break;

            case categoryForEditProgram:
                hub.getHostBank().setEditCategory (category);
                frontPanel->programDisplay.setCategory (category, getCategoryName (category));
                break;

            case categoryForSlot:
                // Both the hub's bank and the grid's bank are set, since the grid draws from its
                // own getBank. Either may be missing and is then skipped.
                if (auto* stored = hub.getBank (bank))
                    stored->setProgramCategory (program, category);

                if (auto* shown = bankManager->getGrid().getBank (bank))
                    shown->setProgramCategory (program, category);

                if (bankManagerShown)
                    bankManager->getGrid().repaint();
                break;

            case categoryForWriteDisplay:
                // The write dialog may have closed while the menu was open, so it is looked up
                // when the choice arrives.
                if (writeDialog != nullptr)
                    writeDialog->getProgramDisplay().setCategory (category, getCategoryName (category));
                break;

            case categoryForWriteGrid:
                if (writeDialog != nullptr)
                    writeDialog->getSlotGrid().listPrograms (JuxGrid::modeCategory, category);
                break;

            default:
                break;
        }
    });
}

//==============================================================================
void MainComp::showCopyMenu()
{
    enum { copyId = 1, pasteId = 2 };
    const auto& hostBank = hub.getHostBank();

    juce::PopupMenu menu;
    menu.addItem (copyId, "Copy Program: " + hostBank.getEditName());
    // The paste item is offered even with an empty clipboard. Choosing it then does nothing,
    // because sendClipboardProgram checks isFull first.
    menu.addItem (pasteId, clipboard.isFull() ? "Paste: " + clipboard.getName() : juce::String ("Paste "));

    runMenu (menu, findToolButton (editToolId), [this] (int id)
    {
        if (id == copyId)
        {
            const auto values = hub.getHostBank().getEditValues();
            clipboard.copy (values);
            sendProgramTo (false, 0, 0, values, true);
        }
        else if (id == pasteId)
        {
            sendClipboardProgram();
        }
    });
}

void MainComp::sendClipboardProgram()
{
    // sendProgramTo runs only when the clipboard is full. The host is told and the message shown
    // only if it returns true.
    if (clipboard.isFull() && sendProgramTo (false, 0, 0, clipboard.getValues(), true))
    {
        hub.noteEditLoadedForHost();
        tellIfNotSent ("Pasted into the edit program.");
    }
}

void MainComp::showSlotMenu (int bank, int program)
{
    enum { copyId = 1, pasteId = 2, saveId = 3, loadId = 4, initId = 5 };

    auto* source = hub.getBank (bank);
    // An unknown bank or a program outside 0 to programCount - 1 opens no menu at all.
    if (source == nullptr || ! juce::isPositiveAndBelow (program, programCount))
        return;

    const auto name = source->getProgramName (program);

    juce::PopupMenu menu;
    menu.addItem (copyId, "Copy " + name);
    // With an empty clipboard the paste item reads " " but stays selectable. The pasteId case then
    // stops at its isFull check.
    menu.addItem (pasteId, clipboard.isFull() ? "Paste " + clipboard.getName() : juce::String (" "));
    menu.addSeparator();
    menu.addItem (saveId, "Save " + name);
    menu.addItem (loadId, "Load Program ");
    menu.addSeparator();
    menu.addItem (initId, "Initialize " + name);

    runMenu (menu, nullptr, [this, bank, program] (int id)
    {
        // The bank is looked up again when the choice arrives, as it may no longer exist.
        auto* slotBank = hub.getBank (bank);
        if (slotBank == nullptr)
            return;

        switch (id)
        {
            case copyId:
                clipboard.copy (slotBank->getProgramValues (program));
                break;

            case pasteId:
                // The slot is refreshed and the message shown only after a paste that
                // sendProgramTo reports as done.
                if (! clipboard.isFull() || ! sendProgramTo (true, bank, program, clipboard.getValues(), false))
                    break;

                if (bankManagerShown)
                    refreshBankGrid (BankComp::bankView, bank);

                tellIfNotSent (keptInSlotText ("Pasted into", bank, program));
                break;

            case saveId:
                saveProgramFile (slotBank->buildPanelDump (program), slotBank->getProgramName (program));
                break;

            case loadId:
            {
                juce::Component::SafePointer<MainComp> self (this);
                // The file dialog returns later than the menu. The editor is checked again through
                // self, and the bank is looked up again before the block is stored.
                fileManager->loadProgramFile ([self, bank, program] (bool loaded)
                {
                    if (self == nullptr || ! loaded)
                        return;

                    if (auto* target = self->hub.getBank (bank))
                        target->storeProgramDumpBlock (program, self->fileManager->getProgramData());

                    if (self->bankManagerShown)
                        self->refreshBankGrid (BankComp::bankView, bank);
                });
                break;
            }

            case initId:
                // Writes the init program into the slot. The grid is redrawn only when the bank
                // manager is shown.
                slotBank->storePackedProgram (program, getInitProgramDump());
                if (bankManagerShown)
                    refreshBankGrid (BankComp::bankView, bank);
                break;

            default:
                break;
        }
    });
}

void MainComp::showPresetMenu()
{
    enum { currentId = 1, hostProgramId = 2, automationId = 3 };
    const auto& hostBank = hub.getHostBank();

    juce::PopupMenu menu;
    menu.addItem (currentId, "Current Preset: " + hostBank.getEditName());
    // The second item names the host's program at hostProgramNumber, not the edit program.
    menu.addItem (hostProgramId, "FX Bank Preset: " + hostBank.getProgramName (hub.hostProgramNumber.load()));
    menu.addSeparator();
    menu.addSeparator();   // the framework keeps only one of two separators in a row
    menu.addItem (automationId, "Send Automation parameters");

    runMenu (menu, findToolButton (sendToolId), [this] (int id)
    {
        switch (id)
        {
            case currentId:      sendEditProgram(); break;
            case hostProgramId:  sendHostProgram(); break;
            case automationId:   startParameterSend(); break;
            default:             break;
        }
    });
}

//==============================================================================
void MainComp::showBankMenu()
{
    // In category view the grid shows no bank that the menu could refer to.
    if (bankManager->viewMode == BankComp::categoryView)
        return;

    juce::PopupMenu menu;
    // Each of the eight factory submenus lists every bank, including H. Table t, bank b gets id
    // 100 * (t + 1) + b.
    for (int table = 0; table < (int) std::size (factoryTitles); ++table)
        menu.addSubMenu (factoryTitles[table], bankSubMenu (MidiCntrState::numBanks, factoryIdStep * (table + 1)));

    menu.addSeparator();
    menu.addSubMenu ("Initialize Program Bank ", bankSubMenu (numOfferedBanks, firstInitId));

    runMenu (menu, nullptr, [this] (int id)
    {
        if (id >= firstFactoryId && id <= lastFactoryId)
        {
            // For example, id 303 gives table 303 / 100 - 1 = 2 and source bank 303 - 300 = 3.
            // This holds while numBanks stays below 100.
            const auto table = id / factoryIdStep - 1;
            const auto sourceBank = id - factoryIdStep * (table + 1);

            // Into the synthesizer's current bank, whichever bank the grid shows.
            if (auto* target = hub.getBank (hub.currentBank.load()))
                target->loadFactoryBank (table, sourceBank);

            refreshBankGrid (bankManager->viewMode, bankManager->viewValue);
        }
        else if (id >= firstInitId && id <= lastInitId)
        {
            // Init items map back to bank indices 0 to numOfferedBanks - 1.
            const auto bank = id - firstInitId;
            if (auto* target = hub.getBank (bank))
            {
                target->initBank();
                refreshBankGrid (BankComp::bankView, bank);
            }
        }
    });
}

void MainComp::showTransferMenu()
{
    juce::PopupMenu menu;
    menu.addSubMenu ("Receive Program Bank ", bankSubMenu (numOfferedBanks, receiveBankId));
    menu.addItem (receiveAllId, "Receive All Banks");
    menu.addSeparator();
    menu.addSubMenu ("Transmit Program Bank ", bankSubMenu (numOfferedBanks, transmitBankId));
    menu.addItem (transmitAllId, "Transmit All Banks");

    runMenu (menu, nullptr, [this] (int id)
    {
        // One request at a time: its progress box would otherwise be lost under a second one.
        if (hub.transferRunning.load())
            return;

        // Each range matches the ids bankSubMenu gave its submenu. For example, id 102 asks to
        // transmit bank C.
        if (id >= receiveBankId && id < receiveBankId + numOfferedBanks)
            requestPrograms (receiveOneBank, id - receiveBankId);
        else if (id == receiveAllId)
            requestPrograms (receiveAllBanks, 0);
        else if (id >= transmitBankId && id < transmitBankId + numOfferedBanks)
            requestPrograms (transmitOneBank, id - transmitBankId);
        else if (id == transmitAllId)
            requestPrograms (transmitAllBanks, 0);
    });
}

void MainComp::showBankFileMenu()
{
    juce::PopupMenu menu;
    menu.addSubMenu ("Load Program Bank To ", bankSubMenu (numOfferedBanks, loadBankId));
    menu.addSeparator();
    menu.addSubMenu ("Save Program Bank ", bankSubMenu (numOfferedBanks, saveBankId));
    menu.addSeparator();
    menu.addItem (closeBankManagerId, "Close");

    runMenu (menu, nullptr, [this] (int id)
    {
        // Load items are 1 to 7 and save items are 100 to 106. Close hides the bank manager panel.
        if (id >= loadBankId && id < loadBankId + numOfferedBanks)
            loadBankFile (id - loadBankId);
        else if (id >= saveBankId && id < saveBankId + numOfferedBanks)
            saveBankFile (id - saveBankId);
        else if (id == closeBankManagerId)
            showPanel (bankManagerPanel, false, 0);
    });
}

void MainComp::loadBankFile (int bank)
{
    // An unknown bank opens no dialog. The bank is checked again when the file arrives.
    if (hub.getBank (bank) == nullptr)
        return;

    juce::Component::SafePointer<MainComp> self (this);
    fileManager->browse (FileMan::openDialog, FileMan::loadBankDialog, {}, [self, bank] (bool chosen)
    {
        if (self == nullptr || ! chosen)
            return;

        auto& files = *self->fileManager;
        const auto bytes = files.readChosenFile (files.getChosenPath());

        // Anything but 128 panel dumps is ignored without a message, and the bank stays whole.
        auto* target = self->hub.getBank (bank);
        if (target == nullptr || ! FileMan::isBankFile (bytes))
            return;

        // Program p is read from byte offset p * panelDumpSize of the file. For example, program 2
        // starts two dump sizes in.
        for (int p = 0; p < programCount; ++p)
            target->storeProgramDumpBlock (p, juce::MemoryBlock (static_cast<const juce::uint8*> (bytes.getData())
                                                                      + p * FileMan::panelDumpSize,
                                                                  (size_t) FileMan::panelDumpSize));

        if (self->bankManagerShown)
            self->refreshBankGrid (BankComp::bankView, bank);
    });
}

void MainComp::showProgramFileMenu()
{
    enum { loadId = 1, saveId = 2 };

    juce::PopupMenu menu;
    menu.addItem (loadId, "Load Single Program");
    menu.addItem (saveId, "Save " + hub.getHostBank().getEditName());

    runMenu (menu, findToolButton (fileToolId), [this] (int id)
    {
        if (id == loadId)
        {
            juce::Component::SafePointer<MainComp> self (this);
            fileManager->loadProgramFile ([self] (bool loaded)
            {
                if (self == nullptr || ! loaded)
                    return;

                const auto& dump = self->fileManager->getProgramData();
                // The dump's bytes are copied into a byte array, which is the form
                // loadEditFromDump takes.
                AutoBank::ByteArray frame (static_cast<const juce::uint8*> (dump.getData()), (int) dump.getSize());

                auto& hostBank = self->hub.getHostBank();
                // The dump is loaded into the edit buffer first, so sendProgramTo sends the values
                // just loaded. The host is told only after that.
                hostBank.loadEditFromDump (frame);
                self->sendProgramTo (false, 0, 0, hostBank.getEditValues(), true);
                self->hub.noteEditLoadedForHost();
            });
        }
        else if (id == saveId)
        {
            const auto& hostBank = hub.getHostBank();
            // The edit program's panel dump is built with the hub's current device byte.
            saveProgramFile (hostBank.buildEditPanelDump ((int) hub.deviceByte.load()), hostBank.getEditName());
        }
    });
}
