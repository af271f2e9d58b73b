#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "FileDialogRunner.h"

/** The plug-in's file service: file dialogs chosen by a dialog type, reading and writing the
    user's program and bank files, and the place of the plug-in's own data files.

    It is a component only so that it can live in the editor's component tree; it is never shown.
    Dialogs run asynchronously: each dialog operation reports through its callback, which is
    dropped if the file manager is destroyed first (a host may close the editor at any time).
*/
class FileMan : public juce::Component
{
public:
    /** Dialog modes of browse. */
    enum DialogMode
    {
        openDialog = 98,
        saveDialog = 99
    };

    /** The dialog types (FileDialogType): they choose the title and the file patterns. */
    enum FileDialogType
    {
        loadProgramDialog = 1,
        loadBankDialog    = 3,
        loadLibraryDialog = 4,
        loadDataDialog    = 6,
        loadSysexDialog   = 7,
        saveProgramDialog = 101,
        saveBankDialog    = 103,
        saveLibraryDialog = 104,
        saveDataDialog    = 106
    };

    static constexpr int panelDumpSize = 149;
    static constexpr int bankFileSize = 128 * panelDumpSize;    // 19072

    /** Files larger than this are no program or bank files and are refused without reading them. */
    static constexpr juce::int64 maxUserFileSize = 4 << 20;

    static constexpr const char* dataFolderName = "VoduDuttings";

    explicit FileMan (std::unique_ptr<FileDialogRunner> runner = FileDialogRunner::createNative());
    ~FileMan() override;

    /** Sets the title and patterns of the next dialog; an unknown type empties the patterns
        and keeps the title.
    */
    void setDialogType (int type);

    /** Runs one file dialog. done (true) means a file was chosen; its path is then chosenPath.
        A dialog asked for while another is open reports false at once.
    */
    void browse (int mode, int type, const juce::String& defaultName, std::function<void (bool chosen)> done);

    /** The whole file; empty when the path names no file, or a file larger than maxUserFileSize.
        Also empties fileData first.
    */
    juce::MemoryBlock readChosenFile (const juce::File& path);

    /** Replaces the file with the bytes, never leaving it half written; false when the path
        is not a file path or the write failed (the old file then stays whole).
    */
    bool writeBlock (const juce::File& path, const juce::MemoryBlock& bytes);

    /** The first System Exclusive message: from the first F0 through the first F7 after it;
        empty when there is none.
    */
    static juce::MemoryBlock extractSysex (const juce::MemoryBlock& bytes);

    /** True when the bytes are a whole bank file: exactly 128 of this synthesizer's panel dumps
        back to back. Anything else is no bank file, however close.
    */
    static bool isBankFile (const juce::MemoryBlock& bytes);

    /** Open dialog for single programs, then loadProgramFromFile; the program is left in programData. */
    void loadProgramFile (std::function<void (bool loaded)> done);

    /** Reads a program file: true when its first System Exclusive message is this synthesizer's
        panel dump, which then is programData. Any other message, whatever its length, loads nothing.
    */
    bool loadProgramFromFile (const juce::File& path);

    /** Open dialog for banks, then the chosen file's bytes (also kept in fileData); empty when cancelled. */
    void loadBankData (std::function<void (const juce::MemoryBlock& bytes)> done);

    /** Save dialog of that type and default name, then writeBlock; false when cancelled or not written. */
    void saveBlock (const juce::MemoryBlock& bytes, int type, const juce::String& defaultName,
                    std::function<void (bool saved)> done);

    /** The folder "VoduDuttings" beside the user's application-data folder, where the settings,
        bank-data and port-name files live. Looked up afresh on every call.
    */
    static juce::File getDataFolder();

    /** The path of the port-name file "kxplports.dat". */
    static juce::File getPortsFilePath();

    /** The file a save dialog proposes for a default name: a legal file name with the first
        pattern's extension, in the user's home folder.
    */
    juce::File getProposedFile (const juce::String& defaultName) const;

    const juce::MemoryBlock& getProgramData() const noexcept   { return programData; }
    const juce::MemoryBlock& getFileData() const noexcept      { return fileData; }
    const juce::File& getChosenPath() const noexcept           { return chosenPath; }
    const juce::String& getDialogTitle() const noexcept        { return dialogTitle; }
    const juce::StringArray& getPatterns() const noexcept      { return patterns; }

private:
    juce::MemoryBlock programData;
    juce::MemoryBlock fileData;
    juce::File chosenPath;
    juce::String dialogTitle;
    juce::StringArray patterns;

    std::unique_ptr<FileDialogRunner> dialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileMan)
};
