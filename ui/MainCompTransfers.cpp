// Bulk transfers, program sends and file saves. A bank receive is run by the hub (request,
// reply, next request); the editor only starts it, shows it and ends it. A bank transmit and the
// automation send are stepped here, one step per tick of the tool bar's timer, so nothing waits
// on the message thread. Their state lives in the hub, so a closed editor leaves it behind for
// the next one to clear.

#include "MainComp.h"
#include "FrontPanelLayout.h"
#include "LCD_Comp.h"
#include "MIDI_PORTS_Control.h"

namespace
{
    constexpr int lastProgram = 127;
    constexpr int automationSubSteps = 3;
}

//==============================================================================
void MainComp::openProgressBox (bool cancellable)
{
    if (progressBox != nullptr)
    {
        progressBox->exitModalState (0);
        retire (progressBox);
    }

    progressBox = std::make_unique<ProgBar> (getWidth(), getHeight());
    showOverlay (*progressBox);

    if (cancellable)
        progressBox->getCancelButton().addChangeListener (this);
    else
        progressBox->getCancelButton().setVisible (false);

    progressBox->enterModalState (true);
}

void MainComp::requestPrograms (int mode, int bank)
{
    if (mode == receiveAllBanks || mode == transmitAllBanks)
        bank = 0;

    if (! juce::isPositiveAndBelow (bank, bankCount()))
        return;

    const auto receiving = mode == receiveOneBank || mode == receiveAllBanks;

    // Into a closed port a transmit would tick through every program and end as if it had
    // worked, and a receive would wait for replies that cannot come.
    if (! checkOutputFor (receiving ? "Receiving a bank" : "Transmitting a bank"))
        return;

    openProgressBox (true);

    hub.transferRunning = true;
    hub.transferMode = mode;

    if (mode == receiveOneBank || mode == receiveAllBanks)
    {
        // The hub selects the bank, asks for program 0 and carries the receive from there.
        if (! hub.startBankReceive (mode, bank))
            finishRequest();
    }
    else if (mode == transmitOneBank || mode == transmitAllBanks)
    {
        // The hub keeps where the synthesizer goes back to, so that whoever ends the transmit
        // (this editor, its closing, the output let go of) takes it there.
        hub.beginBankTransmit (bank);
        hub.transmitTimerRunning = true;
        toolBar->startTimer (transmitTickMs);
    }
    else
    {
        finishRequest();
    }
}

void MainComp::stepTransfer()
{
    switch (hub.transmitState.load())
    {
        case transmitting:
        case transmitOutputLost:
            transmitProgram (hub.transferBank.load(), hub.transferProgram.load());
            ++hub.transferProgram;
            break;

        case sendingAutomation:
            stepAutomationSend();
            break;

        default:
            break;
    }
}

void MainComp::transmitProgram (int bank, int program)
{
    if (program > lastProgram)
        return finishRequest();

    auto& ports = hub.getPorts();

    // The port was let go of during the transmit (the MIDI set-up, which has already ended
    // the transmit in the hub), or the device went away.
    if (hub.transmitState.load() == transmitOutputLost || ! ports.isOutputOpen())
    {
        finishRequest();
        showMessage ("TRANSMIT STOPPED!", "The MIDI output port closed during the transmit, at program "
                                          + bankLetter (bank) + ":" + juce::String (program + 1) + ".");
        return;
    }

    // The musician took the synthesizer to another bank meanwhile (a program change from the host,
    // a bank select on the synthesizer): it would store the rest of this bank over that bank's
    // programs. The new choice stays. A bank the host chose alone is not there yet: the transmit
    // goes on, and that bank waits for its program change. The hub checks and sends in one step,
    // so that a choice made after the check goes out after the dump.
    auto* source = hub.getBank (bank);
    const auto sent = source != nullptr
                        && hub.sendTransferDump (bank, source->buildProgramDump (program, program, hub.deviceByte.load()));

    if (! sent && hub.abandonBankTransmit())
    {
        finishRequest();
        showMessage ("TRANSMIT STOPPED!", "Another bank was selected during the transmit, at program "
                                          + bankLetter (bank) + ":" + juce::String (program + 1)
                                          + ". The rest of the bank was not sent.");
        return;
    }

    if (hub.transferRunning.load() && progressBox != nullptr)
        progressBox->setProgress (program, bankLetter (bank) + ":" + juce::String (program + 1));

    if (program != lastProgram)
        return;

    const auto mode = hub.transferMode.load();

    if (mode == transmitOneBank)
    {
        finishRequest();
    }
    else if (mode == transmitAllBanks)
    {
        // Banks A to G: bank H is never transmitted.
        if (bank >= bankCount() - 2)
        {
            finishRequest();
        }
        else
        {
            hub.transferBank = bank + 1;
            hub.transferProgram = -1;   // the caller's step makes it 0: program 0 of the next bank
            hub.selectTransferBank (bank + 1);
        }
    }
}

void MainComp::finishRequest()
{
    // The receive stops storing first, so that a reply arriving during the cancel is not
    // taken as part of the bank.
    hub.endBankReceive();
    hub.bankReceiveActive = false;

    // The hub knows where a transfer took the synthesizer from and whether the musician has put
    // it elsewhere since; it sends it back once, whoever ends the transfer (and may have already).
    // The automation send never moved it: nothing is owed then.
    hub.endBankTransmit();
    hub.sendSynthBack();

    hub.transferRunning = false;
    hub.transferMode = noTransfer;
    hub.transmitState = 0;

    closeProgressBox();
}

void MainComp::closeProgressBox()
{
    if (progressBox != nullptr)
    {
        progressBox->close();
        retire (progressBox);
    }

    if (hub.transmitTimerRunning.load())
    {
        hub.transmitTimerRunning = false;
        toolBar->stopTimer();
    }
}

void MainComp::receiveStopped (MidiCntrEventCode code)
{
    // The hub has already ended the receive, and put the synthesizer back where it belongs.
    closeProgressBox();

    const auto reason = MidiCntrEvent::receiveStopReason (code);
    const auto where = bankLetter (MidiCntrEvent::receiveStopBank (code)) + ":"
                         + juce::String (MidiCntrEvent::receiveStopProgram (code) + 1);
    const juce::String kept (" The programs received before it are stored.");
    juce::String why;

    switch ((MidiCntrState::ReceiveStop) reason)
    {
        case MidiCntrState::ReceiveStop::bankChanged:
            why = "The bank was changed during the receive, at program " + where + ".";
            break;

        case MidiCntrState::ReceiveStop::outputClosed:
            why = "The MIDI output port closed during the receive, at program " + where + ".";
            break;

        default:
            why = "No reply from the synthesizer for program " + where + ", though it was asked again.";
            break;
    }

    showMessage ("RECEIVE STOPPED!", why + kept);
}

//==============================================================================
void MainComp::startParameterSend()
{
    if (! checkOutputFor ("The automation send"))
        return;

    automationParameters.clearQuick();
    automationValues.clearQuick();

    for (int index = FrontPanelLayout::firstControl; index <= FrontPanelLayout::lastControl; ++index)
    {
        automationParameters.add (index);
        const auto* control = frontPanel->getControl (index);
        automationValues.add (control != nullptr ? control->shownValue : 0);
    }

    automationParameters.add (67);
    automationValues.add (keyboard->releaseSwitch.shownValue);
    automationParameters.add (68);
    automationValues.add (keyboard->glideSwitch.shownValue);

    hub.transmitState = sendingAutomation;
    hub.transferBank = 0;
    hub.transferProgram = 0;
    hub.transmitTimerRunning = true;
    toolBar->startTimer (automationTickMs);
}

void MainComp::stepAutomationSend()
{
    const auto n = automationParameters.size();
    const auto p = hub.transferProgram.load();
    const auto subStep = hub.transferBank.load();

    if (p == 0 && subStep == 0)
    {
        openProgressBox (false);
        hub.transferRunning = true;
    }
    else if (p >= n)
    {
        return finishRequest();
    }
    else if (progressBox != nullptr && n > 0)
    {
        progressBox->setProgress ((ProgBar::maximum / n) * p, {});
    }

    if (p >= n)
        return;

    switch (subStep % automationSubSteps)
    {
        case 0:
            hub.transferBank = 1;
            break;

        case 1:
            hub.postParameterToHost (automationParameters[p], automationValues[p]);
            hub.transferBank = 2;
            break;

        default:
            hub.transferBank = 0;
            hub.transferProgram = p + 1;
            break;
    }
}

//==============================================================================
bool MainComp::sendProgramTo (bool toBank, int bank, int program, const AutoBank::ValueArray& values, bool refresh)
{
    juce::MemoryBlock message;
    const auto device = (int) hub.deviceByte.load();

    if (toBank)
    {
        auto* target = hub.getBank (bank);
        if (target == nullptr || ! juce::isPositiveAndBelow (program, AutoBank::numPrograms))
            return false;

        target->setProgramValues (program, values);
        message = target->buildProgramDump (program, program, device);

        // The grid keeps its view and its scroll position.
        if (bankManagerShown)
        {
            auto& grid = bankManager->getGrid();
            const auto firstRow = grid.getFirstRow();
            refreshBankGrid (bankManager->viewMode, bankManager->viewValue);
            grid.scrollTo (firstRow);
        }
    }
    else
    {
        auto& hostBank = hub.getHostBank();
        hostBank.setEditValues (values);
        message = hostBank.buildEditPanelDump (device);
    }

    if (refresh)
        refreshAll();

    // What the plug-in keeps is kept above; with no output the closed port takes nothing.
    auto& ports = hub.getPorts();
    if (! ports.isOutputOpen())
        return true;

    if (toBank)
        hub.writeProgramDump (bank, message);
    else
        ports.sendSysex (message);

    return true;
}

void MainComp::writeProgram (const juce::String& name, int category, int bank, int program)
{
    // The name and category typed into the write dialog are the edit program's from here on,
    // whether or not the slot exists and the synthesizer gets it.
    auto& hostBank = hub.getHostBank();
    hostBank.setEditValue (150, (juce::int16) category);
    hostBank.setEditName (name);

    if (! sendProgramTo (true, bank, program, hostBank.getEditValues(), true))
        return;

    if (bankManagerShown)
        bankManager->getGrid().repaint();

    tellIfNotSent (keptInSlotText ("Stored in", bank, program));
}

juce::String MainComp::keptInSlotText (const juce::String& done, int bank, int program)
{
    // Bank H is refilled from the factory bank at every start: with no synthesizer to hold the
    // program either, the musician must know it goes when the plug-in closes.
    const auto kept = done + " " + LCD_Comp::makeLocationText (bank, program) + " of the plug-in's banks";

    if (bank >= BankDataFile::numBanks)
        return kept + " only until the plug-in closes (bank H is not saved).";

    return kept + ".";
}

void MainComp::sendHostProgram()
{
    hub.loadHostProgram();
    hub.noteEditLoadedForHost();

    const auto number = hub.hostProgramNumber.load();
    tellIfNotSent ("Host program " + juce::String (number) + " \"" + hub.getHostBank().getProgramName (number).trim()
                   + "\" is now the edit program.");
}

void MainComp::requestEditProgram()
{
    // The wait starts before the request, since an answer may come back at once. This is not the
    // connection check: the status line stays as it is.
    replyWatch.start();
    hub.requestDump (5, 0);

    if (tellIfNotSent ({}, "The synthesizer was not asked for its edit program"))
        replyWatch.stop();
}

void MainComp::tellNoAnswer()
{
    showMessage ("NO ANSWER!", "The synthesizer did not answer within a second. Check the MIDI ports under MIDI, "
                               "the cables, and that the synthesizer's SysEx send/receive setting is ON.",
                 true);
}

void MainComp::saveProgramFile (const juce::MemoryBlock& bytes, const juce::String& name)
{
    saveFile (bytes, FileMan::saveProgramDialog, name);
}

void MainComp::saveBankFile (int bank)
{
    if (auto* source = hub.getBank (bank))
        saveFile (source->getBankDump(), FileMan::saveBankDialog, source->getBankName());
}

void MainComp::saveFile (const juce::MemoryBlock& bytes, int fileDialogType, const juce::String& name)
{
    // The file manager drops the answer if the editor closes while the dialog is open.
    juce::Component::SafePointer<MainComp> self (this);
    fileManager->browse (FileMan::saveDialog, fileDialogType, name, [self, bytes, fileDialogType] (bool chosen)
    {
        if (self == nullptr || ! chosen)
            return;

        const auto target = self->fileManager->getChosenPath();

        if (! self->fileManager->writeBlock (target, bytes))
            self->tellNotSaved (fileDialogType == FileMan::saveBankDialog ? "bank" : "program", target.existsAsFile());
    });
}

void MainComp::tellNotSaved (const juce::String& what, bool oldFileKept)
{
    // The musician must not leave believing the work is on disk. The file's name may be as long as
    // the file system allows, so the box names neither it nor its folder: the dialog just showed both.
    showMessage ("NOT SAVED!", "The " + what + " was not saved: the file could not be written"
                                   + (oldFileKept ? juce::String (", and the file that was there is unchanged")
                                                  : juce::String())
                                   + ". Check the disk's free space and the folder, then save again.");
}

