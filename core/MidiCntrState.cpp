#include "MidiCntrState.h"
#include "BankDataFile.h"
#include "FileMan.h"
#include "MIDI_PORTS_Control.h"
#include "PortNamesFile.h"
#include "SettingsFile.h"
#include "SharedFiles.h"

//==============================================================================
MidiCntrState::MidiCntrState()
{
    // Room for every event that may be queued, so that posting from the audio thread never allocates.
    eventQueue.ensureStorageAllocated (maxQueuedEvents);
    // The most a block may put there beside the host's own messages and the clock: a note-off for
    // every note and the releases of what the host held, or everything it holds given back.
    {
        constexpr int bytesPerEvent = 4 + 2 + 3;    // a buffer's position, size and a message's bytes
        constexpr int numNotes = 16 * 128, numHeld = HostHeldState::numChannels * HostHeldState::keysPerChannel;
        forwardBuffer.ensureSize ((size_t) (bytesPerEvent * (numNotes + 2 * numHeld) + 16384));
    }

    // Note times count from here, on the clock the MIDI devices run on.
    timeOrigin = MidiDeviceBackend::getCurrent().getMillisecondCounter();
    initialise();
}

void MidiCntrState::initialise()
{
    // The host-parameter tables are constant data (HostParameterMap): nothing to build.

    files = std::make_unique<SharedFiles> (banks, [this] { return getPluginTimeMs(); },
                                           [this] { queueEvent (MidiCntrEvent::FilesNotSaved); });
    syncSettingsFile (0);
    files->appendSettings (SettingsFile::numExtraEntries);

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
    receiveWatch = std::make_unique<ReceiveWatch> (*this);

    openMidiPorts();

    files->forgetStartUpChanges();
    files->startWatching();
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
    files->noteBanksAsRead();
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

    // The last save below takes whatever a tick would have saved.
    if (files != nullptr)
        files->stopWatching();

    // No tick starts after this; stopTimer does not wait for one that is running. Ticks run on
    // the message thread, so none is running when the hub goes on that thread or while it holds
    // the message thread's lock, as the framework's wrapper does when a Linux host releases the
    // plug-in on a thread of its own.
    receiveWatch.reset();

    if (files != nullptr)
        files->saveAtClose();

    banks.clear();
    hostBank.reset();

    ports.reset();

    handler.reset();
    files.reset();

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
    return files->syncSettingsFile (mode);
}

void MidiCntrState::setDefaultSettings()
{
    files->setDefaultSettings();
}

void MidiCntrState::requestSettingsSave()
{
    if (files != nullptr)
        files->requestSettingsSave();
}

juce::String MidiCntrState::getSetting (int entry) const
{
    return files->getSetting (entry);
}

int MidiCntrState::getSettingValue (int entry) const
{
    return SettingsFile::readInteger (getSetting (entry));
}

void MidiCntrState::setSetting (int entry, const juce::String& text)
{
    files->setSetting (entry, text);
}

juce::StringArray MidiCntrState::getSettings() const
{
    return files->getSettings();
}

bool MidiCntrState::wereSettingsDefaulted() const noexcept
{
    return files->wereSettingsDefaulted();
}

//==============================================================================
juce::MemoryBlock MidiCntrState::loadDataFile() const
{
    return files->loadDataFile();
}

juce::MemoryBlock MidiCntrState::buildDataFile() const
{
    return files->buildDataFile();
}

bool MidiCntrState::saveDataFile()
{
    return files->saveDataFile();
}

void MidiCntrState::checkBankDataSave()
{
    files->checkBankDataSave();
}

int MidiCntrState::getNumDataFileWrites() const noexcept
{
    return files->getNumDataFileWrites();
}

//==============================================================================
bool MidiCntrState::noteSaveResult (bool written)
{
    return files->noteSaveResult (written);
}

bool MidiCntrState::haveFilesFailedToSave() const noexcept
{
    return files->haveFilesFailedToSave();
}

bool MidiCntrState::didLastFailureWaitForTheLock() const noexcept
{
    return files->didLastFailureWaitForTheLock();
}

bool MidiCntrState::takeFilesNotSavedNotice() noexcept
{
    return files->takeFilesNotSavedNotice();
}

//==============================================================================
bool MidiCntrState::syncPortNames (int mode)
{
    return files->syncPortNames (mode);
}

bool MidiCntrState::savePortNames()
{
    return files->savePortNames();
}

bool MidiCntrState::readPortNames()
{
    return files->readPortNames();
}

bool MidiCntrState::writePortNames()
{
    return files->writePortNames();
}

juce::StringArray MidiCntrState::getPortNames() const
{
    return files->getPortNames();
}

void MidiCntrState::setPortName (int which, const juce::String& name)
{
    files->setPortName (which, name);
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
