#include "MidiCntrState.h"
#include "BankDataFile.h"
#include "FileMan.h"
#include "MIDI_PORTS_Control.h"
#include "PortNamesFile.h"
#include "SafeFileWriter.h"
#include "SettingsFile.h"
#include "UnreadableFile.h"
#include <optional>

//==============================================================================
/** Runs the settings save that a synthesizer reply asks for on the message thread, so that file
    work never happens on the MIDI input thread. The hub's shut-down waits for a save in progress
    and stops any later one.
*/
class MidiCntrState::SettingsSaver final : private juce::AsyncUpdater
{
public:
    explicit SettingsSaver (MidiCntrState& o) : owner (o) {}

    ~SettingsSaver() override
    {
        close();
    }

    void request()
    {
        triggerAsyncUpdate();
    }

    /** After this returns no save runs or starts. */
    void close()
    {
        cancelPendingUpdate();
        const juce::ScopedLock sl (saveLock);
        closed = true;
    }

private:
    void handleAsyncUpdate() override
    {
        const juce::ScopedLock sl (saveLock);

        if (! closed)
            owner.syncSettingsFile (1);
    }

    MidiCntrState& owner;
    juce::CriticalSection saveLock;
    bool closed = false;
};

//==============================================================================
/** Ticks the bank-data save on the message thread for as long as the hub lives. The hub's
    shut-down waits for a tick in progress and stops any later one, whichever thread it runs on.
*/
class MidiCntrState::BankSaveWatch final : private juce::Timer
{
public:
    explicit BankSaveWatch (MidiCntrState& o) : owner (o)
    {
        startTimer (bankSaveTickMs);
    }

    ~BankSaveWatch() override
    {
        close();
    }

    /** After this returns no tick runs or starts. */
    void close()
    {
        stopTimer();
        const juce::ScopedLock sl (tickLock);
        closed = true;
    }

private:
    void timerCallback() override
    {
        const juce::ScopedLock sl (tickLock);

        if (! closed)
            owner.checkBankDataSave();
    }

    MidiCntrState& owner;
    juce::CriticalSection tickLock;
    bool closed = false;
};

//==============================================================================
MidiCntrState::MidiCntrState()
{
    // Room for every event that may be queued, so that posting from the audio thread never allocates.
    eventQueue.ensureStorageAllocated (maxQueuedEvents);
    forwardBuffer.ensureSize (16384);

    // Note times count from here, on the clock the MIDI devices run on.
    timeOrigin = MidiDeviceBackend::getCurrent().getMillisecondCounter();
    initialise();
}

void MidiCntrState::initialise()
{
    // The host-parameter tables are constant data (HostParameterMap): nothing to build.

    syncSettingsFile (0);

    {
        const juce::ScopedLock sl (settingsLock);

        for (int i = 0; i < SettingsFile::numExtraEntries; ++i)
            settings.add ("0");
    }

    const int channel = getSettingValue (SettingsFile::entryMidiChannel);

    if (channel >= 1 && channel <= 16)
    {
        midiChannel = channel;
    }
    else
    {
        midiChannel = 1;
        setSetting (SettingsFile::entryMidiChannel, "1");
    }

    for (int i = 0; i < numBanks; ++i)
        banks.add (new AutoBank (i));

    fillBanks();

    hostBank = std::make_unique<AutoBank> (0);
    hostBank->initBank();

    // A program change may come on the audio thread: the edit takes any bank's programs without waiting.
    for (auto* bank : banks)
        hostBank->addEditSource (*bank);

    handler = std::make_unique<HandlerComp>();
    settingsSaver = std::make_unique<SettingsSaver> (*this);
    receiveWatch = std::make_unique<ReceiveWatch> (*this);

    openMidiPorts();

    // What start-up itself set (a valid channel, the delay block) is not the musician's change:
    // it is saved only over entries that the file still holds as read (see SettingsFile::mergeChanges).
    {
        const juce::ScopedLock sl (settingsLock);
        changedSettings.clear();
        changedPortNames.clear();
    }

    // The banks as read are nothing to save; from here on a change of them reaches the file soon.
    lastBankSignature = getBankSignature();
    bankSaveWatch = std::make_unique<BankSaveWatch> (*this);
}

void MidiCntrState::fillBanks()
{
    const auto image = loadDataFile();

    for (int i = 0; i < BankDataFile::numBanks; ++i)
    {
        if (image.getSize() == (size_t) BankDataFile::fileSize)
            banks[i]->loadFromBankDataFile (i, image);
        else
            banks[i]->loadFactoryBank (0, i);
    }

    banks[numBanks - 1]->loadFactoryBank (0, 0);

    // The banks as the file holds them (or as it would hold them): nothing of them is this
    // instance's change yet.
    for (int i = 0; i < BankDataFile::numBanks; ++i)
        for (int p = 0; p < AutoBank::numPrograms; ++p)
            savedWriteCounts[(size_t) i][(size_t) p] = banks[i]->getProgramWriteCount (p);
}

MidiCntrState::~MidiCntrState()
{
    // The input goes first: a dump arriving now must find every bank still in place, and none
    // may arrive once the banks are freed. No host takes notes from a plug-in that goes away.
    if (ports != nullptr)
    {
        ports->setInputLetGo ({});
        ports->closeDevice (true, ports->getInputIndex());
    }

    // A plug-in that goes away lets go of its output as a change of output does: the notes it
    // started and a held pedal end on the synthesizer instead of hanging there.
    if (ports != nullptr)
        letGoOfOutput();

    if (settingsSaver != nullptr)
        settingsSaver->close();

    // The last save below takes whatever a tick would have saved.
    if (bankSaveWatch != nullptr)
        bankSaveWatch->close();

    // No tick starts after this; stopTimer does not wait for one that is running. Ticks run on
    // the message thread, so none is running when the hub goes on that thread or while it holds
    // the message thread's lock, as the framework's wrapper does when a Linux host releases the
    // plug-in on a thread of its own.
    receiveWatch.reset();

    syncSettingsFile (1);
    syncPortNames (1);
    saveDataFile();

    banks.clear();
    hostBank.reset();

    ports.reset();

    handler.reset();
    settingsSaver.reset();
    bankSaveWatch.reset();

    const juce::ScopedLock sl (lock);
    listeners.clear();
    eventQueue.clear();
    pendingMidi.reset();
}

void MidiCntrState::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // The framework may hold its callback lock around this call: nothing below waits for the
    // ports' lock (see its lock order).
    const MIDI_PORTS_Control::InputThreadScope onInputThread;

    const auto* data = message.getRawData();
    const auto size = message.getRawDataSize();

    if (data == nullptr || size <= 0)
        return;

    if (data[0] == 0xf0)
    {
        collectSysex (data, size, true);
        return;
    }

    // Notes, controllers and pitch bend are channel traffic only: they never join a System
    // Exclusive message that is being reassembled. Program changes and pressure go on to it
    // after their channel handling, as does every non-channel message.
    if (handleSynthChannelMessage (message))
        return;

    collectSysex (data, size, false);
}

//==============================================================================
void MidiCntrState::addListener (MidiCntrStateListener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.addIfNotAlreadyThere (listener);
}

void MidiCntrState::removeListener (MidiCntrStateListener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.removeFirstMatchingValue (listener);

    // Nobody is left to take the events: keep none (the storage stays reserved).
    if (listeners.isEmpty())
        eventQueue.clearQuick();
}

int MidiCntrState::getNumListeners() const
{
    const juce::ScopedLock sl (lock);
    return listeners.size();
}

void MidiCntrState::queueEvent (MidiCntrEventCode code)
{
    const juce::ScopedLock sl (lock);

    if (listeners.isEmpty())
        return;

    if (eventQueue.size() < maxQueuedEvents)
        eventQueue.add (code);

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->midiCntrStateChanged (this);
}

void MidiCntrState::takeEvents (juce::Array<MidiCntrEventCode>& dest)
{
    // Copied into the caller's reserved storage: the audio thread waits for this lock.
    const juce::ScopedLock sl (lock);
    dest.clearQuick();
    dest.addArray (eventQueue);
    eventQueue.clearQuick();
}

int MidiCntrState::getNumQueuedEvents() const
{
    const juce::ScopedLock sl (lock);
    return eventQueue.size();
}

void MidiCntrState::postHostControllerEvent (int channel, int controller, int value)
{
    if (controller >= 0 && controller <= 127)
        queueEvent (MidiCntrEvent::HostControllerEvent + MidiCntrEvent::hostChannelBits (channel)
                      + (MidiCntrEventCode) controller * 128 + (MidiCntrEventCode) (value & 0x7F));
}

void MidiCntrState::postHostNoteOnEvent (int channel, int note, int velocity)
{
    if (note >= 0 && note <= 127)
        queueEvent (MidiCntrEvent::HostNoteOnEvent + MidiCntrEvent::hostChannelBits (channel)
                      + (MidiCntrEventCode) note * 128 + (MidiCntrEventCode) (velocity & 0x7F));
}

void MidiCntrState::postHostNoteOffEvent (int channel, int note)
{
    if (note >= 0 && note <= 127)
        queueEvent (MidiCntrEvent::HostNoteOffEvent + MidiCntrEvent::hostChannelBits (channel) + (MidiCntrEventCode) note);
}

void MidiCntrState::postHostPitchBendEvent (int channel, int value)
{
    queueEvent (MidiCntrEvent::HostPitchBendEvent + MidiCntrEvent::hostChannelBits (channel)
                  + (MidiCntrEventCode) juce::jlimit (0, 16383, value));
}

//==============================================================================
AutoBank* MidiCntrState::getBank (int bankIndex) const noexcept
{
    return banks[bankIndex];
}

int MidiCntrState::getParameterValue (int internalIndex) const noexcept
{
    if (internalIndex < 0 || internalIndex >= ProgramRecord::numValues)
        return 0;

    using PCM = ParameterControllerMap;

    if (internalIndex >= PCM::firstTouchParameter && internalIndex <= PCM::lastParameter)
        return touchValues[(size_t) (internalIndex - PCM::firstTouchParameter)].load();

    return PCM::getHostValue (internalIndex, hostBank->getEditValue (internalIndex));
}

//==============================================================================
bool MidiCntrState::syncSettingsFile (int mode)
{
    if (mode == 0)
        return noteSaveResult (loadSettingsFile());

    return mode == 1 ? noteSaveResult (saveSettingsFile()) : true;
}

bool MidiCntrState::loadSettingsFile()
{
    const auto file = SettingsFile::getFile();

    if (! file.existsAsFile())
    {
        // Another instance may be saving the file at this moment: look again under the lock its
        // save holds, and write the defaults only where there is still nothing to read.
        const SafeFileWriter::ScopedUpdate update;

        if (! file.existsAsFile())
        {
            setDefaultSettings();

            {
                const juce::ScopedLock sl (settingsLock);
                settingsAsRead = settings;
            }

            return SettingsFile::writeTextFile (file, SettingsFile::joinSettings (getSettings()));
        }
    }

    const auto text = SettingsFile::readTextFile (file);
    const auto entries = text.isEmpty() ? juce::StringArray() : SettingsFile::splitSettings (text);

    const juce::ScopedLock sl (settingsLock);

    if (entries.size() > 2)
    {
        settings = entries;
        settings.removeRange (SettingsFile::numEntries, settings.size());
    }
    else
    {
        settings = SettingsFile::getDefaults();
        settingsDefaulted = true;
    }

    while (settings.size() < SettingsFile::numEntries)
        settings.add ("0");

    settingsAsRead = settings;
    return true;
}

bool MidiCntrState::saveSettingsFile()
{
    // Other instances share the file: only this instance's changes go over the file as it is now.
    const SafeFileWriter::ScopedUpdate update;
    const auto file = SettingsFile::getFile();

    juce::StringArray ours, asRead;
    juce::BigInteger changed;

    {
        const juce::ScopedLock sl (settingsLock);
        ours = settings;
        changed = changedSettings;

        if (! startUpSettingsSaved)
            asRead = settingsAsRead;
    }

    const auto text = file.existsAsFile() ? SettingsFile::readTextFile (file) : juce::String();
    const auto onDisk = text.isEmpty() ? juce::StringArray() : SettingsFile::splitSettings (text);

    // A missing file, or one that no instance can read, holds nothing to keep: this instance's
    // whole list replaces it, so what the musician set here is not lost with it.
    const bool readable = onDisk.size() > 2;
    const auto toSave = readable ? SettingsFile::mergeChanges (onDisk, ours, changed, asRead) : ours;

    if (! (readable && toSave == onDisk))
        if (! (readable || UnreadableFile::keep (file))
             || ! SettingsFile::writeTextFile (file, SettingsFile::joinSettings (toSave)))
            return false;

    const juce::ScopedLock sl (settingsLock);
    startUpSettingsSaved = true;

    // An entry set again while the file was written stays marked for the next save.
    for (int entry = changed.findNextSetBit (0); entry >= 0; entry = changed.findNextSetBit (entry + 1))
        if (settings[entry] == ours[entry])
            changedSettings.clearBit (entry);

    return true;
}

void MidiCntrState::setDefaultSettings()
{
    const juce::ScopedLock sl (settingsLock);
    settings = SettingsFile::getDefaults();
}

void MidiCntrState::requestSettingsSave()
{
    if (settingsSaver != nullptr)
        settingsSaver->request();
}

juce::String MidiCntrState::getSetting (int entry) const
{
    const juce::ScopedLock sl (settingsLock);
    return settings[entry];
}

int MidiCntrState::getSettingValue (int entry) const
{
    return SettingsFile::readInteger (getSetting (entry));
}

void MidiCntrState::setSetting (int entry, const juce::String& text)
{
    if (entry < 0)
        return;

    const juce::ScopedLock sl (settingsLock);

    if (entry >= settings.size() || settings[entry] != text)
        changedSettings.setBit (entry);

    while (settings.size() <= entry)
        settings.add ("0");

    settings.set (entry, text);
}

juce::StringArray MidiCntrState::getSettings() const
{
    const juce::ScopedLock sl (settingsLock);
    return settings;
}

//==============================================================================
juce::MemoryBlock MidiCntrState::loadDataFile() const
{
    return BankDataFile::load (BankDataFile::getFile());
}

juce::MemoryBlock MidiCntrState::buildDataFile() const
{
    juce::Array<juce::MemoryBlock> blocks;

    for (int i = 0; i < BankDataFile::numBanks; ++i)
        blocks.add (banks[i] != nullptr ? banks[i]->getBankData() : juce::MemoryBlock());

    return BankDataFile::build (blocks);
}

bool MidiCntrState::saveDataFile()
{
    return noteSaveResult (writeDataFile());
}

bool MidiCntrState::writeDataFile()
{
    // Other instances share the file: only the programs written in this instance since the file
    // was read or last saved go over the file as it is now.
    const SafeFileWriter::ScopedUpdate update;
    const auto file = BankDataFile::getFile();
    const auto onDisk = BankDataFile::load (file);

    // Taken before each program is copied: a write that comes meanwhile is saved again next time.
    WriteCounts counts {};

    for (int i = 0; i < BankDataFile::numBanks; ++i)
        for (int p = 0; p < AutoBank::numPrograms; ++p)
            counts[(size_t) i][(size_t) p] = banks[i]->getProgramWriteCount (p);

    juce::MemoryBlock image;

    if (onDisk.getSize() != (size_t) BankDataFile::fileSize)
    {
        // Missing, or a size that no instance reads: this instance's whole copy replaces it. A file
        // that is there may still hold the musician's banks (a sync tool's added line end): it is
        // kept beside, or, if it cannot be, left where it is.
        if (! UnreadableFile::keep (file))
            return false;

        image = buildDataFile();
    }
    else
    {
        juce::Array<juce::MemoryBlock> blocks;
        bool anyChanged = false;

        for (int i = 0; i < BankDataFile::numBanks; ++i)
        {
            auto block = BankDataFile::getBankBlock (onDisk, i);

            for (int p = 0; p < AutoBank::numPrograms; ++p)
            {
                if (counts[(size_t) i][(size_t) p] == savedWriteCounts[(size_t) i][(size_t) p])
                    continue;

                const auto program = banks[i]->getProgramData (p);
                block.copyFrom (program.getData(), p * ProgramRecord::numBytes, program.getSize());
                anyChanged = true;
            }

            blocks.add (block);
        }

        if (! anyChanged)
            return true;

        image = BankDataFile::build (blocks);
    }

    if (! BankDataFile::save (file, image))
        return false;

    savedWriteCounts = counts;
    ++numDataFileWrites;
    return true;
}

MidiCntrState::BankSignature MidiCntrState::getBankSignature() const noexcept
{
    BankSignature signature {};

    for (int i = 0; i < BankDataFile::numBanks; ++i)
        if (auto* bank = banks[i])
            signature[(size_t) i] = bank->getProgramsWriteCount();

    return signature;
}

void MidiCntrState::checkBankDataSave()
{
    const auto now = getPluginTimeMs();
    const auto signature = getBankSignature();

    if (signature != lastBankSignature)
    {
        lastBankSignature = signature;

        if (! bankSavePending)
            firstUnsavedChangeAt = now;

        bankSavePending = true;
        lastBankChangeAt = now;
    }

    if (! bankSavePending)
        return;

    if (now - lastBankChangeAt >= bankSaveQuietMs || now - firstUnsavedChangeAt >= bankSaveLongestMs)
    {
        // A failed save is not tried again until the banks change again, or the close: each save
        // takes every program written since the last one that succeeded.
        bankSavePending = false;
        saveDataFile();
    }
}

//==============================================================================
bool MidiCntrState::noteSaveResult (bool written)
{
    // Told once: every later failure of this instance's saves says the same.
    if (! written && ! filesFailedToSave.exchange (true))
        queueEvent (MidiCntrEvent::FilesNotSaved);

    return written;
}

bool MidiCntrState::takeFilesNotSavedNotice() noexcept
{
    return filesFailedToSave.load() && ! filesNotSavedTold.exchange (true);
}

//==============================================================================
bool MidiCntrState::syncPortNames (int mode)
{
    {
        const juce::ScopedLock sl (settingsLock);

        while (portNames.size() < 3)
            portNames.add (PortNamesFile::noPort);
    }

    if (mode != 0)
        return noteSaveResult (savePortNames());

    if (! FileMan::getPortsFilePath().existsAsFile())
    {
        // As the settings at a first start: the names go into a file that is still missing once
        // another instance's save in progress is done, and are otherwise read from it.
        std::optional<bool> written;

        {
            const SafeFileWriter::ScopedUpdate update;

            if (! FileMan::getPortsFilePath().existsAsFile())
                written = writePortNames();
        }

        if (written.has_value())
            return noteSaveResult (*written);
    }

    return noteSaveResult (readPortNames());
}

bool MidiCntrState::savePortNames()
{
    // As the settings: only the names chosen in this instance go over the file as it is now.
    const SafeFileWriter::ScopedUpdate update;
    const auto file = FileMan::getPortsFilePath();

    juce::StringArray ours;
    juce::BigInteger changed;

    {
        const juce::ScopedLock sl (settingsLock);
        ours = getPortNames();
        changed = changedPortNames;
    }

    auto names = ours;

    // A missing file, or one that cannot say which name is which, is replaced by this instance's names.
    if (PortNamesFile::parse (PortNamesFile::load (file), names) == PortNamesFile::ReadResult::read)
    {
        for (int which = 0; which < 2; ++which)
            if (changed[which])
                names.set (which, ours[which]);

        if (changed.isZero())
            return true;
    }
    else
    {
        names = ours;

        if (! UnreadableFile::keep (file))
            return false;
    }

    if (! PortNamesFile::save (file, names))
        return false;

    const juce::ScopedLock sl (settingsLock);

    for (int which = 0; which < 2; ++which)
        if (changed[which] && portNames[which] == ours[which])
            changedPortNames.clearBit (which);

    return true;
}

bool MidiCntrState::readPortNames()
{
    const auto file = FileMan::getPortsFilePath();

    juce::StringArray names = getPortNames();
    auto result = PortNamesFile::parse (PortNamesFile::load (file), names);

    if (result == PortNamesFile::ReadResult::damaged)
    {
        // A damaged file is rewritten whole: only if it is still damaged once another instance's
        // save in progress is done, so that the rewrite never goes over that save.
        const SafeFileWriter::ScopedUpdate update;

        names = getPortNames();
        result = PortNamesFile::parse (PortNamesFile::load (file), names);

        if (result == PortNamesFile::ReadResult::damaged)
            return UnreadableFile::keep (file) && writePortNames();
    }

    if (result == PortNamesFile::ReadResult::read)
    {
        const juce::ScopedLock sl (settingsLock);
        portNames = names;
    }

    return true;
}

bool MidiCntrState::writePortNames()
{
    return PortNamesFile::save (FileMan::getPortsFilePath(), getPortNames());
}

juce::StringArray MidiCntrState::getPortNames() const
{
    const juce::ScopedLock sl (settingsLock);
    auto names = portNames;

    while (names.size() < 3)
        names.add (PortNamesFile::noPort);

    return names;
}

void MidiCntrState::setPortName (int which, const juce::String& name)
{
    const juce::ScopedLock sl (settingsLock);

    while (portNames.size() < 3)
        portNames.add (PortNamesFile::noPort);

    // Every choice counts, the name already held too: another instance may have saved another
    // port since, and the musician's latest choice is the one to keep.
    changedPortNames.setBit (which);
    portNames.set (which, name);
}

void MidiCntrState::rememberPortChoice (int which, int number, const juce::String& name)
{
    if (number == 0)
        setPortName (which, PortNamesFile::noPort);
    else if (name.isNotEmpty())
        setPortName (which, name);
}

juce::StringArray MidiCntrState::getAvailableDeviceNames (bool isInput) const
{
    juce::StringArray names;

    if (ports != nullptr)
        for (const auto& info : ports->getBackend().getAvailableDevices (isInput))
            names.add (info.name);

    return names;
}

int MidiCntrState::findInputPort (const juce::String& name) const
{
    if (name.length() <= 2)
        return 0;

    return getAvailableDeviceNames (true).indexOf (name, false) + 1;
}

int MidiCntrState::findOutputPort (const juce::String& name) const
{
    if (name.length() <= 2)
        return 0;

    return getAvailableDeviceNames (false).indexOf (name, false) + 1;
}

MidiCntrState::PortChoice MidiCntrState::selectInputPort (int number)
{
    return selectInputPort (number, number >= 1 ? getAvailableDeviceNames (true)[number - 1] : juce::String());
}

MidiCntrState::PortChoice MidiCntrState::selectOutputPort (int number)
{
    return selectOutputPort (number, number >= 1 ? getAvailableDeviceNames (false)[number - 1] : juce::String());
}

MidiCntrState::PortChoice MidiCntrState::selectInputPort (int number, const juce::String& name)
{
    rememberPortChoice (0, number, name);

    if (ports->isInputOpen())
        ports->closeDevice (true, ports->getInputIndex());

    const auto result = number >= 1 ? openPortNamed (true, name, number - 1) : PortChoice::none;

    // Saved now: an editor or an instance may close with the set-up dialog still open.
    noteSaveResult (savePortNames());
    return result;
}

MidiCntrState::PortChoice MidiCntrState::selectOutputPort (int number, const juce::String& name)
{
    rememberPortChoice (1, number, name);

    // Turning the output off must let go of the port: nothing more may leave it. Switching to
    // another output closes the old one too, so that it is not held open unused.
    letGoOfOutput();

    const auto result = number >= 1 ? openPortNamed (false, name, number - 1) : PortChoice::none;
    noteSaveResult (savePortNames());
    return result;
}

MidiCntrState::PortChoice MidiCntrState::openPortNamed (bool isInput, const juce::String& name, int hint)
{
    // The list a choice was made from may be older than the system's: a device is found again by
    // its name in the list as it is now, never taken by its place, which may be another's by now.
    ports->updateDeviceList (isInput);
    const auto index = name.isEmpty() ? -1 : ports->findDevice (isInput, name, hint);

    if (index < 0)
        return PortChoice::gone;

    ports->openDevice (isInput, index, isInput ? this : nullptr);
    return (isInput ? ports->isInputOpen() : ports->isOutputOpen()) ? PortChoice::opened : PortChoice::refused;
}

void MidiCntrState::openMidiPorts()
{
    ports = std::make_unique<MIDI_PORTS_Control>();
    ports->setInputLetGo ([this] { letGoOfInput(); });

    syncPortNames (0);
    const auto names = getPortNames();

    if (ports->isInputOpen())
        ports->closeDevice (true, ports->getInputIndex());

    if (findInputPort (names[0]) >= 1)
        openPortNamed (true, names[0], -1);

    if (findOutputPort (names[1]) >= 1)
        openPortNamed (false, names[1], -1);

    clockOutput = (getSettingValue (SettingsFile::entryClockOutput) == 1);
    loadMidiDelaySettings();
}

//==============================================================================
void MidiCntrState::loadMidiDelaySettings()
{
    if (getSettingValue (SettingsFile::entryDelayMarker) != SettingsFile::delayBlockMarker)
    {
        setSetting (SettingsFile::entryDelayMarker, juce::String (SettingsFile::delayBlockMarker));

        for (int i = 0; i < 6; ++i)
            setSetting (SettingsFile::entryFirstDelay + i, "0");

        setSetting (SettingsFile::entryDelayMode, "402");
        setSetting (SettingsFile::entrySeventhDelay, "0");
    }

    // The list is empty before the first load; entry 18 is the seventh value.
    static constexpr int entries[numDelayValues] = { 11, 12, 13, 14, 15, 16, 18 };

    for (int i = 0; i < numDelayValues; ++i)
        midiDelays[(size_t) i] = juce::jlimit (0, maxMidiDelayMs, getSettingValue (entries[i]));

    numMidiDelays = numDelayValues;
    delayMode = 0;
}

void MidiCntrState::setMidiDelaySettings (int mode, const juce::Array<int>& delays)
{
    const int count = juce::jmin (delays.size(), numDelayValues);

    for (int i = 0; i < count; ++i)
        midiDelays[(size_t) i] = juce::jlimit (0, maxMidiDelayMs, delays[i]);

    numMidiDelays = count;
    delayMode = mode;

    setSetting (SettingsFile::entryDelayMarker, juce::String (SettingsFile::delayBlockMarker));

    for (int i = 0; i < 6; ++i)
        setSetting (SettingsFile::entryFirstDelay + i, juce::String (i < count ? midiDelays[(size_t) i].load() : 0));

    setSetting (SettingsFile::entryDelayMode, juce::String (mode));
    setSetting (SettingsFile::entrySeventhDelay, juce::String (count >= numDelayValues ? midiDelays[6].load() : 0));
}

int MidiCntrState::getMidiDelay (int code) const noexcept
{
    if (delayMode.load() >= 100 || code < 0 || code >= numMidiDelays.load())
        return 0;

    return midiDelays[(size_t) code].load();
}

juce::Array<int> MidiCntrState::getMidiDelays() const
{
    juce::Array<int> list;

    for (int i = 0; i < numMidiDelays.load(); ++i)
        list.add (midiDelays[(size_t) i].load());

    return list;
}
