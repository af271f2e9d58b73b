#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>
#include <functional>
#include "AutoBank.h"
#include "BankDataFile.h"

/** The keeping of the three files that every instance of either plug-in shares for one user:
    the settings ("kxplugjux.dat"), the bank data of banks A to G ("kxkorbixdata.dat") and the
    port names ("kxplports.dat"), with the hub's settings list and port names that they hold.

    The rules, in one place:
    - Every instance shares the files, so a save writes only what this instance changed since it
      read the file or last saved it (settings entries set, port names chosen, programs written)
      over the file as it is then, and writes nothing when that changes nothing. A file that is
      missing, or that no instance can read, gets this instance's whole copy instead.
    - A file that is there but cannot be read may still hold the musician's only copy: before a
      write replaces it, it is kept beside (UnreadableFile), and where it cannot be kept it stays
      as it is and the save fails.
    - Every write replaces a file whole (SafeFileWriter): a failed one leaves the old file as it was.
    - Banks A to G reach their file while the plug-in runs, a few seconds after the last of a burst
      of changes (checkBankDataSave), not only when it closes.
    - Read, merge and write of a file are one step under the folder's lock, which every process
      and both plug-ins take (SafeFileWriter::ScopedUpdate), waited for a bounded time: a save
      that cannot have it in time fails as a write does (see SafeFileWriter::FolderLock).
    - A bank-data save with no program written since the last one, over a file that every
      instance reads, reads nothing and writes nothing: a close costs no third of a megabyte.
    - A save that fails stays owed: the tick tries it again on the message thread, saveRetryMs
      after it failed and then after ever longer pauses (up to longestSaveRetryMs) while it keeps
      failing, until it lands or the plug-in closes (whose own save tries once more).
    - The message thread waits for the folder's lock once per tick for every file it saves then,
      and a retry alone only retryLockWaitMs; once a wait has timed out, the next of this instance
      (at the start, a save) waits only retryLockWaitMs until one gets the lock again. The close
      waits the full time once for all three files.
    - The first failed write is told, and again the first after all that was owed has landed: the
      failure callback runs then, and takeFilesNotSavedNotice is true once while a save is owed.
    - Temporary files that a writer killed part-way left are removed at the start, under the lock,
      once older than SafeFileWriter::leftoverAgeMs.

    Settings and port names have a lock of their own, which the audio thread never takes.
*/
class SharedFiles
{
public:
    /** banks: the hub's banks (A to G are saved), which outlive this. clock: milliseconds on the
        MIDI devices' clock. onFirstFailure: runs once, when a write of the files first fails.
    */
    SharedFiles (const juce::OwnedArray<AutoBank>& banks, std::function<double()> clock,
                 std::function<void()> onFirstFailure);
    ~SharedFiles();

    //==============================================================================
    /** See MidiCntrState::syncSettingsFile. */
    bool syncSettingsFile (int mode);

    void setDefaultSettings();

    /** Saves the settings on the message thread soon; safe from any thread (the MIDI input's included). */
    void requestSettingsSave();

    juce::String getSetting (int entry) const;

    /** Sets an entry; entries beyond the end of the list are appended up to it. */
    void setSetting (int entry, const juce::String& text);

    /** Appends entries "0" (the entries start-up adds after loading). */
    void appendSettings (int count);

    juce::StringArray getSettings() const;

    bool wereSettingsDefaulted() const noexcept    { return settingsDefaulted; }

    /** What start-up itself set is not the musician's change: forgets the changes made so far. */
    void forgetStartUpChanges();

    //==============================================================================
    /** The bank-data file's bytes, empty unless it exists with exactly its size. */
    juce::MemoryBlock loadDataFile() const;

    /** The 358427-byte image of banks A to G. */
    juce::MemoryBlock buildDataFile() const;

    /** The banks now hold what the bank-data file holds (or would hold): nothing of them is this
        instance's change yet.
    */
    void noteBanksAsRead();

    /** See MidiCntrState::saveDataFile. */
    bool saveDataFile();

    /** See MidiCntrState::checkBankDataSave; it also retries the saves that are owed. */
    void checkBankDataSave();

    int getNumDataFileWrites() const noexcept      { return numDataFileWrites.load(); }

    static constexpr double bankSaveQuietMs = 3000.0;
    static constexpr double bankSaveLongestMs = 30000.0;
    static constexpr int bankSaveTickMs = 500;

    /** A failed save is tried again this long after it failed; each retry that fails too
        doubles the pause, up to longestSaveRetryMs.
    */
    static constexpr double saveRetryMs = 5000.0;
    static constexpr double longestSaveRetryMs = 30000.0;

    /** How long a retry alone, or a step after a wait that timed out, waits for the folder's lock. */
    static constexpr int retryLockWaitMs = 100;

    /** The close's saves of all three files, under one wait for the folder's lock. */
    void saveAtClose();

    /** A save of some file failed and has not landed since. */
    bool isSaveOwed() const noexcept;

    //==============================================================================
    bool syncPortNames (int mode);
    /** Saves the names chosen in this instance (see MidiCntrState::syncPortNames). */
    bool savePortNames();
    bool readPortNames();
    bool writePortNames();
    juce::StringArray getPortNames() const;

    /** A port name chosen in this instance: saved over the file's even when it is the same. */
    void setPortName (int which, const juce::String& name);

    //==============================================================================
    /** A save failed and what it owed has not all landed since. */
    bool haveFilesFailedToSave() const noexcept    { return filesFailedToSave.load(); }

    /** True once per run of failures, while a save is still owed: the editor tells it then. */
    bool takeFilesNotSavedNotice() noexcept;

    /** The latest failed save failed because another holder kept the folder's lock too long,
        not because the folder could not be written.
    */
    bool didLastFailureWaitForTheLock() const noexcept    { return lastFailureForTheLock.load(); }

    /** Notes the result of a write of the shared files; gives it back. */
    bool noteSaveResult (bool written);

    //==============================================================================
    /** The end of the start: removes what dead writers left in the folder, and starts the tick on
        the message thread (the banks as read are nothing to save).
    */
    void startWatching();

    /** After this returns no save of the watch or of requestSettingsSave runs or starts, on any thread. */
    void stopWatching();

private:
    enum SharedFile { settingsFile, bankDataFile, portNamesFile, numSharedFiles };

    /** Notes what a save of the file came to: a failed one stays owed. Gives the result back. */
    bool settle (SharedFile, bool written);
    void retryOwedSaves (double now);
    bool mergePortNames();
    bool loadSettingsFile();
    bool saveSettingsFile();
    bool writeDataFile();

    /** The write counts of banks A to G, one sum per bank: any write to a bank changes its sum. */
    using BankSignature = std::array<juce::uint32, BankDataFile::numBanks>;
    BankSignature getBankSignature() const noexcept;

    class SettingsSaver;
    class BankSaveWatch;
    class Update;

    /** How long the next step waits for the folder's lock: briefly once a wait timed out. */
    int getLockWaitMs() const noexcept;

    const juce::OwnedArray<AutoBank>& banks;
    std::function<double()> clock;
    std::function<void()> onFirstFailure;

    bool settingsDefaulted = false;
    juce::StringArray settings;
    juce::StringArray portNames;
    juce::CriticalSection settingsLock;     // settings list and port names; never the audio thread's

    // What this instance changed in the files that every instance shares, so that its saves
    // never put back what another instance changed meanwhile. Guarded by settingsLock.
    juce::StringArray settingsAsRead;       // the entries as start-up read them
    bool startUpSettingsSaved = false;      // start-up's own fixes have been saved once
    juce::BigInteger changedSettings;       // entries set since the last save
    juce::BigInteger changedPortNames;      // port names chosen since the last save, even unchanged ones

    // Each program's write count in banks A to G when the bank-data file was read or last saved.
    using WriteCounts = std::array<std::array<juce::uint32, AutoBank::numPrograms>, BankDataFile::numBanks>;
    WriteCounts savedWriteCounts {};

    // The bank-data save's schedule (message thread only, see checkBankDataSave).
    BankSignature lastBankSignature {};
    bool bankSavePending = false;
    double firstUnsavedChangeAt = 0, lastBankChangeAt = 0;
    std::atomic<int> numDataFileWrites { 0 };

    std::atomic<bool> filesFailedToSave { false }, filesNotSavedTold { false }, lastFailureForTheLock { false };
    std::array<std::atomic<bool>, numSharedFiles> owed {};
    std::atomic<double> lastFailureAt { 0 }, retryDelayMs { saveRetryMs };
    std::atomic<bool> lockTimedOut { false };   // the last wait for the folder's lock timed out

    std::unique_ptr<SettingsSaver> settingsSaver;
    std::unique_ptr<BankSaveWatch> bankSaveWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedFiles)
};
