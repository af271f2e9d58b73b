#include "SharedFiles.h"
#include "FileMan.h"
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
class SharedFiles::SettingsSaver final : private juce::AsyncUpdater
{
public:
    explicit SettingsSaver (SharedFiles& o) : owner (o) {}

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

    SharedFiles& owner;
    juce::CriticalSection saveLock;
    bool closed = false;
};

//==============================================================================
/** Ticks the bank-data save on the message thread for as long as the hub lives. The hub's
    shut-down waits for a tick in progress and stops any later one, whichever thread it runs on.
*/
class SharedFiles::BankSaveWatch final : private juce::Timer
{
public:
    explicit BankSaveWatch (SharedFiles& o) : owner (o)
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

    SharedFiles& owner;
    juce::CriticalSection tickLock;
    bool closed = false;
};

//==============================================================================
/** The folder's lock for one step of this instance (SafeFileWriter::ScopedUpdate), waited for
    as the instance's last wait went: a process that holds the files costs one full wait, not
    one per file.
*/
class SharedFiles::Update
{
public:
    Update (SharedFiles& owner, const juce::File& folder, int timeoutMs = -1)
        : update (folder, timeoutMs >= 0 ? timeoutMs : owner.getLockWaitMs())
    {
        owner.lockTimedOut = ! update.isHeld();
    }

    bool isHeld() const noexcept    { return update.isHeld(); }

private:
    const SafeFileWriter::ScopedUpdate update;
};

int SharedFiles::getLockWaitMs() const noexcept
{
    return lockTimedOut.load() ? retryLockWaitMs : SafeFileWriter::defaultUpdateTimeoutMs;
}

//==============================================================================
SharedFiles::SharedFiles (const juce::OwnedArray<AutoBank>& b, std::function<double()> c, std::function<void()> f)
    : banks (b), clock (std::move (c)), onFirstFailure (std::move (f))
{
    settingsSaver = std::make_unique<SettingsSaver> (*this);
}

SharedFiles::~SharedFiles()
{
    stopWatching();
}

void SharedFiles::startWatching()
{
    {
        // A writer that died part-way (a host killed during a save) left its temporary file
        // behind: it goes once it is surely nobody's write in progress. Last in the start, so that
        // a start meets the lock first where it looks at a file it found missing.
        const auto folder = FileMan::getDataFolder();
        const Update update (*this, folder);

        if (update.isHeld() && folder.isDirectory())
            SafeFileWriter::removeLeftovers (folder);
    }

    // The banks as read are nothing to save; from here on a change of them reaches the file soon.
    lastBankSignature = getBankSignature();
    bankSaveWatch = std::make_unique<BankSaveWatch> (*this);
}

void SharedFiles::stopWatching()
{
    if (settingsSaver != nullptr)
        settingsSaver->close();

    // The last save at the close takes whatever a tick would have saved.
    if (bankSaveWatch != nullptr)
        bankSaveWatch->close();
}

//==============================================================================
bool SharedFiles::syncSettingsFile (int mode)
{
    if (mode == 0)
        return settle (settingsFile, loadSettingsFile());

    return mode == 1 ? settle (settingsFile, saveSettingsFile()) : true;
}

bool SharedFiles::loadSettingsFile()
{
    const auto file = SettingsFile::getFile();

    if (! file.existsAsFile())
    {
        // Another instance may be saving the file at this moment: look again under the lock its
        // save holds, and write the defaults only where there is still nothing to read.
        const Update update (*this, file.getParentDirectory());

        if (! file.existsAsFile())
        {
            setDefaultSettings();

            {
                const juce::ScopedLock sl (settingsLock);
                settingsAsRead = settings;
            }

            // Another process held the files too long: the defaults stay owed to the file.
            return update.isHeld() && SettingsFile::writeTextFile (file, SettingsFile::joinSettings (getSettings()));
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

bool SharedFiles::saveSettingsFile()
{
    // Other instances share the file: only this instance's changes go over the file as it is now.
    const auto file = SettingsFile::getFile();
    const Update update (*this, file.getParentDirectory());

    if (! update.isHeld())
        return false;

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

void SharedFiles::setDefaultSettings()
{
    const juce::ScopedLock sl (settingsLock);
    settings = SettingsFile::getDefaults();
}

void SharedFiles::requestSettingsSave()
{
    if (settingsSaver != nullptr)
        settingsSaver->request();
}

void SharedFiles::appendSettings (int count)
{
    const juce::ScopedLock sl (settingsLock);

    for (int i = 0; i < count; ++i)
        settings.add ("0");
}

void SharedFiles::forgetStartUpChanges()
{
    // What start-up itself set (a valid channel, the delay block) is not the musician's change:
    // it is saved only over entries that the file still holds as read (see SettingsFile::mergeChanges).
    const juce::ScopedLock sl (settingsLock);
    changedSettings.clear();
    changedPortNames.clear();
}

juce::String SharedFiles::getSetting (int entry) const
{
    const juce::ScopedLock sl (settingsLock);
    return settings[entry];
}

void SharedFiles::setSetting (int entry, const juce::String& text)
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

juce::StringArray SharedFiles::getSettings() const
{
    const juce::ScopedLock sl (settingsLock);
    return settings;
}

//==============================================================================
juce::MemoryBlock SharedFiles::loadDataFile() const
{
    return BankDataFile::load (BankDataFile::getFile());
}

void SharedFiles::noteBanksAsRead()
{
    // The banks as the file holds them (or as it would hold them): nothing of them is this
    // instance's change yet.
    for (int i = 0; i < BankDataFile::numBanks; ++i)
        for (int p = 0; p < AutoBank::numPrograms; ++p)
            savedWriteCounts[(size_t) i][(size_t) p] = banks[i]->getProgramWriteCount (p);
}

juce::MemoryBlock SharedFiles::buildDataFile() const
{
    juce::Array<juce::MemoryBlock> blocks;

    for (int i = 0; i < BankDataFile::numBanks; ++i)
        blocks.add (banks[i] != nullptr ? banks[i]->getBankData() : juce::MemoryBlock());

    return BankDataFile::build (blocks);
}

bool SharedFiles::saveDataFile()
{
    return settle (bankDataFile, writeDataFile());
}

bool SharedFiles::writeDataFile()
{
    // Other instances share the file: only the programs written in this instance since the file
    // was read or last saved go over the file as it is now.
    const auto file = BankDataFile::getFile();

    // The saved counts are the update's own: a save on another thread (a host closing the plug-in
    // on a thread of its own) never runs beside this one.
    const juce::ScopedLock inProcess (SafeFileWriter::getUpdateLock());

    // Taken before each program is copied: a write that comes meanwhile is saved again next time.
    WriteCounts counts {};

    for (int i = 0; i < BankDataFile::numBanks; ++i)
        for (int p = 0; p < AutoBank::numPrograms; ++p)
            counts[(size_t) i][(size_t) p] = banks[i]->getProgramWriteCount (p);

    // Nothing written here since the last save, and a file there of the size every instance reads:
    // there is nothing to merge, so the third of a megabyte is not read (every close would).
    if (counts == savedWriteCounts && file.getSize() == BankDataFile::fileSize)
        return true;

    const Update update (*this, file.getParentDirectory());

    if (! update.isHeld())
        return false;

    const auto onDisk = BankDataFile::load (file);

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

SharedFiles::BankSignature SharedFiles::getBankSignature() const noexcept
{
    BankSignature signature {};

    for (int i = 0; i < BankDataFile::numBanks; ++i)
        if (auto* bank = banks[i])
            signature[(size_t) i] = bank->getProgramsWriteCount();

    return signature;
}

void SharedFiles::checkBankDataSave()
{
    const auto now = clock();
    const auto signature = getBankSignature();

    if (signature != lastBankSignature)
    {
        lastBankSignature = signature;

        if (! bankSavePending)
            firstUnsavedChangeAt = now;

        bankSavePending = true;
        lastBankChangeAt = now;
    }

    const bool saveDue = bankSavePending && (now - lastBankChangeAt >= bankSaveQuietMs || now - firstUnsavedChangeAt >= bankSaveLongestMs);
    const bool retryDue = isSaveOwed() && now - lastFailureAt.load() >= retryDelayMs.load();

    if (! (saveDue || retryDue))
        return;

    // One wait for the folder's lock per tick, whatever it saves: the saves within share it, and
    // once it has timed out they fail at once and stay owed. A retry alone waits only briefly.
    const Update update (*this, FileMan::getDataFolder(), saveDue ? -1 : retryLockWaitMs);

    if (saveDue)
    {
        // Each save takes every program written since the last one that succeeded: one that fails
        // stays owed and is tried again below.
        bankSavePending = false;
        saveDataFile();
    }

    retryOwedSaves (now);
}

void SharedFiles::retryOwedSaves (double now)
{
    if (! isSaveOwed() || now - lastFailureAt.load() < retryDelayMs.load())
        return;

    lastFailureAt = now;

    if (owed[settingsFile].load())
        syncSettingsFile (1);

    if (owed[portNamesFile].load())
        syncPortNames (1);

    if (owed[bankDataFile].load())
        saveDataFile();

    // A retry that fails again waits twice as long: a folder that stays away, or a file whose
    // kept copy cannot be made, costs the message thread less and less.
    if (isSaveOwed())
        retryDelayMs = juce::jmin (retryDelayMs.load() * 2.0, longestSaveRetryMs);
}

void SharedFiles::saveAtClose()
{
    // The last chance for what is owed or changed: one full wait for the lock, for all three.
    const Update update (*this, FileMan::getDataFolder(), SafeFileWriter::defaultUpdateTimeoutMs);

    syncSettingsFile (1);
    syncPortNames (1);
    saveDataFile();
}

bool SharedFiles::isSaveOwed() const noexcept
{
    for (const auto& o : owed)
        if (o.load())
            return true;

    return false;
}

//==============================================================================
bool SharedFiles::settle (SharedFile which, bool written)
{
    if (! written)
    {
        lastFailureAt = clock();
        lastFailureForTheLock = lockTimedOut.load();
    }

    owed[(size_t) which] = ! written;

    if (! isSaveOwed())
    {
        // All that failed has landed: the notice no longer holds, and the next failure is told anew.
        retryDelayMs = saveRetryMs;
        filesFailedToSave = false;
        filesNotSavedTold = false;
    }

    return noteSaveResult (written);
}

bool SharedFiles::noteSaveResult (bool written)
{
    // Told once for a run of failures: every later one until all has landed says the same.
    if (! written && ! filesFailedToSave.exchange (true))
        if (onFirstFailure != nullptr)
            onFirstFailure();

    return written;
}

bool SharedFiles::takeFilesNotSavedNotice() noexcept
{
    return filesFailedToSave.load() && ! filesNotSavedTold.exchange (true);
}

//==============================================================================
bool SharedFiles::syncPortNames (int mode)
{
    {
        const juce::ScopedLock sl (settingsLock);

        while (portNames.size() < 3)
            portNames.add (PortNamesFile::noPort);
    }

    if (mode != 0)
        return savePortNames();

    if (! FileMan::getPortsFilePath().existsAsFile())
    {
        // As the settings at a first start: the names go into a file that is still missing once
        // another instance's save in progress is done, and are otherwise read from it.
        std::optional<bool> written;

        {
            const Update update (*this, FileMan::getPortsFilePath().getParentDirectory());

            if (! FileMan::getPortsFilePath().existsAsFile())
                written = update.isHeld() && writePortNames();
        }

        if (written.has_value())
            return settle (portNamesFile, *written);
    }

    return settle (portNamesFile, readPortNames());
}

bool SharedFiles::savePortNames()
{
    return settle (portNamesFile, mergePortNames());
}

bool SharedFiles::mergePortNames()
{
    // As the settings: only the names chosen in this instance go over the file as it is now.
    const auto file = FileMan::getPortsFilePath();
    const Update update (*this, file.getParentDirectory());

    if (! update.isHeld())
        return false;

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

bool SharedFiles::readPortNames()
{
    const auto file = FileMan::getPortsFilePath();

    juce::StringArray names = getPortNames();
    auto result = PortNamesFile::parse (PortNamesFile::load (file), names);

    if (result == PortNamesFile::ReadResult::damaged)
    {
        // A damaged file is rewritten whole: only if it is still damaged once another instance's
        // save in progress is done, so that the rewrite never goes over that save.
        const Update update (*this, file.getParentDirectory());

        if (! update.isHeld())
            return false;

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

bool SharedFiles::writePortNames()
{
    return PortNamesFile::save (FileMan::getPortsFilePath(), getPortNames());
}

juce::StringArray SharedFiles::getPortNames() const
{
    const juce::ScopedLock sl (settingsLock);
    auto names = portNames;

    while (names.size() < 3)
        names.add (PortNamesFile::noPort);

    return names;
}

void SharedFiles::setPortName (int which, const juce::String& name)
{
    const juce::ScopedLock sl (settingsLock);

    while (portNames.size() < 3)
        portNames.add (PortNamesFile::noPort);

    // Every choice counts, the name already held too: another instance may have saved another
    // port since, and the musician's latest choice is the one to keep.
    changedPortNames.setBit (which);
    portNames.set (which, name);
}

