// What the editor does with its widgets' change codes. Front-panel controls and the keyboard
// switches are host parameters: their values are committed on screen and reported to the host,
// whose change comes back through the processor to the synthesizer. The advanced panel's settings
// have no host parameter: they go into the edit buffer, which is sent whole as a panel dump.
//
// Menus open asynchronously: a call point below that names a menu is where it opens, and its
// choice comes back later through the commit functions.

#include "MainComp.h"
#include "CategoryNames.h"
#include "FrontPanelLayout.h"
#include "HostParameterMap.h"
#include "MIDI_PORTS_Control.h"
#include "ParDes.h"
#include "WidgetChangeCode.h"

namespace
{
    /** The tool bar's commands by id (the tool bar's buttons and a few commands without one). */
    namespace ToolId
    {
        constexpr int bank = 99, file = 75, edit = 73, midi = 77, host = 729, send = 701, receive = 71,
                      advanced = 103, write = 969, about = 968, sendEdit = 70, sendClipboard = 72, keyboard = 967;
    }

    constexpr int lastAdvancedLow = 15, firstAdvancedHigh = 67, lastAdvancedHigh = 113;
    constexpr int lastStoredIndex = 200;
    constexpr int touchXIndex = 69, touchYIndex = 70;

    bool isEightBitPair (int index) noexcept
    {
        return index >= FrontPanelLayout::firstControl && index <= FrontPanelLayout::lastEightBitControl;
    }
}

//==============================================================================
void MainComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* control = dynamic_cast<JuxCont*> (source);

    // The two panels' controls. Identity decides, not the index alone: the keyboard's switches
    // carry indices inside the advanced panel's range.
    if (control != nullptr)
    {
        const auto index = control->index;

        if (index >= FrontPanelLayout::firstControl && index <= FrontPanelLayout::lastControl && frontPanel->getControl (index) == control)
            return handleParameterControl (control);

        if (((index >= 0 && index <= lastAdvancedLow) || (index >= firstAdvancedHigh && index <= lastAdvancedHigh))
            && advanced->getControl (index) == control)
            return handleAdvancedControl (control);
    }

    // The keyboard strip, and the advanced panel's envelopes, whose handles move the front
    // panel's envelope knobs.
    if (source == &keyboard->piano)                         return playPianoPad();
    if (source == &keyboard->modWheel)                      return sendModWheel();
    if (source == &keyboard->pitchWheel)                    return sendPitchWheel();
    if (source == &keyboard->releaseSwitch
         || source == &keyboard->glideSwitch)               return handleParameterControl (control);
    if (source == &keyboard->velocityField)                 return handleValueField (control);
    if (source == &advanced->filterEnvelope)                return handleEnvelope (&advanced->filterEnvelope);
    if (source == &advanced->volumeEnvelope)                return handleEnvelope (&advanced->volumeEnvelope);

    // The touch surface's axes are host parameters of their own: a move is reported to the host,
    // whose change comes back to the synthesizer.
    for (auto [axis, internalIndex] : { std::pair<JuxCont*, int> { &frontPanel->touchSurface.getXControl(), touchXIndex },
                                        std::pair<JuxCont*, int> { &frontPanel->touchSurface.getYControl(), touchYIndex } })
    {
        if (source == axis)
        {
            if (axis->changeCode == WidgetChangeCode::valueRequested)
                hub.postHostParameter (HostParameterMap::internalToHost (internalIndex), axis->requestedValue);
            return;
        }
    }

    // The tool bar: its buttons, the lock, the channel label and the bar's timer, which paces bulk
    // transfers; the advanced panel's OK closes the panel as its tool button would.
    for (auto* button : toolBar->toolButtons)
        if (source == button)
            return handleToolButton (button->id);

    if (source == &toolBar->lockButton)
    {
        toolBar->locked = toolBar->lockButton.toggled;
        return;
    }

    if (source == &advanced->okButton)
        return showPanel (advancedPanel, ! advancedShown, 0);

    if (source == &toolBar->channelLabel)
        return showChannelMenu();

    if (source == toolBar.get())
    {
        if (toolBar->changeCode == AppBar::timerTickCode)
            stepTransfer();
        return;
    }

    // The program display: the program chooser and the category menu open from its zones.
    if (source == &frontPanel->programDisplay)
    {
        auto& display = frontPanel->programDisplay;

        // The category menu's choice shows itself on the display when it arrives.
        if (display.changeCode == WidgetChangeCode::displayZone1)
            showProgramChooser();
        else if (display.changeCode == WidgetChangeCode::displayZone3)
            showCategoryMenu (categoryForEditProgram, 0, 0);
        return;
    }

    // The MIDI set-up dialog and its latency panel, only while the dialog exists.
    if (midiSetup != nullptr)
    {
        if (source == midiSetup.get())
            return handleMidiSetupCommand (midiSetup->changeCode, midiSetup->changeValue);

        if (auto* latency = midiSetup->latencyPanel.get(); latency != nullptr && source == latency)
        {
            hub.setMidiDelaySettings (latency->getDelayMode(), latency->getDelays());
            return;
        }
    }

    if (messageBox != nullptr && source == &messageBox->getOkButton())
    {
        closeMessage();
        return tellIfFilesNotSaved();
    }

    // The About box closes on a click, or by itself when its timer runs out.
    if (aboutBox != nullptr && source == aboutBox.get())
    {
        // The first About closes by itself while the first scan is still looking for the
        // synthesizer; only the user's click on the About box also ends the scan.
        const juce::ScopedValueSetter<bool> keepScan (aboutClosedItself, aboutBox->hasClosedItself());
        return showPanel (aboutPanel, false, 0);
    }

    // CANCEL of the progress box stops a transfer, and counts only while one runs.
    if (hub.transferRunning.load() && progressBox != nullptr && source == &progressBox->getCancelButton())
        return finishRequest();

    // The bank manager's grid, close button and menus; nothing from them counts while it is hidden.
    if (bankManagerShown)
    {
        if (source == &bankManager->getGrid())
            return handleGridChange (&bankManager->getGrid());

        if (source == &bankManager->getCloseButton())
            return handleToolButton (ToolId::bank);

        if (source == bankManager.get())
        {
            switch (bankManager->changeCode)
            {
                case BankComp::showCode:
                    if (bankManager->viewMode == BankComp::bankView)
                        refreshBankGrid (BankComp::bankView, bankManager->viewValue);
                    else
                        showCategoryMenu (categoryForBankGrid, 0, 0);
                    break;

                case BankComp::presetsCode:        showBankMenu(); break;
                case BankComp::useLoadedDataCode:  useLoadedData = bankManager->getUseLoadedDataSwitch().toggled; break;
                case BankComp::fileCode:           showBankFileMenu(); break;
                case BankComp::midiCode:           showTransferMenu(); break;
                default:                           break;
            }
            return;
        }
    }

    // The write dialog: OK writes the shown name and category into the chosen slot; its display
    // opens the rename box and the category menu.
    if (writeDialog != nullptr)
    {
        auto& display = writeDialog->getProgramDisplay();

        if (source == &writeDialog->getOkButton())
        {
            // A name typed into the rename box counts, confirmed there or not.
            writeDialog->takeOpenRename();
            writeProgram (display.getFullName(), display.getCategory(), display.getBank(), display.getSlot());
            return showPanel (writeDialogPanel, false, 0);
        }

        if (source == &writeDialog->getCancelButton())
            return showPanel (writeDialogPanel, false, 0);

        if (source == writeDialog.get())
        {
            if (writeDialog->changeCode == WriteSnd::categoryCode)
                showCategoryMenu (categoryForWriteGrid, 0, 0);
            return;
        }

        if (source == &display)
        {
            if (display.changeCode == WidgetChangeCode::displayZone2)
            {
                writeDialog->openRename (display.getFullName());
                if (auto* box = writeDialog->getRenameBox())
                    showOverlay (*box);
            }
            else if (display.changeCode == WidgetChangeCode::displayZone3)
                showCategoryMenu (categoryForWriteDisplay, 0, 0);
            return;
        }
    }

    // The host program slot dialog, while the host waits for a slot to be chosen.
    if (hub.hostSlotSelection.load() && hostSlotDialog != nullptr)
    {
        if (source == &hostSlotDialog->getCancelButton())
            return closeHostUpdate (-1);

        if (source == &hostSlotDialog->getOkButton())
            return closeHostUpdate (hostSlotDialog->getSlot());
    }

    // The scan dialog ends the scan, whether the synthesizer was found or not.
    if (hub.scanActive.load() && scanDialog != nullptr && source == scanDialog.get())
        return showScanPanel (false);
}

//==============================================================================
void MainComp::handleParameterControl (JuxCont* control)
{
    if (control == nullptr)
        return;

    switch (control->changeCode)
    {
        case WidgetChangeCode::valueMenuRequested:
            showValueList (control->textKind, control->minValue, control->maxValue,
                           [this, control] (int value) { commitParameterValue (*control, value); });
            break;

        case WidgetChangeCode::valueRequested:
        case WidgetChangeCode::toggleRequested:
        case WidgetChangeCode::stepRequested:
            commitParameterValue (*control, control->requestedValue);
            break;

        default:
            break;
    }
}

void MainComp::commitParameterValue (JuxCont& control, int value)
{
    control.requestedValue = value;
    showParameter (&control, value);
    hub.postParameterToHost (control.index, control.shownValue);
}

void MainComp::handleAdvancedControl (JuxCont* control)
{
    if (control == nullptr)
        return;

    switch (control->changeCode)
    {
        case WidgetChangeCode::valueMenuRequested:
            showValueList (control->textKind, control->minValue, control->maxValue,
                           [this, control] (int value) { commitAdvancedValue (*control, value); });
            break;

        case WidgetChangeCode::valueRequested:
            commitAdvancedValue (*control, control->requestedValue);
            break;

        default:
            break;
    }
}

void MainComp::commitAdvancedValue (JuxCont& control, int value)
{
    control.requestedValue = value;
    showParameter (&control, value);

    const auto index = control.index;
    if (index <= lastStoredIndex)
    {
        const auto committed = control.shownValue;
        hub.getHostBank().setEditValue (index, (juce::int16) (isEightBitPair (index) ? committed * 256 : committed));
    }

    sendProgramTo (false, 0, 0, hub.getHostBank().getEditValues(), true);
}

void MainComp::handleEnvelope (Envel* envelope)
{
    if (envelope == nullptr || envelope->changeCode != WidgetChangeCode::valueRequested)
        return;

    // The front-panel knobs take the host parameter road: each request that differs from the
    // knob's value comes back here as a front-panel change.
    const auto first = envelope->envelopeNumber == 0 ? 37 : 41;
    const float stages[] = { envelope->attack, envelope->decay, envelope->sustain, envelope->release };

    for (int i = 0; i < 4; ++i)
        if (auto* control = frontPanel->getControl (first + i))
            control->requestValue ((int) stages[i]);
}

void MainComp::handleValueField (JuxCont* field)
{
    if (field == nullptr)
        return;

    if (field->changeCode == WidgetChangeCode::valueMenuRequested)
        return showValueMenu ([this] (int value) { commitNoteVelocity (value); });

    if (field->changeCode == WidgetChangeCode::valueRequested)
        commitNoteVelocity (field->requestedValue);
}

void MainComp::commitNoteVelocity (int value)
{
    auto& field = keyboard->velocityField;
    field.requestedValue = value;
    field.setValue (value, juce::String (value));
    hub.noteVelocity = value;
}

void MainComp::playPianoPad()
{
    auto& piano = keyboard->piano;
    const auto baseNote = hub.keyboardBaseNote.load();
    const auto channel = hub.midiChannel.load();

    if (piano.changeCode == WidgetChangeCode::noteOn)
    {
        const auto note = piano.note + baseNote;
        if (note <= 127)
            hub.sendNoteOn (channel, note, hub.noteVelocity.load(), true);
    }
    else if (piano.changeCode == WidgetChangeCode::allNotesOff)
    {
        endPianoNotes();
    }
}

void MainComp::endPianoNotes()
{
    auto& piano = keyboard->piano;
    const auto baseNote = hub.keyboardBaseNote.load();
    const auto channel = hub.midiChannel.load();

    // The notes the piano started, and no other: a key lit by the synthesizer or the host
    // shows a note that is theirs to end.
    for (int key = 0; key < PianoPad::numKeyStates; ++key)
    {
        if (std::exchange (piano.playedKeys[(size_t) key], false))
        {
            piano.keyStates[(size_t) key] = 0;
            hub.sendNoteOff (channel, key + baseNote, true);
            piano.repaint (piano.getKeyBounds (key));
        }
    }
}

void MainComp::sendModWheel()
{
    const auto v = keyboard->modWheel.getValue();
    hub.postHostParameter (HostParameterMap::modWheelIndex, v);
    hub.getPorts().sendControlChange (hub.midiChannel.load(), 1, v);
}

void MainComp::sendPitchWheel()
{
    const auto v = keyboard->pitchWheel.getValue() * 128;
    hub.postHostParameter (HostParameterMap::pitchBendIndex, v);
    hub.getPorts().sendPitchBend (hub.midiChannel.load(), v);
}

void MainComp::handleToolButton (int id)
{
    switch (id)
    {
        case ToolId::bank:          showPanel (bankManagerPanel, ! bankManagerShown, 0); break;
        case ToolId::midi:          showPanel (midiSetupPanel, ! isMidiSetupShown(), 0); break;
        case ToolId::host:          showPanel (hostSlotPanel, true, hub.hostProgramNumber.load()); break;
        case ToolId::receive:       requestEditProgram(); break;
        case ToolId::advanced:      showPanel (advancedPanel, ! advancedShown, 0); break;
        case ToolId::write:         showPanel (writeDialogPanel, ! isWriteDialogShown(), 0); break;
        case ToolId::about:         showPanel (aboutPanel, ! isAboutShown(), 0); break;
        case ToolId::sendEdit:      sendEditProgram(); break;
        case ToolId::keyboard:      showPanel (keyboardPanel, ! keyboardShown, 0); break;

        case ToolId::file:          showProgramFileMenu(); break;
        case ToolId::edit:          showCopyMenu(); break;
        case ToolId::send:          showPresetMenu(); break;
        case ToolId::sendClipboard: sendClipboardProgram(); break;

        default:                    break;
    }
}

void MainComp::handleMidiSetupCommand (int code, int value)
{
    auto& ports = hub.getPorts();

    const auto checkAndSave = [this]
    {
        hub.requestPanel();
        hub.syncSettingsFile (1);
    };

    switch (code)
    {
        case MIDI_Setup::okCode:
            hub.requestPanel();
            hub.syncSettingsFile (1);
            showPanel (midiSetupPanel, false, 0);
            break;

        case MIDI_Setup::clockCode:
            if (variant != KorbixVariant::main)
                break;

            hub.clockOutput = value == 1;
            hub.setSetting (43, value == 1 ? "1" : "0");
            checkAndSave();
            break;

        case MIDI_Setup::inputCode:
        case MIDI_Setup::outputCode:
        {
            // The dialog's lists were read when it opened: the choice is the device it named there.
            const bool isInput = code == MIDI_Setup::inputCode;
            const auto name = midiSetup != nullptr ? (isInput ? midiSetup->inputList : midiSetup->outputList)[value]
                                                   : juce::String();
            const auto result = midiSetup == nullptr ? (isInput ? hub.selectInputPort (value) : hub.selectOutputPort (value))
                                                     : (isInput ? hub.selectInputPort (value, name) : hub.selectOutputPort (value, name));

            if (midiSetup != nullptr)
                midiSetup->showPorts (ports, hub.getPortNames());

            if (result == MidiCntrState::PortChoice::gone && name.isNotEmpty())
            {
                const juce::String direction (isInput ? "input" : "output");
                showMessage ("PORT GONE!", MsgCont::fitName ("The MIDI " + direction + " port \"", name,
                                                             "\" is gone (unplugged or switched off): nothing was opened, and no "
                                                               + direction + " port is open now. Connect it and choose it again."));
            }

            checkAndSave();
            break;
        }

        case MIDI_Setup::thirdCode:
            checkAndSave();
            break;

        default:
            break;
    }
}

void MainComp::sendEditProgram()
{
    sendProgramTo (false, 0, 0, hub.getHostBank().getEditValues(), true);
    tellIfNotSent ({}, "The synthesizer did not get the edit program");
}

void MainComp::refreshBankGrid (int viewMode, int viewValue)
{
    // Every bank is copied, H included: the grid lists bank H when it is the current bank, and a
    // category view searches all eight, so a bank left uncopied would show blank slots.
    auto& grid = bankManager->getGrid();
    for (int i = 0; i < bankCount(); ++i)
        if (auto* target = grid.getBank (i))
            if (auto* source = hub.getBank (i))
                target->setBankData (source->getBankData());

    bankManager->viewMode = viewMode;
    bankManager->viewValue = viewValue;
    grid.listPrograms (viewMode, viewValue);
    grid.repaint();
}

void MainComp::handleGridChange (JuxGrid* grid)
{
    if (grid == nullptr)
        return;

    const auto bank = grid->selectedBank, program = grid->selectedSlot;

    switch (grid->changeCode)
    {
        case WidgetChangeCode::categoryMenuClicked:
            showCategoryMenu (categoryForSlot, bank, program);
            break;

        case WidgetChangeCode::rowDoubleClicked:
            if (bankManagerShown)
                showPanel (bankManagerPanel, true, 0);
            break;

        case WidgetChangeCode::listMenuClicked:
            showSlotMenu (bank, program);
            break;

        case WidgetChangeCode::rowSelected:
            if (! useLoadedData)
            {
                // Reported to the host (bank, then program) and sent to the synthesizer here:
                // the host's parameter queue records reports as values the synthesizer already
                // has, so the reports alone would select nothing.
                hub.selectProgram (bank, program, true, true);
            }
            else if (auto* source = hub.getBank (bank))
            {
                auto& hostBank = hub.getHostBank();
                hostBank.setEditValues (source->getProgramValues (program));
                hub.getPorts().sendSysex (hostBank.buildEditPanelDump ((int) hub.deviceByte.load()));
                hub.noteEditLoadedForHost();
                refreshAll();
            }
            break;

        default:
            break;
    }
}
