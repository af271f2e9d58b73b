#include "MainComp.h"
#include "FrontPanelLayout.h"
#include "MIDI_PORTS_Control.h"

MainComp::MainComp (MidiCntrState& h, KorbixVariant v)
    : hub (h), variant (v)
{
    createChildren();

    {
        const juce::ScopedLock sl (hub.getLock());
        hub.addListener (this);
    }

    // The first editor after an unreadable or short settings file looks for the synthesizer, unless it
    // has already answered.
    if (hub.wereSettingsDefaulted() && ! hub.panelReplied.load())
        showScanPanel (! hub.scanActive.load());

    hub.editorAttached = true;

    // A write that failed while no editor was open, at the start for one.
    tellIfFilesNotSaved();

    // Resizing before this point would write the construction size into the settings.
    updateLayout();
}

MainComp::~MainComp()
{
    // From here on the hub calls this object no more; only then may the children go.
    {
        const juce::ScopedLock sl (hub.getLock());
        hub.removeListener (this);
    }
    cancelPendingUpdate();

    // A key held while the editor closes gets no mouse-up: its note would sound on, at the
    // synthesizer and in the host. A press still on its way is played first, so that its note-off
    // follows its note-on.
    if (keyboard != nullptr)
    {
        keyboard->piano.dispatchPendingMessages();
        endPianoNotes();
    }

    // A receive still running is ended here and not left to the hub's time-out: the synthesizer
    // goes back to its bank and nothing arrives in a bank once the editor has gone.
    hub.stopBankReceive (MidiCntrState::ReceiveStop::editorClosed);

    // So is a transmit: its ticks end with this editor, and the synthesizer must not be left
    // playing from the bank it was sent.
    hub.endBankTransmit();

    if (progressBox != nullptr)
        progressBox->exitModalState (0);
    if (aboutBox != nullptr)
        aboutBox->exitModalState (0);
    if (hostSlotDialog != nullptr)
        hostSlotDialog->exitModalState (0);

    // A transfer that is still running stays marked in the hub; the next editor abandons it.
    // The host slot selection cannot outlive its dialog: the host's program changes would
    // otherwise only be noted for a dialog that no longer exists.
    hub.hostSlotSelection = false;

    bankManagerShown = false;
    bankManager.reset();
    frontPanel.reset();
    advanced.reset();
    midiSetup.reset();
    toolBar.reset();
    aboutBox.reset();
    fileManager.reset();
    writeDialog.reset();
    progressBox.reset();
    keyboard.reset();
    hostSlotDialog.reset();
    scanDialog.reset();
    messageBox.reset();
    retired.clear();
}

//==============================================================================
void MainComp::createChildren()
{
    // A request that was running when a previous editor closed has lost its progress box and
    // its timer: it is abandoned, an automation send included.
    hub.transferRunning = false;
    hub.bankReceiveActive = false;
    hub.transmitTimerRunning = false;
    hub.transmitState = 0;
    hub.endBankReceive();

    toolBar = std::make_unique<AppBar>();
    addAndMakeVisible (*toolBar);
    toolBar->setBounds (0, 0, designWidth, AppBar::barHeight);
    toolBar->addChangeListener (this);
    for (auto* button : toolBar->toolButtons)
        button->addChangeListener (this);
    toolBar->lockButton.addChangeListener (this);
    toolBar->channelLabel.addChangeListener (this);
    toolBar->channelLabel.setText ("Chan: " + juce::String (hub.midiChannel.load()));

    bankManager = std::make_unique<BankComp>();
    addChildComponent (*bankManager);
    bankManager->setBounds (-bankManagerWidth, panelTop, bankManagerWidth, panelHeight);
    bankManager->addChangeListener (this);
    bankManager->getGrid().addChangeListener (this);
    bankManager->getCloseButton().addChangeListener (this);

    fileManager = std::make_unique<FileMan>();
    addChildComponent (*fileManager);
    fileManager->setBounds (-100, -100, 1, 1);

    frontPanel = std::make_unique<EditorPanel>();
    addAndMakeVisible (*frontPanel);
    frontPanel->setBounds (0, panelTop, designWidth, panelHeight);

    advanced = std::make_unique<AdvCont>();
    addChildComponent (*advanced);
    advanced->setBounds (0, 0, 988, 443);
    advanced->okButton.addChangeListener (this);

    keyboard = std::make_unique<KeyBrd>();
    addChildComponent (*keyboard);
    keyboard->addChangeListener (this);
    keyboard->piano.addChangeListener (this);
    keyboard->modWheel.addChangeListener (this);
    keyboard->pitchWheel.addChangeListener (this);
    keyboard->glideSwitch.addChangeListener (this);
    keyboard->releaseSwitch.addChangeListener (this);
    keyboard->velocityField.addChangeListener (this);
    const auto velocity = hub.noteVelocity.load();
    keyboard->velocityField.setValue (velocity, juce::String (velocity));
    keyboard->setVisible (true);
    if (keyboardShown)
        keyboard->setPosition (0);

    connectChildren();
    refreshAll();

    setSize (designWidth, designHeight);

    if (! hub.aboutShown.load())
    {
        showPanel (aboutPanel, ! isAboutShown(), firstAboutCloseMs);
        hub.aboutShown = true;
    }
}

void MainComp::connectChildren()
{
    frontPanel->touchSurface.getXControl().addChangeListener (this);
    frontPanel->touchSurface.getYControl().addChangeListener (this);

    for (int i = FrontPanelLayout::firstControl; i <= FrontPanelLayout::lastControl; ++i)
        if (auto* control = frontPanel->getControl (i))
            control->addChangeListener (this);

    for (int i = 0; i <= 113; ++i)
        if (i <= 16 || i >= 67)
            if (auto* control = advanced->getControl (i))
                control->addChangeListener (this);

    advanced->filterEnvelope.addChangeListener (this);
    advanced->volumeEnvelope.addChangeListener (this);
    frontPanel->programDisplay.addChangeListener (this);
}

void MainComp::showOverlay (juce::Component& overlay)
{
    if (overlay.getParentComponent() == nullptr)
        addChildComponent (overlay);

    jassert (isParentOf (&overlay));

    for (auto* c = &overlay; c != nullptr && c != this; c = c->getParentComponent())
    {
        c->setAlwaysOnTop (true);
        c->toFront (false);
    }

    overlay.setVisible (true);
}

void MainComp::stackPanels()
{
    // toFront keeps a component that is not always on top below those that are: the overlays.
    keyboard->toFront (false);

    if (advancedShown)
        advanced->toFront (false);
}

void MainComp::retire (std::unique_ptr<juce::Component> component)
{
    component->setVisible (false);
    removeChildComponent (component.get());
    retired.push_back (std::move (component));

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComp> (this)]
    {
        if (auto* self = safe.getComponent())
            self->retired.clear();
    });
}

//==============================================================================
void MainComp::resized()
{
    if (! hub.editorAttached.load())
        return;

    updateLayout();
    hub.setSetting (6, juce::String (getWidth()));
    hub.setSetting (7, juce::String (getHeight()));
}

void MainComp::updateLayout()
{
    const auto w = getWidth(), h = getHeight();
    scale = (float) w / (float) designWidth;

    toolBar->setSize (w, AppBar::barHeight);

    if (bankManagerShown)
    {
        bankManager->setBounds (0, panelTop, bankManagerWidth, panelHeight);
        scale = (float) (w - bankManagerWidth) / (float) designWidth;
        frontPanel->setBounds (bankManagerWidth, panelTop, (int) (scale * (float) designWidth), (int) (scale * (float) panelHeight));
        frontPanel->setScale (scale);
    }
    else
    {
        bankManager->setBounds (-bankManagerWidth, panelTop, bankManagerWidth, panelHeight);

        if (advancedShown)
        {
            frontPanel->setVisible (false);
            advanced->setBounds (juce::jmax (0, (w - AdvCont::panelWidth) / 2), panelTop, AdvCont::panelWidth, panelHeight);
            advanced->setVisible (true);
        }
        else
        {
            frontPanel->setBounds (0, panelTop, (int) (scale * (float) designWidth), (int) (scale * (float) panelHeight));
            frontPanel->setScale (scale);
        }
    }

    if (keyboardShown && scale > 0.0f)
    {
        const auto x = bankManagerShown ? (int) ((float) bankManagerWidth / scale) : 0;
        keyboard->setPosition (x);
        keyboard->setScale (scale);
    }

    if (messageBox != nullptr)
        messageBox->setSize (w, h);

    if (scanDialog != nullptr)
        scanDialog->setTargetBounds (MIDI_scan::centredIn (w, h));

    stackPanels();

    for (auto* dialog : { static_cast<juce::Component*> (writeDialog.get()),
                          static_cast<juce::Component*> (hub.hostSlotSelection.load() ? hostSlotDialog.get() : nullptr),
                          static_cast<juce::Component*> (aboutBox.get()),
                          static_cast<juce::Component*> (progressBox.get()) })
        if (dialog != nullptr)
            dialog->setSize (w, h);

    // The set-up box places itself for the editor's height, so it is laid out again rather
    // than only resized.
    if (midiSetup != nullptr)
        midiSetup->layout (w, h);
}

//==============================================================================
void MainComp::showPanel (int panelId, bool show, int arg)
{
    const auto w = getWidth(), h = getHeight();

    switch (panelId)
    {
        case writeDialogPanel:
            if (show)
            {
                auto& hostBank = hub.getHostBank();
                writeDialog = std::make_unique<WriteSnd> (hub.currentBank.load(), hub.currentProgram.load(),
                                                          hostBank.getEditName(), editCategory());
                writeDialog->setBounds (0, panelTop, w, panelHeight);

                for (int i = 0; i < juce::jmin (WriteSnd::numBanks, bankCount()); ++i)
                    if (auto* target = writeDialog->getSlotGrid().getBank (i))
                        if (auto* source = hub.getBank (i))
                            target->setBankData (source->getBankData());

                writeDialog->addChangeListener (this);
                writeDialog->getOkButton().addChangeListener (this);
                writeDialog->getCancelButton().addChangeListener (this);
                writeDialog->getProgramDisplay().addChangeListener (this);
                showOverlay (*writeDialog);
                updateLayout();
            }
            else
            {
                retire (writeDialog);
            }
            break;

        case aboutPanel:
            if (show)
            {
                if (aboutBox != nullptr)
                    retire (aboutBox);

                aboutBox = std::make_unique<AboutPanel> (versionText, arg);
                aboutBox->setBounds (0, 0, w, h);
                aboutBox->addChangeListener (this);
                showOverlay (*aboutBox);
                aboutBox->enterModalState (true);
            }
            else
            {
                if (aboutBox != nullptr)
                {
                    aboutBox->close();
                    retire (aboutBox);
                }

                if (hub.scanActive.load() && ! aboutClosedItself)
                {
                    hub.scanActive = false;
                    retire (scanDialog);
                }
            }
            break;

        case bankManagerPanel:
            bankManagerShown = show;
            bankManager->getUseLoadedDataSwitch().toggled = useLoadedData;
            bankManager->getUseLoadedDataSwitch().repaint();
            bankManager->setVisible (show);
            if (advancedShown)
            {
                advancedShown = false;
                frontPanel->setVisible (true);
                advanced->setVisible (false);
            }
            updateLayout();

            if (show)
            {
                bankManager->viewMode = BankComp::bankView;
                refreshBankGrid (BankComp::bankView, hub.currentBank.load());
                bankManager->getGrid().selectAndScrollTo (hub.currentProgram.load());
            }
            break;

        case midiSetupPanel:
            showMidiSetup (show);
            break;

        case keyboardPanel:
            keyboardShown = show;
            keyboard->setVisible (show);
            updateLayout();
            break;

        case advancedPanel:
            if (bankManagerShown && show)
                break;

            advancedShown = show;
            frontPanel->setVisible (! show);
            advanced->setVisible (show);
            updateLayout();
            break;

        case hostSlotPanel:
            hub.hostSlotSelection = show;

            if (show)
            {
                if (hostSlotDialog != nullptr)
                    retire (hostSlotDialog);

                hostSlotDialog = std::make_unique<UpdHostCont> (arg, hub.getHostBank().getProgramName (arg), w, h);
                hostSlotDialog->getOkButton().addChangeListener (this);
                hostSlotDialog->getCancelButton().addChangeListener (this);
                showOverlay (*hostSlotDialog);
                hostSlotDialog->enterModalState (true);
            }
            break;

        default:
            break;
    }
}

void MainComp::showMidiSetup (bool show)
{
    if (show)
    {
        if (midiSetup != nullptr)
            retire (midiSetup);

        midiSetup = std::make_unique<MIDI_Setup> (variant);
        addChildComponent (*midiSetup);
        midiSetup->addChangeListener (this);
        midiSetup->setBounds (20, 32, 400, 220);

        midiSetup->showPorts (hub.getPorts(), hub.getPortNames());
        midiSetup->followPorts (hub.getPorts());
        midiSetup->thirdChoice = 0;
        if (midiSetup->clockSwitch != nullptr)
            midiSetup->clockSwitch->setState (hub.clockOutput.load());

        midiSetup->layout (getWidth(), getHeight());
        showOverlay (*midiSetup);

        if (auto* latency = midiSetup->latencyPanel.get())
        {
            latency->setLatency (0, hub.getMidiDelayMode(), hub.sampleRateCode.load(), hub.getMidiDelays());
            latency->addChangeListener (this);
        }

        hub.requestPanel();
    }
    else
    {
        hub.syncPortNames (1);
        retire (midiSetup);
    }
}

void MainComp::showScanPanel (bool show)
{
    hub.scanActive = show;

    if (show)
    {
        if (scanDialog != nullptr)
            retire (scanDialog);

        scanDialog = std::make_unique<MIDI_scan> (hub);
        scanDialog->addChangeListener (this);
        scanDialog->setTargetBounds (MIDI_scan::centredIn (getWidth(), getHeight()));
        showOverlay (*scanDialog);
        scanDialog->startScan();
    }
    else
    {
        retire (scanDialog);
    }
}

void MainComp::showMessage (const juce::String& title, const juce::String& text, bool linkToHelp)
{
    // The files notice is told once only: put aside unread, it comes back when this one is closed.
    if (messageBox != nullptr && messageBox->getTitle() == filesNotSavedTitle)
        filesNoticeWaiting = true;

    closeMessage();
    messageBox = std::make_unique<MsgCont> (title, text, getWidth(), getHeight());
    messageBox->getOkButton().addChangeListener (this);

    if (linkToHelp)
        messageBox->showLink ("Help: connecting the synthesizer", MIDI_scan::openHelpPage);

    showOverlay (*messageBox);
}

void MainComp::closeMessage()
{
    retire (messageBox);
}

bool MainComp::checkOutputFor (const juce::String& action)
{
    if (hub.getPorts().isOutputOpen())
        return true;

    showMessage ("NO MIDI OUTPUT!", action + " needs the synthesizer's MIDI output port, and none is open: "
                                   "nothing was sent. Choose the ports under MIDI on the tool bar, then try again.");
    return false;
}

bool MainComp::tellIfNotSent (const juce::String& kept, const juce::String& missed)
{
    if (hub.getPorts().isOutputOpen())
        return false;

    const auto missedText = missed.isNotEmpty() ? missed : juce::String ("The synthesizer did not get it");
    showMessage ("NOT SENT!", (kept.isNotEmpty() ? kept + " " : juce::String())
                                  + missedText + ": no MIDI output is open.");
    return true;
}

void MainComp::tellIfFilesNotSaved()
{
    // A message in view stays until the musician closes it: the notice follows it then, or comes
    // with the next editor should this one close first.
    if (messageBox != nullptr)
        return;

    // Told as things are when it is shown: a save that has landed meanwhile leaves nothing to say.
    const bool putAside = std::exchange (filesNoticeWaiting, false);

    if (! (putAside ? hub.haveFilesFailedToSave() : hub.takeFilesNotSavedNotice()))
        return;

    // Another holder that kept the files too long is not a folder that cannot be written.
    const bool heldElsewhere = hub.didLastFailureWaitForTheLock();
    const juce::String before = heldElsewhere ? "Another instance or program has held the plug-in's files in the folder "
                                              : "The plug-in cannot write its files into the folder ";
    const juce::String after = juce::String (heldElsewhere ? " for too long" : "")
                                 + ". Changes to the settings, MIDI ports and banks A to G are not saved yet: it keeps trying.";

    // A home folder's path may be longer than the box: its middle gives way, never the warning.
    showMessage (filesNotSavedTitle, MsgCont::fitPath (before, FileMan::getDataFolder(), after));
}

void MainComp::closeHostUpdate (int slot)
{
    if (slot >= 0)
    {
        hub.getHostBank().storeEditToProgram (slot);
        hub.noteHostProgramsChanged();
    }

    hub.hostSlotSelection = false;

    if (hostSlotDialog != nullptr)
    {
        hostSlotDialog->exitModalState (0);
        retire (hostSlotDialog);
    }
}

void MainComp::showHostProgramChange()
{
    if (hostSlotDialog == nullptr || ! hub.hostSlotSelection.load())
        return;

    const auto n = hub.hostProgramNumber.load();
    hostSlotDialog->setProgramLabel (n, hub.getHostBank().getProgramName (n));
}

juce::String MainComp::bankLetter (int bank)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + bank));
}

int MainComp::editCategory() const
{
    const auto values = hub.getHostBank().getEditValues();
    return values.size() > 150 ? (int) values[150] : 0;
}

void MainComp::setStatusText (const juce::String& text)
{
    toolBar->setStatusText (text);

    if (midiSetup != nullptr)
        midiSetup->statusLabel.setText (text);
}
